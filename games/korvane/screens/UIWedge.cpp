/*
 * Runs the wedge piece's animations as queues of modifiers. Each of the four animation methods
 * stores its caller in m_done, adds modifiers, of which the blocking ones hold back those added
 * after them, and ends in a callback to a finishing method that hides the piece where needed and
 * invokes m_done. Beside that queue, update() throws sparkles while m_sparkling is set, with the
 * spread and interval the running animation left in the fields. show() first clears whatever an
 * earlier animation left; the other three add to the queue as it stands, so each is to be started
 * after the one before has called back.
 */
#include "screens/UIWedge.h"

#include "screens/GameUtilities.h"
#include "screens/SceneGame.h"
#include "screens/UIPlayer.h"

#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Vector.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/Random.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierCircle.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierFloatPair.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierMoveTo.h"
#include "scene/ModifierNodeAction.h"
#include "scene/ModifierPlaySound.h"
#include "scene/ModifierWait.h"
#include "scene/SceneManager.h"
#include "screens/ModifierJitter.h"
#include "sound/SoundSample.h"

#include <cmath>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::Ref;
namespace SpriteAnchor = tessaly2::SpriteAnchor;

TESSALY2_DEFINE_CLASS_INFO(UIWedge, &tessaly2::Sprite::kClassInfo);

namespace {

constexpr int32_t kFadeInMs = 800;
constexpr int32_t kSpiralMs = 1500;
constexpr float kSpiralScale = 1.3f;
// The spiral ends on a fixed angle, so it turns one and a half to two and a
// half times whatever the angle it starts from.
constexpr float kSpiralEndAngle = 12.566371f;
constexpr int32_t kMiddleX = 400;
constexpr int32_t kMovingSpread = 10;
// Used twice in moveIntoToken(), for the piece's own wait and for the sound node's, which keeps
// the sound and the flight together.
constexpr int32_t kFlightDelayMs = 250;
constexpr int32_t kFlightMs = 500;
constexpr float kFlightScale = 0.4f;
constexpr int32_t kShakeRange = 10;
constexpr int32_t kShakePeriodMs = 20;
constexpr int32_t kShakeMs = 900;
constexpr int32_t kShrinkMs = 75;
constexpr int32_t kPuffFrames = 9;
constexpr int32_t kPuffFrameMs = 50;
constexpr int32_t kAfterPuffMs = 500;
constexpr int32_t kSparkleFrameMs = 25;

void playSound(const char* id)
{
    if (const Ref<tessaly2::SoundSample> sample = tessaly2::SoundSample::find(id, "sounds"))
        sample->play(255, 128, false);
}

// Null when no game flow exists, so callers must be ready to have no player.
GamePlayer* currentPlayer()
{
    const GameFlow* flow = GameFlow::current();
    return flow ? flow->getCurrentPlayer() : nullptr;
}

// A draw of the game's generator as an unsigned number below `range`; 0 for
// a range of nothing, which would divide by zero.
int32_t drawBelow(Random* random, int32_t range)
{
    // The cast comes before the remainder so that a negative draw still gives a result in range:
    // -1 becomes 4294967295, and below 10 that gives 5. A number is drawn even when the range is
    // 0, so the generator moves on by one either way.
    const uint32_t drawn = random ? static_cast<uint32_t>(random->nextInt()) : 0u;
    return range > 0 ? static_cast<int32_t>(drawn % static_cast<uint32_t>(range)) : 0;
}

bool drawEven(Random* random)
{
    return random && (random->nextInt() & 1) == 0;
}

} // namespace

tessaly2::Object* UIWedge::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<UIWedge>(entry);
}

UIWedge::UIWedge(const tessaly2::Node& data) : Sprite(data)
{
    setVisible(false);
}

UIWedge::~UIWedge() = default;

void UIWedge::setCategory(int32_t category)
{
    // Kept even when no image can be looked up, because findSlot() and endRotation() go by this
    // number and not by the picture.
    m_category = category;
    if (const tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance()) {
        const Ref<Object> image = resources->getResource("WEDGE_COLOR" + std::to_string(category), "scenegame");
        setImage(tessaly2::kindCast<tessaly2::Surface>(image.get()));
    }
}

void UIWedge::placeForQuestion()
{
    setPosition(s_gameConstants.wedgeX, s_gameConstants.wedgeY);
    setAnchorPoint(s_gameConstants.wedgeAnchorX, s_gameConstants.wedgeAnchorY);
}

void UIWedge::show(GameNode* owner, NodeCallback::Handler handler, bool animate)
{
    // A puff or a sound node left by an animation cut short goes first.
    stop();
    m_done = {owner, handler};
    setAlpha(255);
    setScale(1.0f);
    setRotation(0.0f);
    placeForQuestion();
    setVisible(true);
    setSmooth(false);
    if (animate) {
        setAlpha(0);
        // The wait holds back both the sparkles and the fade, so the piece stays at alpha 0 until
        // the time for the dialog is over.
        addModifier(blocking(new tessaly2::ModifierWait(s_gameConstants.dialogFadeTime)));
        addModifier(new tessaly2::ModifierCallback([this](GameNode*) { startSparkling(); }));
        addModifier(blocking(new tessaly2::ModifierFade(0, 255, kFadeInMs)));
    }
    // Queued in both cases, so the caller is called back from the modifier queue and not from
    // inside show(), even without animation.
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { finish(); }));
}

void UIWedge::startSparkling()
{
    // Sparkles are placed around getX() and getY(), so the anchor has to be the centre for them to
    // surround the piece.
    setAnchorInPlace(*this, SpriteAnchor::Center);
    // Reaches a tenth past the half width: a width of 100 gives 50 and then 55, so offsets run
    // from -54 to 54. The half is a whole number, so a width of 101 gives the same.
    m_sparkleSpread = static_cast<int32_t>(static_cast<float>(getWidth() / 2) * 1.1f);
    m_sparkling = true;
    // Four times the shortest interval and twice the random part used by the two moves, so the
    // piece sparkles more rarely while it fades in.
    m_sparkleMinInterval = 4 * s_gameConstants.sparkleMinTime;
    m_sparkleIntervalRange = 2 * s_gameConstants.sparkleDiv;
}

void UIWedge::moveToMiddle(GameNode* owner, NodeCallback::Handler handler)
{
    // An animated show() leaves the anchor at the centre. Putting place and anchor back gives the
    // spiral the same starting point whether or not the piece was faded in.
    placeForQuestion();
    m_done = {owner, handler};
    m_sparkleMinInterval = s_gameConstants.sparkleMinTime;
    m_sparkleIntervalRange = s_gameConstants.sparkleDiv;
    m_sparkling = true;
    m_sparkleSpread = kMovingSpread;

    const int32_t x0 = getX();
    const int32_t y0 = getY();
    const int32_t cy = static_cast<int32_t>(s_gameConstants.boardAnchorY);
    const double dx = kMiddleX - x0;
    const double dy = cy - y0;
    const auto radius = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
    // The angle is seen from the middle towards the piece, hence the differences are the other way
    // round than in dx and dy. A piece 300 right of and 400 below the middle gets radius 500 and
    // angle atan2(400, 300), about 0.927, so the circle begins where the piece already stands.
    const auto startAngle = static_cast<float>(std::atan2(static_cast<double>(y0 - cy), static_cast<double>(x0 - kMiddleX)));
    playSound("SOUND_WEDGE_MOVEMIDDLE");
    setSmooth(true);
    // Not blocking, so the growth runs alongside the circle; both take kSpiralMs, and the callback
    // behind the circle comes when both are over.
    addModifier(new tessaly2::ModifierFloatPair(0.0f, 0.0f, 1.0f, kSpiralScale, kSpiralMs));
    addModifier(blocking(new tessaly2::ModifierCircle(kMiddleX, cy, {radius, 0, kSpiralMs},
                                                      {startAngle, kSpiralEndAngle, kSpiralMs})));
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { finish(); }));
}

// Category 1 gives 4.712389 for player 1 and -4.712389 for player 0. A category outside the table
// takes a full turn and so ends upright. An index of -1, used when there is no game flow, leaves a
// remainder of -1 and counts as odd.
float UIWedge::endRotation(int32_t category, int32_t playerIndex)
{
    static constexpr float kSlotRotation[GamePlayer::kWedgeCategoryCount] = {
        4.0840702f, 4.712389f, -4.8694687f, 5.4977875f, -3.926991f, -5.8119464f};
    const bool known = category >= 0 && category < GamePlayer::kWedgeCategoryCount;
    const float rotation = known ? kSlotRotation[category] : -6.2831855f;
    return playerIndex % 2 == 0 ? -rotation : rotation;
}

// Any link missing on the way from player to scene to panel to sprite ends in false, and `slot` is
// then left untouched, which moveIntoToken() relies on.
bool UIWedge::findSlot(tessaly2::Point& slot) const
{
    const GamePlayer* player = currentPlayer();
    const tessaly2::SceneManager* scenes = tessaly2::SceneManager::instance();
    const auto* scene = tessaly2::kindCast<SceneGame>(scenes ? scenes->getScene("SCENE_GAME") : nullptr);
    const UIPlayer* panel = scene && player ? scene->getPlayerPanel(player->getName()) : nullptr;
    const tessaly2::Sprite* wedge = panel ? panel->getWedgeSprite(m_category) : nullptr;
    if (!wedge)
        return false;
    slot = {wedge->getAbsoluteX(), wedge->getAbsoluteY()};
    return true;
}

void UIWedge::moveIntoToken(GameNode* owner, NodeCallback::Handler handler)
{
    m_done = {owner, handler};
    m_sparkleIntervalRange = s_gameConstants.sparkleDiv;
    m_sparkling = true;
    m_sparkleSpread = kMovingSpread;
    m_sparkleMinInterval = s_gameConstants.sparkleMinTime;
    setAnchorInPlace(*this, SpriteAnchor::Center);

    const tessaly2::Point from{getX(), getY()};
    // Starts as the piece's own place, so when findSlot() fails the flight goes from the place to
    // itself and the result needs no check.
    tessaly2::Point to = from;
    findSlot(to);
    // Read from the piece, not assumed: after the spiral it is 1.3, after a plain show() 1.0, and
    // the shrinking must begin without a jump.
    const float startScale = getScale();
    const GameFlow* flow = GameFlow::current();
    const int32_t index = flow ? flow->indexOfPlayer(currentPlayer()) : -1;
    const float rotation = endRotation(m_category, index);

    addModifier(blocking(new tessaly2::ModifierWait(kFlightDelayMs)));
    // The sound starts with the flight, from a node of its own that goes
    // once it has started.
    Ref<GameNode> sound = new GameNode();
    addChild(sound.get());
    sound->addModifier(blocking(new tessaly2::ModifierWait(kFlightDelayMs)));
    sound->addModifier(new tessaly2::ModifierPlaySound("SOUND_WEDGE_MOVETOKEN", "sounds",
                                                        tessaly2::ModifierPlaySound::Finish::AtOnce))
        ->setOptions(Modifier::removeTargetWhenDone);
    addModifier(new tessaly2::ModifierFloatPair(0.0f, rotation, startScale, kFlightScale, kFlightMs));
    addModifier(blocking(new tessaly2::ModifierMoveTo(from, to, kFlightMs, &easeSmoothstep)));
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { finishHidden(); }));
}

void UIWedge::shakeAndVanish(GameNode* owner, NodeCallback::Handler handler)
{
    setAnchorInPlace(*this, SpriteAnchor::Center);
    m_done = {owner, handler};
    playSound("SOUND_WEDGE_SHAKE");
    addModifier(blocking(new ModifierJitter(kShakeRange, kShakeRange, kShakePeriodMs, kShakeMs)));
    // The pointer is kept because the puff below waits for this very modifier, so the smoke
    // appears once the piece has shrunk away, 975 ms after the start.
    Modifier* shrink = addModifier(blocking(new tessaly2::ModifierFloatPair(0.0f, 0.0f, getScale(), 0.0f, kShrinkMs)));

    const Ref<tessaly2::Surface> image = findImage("SMOKEPUFF", "dialogs");
    Ref<tessaly2::Sprite> puff = new tessaly2::Sprite({0, 0}, image.get());
    puff->setAnchor(SpriteAnchor::Center);
    puff->setVisible(false);
    puff->setFrameLayout(kPuffFrames, false);
    addChild(puff.get());
    // The piece's last step: a wait on the piece itself would hold it from
    // its own child, and an animation cut short then never lets it go.
    puff->addModifier(blocking(new tessaly2::ModifierWait(shrink)));
    puff->addModifier(new tessaly2::ModifierNodeAction(tessaly2::ModifierNodeAction::Visibility::Show));
    puff->addModifier(
        new tessaly2::ModifierPlaySound("SOUND_WEDGE_VANISH", "sounds", tessaly2::ModifierPlaySound::Finish::AtOnce));
    puff->addModifier(blocking(new tessaly2::ModifierFrame(1, kPuffFrameMs)));
    puff->addModifier(new tessaly2::ModifierNodeAction(tessaly2::ModifierNodeAction::Visibility::Hide));
    puff->addModifier(blocking(new tessaly2::ModifierWait(kAfterPuffMs)));
    // The callback sits on the puff but captures the piece, and once it has run the puff is
    // removed, so no smoke node is left under the piece.
    puff->addModifier(new tessaly2::ModifierCallback([this](GameNode*) { finishVanished(); }))
        ->setOptions(Modifier::removeTargetWhenDone);
}

void UIWedge::stop()
{
    clearModifiers();
    // The first child is asked for anew each time, because detaching changes the list being
    // walked.
    while (GameNode* child = getFirstChild())
        child->detachFromParent();
    m_done = {};
    m_sparkling = false;
}

void UIWedge::update(int32_t elapsedMs)
{
    if (!m_sparkling)
        return;
    // The countdown goes on while the piece is hidden, so one that has run out throws sparkles at
    // the first update after it shows again.
    if (m_sparkleCountdown <= 0 && isVisible()) {
        Random* random = Random::instance();
        const GamePlayer* player = currentPlayer();
        const bool child = player && player->questionSet == 1;
        for (int32_t i = 0; i < s_gameConstants.sparkleCount; ++i) {
            // A spread of nothing would divide by zero: the sparkle stands
            // on the piece's point.
            int32_t dx = drawBelow(random, m_sparkleSpread);
            int32_t dy = drawBelow(random, m_sparkleSpread);
            // The sign is drawn apart from the size, so a spread of 10 gives -9 to 9. Without a
            // generator the offsets are 0 and the sparkles stand on the piece's point.
            if (drawEven(random))
                dx = -dx;
            if (drawEven(random))
                dy = -dy;
            const int32_t variant = random ? (random->nextInt() & 3) : 0;
            const int32_t x = getX() + dx;
            const int32_t y = getY() + dy;
            spawnSparkle(*this, x, y, x, y, variant, child, 0, kSparkleFrameMs);
            // Drawn again for each sparkle of the burst, and the last draw stands. A minimum of
            // 100 with a range of 50 gives 100 to 149 ms.
            m_sparkleCountdown = drawBelow(random, m_sparkleIntervalRange) + m_sparkleMinInterval;
        }
    }
    m_sparkleCountdown -= elapsedMs;
}

void UIWedge::finish()
{
    // Cleared before the call, because a handler that starts the next animation at once sets it
    // again, and clearing it afterwards would stop those new sparkles.
    m_sparkling = false;
    m_done.invoke(this);
}

void UIWedge::finishHidden()
{
    // Hidden before the call for the same reason: a handler may show the piece again.
    setVisible(false);
    m_sparkling = false;
    m_done.invoke(this);
}

void UIWedge::finishVanished()
{
    setVisible(false);
    m_done.invoke(this);
}

tessaly2::Point getWedgeSlotPosition(int32_t index, bool right)
{
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    if (!registry || index < 0)
        return {0, 0};
    const tessaly2::Node& slot =
        tessaly2::asNode(registry->getVector(right ? "WEDGES_POSITIONS_RIGHT" : "WEDGES_POSITIONS_LEFT")->get(index));
    return {slot.getValue("x")->toBoundedInt(), slot.getValue("y")->toBoundedInt()};
}

} // namespace korvane
