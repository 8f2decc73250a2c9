// boardgen <board.def> <board.xml>: checks the board description and writes
// the board file that the game reads. A board that breaks a rule of the game
// writes nothing and fails the build.

#include "BoardLayout.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <board.def> <board.xml>\n", argv[0]);
        return 2;
    }
    korvane::tools::BoardLayout layout;
    std::string error;
    if (!layout.parseFile(argv[1], error)) {
        std::fprintf(stderr, "boardgen: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> faults;
    if (!layout.validate(faults)) {
        for (const std::string& fault : faults)
            std::fprintf(stderr, "boardgen: %s: %s\n", argv[1], fault.c_str());
        return 1;
    }

    // Written beside the target and renamed, so that a failed run never
    // leaves half a board for the archive.
    const std::filesystem::path target = argv[2];
    std::error_code code;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), code);
    const std::filesystem::path temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << layout.toXml();
        out.close();
        if (!out) {
            std::fprintf(stderr, "boardgen: cannot write %s\n", temporary.c_str());
            std::filesystem::remove(temporary, code);
            return 1;
        }
    }
    std::filesystem::rename(temporary, target, code);
    if (code) {
        std::fprintf(stderr, "boardgen: cannot write %s: %s\n", target.c_str(), code.message().c_str());
        std::filesystem::remove(temporary, code);
        return 1;
    }
    return 0;
}
