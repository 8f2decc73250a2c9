// An XML data file read into the value model, then every value converted
// the ways the engine reads them.

#include "FuzzInput.h"

#include "core/DataFile.h"
#include "core/Ref.h"

#include <cstddef>
#include <cstdint>

namespace {

void convert(const tessaly2::Value& value)
{
    value.toInt();
    value.toDouble();
    value.toFloat();
    value.toBool();
    value.toString();
}

// Each entry once: the typed children by the list, and from the id map only
// the attributes, which are in no list. Walking both whole visited every
// child twice a level, which grew exponentially with the nesting. The
// reader bounds the depth.
void visit(const tessaly2::Abstract& entry)
{
    if (entry.isValue()) {
        convert(static_cast<const tessaly2::Value&>(entry));
        return;
    }
    if (!entry.isNode() && !entry.isVector())
        return;
    for (const tessaly2::Ref<tessaly2::Abstract>& child : static_cast<const tessaly2::Vector&>(entry).children())
        visit(*child);
    if (entry.isNode()) {
        for (const auto& [id, child] : static_cast<const tessaly2::Node&>(entry).childrenById()) {
            if (child->isValue() && child->getTypeName().empty())
                convert(static_cast<const tessaly2::Value&>(*child));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = korvane::fuzz::inputPath(".xml");
    if (!korvane::fuzz::writeInput(path, data, size))
        return 0;
    tessaly2::Ref<tessaly2::DataFile> file = new tessaly2::DataFile();
    file->setStorageMode(tessaly2::kStorageFile);
    if (file->loadFile(path))
        visit(*file);
    return 0;
}
