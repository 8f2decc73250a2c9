/*
 * Moves a player's token over the board and composes its picture. moveAlongPath() turns a path
 * into a queue of blocking curve segments, and the callback at its end, onArrived(), brings the
 * squares and the player up to date before the rules are told. slideTo() and settleTo() queue
 * single moves that leave the player's square alone. update() rescales the token while m_moving is
 * set and recomposes the picture after updateImage() has marked it dirty. m_target marks a walk
 * and m_moving any motion, so a token can be moving without walking.
 */
#include "screens/UIToken.h"

#include "screens/GameUtilities.h"
#include "screens/ModifierEaseMove.h"
#include "screens/UIBoard.h"

#include "core/Color.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface32.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/PathFinder.h"
#include "rules/Question.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierFloatPair.h"
#include "scene/ModifierMoveTo.h"
#include "scene/ModifierNodeAction.h"
#include "scene/ModifierPath.h"
#include "scene/ModifierWait.h"
#include "scene/MotionPath.h"
#include "sound/SoundSample.h"

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::Point;
using tessaly2::Ref;
using tessaly2::Sprite;
using tessaly2::Surface;

TESSALY2_DEFINE_CLASS_INFO(UIToken, &BoardToken::kClassInfo);

namespace {

constexpr const char* kSection = "scenegame";
constexpr int32_t kAlphaChannel = 0;
// The squares whose heights give the board its depth: the far and the near
// wedge square on the board's middle line.
constexpr int32_t kFarSquare = 24;
constexpr int32_t kNearSquare = 6;
constexpr int32_t kArrivalPauseMs = 100;
constexpr int32_t kSettleMs = 150;
constexpr int32_t kSamplesPerSquare = 10;
// The wedges drawn from the bottom up: the order in which they overlap.
constexpr std::array<int32_t, 6> kWedgeOrder = {3, 4, 2, 0, 1, 5};

// A part only holds an image for composeImage() to read; it is kept invisible and isn't added to
// the token as a child.
Ref<Sprite> makePart(const std::string& imageId)
{
    Ref<Sprite> part = new Sprite(Point{0, 0}, findImage(imageId, kSection).get());
    part->setAnchor(tessaly2::SpriteAnchor::Center);
    part->setVisible(false);
    return part;
}

void playSound(const char* id)
{
    if (const Ref<tessaly2::SoundSample> sample = tessaly2::SoundSample::find(id, "sounds"))
        sample->play(255, 128, false);
}

// Valid colours run from 0 up to, but not including, kNoColor. The set "ADULT" with colour 2 gives
// "ADULT_TOKEN_COLOR2".
std::string bodyImage(const std::string& setId, int32_t color)
{
    // The game hands every player a colour; a player without one is grey.
    if (color < 0 || color >= GamePlayer::kNoColor)
        return "TOKEN_COLOR_NONE";
    return setId + "_TOKEN_COLOR" + std::to_string(color);
}

} // namespace

UIToken::UIToken(GamePlayer* player) : m_player(player)
{
    setAnchor(tessaly2::SpriteAnchor::Center);
    setVisible(false);
    if (UIBoard* board = UIBoard::instance(); board && m_player) {
        if (UIBoardPosition* square = board->getSquare(m_player->square))
            square->addToken(this);
    }
    m_shadow = makePart("TOKEN_SHADOW");
    // The adult body is a starting value; updateImage() replaces it once the player has a valid
    // question set.
    m_body = makePart(bodyImage("ADULT", m_player ? m_player->color : GamePlayer::kNoColor));
    for (size_t category = 0; category < m_wedges.size(); ++category)
        m_wedges[category] = makePart("TOKEN_WEDGE_COLOR" + std::to_string(category));
    const Surface* shadow = m_shadow->getImage();
    // The token needs a surface of its own because composeImage() draws into it, and the part
    // images must stay as they are. Without a shadow image it is 1 by 1.
    const Ref<Surface> own = tessaly2::createSurface32(shadow ? shadow->getWidth() : 1, shadow ? shadow->getHeight() : 1);
    setImage(own.get());
}

UIToken::~UIToken()
{
    // A square must never list a token that has gone.
    if (UIBoard* board = UIBoard::instance()) {
        // Sweeps all the squares instead of trusting the player's square, which may differ from
        // the one that lists the token.
        for (int32_t id = 1; id <= UIBoard::kSquareCount; ++id)
            board->getSquare(id)->removeToken(this);
    }
}

void UIToken::update(int32_t)
{
    if (m_moving)
        updateScale();
    // However many changes come between two frames, they cost one composition.
    if (m_partsDirty) {
        composeImage();
        m_partsDirty = false;
    }
}

void UIToken::drawSelf(tessaly2::Canvas&)
{
}

void UIToken::drawToken(tessaly2::Canvas& canvas)
{
    // Names the base method outright, since the token's own drawSelf() is empty and would draw
    // nothing.
    Sprite::drawSelf(canvas);
}

void UIToken::updateImage()
{
    // Set before the early return, so that a newly won wedge is drawn even when the player has no
    // valid question set and the body keeps its image.
    m_partsDirty = true;
    if (!m_player || !isValid(QuestionSet{m_player->questionSet}))
        return;
    const std::string set = questionSetIdString(QuestionSet{m_player->questionSet});
    m_body->setImage(findImage(bodyImage(set, m_player->color), kSection).get());
}

void UIToken::composeImage()
{
    Surface* const image = getImage();
    const Surface* const shadow = m_shadow->getImage();
    if (!image || !shadow)
        return;
    const Ref<tessaly2::Canvas> canvas = image->createCanvas();
    if (!canvas)
        return;
    const tessaly2::Rect whole{0, 0, shadow->getWidth(), shadow->getHeight()};
    // The surface still holds the last composition, so it is first wiped to white with zero alpha;
    // otherwise old edges would show through and the maximum taken below could never shrink.
    canvas->setColor(tessaly2::Color(0xFFFFFF));
    canvas->clear();
    canvas->writeRect(kAlphaChannel, 0, whole.x, whole.y, whole.w, whole.h);
    canvas->prepareSource(m_shadow->getImage());
    canvas->copyImage(m_shadow->getImage(), {0, 0}, whole);
    // Keeps the larger alpha at each pixel. Where the shadow has 80 and the body 255 the result is
    // 255; where the body has 0 the shadow's 80 remains.
    canvas->maxChannel(m_shadow->getImage(), kAlphaChannel, {0, 0}, whole);
    auto layer = [&](Surface* part) {
        if (!part)
            return;
        canvas->prepareSource(part);
        canvas->drawImage(part, {0, 0}, whole);
        canvas->maxChannel(part, kAlphaChannel, {0, 0}, whole);
    };
    layer(m_body->getImage());
    for (const int32_t category : kWedgeOrder) {
        if (m_player && m_player->hasWedge(category))
            layer(m_wedges[static_cast<size_t>(category)]->getImage());
    }
    image->setModified(true);
    setDirty(true);
}

void UIToken::updateScale()
{
    const UIBoard* board = UIBoard::instance();
    float scale = 1.0f;
    if (board) {
        const int32_t far = board->getSquare(kFarSquare)->getCenterY();
        const int32_t near = board->getSquare(kNearSquare)->getCenterY();
        if (near != far) {
            // r is 0 at the far square and 1 at the near one, and the scale is the mean of two
            // straight lines over it. With centres at 100 and 500, a token at y 300 has r = 0.5,
            // the lines give 0.8 and 0.825, and the scale is 0.8125.
            const float r = static_cast<float>(getY() - far) / static_cast<float>(near - far);
            scale = ((0.4f * r + 0.6f) + (0.35f * r + 0.65f)) * 0.5f;
        }
    }
    setScale(scale);
    setDirty(true);
}

void UIToken::slideTo(int32_t x, int32_t y)
{
    m_moving = true;
    addModifier(blocking(new tessaly2::ModifierMoveTo({getX(), getY()}, {x, y}, s_gameConstants.tokenSpeed,
                                                      &easeSmoothstep)));
    // Held back by the blocking move, so m_moving stays set, and the scale keeps following, until
    // the token is there.
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { onMoveDone(); }));
}

// Waits for the time of one square before moving. The start point is read at the call, ahead of
// that wait, so nothing else may move the token in the meantime.
void UIToken::settleTo(int32_t x, int32_t y)
{
    m_moving = true;
    addModifier(blocking(new tessaly2::ModifierWait(s_gameConstants.tokenSpeed)));
    addModifier(blocking(new ModifierEaseMove({getX(), getY()}, {x, y}, kSettleMs)));
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { onMoveDone(); }));
}

void UIToken::onMoveDone()
{
    m_moving = false;
    // update() stops rescaling once m_moving is false, so the scale is set one last time for the
    // final position.
    updateScale();
}

void UIToken::moveAlongPath(const BoardPosition* target)
{
    GameFlow* const flow = GameFlow::current();
    UIBoard* const board = UIBoard::instance();
    const BoardGraph* const graph = flow ? flow->getBoard() : nullptr;
    PathFinder* const finder = flow ? flow->getPathFinder() : nullptr;
    const BoardPosition* const start = graph && m_player ? graph->getPosition(m_player->square) : nullptr;
    if (!target || !board || !finder || !start || isWalking())
        return;
    playSound("SOUND_GAME_TOKEN_MOVE");
    // From here on isWalking() is true, which turns away a second walk until onArrived() clears
    // the target.
    m_target = target;
    m_moving = true;

    const Ref<BoardPath> path = finder->buildPath(start, target);
    const int32_t speed = s_gameConstants.tokenSpeed;
    Ref<tessaly2::MotionPath> segment = new tessaly2::MotionPath();
    // The curve starts where the token really is, which need not be the square's pass-through
    // point.
    segment->addPoint(getX(), getY());
    int32_t advanced = 0;
    const std::vector<int32_t>& ids = path->squares();
    UIBoardPosition* const first = board->getSquare(start->getId());
    // This token is still on the list of its square, so only a count above one means that others
    // share the hub.
    if (first && first->isHub() && first->getTokens().size() > 1)
        first->makeWay(0);
    // Index 0 is the start square, whose place is taken by the token's own position added above.
    for (size_t i = 1; i < ids.size(); ++i) {
        UIBoardPosition* const square = board->getSquare(ids[i]);
        const BoardPosition* const place = graph->getPosition(ids[i]);
        if (!square || !place)
            continue;
        const bool isTarget = place == target || ids[i] == target->getId();
        Point at{square->getPassThroughX(), square->getPassThroughY()};
        if (isTarget) {
            // The target is approached at its landing height instead of the pass-through point;
            // the hub has a landing x of its own as well.
            at = {square->isHub() ? square->getHubLandingX() : square->getPassThroughX(), square->getLandingY()};
            if (square->isHub())
                square->makeRoomOnHub(at.x, at.y);
        } else if (!square->getTokens().empty()) {
            square->makeWay(0);
        }
        segment->addPoint(at.x, at.y);
        ++advanced;
        // Each stop closes a segment, and its time grows with the squares covered. At 400 ms a
        // square, a target four squares away with a wedge square halfway makes two segments of 800
        // ms. The target has to close one too, or the points since the last stop would never be
        // queued.
        if (place->isHub() || place->isWedge() || isTarget || !square->getTokens().empty()) {
            segment->smooth(0, advanced, kSamplesPerSquare, tessaly2::MotionPath::EndTangents::Zero);
            addModifier(blocking(new tessaly2::ModifierPath(segment.get(), speed * advanced)));
            segment = new tessaly2::MotionPath();
            // The next segment begins exactly where this one ends, so the token doesn't jump
            // between them.
            segment->addPoint(at.x, at.y);
            advanced = 0;
        }
    }
    addModifier(blocking(new tessaly2::ModifierWait(kArrivalPauseMs)));
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { onArrived(); }));
    // The token remains on this square's list for the whole walk; onArrived() takes it off.
    if (first)
        first->closeGap();
}

void UIToken::onArrived()
{
    // The landing may end the turn or the game; the token stays for the rest.
    const Ref<UIToken> keepAlive(this);
    const BoardPosition* const target = m_target;
    if (!target || !m_player)
        return;
    // Kept before the player's square is overwritten: the old square's list, previousSquare and
    // the path rebuilt below all need it.
    const int32_t from = m_player->square;
    const int32_t to = target->getId();
    if (UIBoard* board = UIBoard::instance()) {
        if (UIBoardPosition* left = board->getSquare(from))
            left->removeToken(this);
        if (UIBoardPosition* reached = board->getSquare(to))
            reached->addToken(this);
    }
    m_player->previousSquare = from;
    m_player->square = to;
    // Standing again before the rules hear of it, so that whatever the
    // landing starts sees the token on its square.
    m_target = nullptr;
    m_moving = false;
    updateScale();
    m_player->getStateMachine()->handleEvent(PlayerAction::MOVE_DONE);

    // The tokens that stepped aside on the way go back to their places.
    GameFlow* const flow = GameFlow::current();
    // Looked up after the event, not before it, as the landing may have changed or ended the game.
    const BoardGraph* const graph = flow ? flow->getBoard() : nullptr;
    UIBoard* const board = UIBoard::instance();
    if (!graph || !board || !flow->getPathFinder())
        return;
    // Built from the two saved ids and not from the player, whose square the event may have
    // changed again.
    const Ref<BoardPath> walked =
        flow->getPathFinder()->buildPath(graph->getPosition(from), graph->getPosition(to));
    for (const int32_t id : walked->squares()) {
        UIBoardPosition* const square = board->getSquare(id);
        // The target square is left out, as its tokens were arranged for the landing and not for a
        // passage. The start square is included.
        if (id != to && square && !square->getTokens().empty())
            square->settleTokens(0);
    }
}

void UIToken::playAppearAnimation(bool animate, NodeCallback done)
{
    updateImage();
    setVisible(true);
    if (animate) {
        // Read before the scale is set to zero below, as it is the size to settle at. At 0.8 the
        // token grows from 0 to 1.6 and falls back to 0.8.
        const float scale = getScale();
        if (UIBoard* board = UIBoard::instance())
            board->playShowTokenAnimation();
        addModifier(blocking(new tessaly2::ModifierWait(250)));
        addModifier(blocking(new tessaly2::ModifierFloatPair(0.0f, 0.0f, 0.0f, 2.0f * scale, 100)));
        addModifier(blocking(new tessaly2::ModifierFloatPair(0.0f, 0.0f, 2.0f * scale, scale, 150)));
        // Unseen until it pops up.
        setScale(0.0f);
    }
    if (!done.isSet())
        return;
    // Together with the 250, 100 and 150 ms queued above, this brings the callback to 800 ms.
    if (animate)
        addModifier(blocking(new tessaly2::ModifierWait(300)));
    // The lambda holds its own copy of the callback, which therefore outlives this call.
    addModifier(new tessaly2::ModifierCallback([done](GameNode* node) { done.invoke(node); }));
}

void UIToken::playHideAnimation(bool animate, NodeCallback done)
{
    if (animate) {
        addModifier(blocking(new tessaly2::ModifierFade(getAlpha(), 0, 300)));
        // Queued behind the blocking fade, so the token is hidden only once it is clear.
        addModifier(new tessaly2::ModifierNodeAction(tessaly2::ModifierNodeAction::Visibility::Hide));
    } else {
        setVisible(false);
    }
    if (!done.isSet())
        return;
    // This wait follows whatever is queued already: after an animated hide the callback comes 600
    // ms after the call, after an immediate one 300 ms.
    addModifier(blocking(new tessaly2::ModifierWait(300)));
    addModifier(new tessaly2::ModifierCallback([done](GameNode* node) { done.invoke(node); }));
}

} // namespace korvane
