#include "core/MediaArchive.h"

#include "core/Files.h"
#include "core/Scrambler.h"

#include <unzip.h>

#include <atomic>
#include <cstdio>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(MediaArchive, &Object::classInfo);

namespace {

// Before start-up makes the archive, mode 0 means plain files anyway.
std::atomic<StorageMode> g_defaultStorageMode{STORAGE_FILE};

// minizip's "case-insensitive" flag; its 0 means the system's habit, which
// is case-sensitive here.
constexpr int kCaseBlind = 2;
constexpr size_t kMaxNameLength = 255;
// Deflate cannot expand by much more than this; a directory that claims
// more is damaged, and the claim is not allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

unzFile handleOf(void* handle)
{
    return static_cast<unzFile>(handle);
}

bool isArchiveMode(StorageMode mode)
{
    return mode == STORAGE_ARCHIVE || mode == STORAGE_SCRAMBLED_ARCHIVE;
}

bool isScrambledMode(StorageMode mode)
{
    return mode == STORAGE_SCRAMBLED_FILE || mode == STORAGE_SCRAMBLED_ARCHIVE;
}

bool readDiskFile(const std::string& name, DataBuffer& buffer)
{
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return false;
    bool read = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0 && size <= DataBuffer::kMaxSize && std::fseek(file, 0, SEEK_SET) == 0) {
            if (buffer.allocate(size)) {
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
    return g_defaultStorageMode.load();
}

void setDefaultStorageMode(StorageMode mode)
{
    g_defaultStorageMode.store(mode);
}

StorageMode effectiveStorageMode(StorageMode mode)
{
    if (mode != STORAGE_DEFAULT)
        return mode;
    return MediaArchive::exists() ? getDefaultStorageMode() : STORAGE_FILE;
}

MediaArchive* MediaArchive::create(const std::string& path, StorageMode mode)
{
    std::string archivePath = path;
    if (std::FILE* probe = std::fopen("media.dat", "rb")) {
        std::fclose(probe);
        archivePath = "media.dat";
        mode = STORAGE_ARCHIVE;
    }
    MediaArchive* archive = install(new MediaArchive(archivePath));
    if (mode == STORAGE_DEFAULT)
        mode = STORAGE_SCRAMBLED_ARCHIVE;
    setDefaultStorageMode(mode);
    return archive;
}

int32_t MediaArchive::readFile(const std::string& path, DataBuffer& buffer, StorageMode mode)
{
    const std::string storedName = addScrambleSuffix(mode, normalizePath(path));
    const StorageMode effective = effectiveStorageMode(mode);
    bool read = false;
    if (isArchiveMode(effective)) {
        const Ref<MediaArchive> archive = hold();
        if (!archive)
            return 1;
        std::lock_guard<std::recursive_mutex> guard(archive->m_lock);
        if (!archive->locateFile(storedName) || !archive->openCurrentFile())
            return 1;
        read = archive->readCurrentFile(buffer);
        if (!archive->closeCurrentFile() && read) {
            buffer.clear();
            read = false;
        }
    } else {
        read = readDiskFile(storedName, buffer);
    }
    if (!read)
        return 1;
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
    if (m_openAttempted)
        return;
    m_handle = m_path.empty() ? nullptr : unzOpen(m_path.c_str());
    m_openAttempted = true;
}

void MediaArchive::close()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_openAttempted)
        return;
    if (m_handle) {
        if (m_memberOpen)
            unzCloseCurrentFile(handleOf(m_handle));
        unzClose(handleOf(m_handle));
    }
    m_handle = nullptr;
    m_openAttempted = false;
    m_memberOpen = false;
}

bool MediaArchive::goToFirstFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_handle || unzGoToFirstFile(handleOf(m_handle)) != UNZ_OK)
        return false;
    return readFileInfo();
}

bool MediaArchive::goToNextFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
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
    if (unzLocateFile(handleOf(m_handle), normalized.c_str(), kCaseBlind) != UNZ_OK)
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
    m_memberOpen = false;
    if (m_handle && unzCloseCurrentFile(handleOf(m_handle)) == UNZ_OK)
        return true;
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
    return count == 1 ? byte : -1;
}

int32_t MediaArchive::read(void* buffer, uint32_t size)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_handle || !m_memberOpen)
        return UNZ_PARAMERROR;
    const int result = unzReadCurrentFile(handleOf(m_handle), buffer, size);
    if (result < 0)
        close();
    return result;
}

bool MediaArchive::readCurrentFile(DataBuffer& buffer)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    buffer.clear();
    if (!m_handle || !m_memberOpen)
        return false;
    const uint64_t size = m_info.uncompressedSize;
    const uint64_t packed = m_info.compressedSize;
    const bool believable = m_info.compressionMethod == 0 ? size == packed : size <= packed * kMaxInflateRatio + 1024;
    if (!believable || size > static_cast<uint64_t>(DataBuffer::kMaxSize) || !buffer.allocate(static_cast<int64_t>(size)))
        return false;
    uint32_t total = 0;
    while (total < size) {
        const int32_t count = read(buffer.data() + total, static_cast<uint32_t>(size - total));
        if (count <= 0)
            break;
        total += static_cast<uint32_t>(count);
    }
    if (total != size) {
        buffer.clear();
        return false;
    }
    return true;
}

bool MediaArchive::isEndOfFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_handle && m_memberOpen && unzeof(handleOf(m_handle)) == 1;
}

bool MediaArchive::isOpen() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_openAttempted;
}

bool MediaArchive::isFileOpen() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_memberOpen;
}

} // namespace tessaly2
