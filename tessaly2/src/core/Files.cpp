/*
 * Works out the folders the game writes to and provides the path and file name helpers used with
 * them. The folders build on each other: shared folder, then game folder, then temp folder, each
 * cached once it is settled. Public folder functions take s_folderLock and call the Locked
 * helpers, which expect it to be held already. Disk access goes through the platform layer, while
 * the name helpers work on strings alone.
 */
#include "core/Files.h"

#include "core/ConstantRegistry.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <cstring>
#include <mutex>

namespace tessaly2 {

namespace {

const char* const kMakerFolder = "Vantu";
const char* const kGamesFolder = "Games";
const char* const kTempFolderName = "_temp";

// Not recursive: code holding it must call the Locked helpers, since calling a public folder
// function would lock it a second time.
std::mutex s_folderLock;
std::string s_sharedFolder; // guarded by s_folderLock; empty until filled
std::string s_gameFolder;   // guarded by s_folderLock
std::string s_tempFolder;   // guarded by s_folderLock

char lowerAscii(char c)
{
    // Only A to Z change, whatever the locale, so bytes of accented or multi-byte characters pass
    // through intact.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        c = lowerAscii(c);
    return text;
}

std::string withoutTrailingSlash(std::string path)
{
    // Stops at one character so that the root "/" survives.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The game's name becomes a folder name: nothing that climbs or nests.
bool isSafeFolderName(const std::string& name)
{
    // A plain "." is refused too, as it would name the shared folder itself.
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

std::string sharedFolderLocked()
{
    if (!s_sharedFolder.empty())
        return s_sharedFolder;
    const std::string base = withoutTrailingSlash(platform::userDataFolder());
    if (base.empty()) {
        // With no user data folder the program's own folder serves, and that answer is cached.
        s_sharedFolder = getModuleFolder();
        return s_sharedFolder;
    }
    const std::string folder = base + "/" + kMakerFolder + "/" + kGamesFolder;
    if (!createDirectoryChain(folder))
        return folder; // not cached: tried again next time
    s_sharedFolder = folder;
    return s_sharedFolder;
}

// The game folder, and whether it is final (the name was known).
std::string gameFolderLocked(bool& final)
{
    final = true;
    // Once cached, the folder stays the same even if the game's name changes later.
    if (!s_gameFolder.empty())
        return s_gameFolder;
    const std::string shared = sharedFolderLocked();
    if (platform::userDataFolder().empty()) {
        s_gameFolder = shared;
        return s_gameFolder;
    }
    const std::string name = ConstantRegistry::getGameName();
    if (!isSafeFolderName(name)) {
        // The name may simply not be loaded yet. The shared folder is handed out for now and not
        // cached, so a later call can still settle on the game's own folder.
        final = false;
        return shared;
    }
    const std::string folder = shared + "/" + name;
    if (!platform::makeFolder(folder)) {
        final = false;
        return folder;
    }
    s_gameFolder = folder;
    return s_gameFolder;
}

} // namespace

std::string addScrambleSuffix(StorageMode mode, const std::string& name)
{
    // An explicit mode wins. The default mode is resolved through the archive's setting only if an
    // archive exists; otherwise it stays as it is and adds no suffix.
    const StorageMode effective = mode != kStorageDefault ? mode
                                  : MediaArchive::exists() ? getDefaultStorageMode()
                                                           : kStorageDefault;
    if (effective == kStorageScrambledFile || effective == kStorageScrambledArchive)
        return name + ".!";
    return name;
}

bool createDirectoryChain(const std::string& path)
{
    if (path.empty())
        return false;
    const platform::PathKind kind = platform::pathKind(path);
    if (kind != platform::PathKind::Missing)
        return kind == platform::PathKind::Folder || platform::makeFolder(path);
    const size_t slash = path.find_last_of("/\\");
    // Parents are made first: "/a/b" recurses to "/a", whose slash at position 0 ends the
    // recursion. The parent's result is ignored because the final makeFolder() fails anyway if the
    // parent is absent.
    if (slash != std::string::npos && slash >= 1)
        createDirectoryChain(path.substr(0, slash));
    return platform::makeFolder(path);
}

bool deleteFolderTree(const std::string& path)
{
    if (path.size() < 2)
        return false;
    return platform::removeFolderTree(withoutTrailingSlash(path));
}

std::string filterFileName(const std::string& name, bool keepSpaces)
{
    // A character's position here is the digit in its escape, so reordering the list would change
    // the names produced. It holds ten characters, which keeps the digit within 0 to 9: "a:b"
    // becomes "a_5_b" and "a b" becomes "a_0_b".
    static const char escaped[] = " \\/*|:?\"<>";
    std::string result;
    result.reserve(name.size());
    for (const char c : name) {
        // As a signed value, bytes from 128 up are negative and so fall under the first test,
        // which passes them unchanged along with control characters.
        const signed char byte = static_cast<signed char>(c);
        if (byte < 32 || byte > 124) {
            result += c;
        } else if (c == '_') {
            // The underscore marks escapes, so a literal one is tripled: "a_b" becomes "a___b".
            result += "___";
        } else if (c == ' ' && keepSpaces) {
            result += c;
        } else if (const char* at = std::strchr(escaped, c); at && c != '\0') {
            result += '_';
            result += static_cast<char>('0' + (at - escaped));
            result += '_';
        } else {
            result += c;
        }
    }
    return result;
}

std::string getCurrentDirectory()
{
    return platform::currentFolder();
}

std::string getModuleFolder()
{
    return platform::moduleFolder();
}

std::string getSharedDataFolder()
{
    std::lock_guard<std::mutex> guard(s_folderLock);
    return sharedFolderLocked();
}

std::string getGameDataFolder()
{
    std::lock_guard<std::mutex> guard(s_folderLock);
    bool final = false;
    return gameFolderLocked(final);
}

std::string getOwnGameDataFolder()
{
    std::lock_guard<std::mutex> guard(s_folderLock);
    bool final = false;
    const std::string folder = gameFolderLocked(final);
    // Without a data home the game's folder is the program's own, which no
    // other game shares.
    if (platform::userDataFolder().empty())
        return folder;
    // An empty result tells the caller there is no folder belonging to this game alone, either
    // because its name is unknown or because its folder could not be made.
    return final && folder != sharedFolderLocked() ? folder : std::string();
}

std::string getTempFolder()
{
    std::lock_guard<std::mutex> guard(s_folderLock);
    if (!s_tempFolder.empty())
        return s_tempFolder;
    bool final = false;
    const std::string folder = gameFolderLocked(final) + "/" + kTempFolderName;
    // Before the game's name is known nothing is made: the folder would
    // land beside the other games' folders.
    if (final && platform::makeFolder(folder))
        s_tempFolder = folder;
    // The path is returned even when the folder was not made; only a successful creation is
    // cached, so the next call tries again.
    return folder;
}

void resetFolderCachesForTests()
{
    std::lock_guard<std::mutex> guard(s_folderLock);
    s_sharedFolder.clear();
    s_gameFolder.clear();
    s_tempFolder.clear();
}

std::string normalizePath(const std::string& path)
{
    std::string result;
    result.reserve(path.size());
    for (const char c : path) {
        const char separatorOrChar = c == '\\' ? '/' : c;
        // Runs of either separator collapse to one slash, at the start too: "a\\b//c" becomes
        // "a/b/c".
        if (separatorOrChar == '/' && !result.empty() && result.back() == '/')
            continue;
        result += separatorOrChar;
    }
    return result;
}

std::string normalizeResourceName(const std::string& path)
{
    std::string result = normalizePath(path);
    // Removing one slash is enough, since normalizePath() leaves no doubled ones. "\Images\A.PNG"
    // ends up as "images/a.png".
    if (!result.empty() && result.front() == '/')
        result.erase(0, 1);
    return lowerAscii(std::move(result));
}

std::string getFileName(const std::string& path)
{
    const std::string normalized = normalizePath(path);
    const size_t slash = normalized.rfind('/');
    // A path ending in a separator gives an empty name.
    return slash == std::string::npos ? normalized : normalized.substr(slash + 1);
}

std::string getFileExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // Without a dot the whole path comes back in lower case, not an empty string: "README" gives
    // "readme".
    return lowerAscii(dot == std::string::npos ? path : path.substr(dot + 1));
}

std::string removeFileExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

uint32_t getFileSize(const std::string& path)
{
    // By the file's record, never by opening it: a pipe would block.
    const int64_t size = platform::regularFileSize(path);
    // Failure and sizes beyond 32 bits both read as 0, so callers can't tell them from an empty
    // file.
    if (size < 0 || size > static_cast<int64_t>(UINT32_MAX))
        return 0;
    return static_cast<uint32_t>(size);
}

bool grantEveryoneAccess(const std::string&)
{
    return true;
}

bool writeFileReplacing(const std::string& path, const void* bytes, size_t size)
{
    return platform::writeFileReplacing(path, bytes, size);
}

} // namespace tessaly2
