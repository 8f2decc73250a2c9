/*
 * Small helpers for the game screens: colour text in both directions, image lookup, modifier
 * options, anchor changes, an easing curve and the sparkle effect. They keep no state of their
 * own. spawnSparkle builds on findImage and leaves its sprite to run and remove itself through
 * modifiers.
 */
#include "screens/GameUtilities.h"

#include "screens/AdditiveSprite.h"

#include "core/ResourceManager.h"
#include "graphics/Surface.h"
#include "rules/Random.h"
#include "scene/Easing.h"
#include "scene/Modifier.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierMoveTo.h"
#include "scene/ModifierNodeAction.h"
#include "scene/ModifierWait.h"
#include "scene/Sprite.h"

#include <cctype>
#include <cstdio>

namespace korvane {

using tessaly2::Ref;

namespace {

constexpr int32_t kSparkleFrames = 14;

// Accumulates in 32 bits with wrap-around, as a scanned unsigned does.
uint32_t readDigits(const std::string& text, size_t at, uint32_t base)
{
    uint32_t value = 0;
    // Stops at the first character that is no digit of the base, so "12ab" gives 12 in base 10 and
    // a text without digits gives 0.
    for (; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        uint32_t digit = 0;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = static_cast<uint32_t>(std::tolower(c) - 'a' + 10);
        else
            break;
        value = value * base + digit;
    }
    return value;
}

} // namespace

// Writes the 32 bits as unsigned hex without leading zeros: 255 becomes "#ff" and -1 becomes
// "#ffffffff". textToColor reads both back to the same value.
std::string colorToText(int32_t color)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%x", static_cast<unsigned>(color));
    return text;
}

int32_t textToColor(const std::string& text)
{
    if (!text.empty() && text[0] == '#')
        return static_cast<int32_t>(readDigits(text, 1, 16));
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    // Steps past either sign, but only a minus is remembered.
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const uint32_t magnitude = readDigits(text, at, 10);
    // Negated as unsigned, where wrapping is defined, so "-2147483648" works without signed
    // overflow.
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

Ref<tessaly2::Surface> findImage(const std::string& id, const std::string& section)
{
    const tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance();
    if (!resources)
        return nullptr;
    return tessaly2::kindCast<tessaly2::Surface>(resources->getResource(id, section).get());
}

tessaly2::Modifier* blocking(tessaly2::Modifier* modifier)
{
    // Added to the options already set, so those are kept; the same pointer is returned for use
    // inside a larger call.
    modifier->setOptions(modifier->getOptions() | tessaly2::Modifier::blocking);
    return modifier;
}

// Changes the anchor without moving the picture: the position shifts by as much as the anchor
// point does. If that point goes from (0, 0) to (50, 20), a sprite at x 100 moves to x 150. Both
// points are truncated before they are subtracted, which keeps the shift in whole pixels.
void setAnchorInPlace(tessaly2::Sprite& sprite, int32_t anchorType)
{
    const tessaly2::PointF before = sprite.getAnchorPoint();
    const auto oldX = static_cast<int32_t>(before.x);
    const auto oldY = static_cast<int32_t>(before.y);
    // The engine's sprite has one anchor, which is also its pivot: there is
    // no second one to follow.
    if (sprite.getAnchor() != anchorType)
        sprite.setAnchor(anchorType);
    const tessaly2::PointF after = sprite.getAnchorPoint();
    sprite.setX(sprite.getX() + static_cast<int32_t>(after.x) - oldX);
    sprite.setY(sprite.getY() + static_cast<int32_t>(after.y) - oldY);
}

float easeSmoothstep(float t)
{
    // This is 3t² - 2t³: 0.25 gives 0.15625 and 0.5 gives 0.5. t is not clamped, so callers should
    // keep it within 0 to 1.
    return (3.0f - t - t) * t * t;
}

void spawnSparkle(tessaly2::GameNode& sibling, int32_t x, int32_t y, int32_t toX, int32_t toY, int32_t variant,
                  bool child, int32_t delay, int32_t frameTime)
{
    // The sparkle is inserted beside the sibling, which needs a parent to hold it.
    if (!sibling.getParent())
        return;
    const Ref<tessaly2::Surface> image =
        findImage("SPARKLE_" + std::to_string(variant) + "_" + (child ? "CHILD" : "ADULT"), "scenegame");
    Ref<AdditiveSprite> sparkle = new AdditiveSprite({x, y}, image.get());
    sparkle->setAnchor(tessaly2::SpriteAnchor::Center);
    sparkle->setFrameLayout(kSparkleFrames, false);
    Random* const random = Random::instance();
    // The lowest random bit picks the direction; without a random source the frames run forwards.
    sparkle->setReverse(random && (random->nextInt() & 1) != 0);
    // A delayed sparkle starts hidden, so that it does not sit at its start point during the wait.
    if (delay > 0) {
        sparkle->setVisible(false);
        sparkle->addModifier(new tessaly2::ModifierWait(delay));
        sparkle->addModifier(new tessaly2::ModifierNodeAction(tessaly2::ModifierNodeAction::Visibility::Show));
    }
    // The move lasts as long as all the frames together: a frameTime of 40 gives 14 x 40 = 560.
    sparkle->addModifier(
        new tessaly2::ModifierMoveTo({x, y}, {toX, toY}, kSparkleFrames * frameTime, &tessaly2::easeLinear));
    // The end of the frames also removes the sprite, so no caller has to keep track of it.
    sparkle->addModifier(new tessaly2::ModifierFrame(0, frameTime))
        ->setOptions(tessaly2::Modifier::removeTargetWhenDone);
    sparkle->insertBefore(&sibling);
}

} // namespace korvane
