/*
 * Owns the FSOUND handle of a music stream and fills its sync points from a data file.
 * syncPointsFile must be set before loadSyncPoints is called.
 */
#include "sound/StreamData.h"

#include "core/DataFile.h"
#include "core/Ref.h"
#include "platform/Fsound.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(StreamData, &Object::kClassInfo);

StreamData::StreamData(platform::FSOUND_STREAM* streamHandle) : handle(streamHandle) {}

StreamData::~StreamData()
{
    if (handle)
        platform::FSOUND_Stream_Close(handle);
}

bool StreamData::loadSyncPoints()
{
    Ref<DataFile> file = new DataFile(syncPointsFile);
    file->load();
    Abstract* list = file->getChild("SyncPoints");
    if (!list || !list->isVector())
        return true;
    // Elements that are null or no nodes are skipped, and so are nodes without a "value". Values
    // are appended in file order without clearing, so a second call would add them again.
    for (const Ref<Abstract>& element : static_cast<Vector*>(list)->children()) {
        if (!element || !element->isNode())
            continue;
        const Node& node = asNode(element.get());
        if (node.hasChild("value"))
            syncPoints.push_back(static_cast<uint32_t>(node.getValue("value")->toInt()));
    }
    return true;
}

} // namespace tessaly2
