#pragma once
// Names, folders and small file helpers of the engine. Paths use '/' as the
// only separator.

#include "core/MediaArchive.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaly2 {

// The name with ".!" appended when the effective mode is 3 or 4 (for mode 0
// only when the archive object exists).
std::string addScrambleSuffix(StorageMode mode, const std::string& name);

// Makes the folder and every missing one above it, owner-only; existing
// folders are left as they are. True when the folder exists afterwards.
bool createDirectoryChain(const std::string& path);
// Removes everything below the folder and the folder itself, never following
// a symbolic link (a link is removed, not its target). True when all went.
bool deleteFolderTree(const std::string& path);
// Escapes the characters that cannot stand in a file name as _digit_, and
// '_' as "___"; spaces too unless keepSpaces.
std::string filterFileName(const std::string& name, bool keepSpaces);

std::string getCurrentDirectory();
// The folder of the engine's own module file, without a trailing '/'.
std::string getModuleFolder();

// $XDG_DATA_HOME (default ~/.local/share) + "/Vantu/Games", made owner-only;
// the module folder when neither variable gives a folder. Cached.
std::string getSharedDataFolder();
// The shared data folder + '/' + the String constant "GAME_NAME". Not cached
// (and the shared folder returned) while the name is empty or unsafe.
std::string getGameDataFolder();
// The game data folder, or empty while the game's name is not known, so that
// what a game keeps never lands beside the other games' folders. Without a
// data home it is the module folder (empty when that is unknown).
std::string getOwnGameDataFolder();
// The game data folder + "/_temp". Cached.
std::string getTempFolder();
// Empties the three folder caches. Only for tests.
void resetFolderCachesForTests();

// The folder caches are callable on any thread.

std::string normalizePath(const std::string& path);
// normalizePath, one leading '/' removed, lower-cased in the C locale.
std::string normalizeResourceName(const std::string& path);
std::string getFileName(const std::string& path);
// Lower-cased; the whole text when there is no '.'.
std::string getFileExtension(const std::string& path);
std::string removeFileExtension(const std::string& path);
// 0 when missing, not a regular file or too large for 32 bits.
uint32_t getFileSize(const std::string& path);

// Data files stay owner-only on this system: nothing is opened to other
// accounts. Does nothing and returns true.
bool grantEveryoneAccess(const std::string& path);

// Writes the whole file under a temporary name beside it, flushes it to disk
// and renames it over `path`, so that `path` holds either the old or the new
// content whatever happens. False, with the old file intact, on any failure.
// The temporaries of `path` that killed saves left are removed first.
// Callable on any thread.
bool writeFileReplacing(const std::string& path, const void* bytes, size_t size);

} // namespace tessaly2
