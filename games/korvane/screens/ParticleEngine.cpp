/*
 * Sprays copies of template particles at a steady interval and gives them their motion and
 * effects. update runs the start delay, the running time and the spawn clock; a due particle is
 * copied from a random template, given its position, speeds and modifiers, and then put into the
 * tree near the reference node. The modifiers hang under the animation parent, so particles move
 * only while one is set and alive. Once the spraying is over, the engine waits about one particle
 * duration, reports to its owner and marks itself removed.
 */
#include "screens/ParticleEngine.h"

#include "screens/AdditiveParticle.h"
#include "screens/ModifierVelocity.h"
#include "screens/Particle.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface16.h"
#include "graphics/Surface.h"
#include "rules/Random.h"
#include "scene/DialogLibrary.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierRotate.h"
#include "scene/ModifierTween.h"
#include "scene/ModifierWait.h"

#include <algorithm>
#include <array>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::Node;
using tessaly2::Ref;

TESSALY2_DEFINE_CLASS_INFO(ParticleEngine, &GameNode::kClassInfo);

namespace {

constexpr int32_t kMaskTries = 1000;
// The position in this list is cast straight to ParticleCoordinates, so the order must follow that
// enumeration.
constexpr std::array<const char*, 3> kCoordinateNames = {"relative", "screen", "parent"};

uint32_t randomDraw()
{
    Random* const random = Random::instance();
    // Without a generator the draws are all 0: the first template, the top left corner of the
    // spawn rectangle and the minimum speeds.
    return random ? static_cast<uint32_t>(random->nextInt()) : 0u;
}

// A draw in [0, range); a range below 1 counts as 1, so nothing divides by 0.
int32_t drawBelow(int32_t range)
{
    return static_cast<int32_t>(randomDraw() % static_cast<uint32_t>(std::max(range, 1)));
}

void readInt(const Node& data, const char* key, int32_t& field)
{
    // A missing key leaves the field's default in place.
    if (data.hasChild(key))
        field = data.getValue(key)->toBoundedInt();
}

void readFloat(const Node& data, const char* key, float& field)
{
    if (data.hasChild(key))
        field = data.getValue(key)->toBoundedFloat();
}

// The alpha byte of a mask pixel: 32-bit pixels carry it, a 16-bit surface
// in its plane; a surface without either is opaque. The caller holds the lock.
int32_t maskAlpha(const tessaly2::Surface& mask, int32_t x, int32_t y)
{
    if (mask.bytesPerPixel() == 4)
        return static_cast<int32_t>(mask.row32(y)[x] >> 24);
    if (const auto* withPlane = tessaly2::kindCast<tessaly2::MemorySurface16>(&mask)) {
        if (const uint8_t* row = withPlane->alphaRow(y))
            return row[x];
    }
    return 255;
}

// Waits `delay` on the particle beside the velocity, then runs the effect.
void stage(Particle& particle, Modifier& parent, int32_t delay, Modifier* effect)
{
    // Each effect hangs under a wait of its own, so its delay is separate from those of the other
    // effects.
    Ref<Modifier> wait = new tessaly2::ModifierWait(delay);
    wait->setTarget(&particle);
    wait->attachTo(&parent);
    effect->setTarget(&particle);
    effect->attachTo(wait.get());
}

} // namespace

// The engine is its own reference until another is set, so that particles have a node to hang on
// from the start.
ParticleEngine::ParticleEngine(const Node& data) : GameNode(data), m_reference(this)
{
    if (data.hasChild("CoordinateSystem")) {
        const int32_t choice = data.getChoice("CoordinateSystem", kCoordinateNames);
        if (choice >= 0)
            m_coordinates = static_cast<ParticleCoordinates>(choice);
    }
    readInt(data, "OverallStartTime", m_startDelay);
    readInt(data, "OverallDuration", m_remaining);
    readInt(data, "AnimationStartTime", m_animationStartTime);
    readInt(data, "AnimationFrameTime", m_animationFrameTime);
    readInt(data, "AnimationNumLoop", m_animationLoops);
    readInt(data, "ParticleInterval", m_interval);
    readInt(data, "ParticleDuration", m_particleDuration);
    readInt(data, "FadeInStartTime", m_fadeInStartTime);
    readInt(data, "FadeInDuration", m_fadeInDuration);
    readInt(data, "FadeOutStartTime", m_fadeOutStartTime);
    readInt(data, "FadeOutDuration", m_fadeOutDuration);
    readInt(data, "ScaleStartTime", m_scaleStartTime);
    readInt(data, "ScaleDuration", m_scaleDuration);
    readFloat(data, "ScaleStartFactor", m_scaleStartFactor);
    readFloat(data, "ScaleEndFactor", m_scaleEndFactor);
    readInt(data, "RotationStartTime", m_rotationStartTime);
    readFloat(data, "RotationSpeed", m_rotationSpeed);
    readInt(data, "RotationDuration", m_rotationDuration);
    readFloat(data, "MinStartSpeedX", m_minSpeedX);
    readFloat(data, "MaxStartSpeedX", m_maxSpeedX);
    readFloat(data, "MinStartSpeedY", m_minSpeedY);
    readFloat(data, "MaxStartSpeedY", m_maxSpeedY);
    readFloat(data, "GravityX", m_gravityX);
    readFloat(data, "GravityY", m_gravityY);
    readFloat(data, "FrictionX", m_frictionX);
    readFloat(data, "FrictionY", m_frictionY);
    readInt(data, "AlphaMaskTreshold", m_alphaMaskThreshold);
    // Worked out once the speed limits are read, since both spreads depend on them.
    m_spreadX = speedSpread(m_minSpeedX, m_maxSpeedX);
    m_spreadY = speedSpread(m_minSpeedY, m_maxSpeedY);
    // Decided here once and for all, because a limited engine also counts its remaining time below
    // 0 later.
    m_endless = m_remaining <= 0;

    if (data.hasChild("mask") && data.hasChild("section")) {
        if (const tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance()) {
            const Ref<tessaly2::Object> mask =
                resources->getResource(data.getValue("mask")->toString(), data.getValue("section")->toString());
            setMask(tessaly2::kindCast<tessaly2::Surface>(mask.get()));
        }
    }
    const tessaly2::Abstract* list = data.getChild("particles");
    if (list && list->isVector()) {
        for (const Ref<tessaly2::Abstract>& element : static_cast<const tessaly2::Vector*>(list)->children()) {
            // An element that does not make a Particle is left out, so the list may stay empty;
            // spawnParticle then makes nothing.
            if (Particle* made = tessaly2::ObjectFactory::createObjectOfKind<Particle>(*element))
                m_templates.emplace_back(made);
        }
    }
}

ParticleEngine::~ParticleEngine() = default;

tessaly2::Object* ParticleEngine::createFromData(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<ParticleEngine>(entry);
}

ParticleEngine* ParticleEngine::create(const std::string& definitionName, GameNode* parent,
                                       const tessaly2::Rect* spawnRect, GameNode* reference,
                                       Modifier* animationParent)
{
    const tessaly2::DialogLibrary* library = tessaly2::DialogLibrary::instance();
    ParticleEngine* engine = library ? library->createDialogOfKind<ParticleEngine>(definitionName) : nullptr;
    // Nothing has been attached to the parent at this point, so a null result leaves the tree as
    // it was.
    if (!engine)
        return nullptr;
    if (spawnRect)
        engine->setSpawnRect(*spawnRect);
    if (parent)
        parent->addChild(engine);
    if (reference)
        engine->setReference(reference);
    if (animationParent)
        engine->setAnimationParent(animationParent);
    return engine;
}

void ParticleEngine::setMask(tessaly2::Surface* mask)
{
    m_mask = mask;
}

int32_t ParticleEngine::speedSpread(float minimum, float maximum)
{
    // The spread counts hundredths of a speed unit, from the difference rounded to a whole number:
    // 1 to 3.4 gives 200, hence speeds from 1.00 to 2.99. Equal or reversed limits give 1, and
    // with it always the minimum.
    const int32_t spread = tessaly2::roundToInt(maximum - minimum) * 100;
    return spread > 0 ? spread : 1;
}

float ParticleEngine::startSpeed(float minimum, int32_t spread, uint32_t draw)
{
    // A minimum of -2, a spread of 400 and a draw of 1234 leave a remainder of 34 and a speed of
    // -1.66.
    return minimum + static_cast<float>(draw % static_cast<uint32_t>(std::max(spread, 1))) * 0.01f;
}

void ParticleEngine::update(int32_t elapsedMs)
{
    if (m_startDelay > 0) {
        // Time beyond the delay is not carried over: with 10 ms left a frame of 16 only ends the
        // wait, and the next update starts the spraying.
        m_startDelay -= elapsedMs;
        return;
    }
    if (m_emitting) {
        // The remaining time goes on falling after the spraying stops. With a particle duration of
        // 500 the report comes once it is below -500, which leaves the last particles about their
        // lifetime.
        if (!m_endless && m_remaining < 0)
            m_emitting = false;
    } else if (!m_endless && m_remaining < -m_particleDuration && !m_reported) {
        // Set before the callback, so that an update during or after it cannot report again.
        m_reported = true;
        // The owner may let go of the engine in its callback.
        const Ref<ParticleEngine> keep(this);
        m_finished.invoke(this);
        setRemoved(true);
        return;
    }
    if (!m_endless)
        m_remaining -= elapsedMs;
    // Each pass takes an interval off the clock: without a positive one the
    // loop would never end.
    if (m_emitting && m_interval > 0) {
        // The clock may end below 0 and carries that into the next frame: an interval of 20 and a
        // frame of 50 go 50, 30, 10, -10 and make three particles. Starting from 0, the first
        // particle comes at once.
        m_spawnClock += elapsedMs;
        while (m_spawnClock > 0) {
            m_spawnClock -= m_interval;
            spawnParticle();
        }
    }
}

bool ParticleEngine::canPlace() const
{
    // Screen particles become siblings of the reference and so need its parent; the other kinds
    // hang under the reference itself.
    return m_coordinates != ParticleCoordinates::Screen || m_reference->getParent();
}

void ParticleEngine::spawnParticle()
{
    // A particle that no node would hold is not made at all.
    if (m_templates.empty() || !canPlace())
        return;
    const Particle& from = *m_templates[randomDraw() % m_templates.size()];
    Ref<Particle> particle;
    // The copy must be made as the template's own kind: copied as a plain Particle, an additive
    // one would lose what sets it apart.
    if (const auto* additive = tessaly2::kindCast<AdditiveParticle>(&from))
        particle = new AdditiveParticle(*additive);
    else
        particle = new Particle(from);
    // Filled in before it is placed, so that it does not stand in the tree with the template's
    // position first. Even when initParticle leaves early, the particle is placed.
    initParticle(*particle);
    place(*particle);
}

void ParticleEngine::place(Particle& particle)
{
    if (m_coordinates == ParticleCoordinates::Screen) {
        // Goes directly behind the reference among its siblings, or to the end when the reference
        // is the last.
        if (GameNode* next = m_reference->getNextSibling())
            particle.insertBefore(next);
        else
            m_reference->getParent()->addChild(&particle);
    } else if (GameNode* first = m_reference->getFirstChild()) {
        // Goes to the front, so the newest particle comes before the reference's other children.
        particle.insertBefore(first);
    } else {
        m_reference->addChild(&particle);
    }
}

bool ParticleEngine::findMaskPoint(int32_t& x, int32_t& y) const
{
    const int32_t width = m_mask->getWidth();
    const int32_t height = m_mask->getHeight();
    if (width <= 0 || height <= 0)
        return false;
    tessaly2::SurfaceLock lock(*m_mask);
    if (!lock)
        return false;
    // Tries random pixels until one is opaque enough, which gives every such pixel the same
    // chance. The limit on the tries ends the search on a mask that has none or very few.
    for (int32_t attempt = 0; attempt < kMaskTries; ++attempt) {
        const int32_t px = drawBelow(width);
        const int32_t py = drawBelow(height);
        if (maskAlpha(*m_mask, px, py) >= m_alphaMaskThreshold) {
            // Measured from the middle of the mask: column 10 of a mask 64 wide gives -22. The
            // results are written only on success.
            x = px - width / 2;
            y = py - height / 2;
            return true;
        }
    }
    return false;
}

void ParticleEngine::initParticle(Particle& particle)
{
    // Set before the early exits below: a particle without modifiers is still placed, and then
    // only its lifetime ends it.
    particle.setLifetime(m_particleDuration);
    int32_t x = 0;
    int32_t y = 0;
    if (m_mask) {
        if (!findMaskPoint(x, y))
            return;
    } else {
        // A rectangle from -5 with a width of 10 gives -5 to 4; one without a size gives its
        // corner.
        x = m_spawnRect.x + drawBelow(m_spawnRect.w);
        y = m_spawnRect.y + drawBelow(m_spawnRect.h);
    }
    if (m_coordinates != ParticleCoordinates::Parent) {
        // Turns a point relative to the engine into one relative to the reference: engine at 300,
        // reference at 100 and a point of 5 give 205. It changes nothing while the engine is its
        // own reference. Parent coordinates skip this and count from the reference directly.
        x += getAbsoluteX() - m_reference->getAbsoluteX();
        y += getAbsoluteY() - m_reference->getAbsoluteY();
    }
    if (m_coordinates == ParticleCoordinates::Screen) {
        // A sibling is placed in the parent's coordinates, so the reference's own position is
        // added: at 40 the 205 becomes 245.
        x += m_reference->getX();
        y += m_reference->getY();
    }
    particle.setX(x);
    particle.setY(y);

    // Both speeds are drawn before the test of the animation parent, so these two draws advance
    // the generator whether or not the particle moves.
    const float speedX = startSpeed(m_minSpeedX, m_spreadX, randomDraw());
    const float speedY = startSpeed(m_minSpeedY, m_spreadY, randomDraw());
    if (!m_animationParent || m_animationParent->isDead())
        return;
    // The duration of -1 sets the motion no end; the particle's lifetime or its fade-out stops it.
    Ref<Modifier> velocity =
        new ModifierVelocity(x, y, speedX, speedY, m_gravityX, m_gravityY, m_frictionX, m_frictionY, -1);
    velocity->setTarget(&particle);
    velocity->attachTo(m_animationParent.get());
    attachEffects(particle, *m_animationParent);
}

// Appended after the velocity in the order velocity, spin, frames, fade-out,
// fade-in, scale: in a frame where two act at once the later one wins, so a
// fade-in still under way shows over a fade-out that starts early.
void ParticleEngine::attachEffects(Particle& particle, Modifier& parent)
{
    // The modifier gets the whole turn and not the speed: 0.5 per ms over 400 ms is passed as 200.
    if (m_rotationDuration > 0) {
        stage(particle, parent, m_rotationStartTime,
              new tessaly2::ModifierRotate(particle.getRotation(),
                                           m_rotationSpeed * static_cast<float>(m_rotationDuration),
                                           m_rotationDuration));
    }
    if (particle.getFrameCount() > 1)
        stage(particle, parent, m_animationStartTime,
              new tessaly2::ModifierFrame(m_animationLoops, m_animationFrameTime));
    // A fade of 0 ms still counts and only a negative duration turns it off, unlike the spin,
    // which needs more than 0.
    if (m_fadeOutDuration >= 0) {
        Modifier* fadeOut = new tessaly2::ModifierFade(255, 0, m_fadeOutDuration);
        // The end of the fade-out removes the particle even if its lifetime has not run out: a
        // start at 300 and a duration of 200 end it after about 500 ms.
        fadeOut->setOptions(Modifier::removeTargetWhenDone);
        stage(particle, parent, m_fadeOutStartTime, fadeOut);
    }
    if (m_fadeInDuration >= 0)
        stage(particle, parent, m_fadeInStartTime, new tessaly2::ModifierFade(0, 255, m_fadeInDuration));
    // Equal factors add no tween, so the particle keeps the template's scale, whatever the common
    // factor is.
    if (m_scaleStartFactor != m_scaleEndFactor)
        stage(particle, parent, m_scaleStartTime,
              new tessaly2::ModifierTween(m_scaleDuration, m_scaleStartFactor, m_scaleEndFactor));
}

} // namespace korvane
