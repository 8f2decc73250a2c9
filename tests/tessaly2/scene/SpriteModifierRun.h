#pragma once
// Runs one modifier on a sprite for the modifier kinds' tests and records a
// property of the sprite after each update.

#include "scene/Modifier.h"
#include "scene/Sprite.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace korvane::testing {

struct Trace {
    std::string values; // one per update, space-separated
    int finishedAt = 0; // the update (from 1) in which it finished; 0: never

    bool operator==(const Trace&) const = default;
};

inline void PrintTo(const Trace& trace, std::ostream* os)
{
    *os << "\"" << trace.values << "\" finished at " << trace.finishedAt;
}

// The sprite's rotation and scale, as the turning and scaling kinds' traces
// record them.
inline std::string rotationAndScale(const tessaly2::Sprite& sprite)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f/%.2f", sprite.getRotation(), sprite.getScale());
    return text;
}

// Holds a reference of its own: the node's list lets a finished modifier go.
inline Trace runOn(tessaly2::Sprite& sprite, tessaly2::Modifier* modifier, int updates, int32_t ms,
                   const std::function<std::string(const tessaly2::Sprite&)>& read)
{
    tessaly2::Ref<tessaly2::Modifier> held(modifier);
    sprite.addModifier(modifier);
    Trace trace;
    for (int n = 1; n <= updates; ++n) {
        sprite.runModifiers(ms);
        if (!trace.values.empty())
            trace.values += ' ';
        trace.values += read(sprite);
        if (!trace.finishedAt && modifier->isFinished())
            trace.finishedAt = n;
    }
    return trace;
}

} // namespace korvane::testing
