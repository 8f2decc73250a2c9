// korvane-scramble: turns a file into its scrambled stored form and back
// (the transform is its own inverse). The stored name of a scrambled file
// carries ".!" at the end; this tool leaves naming to its caller.
//   korvane-scramble INPUT OUTPUT

#include "ArchiveBuilder.h"

#include "core/Scrambler.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: korvane-scramble INPUT OUTPUT\n";
        return 2;
    }
    std::string bytes;
    if (!korvane::tools::readWholeFile(argv[1], bytes)) {
        std::cerr << "korvane-scramble: cannot read " << argv[1] << "\n";
        return 1;
    }
    tessaly2::descrambleBuffer(bytes.data(), bytes.size());
    if (!korvane::tools::writeWholeFile(argv[2], bytes)) {
        std::cerr << "korvane-scramble: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
