#pragma once
// The Stream resource: a music file that the sound manager streams.
//   <Stream id="MUSIC_TITLE" file="media/music/title.ogg" syncpointsfile="media/music/title_sync.xml"
//           volumemultiplier="1.0" panning="128"/>
// Music is streamed from a plain file in the current folder, never from the
// archive. A missing music file is no error: the stream then fails to open
// when it is played. The payload is the StreamData.

#include "core/Node.h"
#include "core/Ref.h"
#include "core/Resource.h"
#include "sound/StreamData.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

class Stream : public Resource {
    TESSALY2_CLASS_INFO
public:
    explicit Stream(const Node& entry);
    static Object* create(Abstract& entry);

    // Loader thread; see Resource::load.
    void load() override;
    Object* getData() override { return m_stream.get(); }
    std::string toString() const override;

    const std::string& getSyncPointsFileName() const { return m_syncPointsFileName; }
    float getMultiplier() const { return m_multiplier; }
    uint8_t getPanning() const { return m_panning; }

protected:
    void releasePayload() override { m_stream = nullptr; }

private:
    std::string m_syncPointsFileName;
    float m_multiplier = 1.0f;
    uint8_t m_panning = 128;
    Ref<StreamData> m_stream; // guarded by the state lock
};

} // namespace tessaly2
