/*
 * Looks up, opens and removes files and folders, and replaces a file by writing a temporary beside
 * it and renaming that over the target. A save runs in a fixed order: old temporaries go, a new
 * one is made, written, synced, closed and renamed, then the folder is synced. Its system calls go
 * through small wrappers that tell a recorder, and its steps ask a fault setting whether to fail;
 * both settings are atomics shared by the whole process. Tree removal walks open folder
 * descriptors and reads a folder's names before it removes anything there.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace tessaly2::platform {

namespace {

std::atomic<WriteStep> s_writeFault{WriteStep::None};
std::atomic<SystemCallRecorder> s_recorder{nullptr};

// A temporary untouched this long belongs to no running save: writing a file
// keeps its time fresh, and the rename follows the last write at once.
constexpr time_t kStaleTemporaryAge = 60;
// Sizes both the template in writeFileReplacing and the check in isTemporaryName, so that the
// names made are the names later recognised.
constexpr size_t kTemporaryTailLength = 6; // mkostemp's "XXXXXX"

void record(SystemCall call, const std::string& path)
{
    // Loaded once into a local: a reset to null on another thread between the test and the call
    // cannot lead to a call through null.
    if (const SystemCallRecorder recorder = s_recorder.load())
        recorder(call, path);
}

// The calls a save makes, each told to the recorder as it is made: a call
// that is left out is missing from the record too.
ssize_t recordedWrite(int file, const std::string& path, const void* bytes, size_t size)
{
    // Told before the write, so nothing the recorder does can change the errno that writeAll reads
    // afterwards.
    record(SystemCall::Write, path);
    return ::write(file, bytes, size);
}

int recordedSync(int file, SystemCall call, const std::string& path)
{
    record(call, path);
    return fsync(file);
}

int recordedClose(int file, const std::string& path)
{
    record(SystemCall::Close, path);
    return ::close(file);
}

int recordedRename(const std::string& from, const std::string& to)
{
    record(SystemCall::Rename, to);
    return rename(from.c_str(), to.c_str());
}

// `name` is resolved against the descriptor `folder`; `path` is only what the recorder is told.
int recordedRemove(int folder, const std::string& name, const std::string& path)
{
    record(SystemCall::Remove, path);
    return unlinkat(folder, name.c_str(), 0);
}

bool faultAt(WriteStep step)
{
    return s_writeFault.load() == step;
}

// Removes everything inside the open folder `folder`; closes it.
bool removeContents(int folder)
{
    DIR* listing = fdopendir(folder);
    // fdopendir takes over the descriptor only when it succeeds; on failure it is still ours to
    // close.
    if (!listing) {
        ::close(folder);
        return false;
    }
    bool ok = true;
    // Names are copied before anything is removed: an entry is valid only until the next readdir,
    // and removing while listing leaves it open which entries still turn up.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    for (const std::string& name : names) {
        struct stat info;
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // O_NOFOLLOW: should the folder have become a link since fstatat,
            // the open fails instead of walking into the link's target.
            const int child = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !removeContents(child))
                ok = false;
            // Tried even after a failed walk: a folder that still has entries is refused, and the
            // failure is already noted in `ok`.
            if (unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
                ok = false;
        } else if (unlinkat(folder, name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    closedir(listing); // closes `folder`
    return ok;
}

// One write may take fewer bytes than asked, so the loop goes on from where it stopped: of 10
// bytes with 6 taken, the next call starts at byte 6 with 4 left. An interrupted call is repeated
// unchanged, and size 0 succeeds without any call.
bool writeAll(int file, const std::string& path, const uint8_t* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = recordedWrite(file, path, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// "saves/a.dat" gives "saves", "/a.dat" gives "/" and a bare "a.dat" gives ".", so the result can
// always be opened as a folder.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself last through a power loss. Nothing is reported on failure, since by then
// the new file is already in place.
void syncFolder(const std::string& path)
{
    const std::string name = folderOf(path);
    const int folder = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        recordedSync(folder, SystemCall::SyncFolder, name);
        ::close(folder);
    }
}

// `name` + '.' + six letters or digits: the shape of the temporaries that
// writeFileReplacing makes for `name`.
bool isTemporaryName(const std::string& name, const char* entry)
{
    // Equal prefixes mean the entry has at least name.size() characters, so the index reaches its
    // terminator at the furthest. For "a.sav", "a.sav.Xy12Zq" passes and "a.sav.bak" fails on its
    // tail of three.
    if (std::strncmp(entry, name.c_str(), name.size()) != 0 || entry[name.size()] != '.')
        return false;
    const char* tail = entry + name.size() + 1;
    if (std::strlen(tail) != kTemporaryTailLength)
        return false;
    for (const char* c = tail; *c; ++c) {
        const bool letterOrDigit = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

void removeStaleTemporaries(const std::string& path)
{
    const std::string folderName = folderOf(path);
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int folder = ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR* listing = fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    std::vector<std::string> stale;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        struct stat info;
        // A file last written 59 seconds ago stays and one of 60 goes; a time in the future gives
        // a negative age and stays too.
        if (isTemporaryName(name, entry->d_name) &&
            fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid() && now - info.st_mtime >= kStaleTemporaryAge)
            stale.emplace_back(entry->d_name);
    }
    for (const std::string& entry : stale)
        recordedRemove(folder, entry, folderName + "/" + entry);
    closedir(listing); // closes `folder`
}

} // namespace

PathKind pathKind(const std::string& path)
{
    struct stat info;
    // Any lstat failure counts as Missing, a folder on the way that may not be searched included.
    if (path.empty() || lstat(path.c_str(), &info) != 0)
        return PathKind::Missing;
    if (S_ISLNK(info.st_mode))
        return PathKind::Link;
    if (S_ISDIR(info.st_mode))
        return PathKind::Folder;
    if (S_ISREG(info.st_mode))
        return PathKind::File;
    return PathKind::Other;
}

bool pathExists(const std::string& path)
{
    return pathKind(path) != PathKind::Missing;
}

std::FILE* openRegularFile(const std::string& path)
{
    if (path.empty())
        return nullptr;
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a
    // writer. The kind is checked on the open descriptor, so nothing can be
    // swapped in between.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return nullptr;
    struct stat info;
    const int flags = fcntl(file, F_GETFL);
    // O_NONBLOCK was wanted for the open alone, so it is cleared before the stream is handed out.
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(file);
        return nullptr;
    }
    std::FILE* stream = fdopen(file, "rb");
    if (!stream)
        ::close(file);
    return stream;
}

int64_t regularFileSize(const std::string& path)
{
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool makeFolder(const std::string& path)
{
    if (path.empty())
        return false;
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    struct stat info;
    // errno is tested first because the stat after it may overwrite it. stat follows links, so a
    // link to a folder counts as a folder.
    return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool removeFolderTree(const std::string& path)
{
    if (pathKind(path) != PathKind::Folder)
        return false;
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    // removeContents closes the descriptor on every path, so it must not be closed or used here
    // afterwards.
    bool ok = removeContents(folder);
    if (rmdir(path.c_str()) != 0)
        ok = false;
    return ok;
}

std::string userDataFolder()
{
    // The base-directory rules: a relative XDG_DATA_HOME is ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return dataHome;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return {};
}

std::string moduleFolder()
{
    Dl_info info;
    // dladdr finds the loaded module that contains this function's own address, which is how a
    // shared library gets its own folder and not the executable's. It returns 0 on failure.
    if (dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || !info.dli_fname || !info.dli_fname[0])
        return {};
    // With a null buffer realpath allocates the result, hence the free below; when it fails, the
    // name the loader gave is used as it is.
    char* resolved = realpath(info.dli_fname, nullptr);
    std::string path = resolved ? resolved : info.dli_fname;
    std::free(resolved);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

void setWriteFaultForTests(WriteStep step)
{
    s_writeFault.store(step);
}

void setSystemCallRecorderForTests(SystemCallRecorder recorder)
{
    s_recorder.store(recorder);
}

bool writeFileReplacing(const std::string& path, const void* bytes, size_t size)
{
    if (path.empty() || path.back() == '/')
        return false;
    removeStaleTemporaries(path);
    // mkostemp replaces the X's in place, so from then on this string is the real name. The
    // temporary sits in the target's folder because rename cannot cross file systems.
    std::string temporary = path + "." + std::string(kTemporaryTailLength, 'X');
    const int file = faultAt(WriteStep::CreateTemp) ? -1 : mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0)
        return false;
    record(SystemCall::CreateTemp, temporary);
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // Stays false in the forced half write (9 bytes put out 4), so that case runs through the same
    // close and removal as a real failure.
    bool ok = false;
    if (faultAt(WriteStep::Write))
        writeAll(file, temporary, data, size / 2); // a write that stops halfway
    else
        ok = writeAll(file, temporary, data, size);
    // Synced before the rename, or a crash could leave the new name on a file whose data never
    // reached the disk.
    ok = ok && !faultAt(WriteStep::Flush) && recordedSync(file, SystemCall::SyncFile, temporary) == 0;
    // The close stands first in the condition so that it runs even when an earlier step failed;
    // behind `ok` the descriptor would leak.
    ok = recordedClose(file, temporary) == 0 && ok && !faultAt(WriteStep::Close);
    // The first step that touches `path`; a failure up to here leaves the old file as it was.
    ok = ok && !faultAt(WriteStep::Rename) && recordedRename(temporary, path) == 0;
    if (!ok) {
        recordedRemove(AT_FDCWD, temporary, temporary);
        return false;
    }
    syncFolder(path);
    return true;
}

} // namespace tessaly2::platform
