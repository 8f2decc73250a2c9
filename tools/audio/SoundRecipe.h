#pragma once
// A sound effect described by its recipe (media/sounds/*.def): voices placed
// in time, an optional reverb, normalised to a peak level. Mono, 44100 Hz.

#include "AudioDef.h"

#include <string>
#include <vector>

namespace korvane::audio {

struct SoundRecipe {
    struct Event {
        Voice voice;
        double at = 0.0;
    };
    double peakDb = -4.0;
    double tail = -1.0; // seconds after the last voice; -1: 0.35 with a reverb, else 0
    bool reverb = false;
    double reverbSize = 0.5, reverbDamp = 0.5, reverbWet = 0.2;
    std::vector<Event> events;

    // Frames of the rendered sound.
    size_t lengthFrames() const;
};

// False with a message naming the line when the recipe is broken.
bool parseSoundRecipe(const std::string& text, SoundRecipe& recipe, std::string& error);
std::vector<float> renderSound(const SoundRecipe& recipe);

} // namespace korvane::audio
