#pragma once
// Puts the sound of a game that a test starts on the platform's null output
// for the object's life, so that the test never opens the machine's audio
// stack (a sound server there would change the path it takes and write
// under $HOME). Declare it before anything that starts the game: the output
// must outlive the game's sound. Header-only, for the executables that link
// the platform.

#include "platform/Fsound.h"
#include "platform/SoundOutput.h"

namespace korvane::testing {

class NullSoundCard {
public:
    NullSoundCard() { tessaly2::platform::setSoundOutputOverride(&m_output); }
    ~NullSoundCard() { tessaly2::platform::setSoundOutputOverride(nullptr); }

    NullSoundCard(const NullSoundCard&) = delete;
    NullSoundCard& operator=(const NullSoundCard&) = delete;

    tessaly2::platform::NullSoundOutput& output() { return m_output; }

private:
    tessaly2::platform::NullSoundOutput m_output;
};

} // namespace korvane::testing
