// korvane-media-archive: packs a media folder into media.dat.
//   korvane-media-archive --source DIR [--source DIR]... --output FILE [--prefix TEXT]
//                         [--scrambled LIST] [--exclude PATTERN]...

#include "ArchiveBuilder.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: korvane-media-archive --source DIR [--source DIR]... --output FILE [--prefix TEXT]\n"
                 "                             [--scrambled LIST] [--exclude PATTERN]...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace korvane::tools;
    // --source and --exclude add to their lists each time, while a repeated --output, --prefix or
    // --scrambled replaces the earlier value.
    std::vector<std::string> sources;
    std::string output, prefix, scrambledList;
    PatternList excluded;
    for (int i = 1; i < argc; ++i) {
        // An option standing last has no value to take and falls through to usage(). The value
        // itself is not examined, so in "--output --source" the second word becomes the output
        // name.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--source") == 0 && hasValue)
            sources.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--output") == 0 && hasValue)
            output = argv[++i];
        else if (std::strcmp(argv[i], "--prefix") == 0 && hasValue)
            prefix = argv[++i];
        else if (std::strcmp(argv[i], "--scrambled") == 0 && hasValue)
            scrambledList = argv[++i];
        else if (std::strcmp(argv[i], "--exclude") == 0 && hasValue)
            excluded.add(argv[++i]);
        else
            return usage();
    }
    if (sources.empty() || output.empty())
        return usage();

    std::string error;
    // Without --scrambled nothing is loaded and this list stays empty.
    PatternList scrambled;
    if (!scrambledList.empty() && !scrambled.load(scrambledList, error)) {
        std::cerr << "korvane-media-archive: " << error << "\n";
        return 1;
    }
    // Entries of every source gather in one list, in command-line order, and writeArchive runs
    // only when all of them were collected. A source that fails therefore ends the run with status
    // 1 before the output name has been handed to anything.
    std::vector<ArchiveEntry> entries;
    for (const std::string& source : sources) {
        if (!collectEntries(source, prefix, scrambled, excluded, entries, error)) {
            std::cerr << "korvane-media-archive: " << error << "\n";
            return 1;
        }
    }
    if (!writeArchive(output, entries, error)) {
        std::cerr << "korvane-media-archive: " << error << "\n";
        return 1;
    }
    return 0;
}
