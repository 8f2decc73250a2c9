// An XML data file read into the value model, then every value converted
// the ways the engine reads them.

#include "FuzzInput.h"

#include "core/DataFile.h"
#include "core/Ref.h"

#include <cstddef>
#include <cstdint>

namespace {

void visit(const tessaly2::Abstract& entry, int depth)
{
    if (depth > 64)
        return;
    if (entry.isValue()) {
        const auto& value = static_cast<const tessaly2::Value&>(entry);
        value.toInt();
        value.toDouble();
        value.toFloat();
        value.toBool();
        value.toString();
        return;
    }
    if (entry.isNode() || entry.isVector()) {
        for (const tessaly2::Ref<tessaly2::Abstract>& child : static_cast<const tessaly2::Vector&>(entry).children())
            visit(*child, depth + 1);
    }
    if (entry.isNode()) {
        for (const auto& [id, child] : static_cast<const tessaly2::Node&>(entry).childrenById())
            visit(*child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = korvane::fuzz::inputPath(".xml");
    if (!korvane::fuzz::writeInput(path, data, size))
        return 0;
    tessaly2::Ref<tessaly2::DataFile> file = new tessaly2::DataFile();
    file->setStorageMode(tessaly2::STORAGE_FILE);
    if (file->loadFile(path))
        visit(*file, 0);
    return 0;
}
