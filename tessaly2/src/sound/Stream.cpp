/*
 * Builds a StreamData from a music entry in two steps. The constructor reads the attributes, and
 * load later checks the files on disk and copies paths and settings into a new payload. The
 * payload is filled completely before the callback given to finishLoad stores it in m_stream; no
 * stream handle is opened here.
 */
#include "sound/Stream.h"

#include "core/Files.h"
#include "core/ObjectFactory.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <filesystem>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Stream, &Resource::kClassInfo);

namespace {

// fopen alone would also open a folder (an empty sync-point name).
bool canReadFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::FILE* file = platform::openRegularFile(path);
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

Stream::Stream(const Node& entry)
    : Resource(entry), m_syncPointsFileName(entry.getValue("syncpointsfile")->toString())
{
    // An entry without these children keeps the member defaults, 1.0 and 128.
    if (entry.hasChild("volumemultiplier"))
        m_multiplier = entry.getValue("volumemultiplier")->toBoundedFloat();
    if (entry.hasChild("panning"))
        m_panning = static_cast<uint8_t>(entry.getValue("panning")->toInt());
}

Object* Stream::create(Abstract& entry)
{
    return createFromNode<Stream>(entry);
}

void Stream::load()
{
    Ref<StreamData> stream = new StreamData();
    const std::string folder = getCurrentDirectory() + "/";
    const std::string path = folder + getFileName();
    // When the music file cannot be read, the payload is still made, with an empty path and its
    // default settings, and the sync points are not looked at.
    if (canReadFile(path)) {
        stream->path = path;
        stream->multiplier = m_multiplier;
        stream->pan = m_panning;
        const std::string syncPath = folder + m_syncPointsFileName;
        if (!m_syncPointsFileName.empty() && canReadFile(syncPath)) {
            stream->syncPointsFile = syncPath;
            stream->loadSyncPoints();
        }
    }
    // The callback captures the local reference by reference, so it is valid only until load
    // returns.
    finishLoad(false, [&] { m_stream = stream; });
}

std::string Stream::toString() const
{
    return Resource::toString() + "Object: " + (m_stream ? "not 0" : "NULL") + "; FileName: " + getFileName() +
           "; SyncPointsFileName: " + m_syncPointsFileName;
}

} // namespace tessaly2
