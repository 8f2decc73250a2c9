#pragma once
// Files and folders of the operating system. Every call is callable on any
// thread; paths use '/'.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tessaly2::platform {

enum class PathKind { Missing, File, Folder, Link, Other };

// lstat: a symbolic link is reported as Link, never followed.
PathKind pathKind(const std::string& path);
bool pathExists(const std::string& path);

// Opens a regular file (a link is followed) for reading in binary; null for
// anything else, as if it were missing: a pipe or a device in place of a
// data file would block start-up for ever, or feed it without end. The
// open itself never waits.
std::FILE* openRegularFile(const std::string& path);
// The size of a regular file (a link is followed); -1 when it is missing or
// anything but a regular file.
int64_t regularFileSize(const std::string& path);

// One folder, owner-only (0700 under the umask). True when it was made or
// already exists as a folder.
bool makeFolder(const std::string& path);

// Removes the folder's contents and the folder without following any
// symbolic link: links are unlinked, folders are walked by descriptor so a
// folder swapped for a link mid-walk is not entered. Failures are counted
// and the walk goes on; true when everything went. A path that is itself a
// link, or not a folder, gives false and nothing is touched.
bool removeFolderTree(const std::string& path);

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; empty when neither is known.
std::string userDataFolder();

// The folder of the module (shared library or executable) that holds this
// code, without a trailing '/'; empty when unknown.
std::string moduleFolder();

// The steps of writeFileReplacing, for tests that break one of them.
enum class WriteStep { None, CreateTemp, Write, Flush, Close, Rename };
// Makes the given step fail (Write fails after half the bytes went out)
// until reset with WriteStep::None. Only for tests.
void setWriteFaultForTests(WriteStep step);

// The system calls of writeFileReplacing, told to a recorder as they are
// made (CreateTemp once it made the file), with the file or folder each acts
// on (Rename: the target).
enum class SystemCall { CreateTemp, Write, SyncFile, Close, Rename, SyncFolder, Remove };
using SystemCallRecorder = void (*)(SystemCall call, const std::string& path);
// Null stops the recording. Only for tests.
void setSystemCallRecorderForTests(SystemCallRecorder recorder);

// Writes to a new owner-only temporary file beside `path` (`path` + "." and
// six letters or digits), syncs it, renames it over `path` and syncs the
// folder. On failure the temporary file is removed and `path` is as it was.
// First removes the temporaries of `path` that earlier writes left (killed
// mid-save): files of that shape, ours, untouched for a minute, so that a
// save running at the same moment in another process keeps its own.
bool writeFileReplacing(const std::string& path, const void* bytes, size_t size);

} // namespace tessaly2::platform
