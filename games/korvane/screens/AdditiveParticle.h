#pragma once
// A particle drawn like an additive sprite: it lights up what lies beneath
// (sparkles, glints). Created by name as "AdditiveParticle" with the keys of
// a particle; the engine's copies of one are additive too. Game thread only.

#include "screens/Particle.h"

namespace korvane {

class AdditiveParticle : public Particle {
    TESSALY2_CLASS_INFO
public:
    explicit AdditiveParticle(const tessaly2::Node& data) : Particle(data) {}
    AdditiveParticle(const AdditiveParticle& other) = default;

    // The factory's creator for "AdditiveParticle".
    static tessaly2::Object* create(tessaly2::Abstract& entry);

protected:
    // drawAdditive: natural size, no rotation or scale.
    void drawSelf(tessaly2::Canvas& canvas) override;
};

} // namespace korvane
