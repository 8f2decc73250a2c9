#pragma once
// Packs a folder into the media archive: members sorted by name, lower-case
// names, fixed timestamps, so that the same sources give the same bytes.

#include <filesystem>
#include <string>
#include <vector>

namespace korvane::tools {

// '*' matches within one path segment, '**' across segments, '?' one
// character other than '/'. Matching is on lower-case text.
bool matchGlob(const std::string& pattern, const std::string& name);

// A list of glob patterns, one a line; '#' starts a comment line and blank
// lines are ignored.
class PatternList {
public:
    // False with a message when the file cannot be read.
    bool load(const std::filesystem::path& path, std::string& error);
    void add(const std::string& pattern);
    bool matches(const std::string& name) const;
    bool empty() const { return m_patterns.empty(); }

private:
    std::vector<std::string> m_patterns;
};

struct ArchiveEntry {
    std::string memberName; // prefix + relative path, lower case, ".!" when scrambled
    std::filesystem::path source;
    bool scrambled = false;
};

// Every regular file below `folder` (hidden names skipped, links not
// followed), its relative path lower-cased and tested against `excluded`
// and `scrambled`. False with a message when the folder cannot be walked or
// two files fold to one member name.
bool collectEntries(const std::filesystem::path& folder, const std::string& prefix, const PatternList& scrambled,
                    const PatternList& excluded, std::vector<ArchiveEntry>& entries, std::string& error);

// Writes the entries, sorted, to `output` (through a temporary file renamed
// into place); scrambled entries are stored in their scrambled form. False
// when two entries have one member name.
bool writeArchive(const std::filesystem::path& output, std::vector<ArchiveEntry> entries, std::string& error);

// Reads a whole file; false when it cannot.
bool readWholeFile(const std::filesystem::path& path, std::string& bytes);
// Writes a whole file through a temporary name renamed into place.
bool writeWholeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace korvane::tools
