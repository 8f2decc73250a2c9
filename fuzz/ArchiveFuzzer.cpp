// A media archive: its member table walked, every member opened and read
// whole (the sizes it records are the fuzzer's), and a lookup by name in
// each storage mode that reads members.

#include "FuzzInput.h"

#include "core/DataBuffer.h"
#include "core/MediaArchive.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = korvane::fuzz::inputPath(".dat");
    if (!korvane::fuzz::writeInput(path, data, size))
        return 0;
    // Every damaged input would be reported on stderr.
    tessaly2::MediaArchive::setQuietForTests(true);
    tessaly2::MediaArchive* archive = tessaly2::MediaArchive::create(path, tessaly2::kStorageArchive);
    archive->open();
    std::vector<std::string> names;
    // A bound on the walk: a table may claim more members than it holds.
    for (bool more = archive->goToFirstFile(); more && names.size() < 64; more = archive->goToNextFile()) {
        names.push_back(archive->getFileInfo().name);
        if (archive->openCurrentFile()) {
            archive->readByte();
            tessaly2::DataBuffer buffer;
            archive->readCurrentFile(buffer);
            archive->isEndOfFile();
            archive->closeCurrentFile();
        }
    }
    names.push_back("media/properties/default.xml");
    for (const std::string& name : names) {
        tessaly2::DataBuffer buffer;
        tessaly2::MediaArchive::readFile(name, buffer, tessaly2::kStorageArchive);
        tessaly2::MediaArchive::readFile(name, buffer, tessaly2::kStorageScrambledArchive);
    }
    tessaly2::MediaArchive::destroy();
    return 0;
}
