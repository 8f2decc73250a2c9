/*
 * Puts the game board together from its pictures and runs the light effects on it. Construction
 * gives each square id a piece, a glow and a highlight, and takes centres and animation steps from
 * the board data. The show, hide and flash methods only queue modifiers on those sprites and
 * return; the board's own list then waits on the last sprite, calls the caller's handler and sets
 * the final visibility. Game events mark targets after a roll, and clear them on landing. A
 * landing on the hub with enough wedges starts the category wheel, a tree of steps in the scene's
 * animation tree, so setFinalCategoryHandler() has to come before it.
 */
#include "screens/UIBoard.h"

#include "screens/AdditiveSprite.h"
#include "screens/BoardToken.h"
#include "screens/GameUtilities.h"

#include "core/Node.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/Canvas.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/Random.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierCycle.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierNodeAction.h"
#include "scene/ModifierPlaySound.h"
#include "scene/ModifierResize.h"
#include "scene/ModifierWait.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::ModifierFade;
using tessaly2::ModifierWait;
using tessaly2::Point;
using tessaly2::PointF;
using tessaly2::Rect;
using tessaly2::Ref;
using tessaly2::Sprite;
using tessaly2::Surface;

TESSALY2_DEFINE_CLASS_INFO(UIBoard, &tessaly2::Sprite::kClassInfo);

namespace {

// The board's picture is 500 pixels wide with its anchor on x 250.
constexpr int32_t kBoardX = 250;
constexpr const char* kSection = "scenegame";
constexpr const char* kSoundSection = "sounds";
// Markers are pushed outwards from the square's centre by this factor: one 10 pixels right of the
// centre ends up 15 pixels right of it.
constexpr float kMarkerSpread = 1.5f;

// The group under which a wheel's steps run: finished at once, so that they
// start, and never pruned until it is killed.
class WheelGroup : public tessaly2::AnimationGroup {
    TESSALY2_CLASS_INFO
public:
    void update(int32_t) override { setFinished(); }
};

TESSALY2_DEFINE_CLASS_INFO(WheelGroup, &tessaly2::AnimationGroup::kClassInfo);

// The sequences' fades and resizes hold back what follows them.
Modifier* fade(int32_t from, int32_t to, int32_t durationMs)
{
    auto* made = new ModifierFade(from, to, durationMs);
    made->setOptions(Modifier::blocking);
    return made;
}

// Without the blocking option, so later modifiers of the same node do not wait for it. The wheel
// gets its order from the tree instead.
Modifier* freeFade(int32_t from, int32_t to, int32_t durationMs)
{
    return new ModifierFade(from, to, durationMs);
}

// Blocking, so several of these queued on one sprite run one after the other, each starting from
// the size the last one reached.
Modifier* resize(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight, int32_t durationMs)
{
    auto* made = new tessaly2::ModifierResize(fromWidth, fromHeight, toWidth, toHeight, durationMs);
    made->setEasing(&easeSmoothstep);
    made->setOptions(Modifier::blocking);
    return made;
}

// A wait on another node; a node never waits on itself, which would never end.
void waitOn(GameNode& node, GameNode* awaited)
{
    if (awaited != &node)
        node.addModifier(new ModifierWait(awaited));
}

// A square's glow lit and put out again once the step before has stood.
void flashGlow(AdditiveSprite& glow, GameNode* awaited)
{
    glow.setAlpha(0);
    // The wait goes in first: both fades are blocking and follow it in the glow's list, so the
    // flash takes 100 ms from the moment the awaited node is done.
    waitOn(glow, awaited);
    glow.addModifier(fade(0, 255, 50));
    glow.addModifier(fade(255, 0, 50));
}

// A step of a tree: its target, then under its parent.
Modifier* treeStep(Modifier* step, GameNode* target, Modifier* parent)
{
    // Returns the step itself, so that the caller can hang the next one under it. A step begins
    // once its parent has finished.
    step->setTarget(target);
    step->attachTo(parent);
    return step;
}

int32_t scaled(int32_t size, float factor)
{
    // The cast cuts the fraction off: 333 at 0.9 gives 299, not 300.
    return static_cast<int32_t>(static_cast<float>(size) * factor);
}

} // namespace

UIBoard* UIBoard::create(const std::string& boardFile)
{
    return install(new UIBoard(boardFile));
}

UIBoard* UIBoard::create(BoardPieces& pieces)
{
    return install(new UIBoard(pieces));
}

// The temporary reference keeps the pieces alive until the delegated constructor has returned, and
// lets go of them after that.
UIBoard::UIBoard(const std::string& boardFile) : UIBoard(*Ref<BoardPieces>(new BoardPieces(boardFile))) {}

UIBoard::UIBoard(BoardPieces& pieces) : Sprite(Point{0, 0}, static_cast<Surface*>(nullptr))
{
    // Registered only if not in the list yet, since a second entry would deliver each event twice.
    if (GameEventHub* hub = GameEventHub::instance()) {
        const auto& players = hub->getPlayerListeners();
        if (std::find(players.begin(), players.end(), this) == players.end())
            hub->addPlayerListener(this);
        const auto& games = hub->getGameListeners();
        if (std::find(games.begin(), games.end(), this) == games.end())
            hub->addGameListener(this);
    }

    m_boardData = &pieces.getBoardData();

    const Ref<Surface> board = findImage("BOARD", kSection);
    const Ref<Surface> empty = findImage("BOARD_EMPTY", kSection);
    const Ref<Surface> edges = findImage("BOARD_EDGES", kSection);
    const Ref<Surface> map = findImage("BOARD_MAP", kSection);
    const Ref<Surface> highlight = findImage("BOARD_HIGHLIGHT", kSection);
    // One missing picture is enough to make draw() show nothing. The sprites are created all the
    // same, so the other methods can use them without a null check.
    m_complete = board && empty && edges && map && highlight;
    m_boardSprite = new Sprite({0, 0}, board.get());
    m_emptyBoardSprite = new Sprite({0, 0}, empty.get());
    m_edgesSprite = new Sprite({0, 0}, edges.get());
    for (Sprite* sprite : {m_boardSprite.get(), m_emptyBoardSprite.get(), m_edgesSprite.get()}) {
        sprite->setAnchorPoint(s_gameConstants.boardAnchorX, s_gameConstants.boardAnchorY);
        // Puts the picture's top edge at y 0 and its left edge at 250 minus the anchor's x, the
        // same origin that placeSquares() adds to the cut pieces.
        sprite->setPosition(kBoardX, static_cast<int32_t>(s_gameConstants.boardAnchorY));
        sprite->setVisible(false);
    }

    // Index i holds the square with id i + 1; getSquare(), getGlow() and getHighlight() undo the
    // shift.
    for (int32_t i = 0; i < kSquareCount; ++i) {
        m_squares[i] = new UIBoardPosition(i + 1);
        m_glows[i] = new AdditiveSprite({0, 0}, nullptr);
        m_glows[i]->setAlpha(0);
        m_highlights[i] = new Sprite({0, 0}, static_cast<Surface*>(nullptr));
        m_highlights[i]->setAlpha(0);
    }
    // Drawing order: the rims over everything.
    addChild(m_boardSprite.get());
    addChild(m_emptyBoardSprite.get());
    // Squares, then glows, then highlights: each group is added whole, so that a light also covers
    // the neighbouring squares and not just its own.
    for (const auto& square : m_squares)
        addChild(square.get());
    for (const auto& glow : m_glows)
        addChild(glow.get());
    for (const auto& light : m_highlights)
        addChild(light.get());
    addChild(m_edgesSprite.get());

    // The order matters: the loop below needs the raw markers from placeSquares() and the centres
    // from readPositions(), and overwrites the markers in place, so it may run only once.
    placeSquares(pieces);
    readPositions();
    const int32_t originX = kBoardX - static_cast<int32_t>(s_gameConstants.boardAnchorX);
    for (const auto& square : m_squares) {
        const PointF centre{static_cast<float>(square->getCenterX()), static_cast<float>(square->getCenterY())};
        for (PointF& marker : square->markerPoints()) {
            // The marker is first moved from picture to board coordinates, then spread. With an
            // origin of 0, a centre x of 100 and a marker at 110.4, it is rounded to 110 and lands
            // on 115.
            const PointF at{static_cast<float>(tessaly2::roundToInt(marker.x) + originX),
                            static_cast<float>(tessaly2::roundToInt(marker.y))};
            marker = {centre.x + kMarkerSpread * (at.x - centre.x), centre.y + kMarkerSpread * (at.y - centre.y)};
        }
    }
}

void UIBoard::placeSquares(BoardPieces& pieces)
{
    // The cut areas count from the picture's left edge. With an anchor x of 240 the origin is 10,
    // and an area at x 30 goes to x 40; y needs no shift.
    const int32_t originX = kBoardX - static_cast<int32_t>(s_gameConstants.boardAnchorX);
    for (int32_t i = 0; i < kSquareCount; ++i) {
        const BoardPieces::Square& cut = pieces.getSquare(i);
        // Copied before the mask is tested, so a square without pictures still has its markers.
        m_squares[i]->markerPoints() = cut.markers;
        if (!cut.mask)
            continue;
        m_glows[i]->setImage(cut.mask.get());
        m_highlights[i]->setImage(cut.light.get());
        m_squares[i]->setImage(cut.piece.get());
        for (Sprite* sprite : {static_cast<Sprite*>(m_squares[i].get()), static_cast<Sprite*>(m_glows[i].get()),
                               m_highlights[i].get()})
            sprite->setPosition(cut.area.x + originX, cut.area.y);
    }
}

void UIBoard::readPositions()
{
    // Without a list of positions the squares keep the centres they were made with. Entries that
    // are no node, or whose id is out of range, are skipped one by one.
    tessaly2::Abstract* positions = m_boardData->getChild("positions");
    if (!positions || !positions->isVector())
        return;
    for (const auto& entry : static_cast<tessaly2::Vector*>(positions)->children()) {
        if (!entry->isNode())
            continue;
        const auto& data = static_cast<const tessaly2::Node&>(*entry);
        UIBoardPosition* square = getSquare(data.getValue("idPosition")->toInt());
        if (!square)
            continue;
        square->setCenter(data.getValue("centerx")->toBoundedInt(), data.getValue("centery")->toBoundedInt());
        square->setPassThrough(data.getValue("passthroughx")->toBoundedInt(), data.getValue("passthroughy")->toBoundedInt());
    }
}

UIBoard::~UIBoard()
{
    // First, while every sprite it lights still lives: nothing of a running
    // wheel may reach this board again.
    endWheel();
    if (GameEventHub* hub = GameEventHub::instance()) {
        hub->removePlayerListener(this);
        hub->removeGameListener(this);
    }
    m_edgesSprite->setRemoved(true);
    for (int32_t i = 0; i < kSquareCount; ++i) {
        m_highlights[i]->setRemoved(true);
        m_glows[i]->setRemoved(true);
        m_squares[i]->setRemoved(true);
    }
    m_emptyBoardSprite->setRemoved(true);
    m_boardSprite->setRemoved(true);
    withdraw(this);
}

void UIBoard::draw(tessaly2::Canvas& canvas)
{
    // Taken and reset in one go: the request to leave layers out holds for a single draw, even
    // when that draw ends early.
    const StillLayers leftOut = std::exchange(m_leftOut, StillLayers::None);
    if (!m_complete)
        return;
    if (leftOut == StillLayers::None) {
        Sprite::draw(canvas);
        return;
    }
    // As the tree draws a node, without the layers on the screen already:
    // the backdrop has seen that the board shows, clips nothing and has no
    // image of its own.
    drawSelf(canvas);
    // Children draw relative to the board, so the origin moves by the board's position for the
    // loop and is put back afterwards; otherwise whatever is drawn next would be shifted.
    const int32_t originX = canvas.getOriginX();
    const int32_t originY = canvas.getOriginY();
    canvas.setOrigin(originX + getX(), originY + getY());
    for (GameNode* child = getFirstChild(); child; child = child->getNextSibling()) {
        // The two board pictures are left out in either mode, the rims only in WithEdges.
        const bool held = child == m_boardSprite.get() || child == m_emptyBoardSprite.get() ||
                          (leftOut == StillLayers::WithEdges && child == m_edgesSprite.get());
        if (!held)
            child->draw(canvas);
        else if (child->isVisible() && !child->isRemoved())
            static_cast<Sprite*>(child)->setDirty(false); // as their drawing would
    }
    canvas.setOrigin(originX, originY);
}

UIBoardPosition* UIBoard::squareAt(int32_t x, int32_t y) const
{
    // Tested in id order, so where two squares both report a hit the lower id wins.
    for (const auto& square : m_squares) {
        if (square->hitTestPixel(x, y))
            return square.get();
    }
    return nullptr;
}

UIBoardPosition* UIBoard::getSquare(int32_t id) const
{
    // Ids run from 1 to kSquareCount; 0 and anything else outside gives null, which
    // readPositions() relies on to drop bad entries.
    return id >= 1 && id <= kSquareCount ? m_squares[id - 1].get() : nullptr;
}

AdditiveSprite* UIBoard::getGlow(int32_t id) const
{
    return id >= 1 && id <= kSquareCount ? m_glows[id - 1].get() : nullptr;
}

Sprite* UIBoard::getHighlight(int32_t id) const
{
    return id >= 1 && id <= kSquareCount ? m_highlights[id - 1].get() : nullptr;
}

BoardToken* UIBoard::findToken(const GamePlayer* player) const
{
    if (!player)
        return nullptr;
    // Compares the player pointers, square by square in id order, and returns the first match.
    for (const auto& square : m_squares) {
        for (BoardToken* token : square->getTokens()) {
            if (token->getPlayer() == player)
                return token;
        }
    }
    return nullptr;
}

void UIBoard::addTargets(const std::vector<int32_t>& ids)
{
    for (const int32_t id : ids)
        addTarget(id);
}

void UIBoard::pulseTargets(int32_t loops)
{
    for (const int32_t id : m_targets) {
        Sprite* light = getHighlight(id);
        if (!light)
            continue;
        // The old modifiers go first, so that a second call restarts the pulse instead of queueing
        // another behind it. One loop is 600 ms up and 600 ms down; three loops take 3.6 s.
        light->setAlpha(0);
        light->clearModifiers();
        light->addModifier(new tessaly2::ModifierCycle(0, 255, 600, 600, 0, 0, loops));
    }
}

void UIBoard::onGameSetup(const GameEvent&)
{
    for (const auto& square : m_squares)
        square->layoutTokens();
}

void UIBoard::onRollFinished(const PlayerEventTargets& event)
{
    addTargets(event.targets);
}

void UIBoard::onTokenLanded(const PlayerEventData& event)
{
    // All lights are cleared, not just the targets', and before the wheel may start below:
    // clearing later would remove what the wheel sets up.
    for (int32_t i = 0; i < kSquareCount; ++i) {
        m_glows[i]->setAlpha(0);
        m_glows[i]->clearModifiers();
        m_highlights[i]->setAlpha(0);
        m_highlights[i]->clearModifiers();
    }
    m_targets.clear();
    const GameFlow* flow = GameFlow::current();
    const GamePlayer* player = flow ? flow->getCurrentPlayer() : nullptr;
    // Having more wedges than needed counts too. If 6 are needed, a player with 5 landing on the
    // hub starts nothing.
    if (event.to && event.to->isHub() && player && player->wedgeCount() >= flow->getWedgesNeeded())
        startCategoryWheel(tessaly2::kindCast<tessaly2::Scene>(m_finalCategory.owner), m_finalCategory.handler);
}

UIBoard::Steps UIBoard::readSteps(const std::string& key) const
{
    Steps steps;
    tessaly2::Abstract* list = m_boardData->getChild(key);
    if (!list || !list->isVector())
        return steps;
    for (const auto& step : static_cast<tessaly2::Vector*>(list)->children()) {
        if (!step->isVector())
            continue;
        // Added before its ids are read, so a step whose ids are all unusable stays in the list as
        // an empty one. The flash animations use the step's index as its time, and the later steps
        // keep theirs.
        std::vector<int32_t>& ids = steps.emplace_back();
        for (const auto& entry : static_cast<tessaly2::Vector*>(step.get())->children()) {
            if (!entry->isNode())
                continue;
            const int32_t id = static_cast<const tessaly2::Node&>(*entry).getValue("idPosition")->toInt();
            // The animations dereference getSquare(), getGlow() and getHighlight() without a
            // check; this range test is what allows it.
            if (id >= 1 && id <= kSquareCount)
                ids.push_back(id);
        }
    }
    return steps;
}

void UIBoard::complete(GameNode* waitNode, const NodeCallback& done)
{
    // Without a handler not even the wait is queued.
    if (!done.isSet())
        return;
    waitOn(*this, waitNode);
    // The handler is copied into the callback, so the caller's own may go before the animation
    // ends.
    addModifier(new tessaly2::ModifierCallback([done](GameNode* node) { done.invoke(node); }));
}

void UIBoard::afterwards(GameNode* waitNode, void (UIBoard::*step)())
{
    waitOn(*this, waitNode);
    // In this node's own list, so it goes with the board.
    addModifier(new tessaly2::ModifierCallback([this, step](GameNode*) { (this->*step)(); }));
}

void UIBoard::playShowAnimation(bool animate, NodeCallback done)
{
    // The node the next step waits for. It starts as the empty board and moves on to the first
    // square of each step, which chains the steps.
    GameNode* waitNode = m_emptyBoardSprite.get();
    if (!animate) {
        m_emptyBoardSprite->setVisible(true);
        m_edgesSprite->setVisible(true);
        for (const auto& square : m_squares)
            square->setVisible(true);
    } else {
        // With a width of 500 the pop goes to 550 in 100 ms, to 475 in 50 ms and to 500 in another
        // 50 ms.
        const int32_t w = m_emptyBoardSprite->getWidth();
        const int32_t h = m_emptyBoardSprite->getHeight();
        for (Sprite* sprite : {m_emptyBoardSprite.get(), m_edgesSprite.get()}) {
            sprite->setVisible(true);
            sprite->setDisplayWidth(0);
            sprite->setDisplayHeight(0);
            // The pop: too wide and flat, then too narrow and tall, then right.
            sprite->addModifier(resize(0, 0, scaled(w, 1.1f), scaled(h, 0.9f), 100));
            sprite->addModifier(resize(scaled(w, 1.1f), scaled(h, 0.9f), scaled(w, 0.95f), scaled(h, 1.05f), 50));
            sprite->addModifier(resize(scaled(w, 0.95f), scaled(h, 1.05f), w, h, 50));
        }
        // Keeps the empty board's list busy after the 200 ms pop, so the first squares, which wait
        // on it, begin after about 500 ms.
        m_emptyBoardSprite->addModifier(new ModifierWait(300));

        // A node of its own, so the sounds' waits hold up no sprite. They play at about 150 and
        // 350 ms, and the last one's option removes the node.
        Ref<GameNode> sounds = new GameNode();
        addChild(sounds.get());
        using Finish = tessaly2::ModifierPlaySound::Finish;
        sounds->addModifier(new ModifierWait(150));
        sounds->addModifier(new tessaly2::ModifierPlaySound("SOUND_BOARD_APPEAR", kSoundSection, Finish::AtOnce));
        sounds->addModifier(new ModifierWait(200));
        sounds->addModifier(new tessaly2::ModifierPlaySound("SOUND_BOARD_BUILDUP", kSoundSection, Finish::AtOnce))
            ->setOptions(Modifier::removeTargetWhenDone);

        for (const std::vector<int32_t>& step : readSteps("animation_show")) {
            for (const int32_t id : step) {
                // Glow and square wait on the same node, so they start together.
                flashGlow(*getGlow(id), waitNode);
                UIBoardPosition& square = *getSquare(id);
                square.setAlpha(0);
                waitOn(square, waitNode);
                // As long as the glow's way up: the square appears under it at its brightest.
                square.addModifier(new ModifierWait(50));
                square.addModifier(new tessaly2::ModifierNodeAction(tessaly2::ModifierNodeAction::Visibility::Show));
                // A fade of no length: it sets full alpha in its turn in the list, where a direct
                // call would do so at once.
                square.addModifier(fade(0, 255, 0));
            }
            // The squares of a step take equally long, so the first stands for them all. An empty
            // step leaves the chain where it was.
            if (!step.empty())
                waitNode = getSquare(step.front());
        }
    }
    // Queued ahead of showNormalBoard(), so the caller's handler has its turn first.
    complete(waitNode, done);
    afterwards(waitNode, &UIBoard::showNormalBoard);
}

void UIBoard::showNormalBoard()
{
    // The full picture takes the place of the empty board and the single squares. The rims are
    // left as they are.
    m_emptyBoardSprite->setVisible(false);
    m_boardSprite->setVisible(true);
    for (const auto& square : m_squares)
        square->setVisible(false);
}

void UIBoard::playHideAnimation(bool animate, NodeCallback done)
{
    GameNode* waitNode = m_boardSprite.get();
    if (!animate) {
        hideAll();
    } else {
        // The reverse swap of showNormalBoard(): the single squares have to be on show before they
        // can vanish one by one.
        m_boardSprite->setVisible(false);
        m_emptyBoardSprite->setVisible(true);
        m_edgesSprite->setVisible(true);
        for (const auto& square : m_squares)
            square->setVisible(true);
        for (const std::vector<int32_t>& step : readSteps("animation_hide")) {
            for (const int32_t id : step) {
                flashGlow(*getGlow(id), waitNode);
                UIBoardPosition& square = *getSquare(id);
                square.setAlpha(255);
                waitOn(square, waitNode);
                square.addModifier(new ModifierWait(50));
                square.addModifier(fade(255, 0, 0));
            }
            if (!step.empty())
                waitNode = getSquare(step.front());
        }
        const int32_t w = m_emptyBoardSprite->getWidth();
        const int32_t h = m_emptyBoardSprite->getHeight();
        for (Sprite* sprite : {m_emptyBoardSprite.get(), m_edgesSprite.get()}) {
            sprite->setDisplayWidth(w);
            sprite->setDisplayHeight(h);
            waitOn(*sprite, waitNode);
            sprite->addModifier(resize(w, h, 0, 0, 100));
            // From nothing to nothing: these two change no size and only hold the list for another
            // 100 ms, so that hiding lasts as long as the pop of showing.
            sprite->addModifier(resize(0, 0, 0, 0, 50));
            sprite->addModifier(resize(0, 0, 0, 0, 50));
        }
        m_emptyBoardSprite->addModifier(new ModifierWait(300));
        waitNode = m_emptyBoardSprite.get();
    }
    complete(waitNode, done);
    // After an animation this is what finally hides the board; without one it sets the same flags
    // again.
    afterwards(waitNode, &UIBoard::hideAll);
}

void UIBoard::hideAll()
{
    m_emptyBoardSprite->setVisible(false);
    m_edgesSprite->setVisible(false);
    m_boardSprite->setVisible(false);
    for (const auto& square : m_squares)
        square->setVisible(false);
}

void UIBoard::playWonWedgeAnimation(NodeCallback done)
{
    GameNode* waitNode = m_boardSprite.get();
    const Steps steps = readSteps("animation_wonwedge");
    for (size_t k = 0; k < steps.size(); ++k) {
        for (const int32_t id : steps[k]) {
            Sprite& light = *getHighlight(id);
            light.setAlpha(0);
            // The steps do not wait on each other; each light has its start worked out from its
            // index. Step 0 starts at 300 ms, step 2 at 400 ms, and three flashes with their
            // pauses take 900 ms, so step 2 ends at 1300 ms.
            light.addModifier(new ModifierWait(static_cast<int32_t>(k + 6) * 50));
            for (int flash = 0; flash < 3; ++flash) {
                if (flash > 0)
                    light.addModifier(new ModifierWait(300));
                light.addModifier(fade(0, 255, 50));
                light.addModifier(fade(255, 0, 50));
            }
        }
        // Later steps end later, so the light of the last step with ids tells when the whole
        // animation is over.
        if (!steps[k].empty())
            waitNode = getHighlight(steps[k].front());
    }
    complete(waitNode, done);
}

void UIBoard::playShowTokenAnimation(NodeCallback done)
{
    GameNode* waitNode = m_boardSprite.get();
    const Steps steps = readSteps("animation_showtoken");
    for (size_t k = 0; k < steps.size(); ++k) {
        for (const int32_t id : steps[k]) {
            Sprite& light = *getHighlight(id);
            light.setAlpha(0);
            // Starts are 50 ms apart and a flash lasts 100 ms, so one step dims while the next
            // lights up: step 3 runs from 150 to 250 ms.
            light.addModifier(new ModifierWait(static_cast<int32_t>(k) * 50));
            light.addModifier(fade(0, 255, 50));
            light.addModifier(fade(255, 0, 50));
        }
        if (!steps[k].empty())
            waitNode = getHighlight(steps[k].front());
    }
    complete(waitNode, done);
}

void UIBoard::setFinalCategoryHandler(tessaly2::Scene* scene, NodeCallback::Handler handler)
{
    m_finalCategory = {scene, handler};
}

bool UIBoard::isWedgeSquare(int32_t id) const
{
    const GameFlow* flow = GameFlow::current();
    // With a running game its graph alone decides, and an id it does not know is no wedge. The
    // wheel's fixed order serves only when there is no graph.
    if (const BoardGraph* graph = flow ? flow->getBoard() : nullptr) {
        const BoardPosition* square = graph->getPosition(id);
        return square && square->isWedge();
    }
    return std::find(kWheelOrder.begin(), kWheelOrder.end(), id) != kWheelOrder.end();
}

bool UIBoard::isHubSquare(int32_t id) const
{
    const GameFlow* flow = GameFlow::current();
    if (const BoardGraph* graph = flow ? flow->getBoard() : nullptr) {
        const BoardPosition* square = graph->getPosition(id);
        return square && square->isHub();
    }
    return id == kHubId;
}

int32_t UIBoard::categoryOf(int32_t id) const
{
    const GameFlow* flow = GameFlow::current();
    if (const BoardGraph* graph = flow ? flow->getBoard() : nullptr) {
        const BoardPosition* square = graph->getPosition(id);
        return square ? square->getCategory() : -1;
    }
    const auto found = std::find(kWheelOrder.begin(), kWheelOrder.end(), id);
    // Without a graph the category is the place in the wheel's order, so its third square has
    // category 2; any other square gives -1.
    return found == kWheelOrder.end() ? -1 : static_cast<int32_t>(found - kWheelOrder.begin());
}

void UIBoard::endWheel()
{
    // Marked dead before the reference is dropped: the group is also attached to the scene's tree,
    // and letting go of it here would not stop its steps. May be called with no wheel running.
    if (m_wheel)
        m_wheel->setDead(true);
    m_wheel = nullptr;
}

void UIBoard::startCategoryWheel(tessaly2::Scene* scene, NodeCallback::Handler handler)
{
    m_wheelDone = {scene, handler};
    m_chosenSquare = 0;
    m_finalRunStarted = true;
    // A wheel still running would go on lighting the same squares and call its own end.
    endWheel();

    m_emptyBoardSprite->setVisible(true);
    m_edgesSprite->setVisible(true);
    m_boardSprite->setVisible(false);
    for (const auto& square : m_squares) {
        square->setVisible(true);
        if (!isHubSquare(square->getId()) && !isWedgeSquare(square->getId())) {
            square->setAlpha(255);
            square->addModifier(freeFade(255, 0, 300));
        }
    }

    const GameConstants& k = s_gameConstants;
    // Copies, because they grow from square to square once the wheel slows down.
    int32_t delay = k.wofInitialDelayBetweenWedges;
    int32_t lit = k.wofInitialHighlightTime;
    int32_t fadeTime = k.wofInitialFadeTime;
    Random* const random = Random::instance();
    // Made unsigned before the remainder, so a negative number also gives 0 to 5: -1 becomes
    // 4294967295 and gives 3. Without a random source the category is 0.
    const auto drawn = static_cast<int32_t>((random ? static_cast<uint32_t>(random->nextInt()) : 0u) % 6u);
    for (const int32_t id : kWheelOrder) {
        getHighlight(id)->setAlpha(0);
        getSquare(id)->setAlpha(0);
        // No break: the loop must darken every wheel square. If several share the category, the
        // last in the order is chosen.
        if (categoryOf(id) == drawn)
            m_chosenSquare = id;
    }
    // A board whose wedge squares lack the category still asks a question:
    // the wheel's own square of it.
    if (m_chosenSquare == 0)
        m_chosenSquare = kWheelOrder[static_cast<size_t>(drawn)];
    // The light's run needs the scene's animation tree. Without a scene the square is chosen, but
    // neither the run nor the callback at its end is built.
    if (!scene)
        return;

    m_wheel = new WheelGroup();
    m_wheel->attachTo(scene->getAnimationTree());
    // The light runs every circle round and stops, lit, on the chosen square
    // in the last one.
    Modifier* previous = m_wheel.get();
    Modifier* last = nullptr;
    bool stopped = false;
    // The whole run is laid out here in advance. With a count of 3, circles 0 to 2 are complete
    // and circle 3 ends at the chosen square, which is always one of the wheel's order.
    for (int32_t circle = 0; circle <= k.wofCircleCount && !stopped; ++circle) {
        for (const int32_t id : kWheelOrder) {
            Sprite* light = getHighlight(id);
            Sprite* square = getSquare(id);
            // Each wait hangs under the wait before it, not under the lights, so only the delays
            // set the pace. With a steady delay of 100 the squares light up at 100, 200 and 300
            // ms, even if an earlier one is still fading.
            Modifier* wait = treeStep(new ModifierWait(delay), light, previous);
            previous = wait;
            // Finishes at once, so the light under it does not wait for the sound to end.
            Modifier* tick = treeStep(new tessaly2::ModifierPlaySound("SOUND_QUESTION_RUNNINGOUT", kSoundSection,
                                                                      tessaly2::ModifierPlaySound::Finish::AtOnce),
                                      nullptr, wait);
            Modifier* lightUp = treeStep(freeFade(0, 255, fadeTime), light, tick);
            treeStep(freeFade(0, 255, fadeTime), square, lightUp);
            Modifier* hold = treeStep(new ModifierWait(lit), light, lightUp);
            // Left before a dimming step is made: this light and its square stay lit, and the end
            // of the hold is the end of the run.
            if (circle == k.wofCircleCount && id == m_chosenSquare) {
                last = hold;
                stopped = true;
                break;
            }
            Modifier* dim = treeStep(freeFade(255, 0, fadeTime), light, hold);
            treeStep(freeFade(255, 0, fadeTime), square, dim);
            last = dim;
            // Growing after each square, not each circle: a delay of 100 with 10 added makes the
            // next waits 110, 120 and so on.
            if (circle >= k.wofCirclesBeforeSlowingDown) {
                lit += k.wofAddedDelayHighlights;
                delay += k.wofAddedDelayBetweenWedges;
                fadeTime += k.wofAddedFadeTime;
            }
        }
    }
    auto* done = new tessaly2::ModifierCallback([this](GameNode*) { onCategoryWheelDone(); });
    // If the loop built no step, as with a negative circle count, the callback hangs directly
    // under the group and comes at once.
    treeStep(done, scene->getRootLayer(), last ? last : m_wheel.get());
}

void UIBoard::onCategoryWheelDone()
{
    // The run is over, so its group can go. The flashes below are in the light's own list and do
    // not depend on it.
    endWheel();
    for (const auto& square : m_squares) {
        const int32_t id = square->getId();
        if (id == m_chosenSquare) {
            Sprite& light = *getHighlight(id);
            square->setAlpha(255);
            light.setAlpha(255);
            // Seven flashes down to half and back in 1.4 s, then out.
            light.addModifier(new tessaly2::ModifierCycle(255, 128, 100, 100, 0, 0, 7))
                ->setOptions(Modifier::blocking);
            light.addModifier(fade(255, 0, 100));
            // Comes after the blocking cycle and fade, about 1.5 s on. It carries a copy of the
            // handler, so a wheel started meanwhile with another one does not change whom this one
            // calls.
            light.addModifier(new tessaly2::ModifierCallback([done = m_wheelDone](GameNode* node) { done.invoke(node); }));
        } else if (isWedgeSquare(id)) {
            // Starts from the present alpha, so a square still dimming from the run does not jump
            // back to full. The hub is left alone.
            square->addModifier(freeFade(square->getAlpha(), 0, 300));
        }
    }
}

void UIBoard::fadeInHiddenSquares()
{
    for (const auto& square : m_squares) {
        // Squares that are not fully faded out are left alone; starting them from 0 would make
        // them blink.
        if (square->getAlpha() == 0)
            square->addModifier(freeFade(0, 255, 300));
    }
    // As long as the fades, so the full picture replaces the squares only when they are completely
    // back.
    addModifier(new ModifierWait(300));
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { showNormalBoard(); }));
}

} // namespace korvane
