#pragma once
// An invisible node that sprays copies of its particle templates from a
// point, a rectangle or the opaque pixels of a mask, at a fixed interval
// for a time, and lets each fly, fall, grow, fade, animate and spin as its
// definition says. Created by name as "ParticleEngine" (its templates by
// theirs, "Particle" or "AdditiveParticle"), or from a dialog definition by
// ParticleEngine::create. Game thread only.
//
// Placement ("CoordinateSystem"): "screen" (the default) puts each particle
// directly after the reference node among its siblings, so that it flies on
// where it was when the engine moves; "relative" and "parent" make it the
// reference node's first child, so that it moves with it ("parent" takes
// the spawn point as it is, in the reference's coordinates). The reference
// is the engine itself unless its owner names another, which must outlive
// the engine.
//
// Movement and effects hang under the animation parent, a modifier of the
// scene's animation tree that the engine holds; without one, or once it is
// dead, particles are placed but neither move nor change.

#include "screens/NodeCallback.h"

#include "core/Ref.h"
#include "graphics/Geometry.h"
#include "scene/GameNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {
class Surface;
} // namespace tessaly2

namespace korvane {

class Particle;

enum class ParticleCoordinates : int32_t { Relative, Screen, Parent };

class ParticleEngine : public tessaly2::GameNode {
    TESSALY2_CLASS_INFO
public:
    // The node's keys, then those of the engine (see the source for the
    // list and defaults); a data argument that is no node reads as an empty
    // one. The mask comes from the resources when both "mask" and "section"
    // name it.
    explicit ParticleEngine(const tessaly2::Node& data);
    ~ParticleEngine() override;

    // The factory's creator for "ParticleEngine".
    static tessaly2::Object* createFromData(tessaly2::Abstract& entry);
    // The engine of the dialog definition of that name, or null. Each of
    // the rest is used when given: the spawn rectangle, the parent (the
    // engine becomes its last child), the reference node and the animation
    // parent. The caller holds the new engine (count 0 without a parent).
    static ParticleEngine* create(const std::string& definitionName, tessaly2::GameNode* parent,
                                  const tessaly2::Rect* spawnRect, tessaly2::GameNode* reference,
                                  tessaly2::Modifier* animationParent);

    // One frame: the start delay, then emission, then, once the last
    // particle has lived out its time, the finished callback and the
    // engine's removal. An interval of 0 or less, or an engine without
    // templates, sprays nothing but still ends on time.
    void update(int32_t elapsedMs) override;

    // Run once, with the engine, when a timed engine has ended.
    void setFinishedCallback(NodeCallback callback) { m_finished = callback; }
    // In the engine's coordinates; a width or height below 1 counts as 1.
    void setSpawnRect(tessaly2::Rect rect) { m_spawnRect = rect; }
    tessaly2::Rect getSpawnRect() const { return m_spawnRect; }
    // Null puts the engine itself back.
    void setReference(tessaly2::GameNode* reference) { m_reference = reference ? reference : this; }
    void setAnimationParent(tessaly2::Modifier* parent) { m_animationParent = parent; }
    // A mask of no pixels gives no start point: like one without an opaque
    // enough pixel, its particles keep their template's place and stand still.
    void setMask(tessaly2::Surface* mask);

    ParticleCoordinates getCoordinateSystem() const { return m_coordinates; }
    bool isEmitting() const { return m_emitting; }
    bool isEndless() const { return m_endless; }
    const std::vector<tessaly2::Ref<Particle>>& getTemplates() const { return m_templates; }

    // The random spread of a start speed in hundredths: max - min rounded
    // (halves to even) times 100, and 1 when that is 0 or less.
    static int32_t speedSpread(float minimum, float maximum);
    // minimum + (draw mod spread) hundredths.
    static float startSpeed(float minimum, int32_t spread, uint32_t draw);

private:
    void spawnParticle();
    // Start point, lifetime, movement and effects of a new particle.
    void initParticle(Particle& particle);
    bool findMaskPoint(int32_t& x, int32_t& y) const;
    void attachEffects(Particle& particle, tessaly2::Modifier& velocity);
    // The reference node's place that a new particle takes; false when it
    // has none (a "screen" reference without a parent).
    bool canPlace() const;
    void place(Particle& particle);

    NodeCallback m_finished;
    bool m_reported = false;
    std::vector<tessaly2::Ref<Particle>> m_templates;
    tessaly2::Rect m_spawnRect{0, 0, 1, 1};
    tessaly2::GameNode* m_reference; // not owned: see the header comment
    ParticleCoordinates m_coordinates = ParticleCoordinates::Screen;
    tessaly2::Ref<tessaly2::Modifier> m_animationParent;
    tessaly2::Ref<tessaly2::Surface> m_mask;
    bool m_emitting = true;
    bool m_endless = false;
    int32_t m_spawnClock = 0;
    int32_t m_startDelay = 0;
    int32_t m_remaining = -1;

    int32_t m_animationStartTime = 0;
    int32_t m_animationFrameTime = 50;
    int32_t m_animationLoops = -1;
    int32_t m_interval = 0;
    int32_t m_particleDuration = 0;
    int32_t m_fadeInStartTime = 0;
    int32_t m_fadeInDuration = 0;
    int32_t m_fadeOutStartTime = 0;
    int32_t m_fadeOutDuration = 0;
    int32_t m_scaleStartTime = 0;
    int32_t m_scaleDuration = 0;
    float m_minSpeedX = 0.0f;
    float m_maxSpeedX = 0.0f;
    float m_minSpeedY = 0.0f;
    float m_maxSpeedY = 0.0f;
    int32_t m_spreadX = 1;
    int32_t m_spreadY = 1;
    float m_gravityX = 0.0f;
    float m_gravityY = 0.0f;
    float m_frictionX = 0.0f;
    float m_frictionY = 0.0f;
    float m_scaleStartFactor = 0.0f;
    float m_scaleEndFactor = 0.0f;
    int32_t m_rotationStartTime = 0;
    float m_rotationSpeed = 0.0f;
    int32_t m_rotationDuration = 0;
    int32_t m_alphaMaskThreshold = 255;
};

} // namespace korvane
