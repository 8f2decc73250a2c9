#pragma once
// Storage modes and the zip media archive through which every file of the
// engine is read.

#include "core/DataBuffer.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/Service.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaly2 {

// How a file is stored. Modes 3 and 4 store the name with ".!" appended and
// the bytes passed through descrambleBuffer.
using StorageMode = int32_t;
inline constexpr StorageMode kStorageDefault = 0;          // the process-wide default
inline constexpr StorageMode kStorageFile = 1;             // "file"
inline constexpr StorageMode kStorageArchive = 2;          // "zip"
inline constexpr StorageMode kStorageScrambledFile = 3;   // "encryptfile"
inline constexpr StorageMode kStorageScrambledArchive = 4; // "encryptzip"

// The mode that mode 0 stands for; set by MediaArchive::create. A font
// resource swaps it while it loads its image. Callable on any thread.
StorageMode getDefaultStorageMode();
void setDefaultStorageMode(StorageMode mode);
// `mode` when not 0; else the default when the archive object exists, else 1.
StorageMode effectiveStorageMode(StorageMode mode);

// The central-directory fields of the current member.
struct ArchiveFileInfo {
    uint32_t versionMadeBy = 0;
    uint32_t versionNeeded = 0;
    uint32_t flags = 0;
    uint32_t compressionMethod = 0;
    uint32_t dosDate = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    std::string name;
    std::string extra;   // always empty
    std::string comment; // always empty
};

class MediaArchive : public Object, public Service<MediaArchive> {
    TESSALY2_CLASS_INFO
public:
    // Makes the process-wide archive. With "media.dat" (a regular file) in
    // the current folder the path becomes it and the mode 2; without it and
    // without a path, stderr says that plain files are read. A mode of 0
    // becomes 4; the default storage mode becomes the mode. The archive file
    // opens on first lookup; stderr names an archive that is missing or
    // damaged, and a member that is damaged or refused.
    // Made and destroyed on the host thread; a reader on another thread
    // holds it (Service::hold) for the length of a read.
    static MediaArchive* create(const std::string& path, StorageMode mode);
    static bool exists() { return instance() != nullptr; }
    using Service::destroy;

    // Reads a whole file of any mode into `buffer`: 0 when it was read,
    // 1 when it was not (missing, empty disk file, damaged member, refused
    // size); on 1 the buffer is either untouched or left empty, never
    // half-filled. Holds the archive's lock for the whole read.
    // Callable on any thread.
    static int32_t readFile(const std::string& path, DataBuffer& buffer, StorageMode mode = kStorageDefault);

    // A member is read only when its recorded sizes are believable, so that
    // an edited member table or a deflate bomb never makes the reader
    // allocate what it claims. The real media packs at most ten to one and
    // holds nothing near a megabyte; these leave a wide margin.
    static constexpr uint64_t kMaxMemberSize = uint64_t{64} << 20;
    static constexpr uint64_t kMaxPackingRatio = 100;
    static constexpr uint64_t kPackingSlack = 4096; // tiny members pack worse
    // Stored members are as long as their packed bytes; packed ones at most
    // the ratio (plus the slack) longer; none above the cap.
    static bool isPlausibleMember(const ArchiveFileInfo& info);
    // Silences the stderr reports; for fuzzing, where every input is damaged.
    static void setQuietForTests(bool quiet);

    explicit MediaArchive(std::string path = {});
    ~MediaArchive() override;

    virtual void addName(const std::string& text);
    virtual void setPath(const std::string& path);
    virtual std::string getPath() const;
    virtual void open();
    virtual void close();
    virtual bool goToFirstFile();
    virtual bool goToNextFile();
    // Finds a member by normalised name, ignoring the case of ASCII letters;
    // of members whose names differ only so, the first in the member table.
    virtual bool locateFile(const std::string& name);
    virtual bool openFile(const std::string& name);
    virtual bool openCurrentFile();
    virtual bool readFileInfo();
    // False when the member failed its check (a CRC-32 mismatch after a
    // whole read); that closes the archive.
    virtual bool closeCurrentFile();
    virtual ArchiveFileInfo getFileInfo() const;
    virtual int32_t readByte();
    // Count read, or a negative minizip code (which closes the archive).
    virtual int32_t read(void* buffer, uint32_t size);
    // The whole current member; false (buffer emptied) when it cannot all be
    // read or its recorded size is not believable.
    virtual bool readCurrentFile(DataBuffer& buffer);
    virtual bool isEndOfFile();
    virtual bool isOpen() const;
    virtual bool isFileOpen() const;

    // Held across a lookup and the read that follows it.
    std::recursive_mutex& lock() { return m_lock; }

private:
    // Where a member's entry sits in the member table (minizip's file
    // position).
    struct MemberPosition {
        uint64_t directoryOffset = 0;
        uint64_t number = 0;
    };
    // Keys every member by its name as lookups compare it, once when the
    // archive opens, so that a lookup is one probe and not a read of the
    // whole member table.
    void indexMembers();

    mutable std::recursive_mutex m_lock; // guards everything below
    std::vector<std::string> m_names;
    void* m_handle = nullptr; // minizip's unzFile
    std::unordered_map<std::string, MemberPosition> m_members; // the first member of each key
    std::string m_path;
    bool m_openAttempted = false;
    bool m_memberOpen = false;
    ArchiveFileInfo m_info;
};

} // namespace tessaly2
