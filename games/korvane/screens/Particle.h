#pragma once
// One spark of a particle engine: a sprite that lives for a set time and
// then marks itself removed. The engine's templates are particles made from
// the definition; every particle it sprays is a copy of one. Created by name
// as "Particle" with the sprite's keys and "fillmask". Game thread only.

#include "scene/Sprite.h"

#include <cstdint>

namespace korvane {

class Particle : public tessaly2::Sprite {
    TESSALY2_CLASS_INFO
public:
    // The sprite's keys, then "fillmask": when true, the image becomes a
    // silhouette in the sprite's "color" (fillMask).
    explicit Particle(const tessaly2::Node& data);
    // The sprite's copy, with the template's lifetime and age.
    Particle(const Particle& other);

    // The factory's creator for "Particle".
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // Ages by the elapsed time; once the lifetime is reached the particle
    // marks itself removed, and the scene's removal pass lets it go.
    void update(int32_t elapsedMs) override;

    // Replaces the image by a 32-bit copy whose colour is the sprite's
    // colour everywhere and whose alpha is the image's, the frame count kept.
    // The shared resource itself is left as it is.
    void fillMask();

    int32_t getLifetime() const { return m_lifetime; }
    void setLifetime(int32_t lifetimeMs) { m_lifetime = lifetimeMs; }
    int32_t getAge() const { return m_age; }

private:
    int32_t m_lifetime = 0;
    int32_t m_age = 0;
};

} // namespace korvane
