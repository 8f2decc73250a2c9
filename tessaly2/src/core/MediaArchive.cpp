/*
 * Reads media by name from plain files or from the members of one zip archive, and descrambles the
 * bytes when the storage mode asks for it. readFile is the whole path: it settles the mode and the
 * stored name, then reads the disk file, or locates, opens, reads and closes the member under one
 * hold of the archive's lock. The archive is opened at the first lookup, which also maps its
 * member names to positions. A member that fails to open, unpack or match its checksum closes the
 * whole archive, and the next lookup opens it again. The lock is recursive because the locking
 * methods call one another.
 */
#include "core/MediaArchive.h"

#include "core/Files.h"
#include "core/Scrambler.h"

#include "platform/FileSystem.h"

#include <unzip.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(MediaArchive, &Object::kClassInfo);

namespace {

// Before start-up makes the archive, mode 0 means plain files anyway.
std::atomic<StorageMode> s_defaultStorageMode{kStorageFile};

constexpr size_t kMaxNameLength = 255;

unzFile handleOf(void* handle)
{
    return static_cast<unzFile>(handle);
}

// A name as minizip's case-blind compare sees it: a C string, so up to its
// first zero byte, with ASCII letters alike in either case.
std::string memberKey(const char* name)
{
    std::string key(name);
    for (char& c : key) {
        // Compared by hand rather than with tolower, so the locale plays no part.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Where the bytes lie and whether they are scrambled are separate questions:
// kStorageScrambledArchive answers yes to both, kStorageFile to neither. The default mode must go
// through effectiveStorageMode first.
bool isArchiveMode(StorageMode mode)
{
    return mode == kStorageArchive || mode == kStorageScrambledArchive;
}

bool isScrambledMode(StorageMode mode)
{
    return mode == kStorageScrambledFile || mode == kStorageScrambledArchive;
}

// minizip's open, for regular files only: a pipe named like the archive
// would otherwise block start-up.
voidpf ZCALLBACK openArchiveFile(voidpf, const void* name, int)
{
    return name ? platform::openRegularFile(static_cast<const char*>(name)) : nullptr;
}

std::atomic<bool> s_quiet{false};

void report(const std::string& archive, const std::string& problem)
{
    if (s_quiet.load())
        return;
    std::fprintf(stderr, "media archive %s: %s\n", archive.c_str(), problem.c_str());
}

bool readDiskFile(const std::string& name, DataBuffer& buffer)
{
    std::FILE* file = platform::openRegularFile(name);
    if (!file)
        return false;
    bool read = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        // An empty file counts as a failure, and so does ftell's -1.
        if (size > 0 && size <= DataBuffer::kMaxSize && std::fseek(file, 0, SEEK_SET) == 0) {
            if (buffer.allocate(size)) {
                // A file that shrank after it was measured reads short; the buffer is then emptied
                // rather than left half filled.
                read = std::fread(buffer.data(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
                if (!read)
                    buffer.clear();
            }
        }
    }
    std::fclose(file);
    return read;
}

} // namespace

StorageMode getDefaultStorageMode()
{
    return s_defaultStorageMode.load();
}

void setDefaultStorageMode(StorageMode mode)
{
    s_defaultStorageMode.store(mode);
}

StorageMode effectiveStorageMode(StorageMode mode)
{
    if (mode != kStorageDefault)
        return mode;
    // Without an archive object the default means plain files, whatever setDefaultStorageMode was
    // given.
    return MediaArchive::exists() ? getDefaultStorageMode() : kStorageFile;
}

MediaArchive* MediaArchive::create(const std::string& path, StorageMode mode)
{
    std::string archivePath = path;
    // A regular file media.dat in the current directory overrides both arguments, the path and the
    // mode.
    if (platform::regularFileSize("media.dat") >= 0) {
        archivePath = "media.dat";
        mode = kStorageArchive;
    } else if (path.empty()) {
        std::fprintf(stderr, "media archive: no media.dat in %s; the media is read from plain files there\n",
                     getCurrentDirectory().c_str());
    }
    // Made even when no archive was found: the constructor does not open the file, so a bad path
    // shows only at the first lookup.
    MediaArchive* archive = install(new MediaArchive(archivePath));
    // The default mode must not be stored as the default itself, or effectiveStorageMode would
    // hand it back unsettled.
    if (mode == kStorageDefault)
        mode = kStorageScrambledArchive;
    setDefaultStorageMode(mode);
    return archive;
}

// Gives 0 on success and 1 for every failure.
int32_t MediaArchive::readFile(const std::string& path, DataBuffer& buffer, StorageMode mode)
{
    const std::string storedName = addScrambleSuffix(mode, normalizePath(path));
    const StorageMode effective = effectiveStorageMode(mode);
    bool read = false;
    if (isArchiveMode(effective)) {
        // Declared before the guard, so the lock is released before the reference is: the mutex
        // lives inside the archive.
        const Ref<MediaArchive> archive = hold();
        if (!archive)
            return 1;
        // Held from lookup to close because the archive has a single current member, which another
        // thread's lookup would change.
        std::lock_guard<std::recursive_mutex> guard(archive->m_lock);
        if (!archive->locateFile(storedName) || !archive->openCurrentFile())
            return 1;
        read = archive->readCurrentFile(buffer);
        // minizip reports a wrong checksum only at the close, so bytes that seemed well read are
        // dropped here.
        if (!archive->closeCurrentFile() && read) {
            buffer.clear();
            read = false;
        }
    } else {
        read = readDiskFile(storedName, buffer);
    }
    if (!read)
        return 1;
    // Comes last because scrambling lies beneath the zip packing: a member is unpacked first, then
    // descrambled in place.
    if (isScrambledMode(effective))
        descrambleBuffer(buffer.data(), static_cast<size_t>(buffer.size()));
    return 0;
}

MediaArchive::MediaArchive(std::string path) : m_path(std::move(path))
{
    close();
}

MediaArchive::~MediaArchive()
{
    close();
}

void MediaArchive::addName(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_names.push_back(text);
}

void MediaArchive::setPath(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Forgets the old file's handle and name map, and lets the next lookup open the new path.
    close();
    m_path = path;
}

std::string MediaArchive::getPath() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_path;
}

void MediaArchive::open()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // One try until the next close, so a missing archive is reported once and not at every lookup.
    if (m_openAttempted)
        return;
    m_openAttempted = true;
    if (m_path.empty())
        return;
    // Tested apart because unzOpen2_64 gives null for a missing file and a damaged one alike.
    if (platform::regularFileSize(m_path) < 0) {
        report(m_path, "missing, or not a regular file");
        return;
    }
    zlib_filefunc64_def files;
    fill_fopen64_filefunc(&files);
    // Only the opening is replaced. minizip's stock read, seek and close functions stay, so the
    // replacement must return a FILE pointer.
    files.zopen64_file = openArchiveFile;
    m_handle = unzOpen2_64(m_path.c_str(), &files);
    if (!m_handle)
        report(m_path, "damaged (no readable member table)");
    else
        indexMembers();
}

void MediaArchive::indexMembers()
{
    m_members.clear();
    unzFile zip = handleOf(m_handle);
    // As minizip's own scan reads names: 256 bytes at most, so a longer name
    // is never one that a lookup (255 at most) can equal. The last byte
    // stays zero.
    char name[kMaxNameLength + 2] = {};
    // An entry that cannot be read ends the walk, as it ended the scan: the
    // members before it are still found.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz64_file_pos position;
        if (unzGetCurrentFileInfo64(zip, nullptr, name, kMaxNameLength + 1, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(zip, &position) != UNZ_OK)
            break;
        std::string key = memberKey(name);
        // A name of 300 bytes is cut to 256 and left out here, while one of 255 is kept. Of two
        // names that differ only in case, try_emplace keeps the first, as a scan from the start
        // would.
        if (key.size() <= kMaxNameLength)
            m_members.try_emplace(std::move(key), MemberPosition{position.pos_in_zip_directory, position.num_of_file});
    }
    // Back where opening left it.
    unzGoToFirstFile(zip);
}

void MediaArchive::close()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Makes a repeated close harmless.
    if (!m_openAttempted)
        return;
    if (m_handle) {
        if (m_memberOpen)
            unzCloseCurrentFile(handleOf(m_handle));
        unzClose(handleOf(m_handle));
    }
    m_handle = nullptr;
    m_members.clear();
    // Allows another opening. The last member's m_info is kept, so getFileInfo still answers after
    // a close.
    m_openAttempted = false;
    m_memberOpen = false;
}

bool MediaArchive::goToFirstFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Does not open the archive itself: false until a lookup has done so.
    if (!m_handle || unzGoToFirstFile(handleOf(m_handle)) != UNZ_OK)
        return false;
    return readFileInfo();
}

bool MediaArchive::goToNextFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Also false after the last member, and m_info then still describes that one.
    if (!m_handle || unzGoToNextFile(handleOf(m_handle)) != UNZ_OK)
        return false;
    return readFileInfo();
}

bool MediaArchive::locateFile(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const std::string normalized = normalizePath(name);
    open();
    if (!m_handle || normalized.empty() || normalized.size() > kMaxNameLength)
        return false;
    // Compared as minizip compared it, as a C string.
    const auto found = m_members.find(memberKey(normalized.c_str()));
    if (found == m_members.end())
        return false;
    // The stored position leads straight to the entry without a walk. readFileInfo then fills
    // m_info, from which readCurrentFile takes the size.
    unz64_file_pos position{found->second.directoryOffset, found->second.number};
    if (unzGoToFilePos64(handleOf(m_handle), &position) != UNZ_OK)
        return false;
    return readFileInfo();
}

bool MediaArchive::openFile(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return locateFile(name) && openCurrentFile();
}

bool MediaArchive::openCurrentFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Only one member is open at a time. If the earlier one fails its checksum, this closes the
    // archive, and the missing handle ends the call just below.
    closeCurrentFile();
    if (!m_handle)
        return false;
    if (unzOpenCurrentFile(handleOf(m_handle)) != UNZ_OK) {
        close();
        return false;
    }
    m_memberOpen = true;
    return true;
}

bool MediaArchive::readFileInfo()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Emptied first, so a failure does not leave the previous member's details.
    m_info = ArchiveFileInfo();
    if (!m_handle)
        return false;
    unz_file_info info;
    char name[kMaxNameLength + 1] = {};
    if (unzGetCurrentFileInfo(handleOf(m_handle), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    m_info.versionMadeBy = static_cast<uint32_t>(info.version);
    m_info.versionNeeded = static_cast<uint32_t>(info.version_needed);
    m_info.flags = static_cast<uint32_t>(info.flag);
    m_info.compressionMethod = static_cast<uint32_t>(info.compression_method);
    m_info.dosDate = static_cast<uint32_t>(info.dosDate);
    m_info.crc32 = static_cast<uint32_t>(info.crc);
    m_info.compressedSize = static_cast<uint32_t>(info.compressed_size);
    m_info.uncompressedSize = static_cast<uint32_t>(info.uncompressed_size);
    m_info.internalAttributes = static_cast<uint32_t>(info.internal_fa);
    m_info.externalAttributes = static_cast<uint32_t>(info.external_fa);
    m_info.name = name;
    return true;
}

bool MediaArchive::closeCurrentFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_memberOpen)
        return true;
    // Cleared before the close below, which would otherwise close the member a second time.
    m_memberOpen = false;
    // minizip compares the checksum only when the member was read to its end, so one left early
    // closes without complaint.
    if (m_handle && unzCloseCurrentFile(handleOf(m_handle)) == UNZ_OK)
        return true;
    report(m_path, "member " + m_info.name + " is damaged (its checksum does not match)");
    close();
    return false;
}

ArchiveFileInfo MediaArchive::getFileInfo() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_info;
}

int32_t MediaArchive::readByte()
{
    uint8_t byte = 0;
    const int32_t count = read(&byte, 1);
    // The byte is unsigned, so 0xFF gives 255 and stays apart from -1, which stands for both the
    // end and an error.
    return count == 1 ? byte : -1;
}

int32_t MediaArchive::read(void* buffer, uint32_t size)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_handle || !m_memberOpen)
        return UNZ_PARAMERROR;
    // Gives the number of bytes unpacked, 0 at the member's end, or a negative error code.
    const int result = unzReadCurrentFile(handleOf(m_handle), buffer, size);
    if (result < 0) {
        report(m_path, "member " + m_info.name + " is damaged (it cannot be unpacked)");
        // The member no longer counts as open, so a later closeCurrentFile returns true and does
        // not report the damage twice.
        close();
    }
    return result;
}

bool MediaArchive::readCurrentFile(DataBuffer& buffer)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    buffer.clear();
    if (!m_handle || !m_memberOpen)
        return false;
    const uint64_t size = m_info.uncompressedSize;
    // Checked before any memory is set aside, since the size is only what the archive claims.
    if (!isPlausibleMember(m_info)) {
        char claim[96];
        std::snprintf(claim, sizeof claim, " claims %" PRIu64 " bytes from %" PRIu32 " packed; refused", size,
                      m_info.compressedSize);
        report(m_path, "member " + m_info.name + claim);
        return false;
    }
    if (!buffer.allocate(static_cast<int64_t>(size)))
        return false;
    uint32_t total = 0;
    while (total < size) {
        // May give fewer bytes than asked for, so each round asks for the rest; 0 or an error ends
        // the loop.
        const int32_t count = read(buffer.data() + total, static_cast<uint32_t>(size - total));
        if (count <= 0)
            break;
        total += static_cast<uint32_t>(count);
    }
    // The caller gets the whole member or an empty buffer.
    if (total != size) {
        buffer.clear();
        return false;
    }
    return true;
}

bool MediaArchive::isPlausibleMember(const ArchiveFileInfo& info)
{
    const uint64_t size = info.uncompressedSize;
    const uint64_t packed = info.compressedSize;
    if (size > kMaxMemberSize)
        return false;
    // A stored member, method 0, must have equal sizes; a packed one may unpack to
    // kMaxPackingRatio times its packed size plus the slack. The 64-bit values keep the product
    // from wrapping at 32 bits.
    return info.compressionMethod == 0 ? size == packed : size <= packed * kMaxPackingRatio + kPackingSlack;
}

void MediaArchive::setQuietForTests(bool quiet)
{
    s_quiet.store(quiet);
}

bool MediaArchive::isEndOfFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Compared with 1 because unzeof can also return a negative error code. False when no member
    // is open.
    return m_handle && m_memberOpen && unzeof(handleOf(m_handle)) == 1;
}

bool MediaArchive::isOpen() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Tells that opening was tried since the last close, not that it succeeded: it is true for a
    // missing archive as well.
    return m_openAttempted;
}

bool MediaArchive::isFileOpen() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_memberOpen;
}

} // namespace tessaly2
