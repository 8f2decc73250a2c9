/*
 * Turns folders of source files into one zip archive that comes out the same whenever the sources
 * are the same. collectEntries walks a folder, filters it through pattern lists and appends sorted
 * entries, so a caller can gather several folders in one list before handing it to writeArchive.
 * Names are folded to lower case before they are matched, sorted or compared, which lets a clash
 * show up as two equal neighbours. Output is built under a temporary name beside its target and
 * renamed once complete.
 */
#include "ArchiveBuilder.h"

#include "core/Scrambler.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace korvane::tools {

namespace fs = std::filesystem;

namespace {

// Folds only A to Z, whatever the locale. Other bytes pass unchanged, so names that differ in the
// case of an accented letter stay different.
std::string lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// "\r" is among the trimmed characters, so lists with CRLF line ends load cleanly. A line of
// nothing but blanks gives an empty string.
std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Walks both strings together and calls itself at each star to try the possible lengths. It
// succeeds only when pattern and name end together: "*.xml" fails on "default.xmlx" because an "x"
// is left over.
bool matchAt(const char* pattern, const char* name)
{
    while (*pattern) {
        // Tested before the single star, which would otherwise take "**" as two stars that both
        // stop at '/'.
        if (pattern[0] == '*' && pattern[1] == '*') {
            pattern += 2;
            if (*pattern == '/')
                ++pattern; // "**/" also matches no folder at all
            // Tries each remaining suffix, the empty one included. The end is checked after the
            // attempt, so a closing "**" can match nothing.
            for (const char* rest = name;; ++rest) {
                if (matchAt(pattern, rest))
                    return true;
                if (!*rest)
                    return false;
            }
        }
        if (*pattern == '*') {
            ++pattern;
            for (const char* rest = name;; ++rest) {
                if (matchAt(pattern, rest))
                    return true;
                if (!*rest || *rest == '/')
                    return false;
            }
        }
        if (!*name || (*pattern == '?' ? *name == '/' : *pattern != *name))
            return false;
        ++pattern;
        ++name;
    }
    return !*name;
}

} // namespace

bool matchGlob(const std::string& pattern, const std::string& name)
{
    // The lower-cased temporaries live until the full expression ends, so both pointers stay valid
    // throughout the match.
    return matchAt(lower(pattern).c_str(), lower(name).c_str());
}

// Adds to the patterns already held, and a file that cannot be opened leaves them unchanged. '#'
// is looked for after trimming, so an indented comment is skipped too, while a '#' further along
// belongs to the pattern.
bool PatternList::load(const fs::path& path, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the pattern list " + path.string();
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        line = trim(line);
        if (!line.empty() && line[0] != '#')
            add(line);
    }
    return true;
}

void PatternList::add(const std::string& pattern)
{
    m_patterns.push_back(lower(pattern));
}

// An empty list matches nothing, so an empty exclusion list leaves every file in.
bool PatternList::matches(const std::string& name) const
{
    return std::any_of(m_patterns.begin(), m_patterns.end(),
                       [&](const std::string& pattern) { return matchGlob(pattern, name); });
}

bool collectEntries(const fs::path& folder, const std::string& prefix, const PatternList& scrambled,
                    const PatternList& excluded, std::vector<ArchiveEntry>& entries, std::string& error)
{
    std::error_code code;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::none, code);
    if (code) {
        error = "cannot read the folder " + folder.string() + ": " + code.message();
        return false;
    }
    // Gathered apart from the caller's list, which stays untouched when the call fails.
    std::vector<ArchiveEntry> found;
    for (auto& it = walk; it != fs::recursive_directory_iterator(); it.increment(code)) {
        if (code) {
            error = "cannot walk " + folder.string() + ": " + code.message();
            return false;
        }
        const std::string leaf = it->path().filename().string();
        if (!leaf.empty() && leaf[0] == '.') {
            // The entries below a hidden folder need not start with a dot themselves, so the walk
            // must be told not to enter it before it moves on.
            if (it->is_directory(code))
                it.disable_recursion_pending();
            continue;
        }
        // is_regular_file looks through a link to its target, so links to files need a test of
        // their own.
        if (!it->is_regular_file(code) || it->is_symlink(code))
            continue;
        // generic_string gives '/' on every platform, which the patterns rely on.
        const std::string relative = lower(it->path().lexically_relative(folder).generic_string());
        if (excluded.matches(relative))
            continue;
        ArchiveEntry entry;
        // Tested without prefix or suffix, and only after exclusion, which therefore wins when
        // both lists match. With the prefix "media/", properties/secret.xml becomes
        // media/properties/secret.xml.! when scrambled.
        entry.scrambled = scrambled.matches(relative);
        entry.memberName = lower(prefix) + relative + (entry.scrambled ? ".!" : "");
        entry.source = it->path();
        found.push_back(std::move(entry));
    }
    // The order of a directory walk is not specified, so sorting fixes it. It also brings equal
    // names together, so comparing neighbours finds every clash.
    std::sort(found.begin(), found.end(),
              [](const ArchiveEntry& a, const ArchiveEntry& b) { return a.memberName < b.memberName; });
    for (size_t i = 1; i < found.size(); ++i) {
        if (found[i].memberName == found[i - 1].memberName) {
            error = "two files give the member name " + found[i].memberName + ": " + found[i - 1].source.string() +
                    " and " + found[i].source.string();
            return false;
        }
    }
    // Only this folder's files have been compared with one another. A clash with entries from an
    // earlier call is found in writeArchive.
    entries.insert(entries.end(), found.begin(), found.end());
    return true;
}

bool writeArchive(const fs::path& output, std::vector<ArchiveEntry> entries, std::string& error)
{
    // The entries were passed by value, so the caller's order is not disturbed.
    std::sort(entries.begin(), entries.end(),
              [](const ArchiveEntry& a, const ArchiveEntry& b) { return a.memberName < b.memberName; });
    // Entries may come from several source folders.
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].memberName == entries[i - 1].memberName) {
            error = "two files give the member name " + entries[i].memberName + ": " +
                    entries[i - 1].source.string() + " and " + entries[i].source.string();
            return false;
        }
    }
    std::error_code code;
    // The result is not checked here: if the folder could not be made, opening the temporary file
    // fails next and gives the message.
    if (output.has_parent_path())
        fs::create_directories(output.parent_path(), code);
    const fs::path temporary = output.string() + ".tmp";
    zipFile zip = zipOpen(temporary.string().c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        error = "cannot create " + temporary.string();
        return false;
    }
    bool ok = true;
    for (const ArchiveEntry& entry : entries) {
        std::string bytes;
        if (!readWholeFile(entry.source, bytes)) {
            error = "cannot read " + entry.source.string();
            ok = false;
            break;
        }
        // The bytes are clear text up to here, and this call turns them into the stored form
        // despite its name. It works in place, so the length stays the same, and compression comes
        // afterwards.
        if (entry.scrambled)
            tessaly2::descrambleBuffer(bytes.data(), bytes.size());
        zip_fileinfo info{}; // 1980-01-01 00:00, no attributes: the same bytes on every build
        // The day counts from 1 and must be set, while the month counts from 0, so the zero left
        // by the braces is January.
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 1980;
        if (zipOpenNewFileInZip(zip, entry.memberName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_BEST_COMPRESSION) != ZIP_OK ||
            zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            error = "cannot add " + entry.memberName;
            ok = false;
            break;
        }
    }
    // zipClose stands first in the condition so that it runs after a failure too and lets go of
    // the file before it is removed. Its own message is used only if no earlier error has been
    // recorded.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        error = "cannot finish " + temporary.string();
        ok = false;
    }
    // The previous output stays in place until a complete archive is ready to take over its name.
    if (ok) {
        fs::rename(temporary, output, code);
        if (code) {
            error = "cannot rename to " + output.string() + ": " + code.message();
            ok = false;
        }
    }
    if (!ok)
        fs::remove(temporary, code);
    return ok;
}

bool readWholeFile(const fs::path& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    // The check is on the file and not on text: an empty file makes the << set text's fail bit,
    // yet it must count as read and give an empty string. On failure bytes keeps its old content.
    if (file.bad())
        return false;
    bytes = text.str();
    return true;
}

bool writeWholeFile(const fs::path& path, const std::string& bytes)
{
    const fs::path temporary = path.string() + ".tmp";
    {
        // The inner block closes the stream before the rename, since some platforms refuse to
        // rename an open file. The explicit flush brings out write errors that closing in the
        // destructor would swallow.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file || !file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !file.flush()) {
            std::error_code code;
            fs::remove(temporary, code);
            return false;
        }
    }
    std::error_code code;
    fs::rename(temporary, path, code);
    if (code)
        fs::remove(temporary, code);
    return !code;
}

} // namespace korvane::tools
