/*
 * Builds a data file from the entry's file name and storage mode, and sets it as the payload only
 * when it has been loaded.
 */
#include "graphics/Xmlfile.h"

#include "core/ObjectFactory.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Xmlfile, &Resource::kClassInfo);

Xmlfile::Xmlfile(const Node& entry) : Resource(entry) {}

Object* Xmlfile::create(Abstract& entry)
{
    return createFromNode<Xmlfile>(entry);
}

void Xmlfile::load()
{
    Ref<DataFile> file = new DataFile(getFileName());
    // Set before the load, which reads in this mode.
    file->setStorageMode(getStorageMode());
    file->load();
    finishLoad(false, [&] { m_file = file; });
}

std::string Xmlfile::toString() const
{
    return Resource::toString() + "Object: " + (m_file ? "not 0" : "NULL") + "; ";
}

} // namespace tessaly2
