#pragma once
// The Sound resource: a SoundSample played as an effect.
//   <Sound id="SOUND_CLICK" file="media/sounds/click.ogg" volumemultiplier="255"/>
// Every play volume is multiplied by "volumemultiplier" (default 255, so
// any volume above 0 plays at full volume) and clamped to 0..255. Ogg
// Vorbis files are played from a WAV file converted once into the temporary
// folder when the resource description's oggtowav is on. The payload is the
// sample, also after a failure (it then plays nothing).

#include "core/Node.h"
#include "core/Ref.h"
#include "core/Resource.h"
#include "sound/SoundSample.h"

namespace tessaly2 {

class Sound : public Resource {
    TESSALY2_CLASS_INFO
public:
    explicit Sound(const Node& entry);
    static Object* create(Abstract& entry);

    // Loader thread; see Resource::load. Each sound converts and reads a
    // cache file of its own, and the mixer takes samples under its lock, so
    // sounds load beside one another and beside images.
    void load() override;
    bool loadsAlongsideOthers() const override { return true; }
    Object* getData() override { return m_sample.get(); }
    std::string toString() const override;

    float getMultiplier() const { return m_multiplier; }

protected:
    void releasePayload() override { m_sample = nullptr; }

private:
    float m_multiplier = 255.0f;
    Ref<SoundSample> m_sample; // guarded by the state lock
};

} // namespace tessaly2
