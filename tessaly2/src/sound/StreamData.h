#pragma once
// A music stream as the sound manager plays it: the file, its fades and
// where it resumes, and the sync points read from its sync-point file.
// Loaded on the loader thread; from then on its playing state belongs to the
// sound manager and is guarded by the manager's lock.

#include "core/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {

namespace platform {
struct FSOUND_STREAM;
}

class StreamData : public Object {
    TESSALY2_CLASS_INFO
public:
    explicit StreamData(platform::FSOUND_STREAM* streamHandle = nullptr);
    ~StreamData() override;

    // Appends the "value" of every node in the "SyncPoints" list of
    // syncPointsFile; anything missing or malformed adds nothing.
    bool loadSyncPoints();

    platform::FSOUND_STREAM* handle = nullptr; // opened by the sound manager
    int32_t channel = 0;                       // -1 once closed
    float multiplier = 1.0f;
    uint8_t volume = 128; // the last volume given to SoundManager::setStreamVolume
    uint8_t pan = 128;
    float target = 1.0f; // the fade level being approached
    float fade = 1.0f;   // 0 silent, 1 full
    float step = 0.0f;   // fade change per millisecond
    uint32_t position = 0; // frame where a paused stream resumes; 0 = where it stands
    std::string path;
    std::string syncPointsFile;
    std::vector<uint32_t> syncPoints; // frame offsets
};

} // namespace tessaly2
