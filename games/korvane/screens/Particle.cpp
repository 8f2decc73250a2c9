/*
 * Ages a sprite until it marks itself removed, and can turn its image into a one-colour
 * silhouette. The filling belongs to the construction from data; the copy constructor only takes
 * over what the sprite already has.
 */
#include "screens/Particle.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface32.h"
#include "graphics/Surface.h"

namespace korvane {

using tessaly2::Ref;

TESSALY2_DEFINE_CLASS_INFO(Particle, &tessaly2::Sprite::kClassInfo);

Particle::Particle(const tessaly2::Node& data) : Sprite(data)
{
    if (data.getValue("fillmask")->toBool())
        fillMask();
}

Particle::Particle(const Particle& other) : Sprite(other), m_lifetime(other.m_lifetime), m_age(other.m_age) {}

tessaly2::Object* Particle::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<Particle>(entry);
}

void Particle::update(int32_t elapsedMs)
{
    // The lifetime starts at 0, so a particle whose lifetime nobody has set goes at its first
    // update.
    m_age += elapsedMs;
    if (m_age >= m_lifetime && !isRemoved())
        setRemoved(true);
}

void Particle::fillMask()
{
    tessaly2::Surface* const image = getImage();
    if (!image)
        return;
    // Without an image or a copy the sprite simply keeps what it had.
    Ref<tessaly2::Surface> copy = tessaly2::copySurface32(*image);
    if (!copy)
        return;
    {
        // The block releases this reference to the canvas before the copy becomes the sprite's
        // image.
        Ref<tessaly2::Canvas> canvas = copy->createCanvas();
        // At full opacity a fill keeps each pixel's alpha: a silhouette.
        canvas->setColor(tessaly2::Color(static_cast<uint32_t>(getColor()) & 0x00FFFFFFu));
        canvas->setAlpha(255);
        canvas->clear();
    }
    // A new image brings its own frame count; the sprite's is kept.
    const int32_t frames = getFrameCount();
    setImage(copy.get());
    setFrameLayout(frames, false);
}

} // namespace korvane
