#include "rules/HintManager.h"

#include "rules/BoardGraph.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/HintDialog.h"
#include "rules/KorvanePlayer.h"
#include "rules/QuestionManager.h"

#include "core/DataFile.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "scene/Callback.h"
#include "scene/Dialog.h"
#include "scene/Modifier.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <climits>
#include <new>

namespace korvane {

using namespace tessaly2;

TESSALY2_DEFINE_CLASS_INFO(HintManager, &GameNode::kClassInfo);

HintDialog* HintDialog::of(GameNode* node)
{
    // A cross-cast: the bubble derives from the dialog kinds and from this.
    return dynamic_cast<HintDialog*>(node);
}

namespace {

// The dialogs whose time runs out, stopped behind an open hint; the first
// found open wins.
const char* const kTimedDialogs[] = {"DIALOG_QUESTION_TIMEATTACK", "DIALOG_BONUS"};

struct ArrowName {
    const char* name;
    int32_t corner;
};
const ArrowName kArrows[] = {{"topleft", HintArrow::TopLeft},
                             {"topright", HintArrow::TopRight},
                             {"bottomleft", HintArrow::BottomLeft},
                             {"bottomright", HintArrow::BottomRight}};

// By game mode: solitaire, time attack, custom.
const int32_t kStartedEvents[] = {HintEvent::SolitaireStarted, HintEvent::TimeAttackStarted, HintEvent::CustomStarted};
const int32_t kAllWedgesEvents[] = {HintEvent::SolitaireAllWedges, HintEvent::TimeAttackAllWedges,
                                    HintEvent::CustomAllWedges};

std::string textOf(const Node& hint, const char* key)
{
    return hint.getValue(key)->toString();
}

int32_t intOf(const Node& hint, const char* key)
{
    return hint.getValue(key)->toBoundedInt();
}

bool boolOf(const Node& hint, const char* key, bool absent)
{
    return hint.hasChild(key) ? hint.getValue(key)->toBool() : absent;
}

// HintArrow::None for a missing or unknown corner.
int32_t arrowOf(const Node& hint)
{
    const std::string name = textOf(hint, "arrow");
    for (const ArrowName& arrow : kArrows) {
        if (name == arrow.name)
            return arrow.corner;
    }
    return HintArrow::None;
}

Scene* currentScene()
{
    const SceneManager* manager = SceneManager::instance();
    return manager ? manager->getCurrentScene() : nullptr;
}

int32_t currentMode()
{
    const GameFlow* flow = GameFlow::current();
    return flow && flow->getSettings() ? flow->getSettings()->mode : -1;
}

bool isKnownMode(int32_t mode)
{
    return mode >= GameMode::SOLITAIRE && mode <= GameMode::CUSTOM;
}

int32_t flowState(const GameFlow& flow)
{
    return flow.getStateMachine() ? flow.getStateMachine()->getCurrentState() : -1;
}

bool isFlowPaused()
{
    const GameFlow* flow = GameFlow::current();
    return flow && flowState(*flow) == GameFlowState::PAUSED;
}

// Among the scene's top-level nodes: the children of its root layer, the
// scene's own components standing in the place of their container.
GameNode* findTopLevelNode(const Scene& scene, const std::string& name)
{
    const GameNode* container = scene.getComponents();
    for (GameNode* child = scene.getRootLayer()->getFirstChild(); child; child = child->getNextSibling()) {
        if (child == container) {
            for (GameNode* component = child->getFirstChild(); component; component = component->getNextSibling()) {
                if (component->getName() == name)
                    return component;
            }
        } else if (child->getName() == name) {
            return child;
        }
    }
    return nullptr;
}

// The first node of that name in the subtree, depth first in list order,
// leaving out what is marked removed (a flag fading away).
GameNode* findPart(GameNode* node, const std::string& name)
{
    for (GameNode* child = node ? node->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        if (child->isRemoved())
            continue;
        if (child->getName() == name)
            return child;
        if (GameNode* found = findPart(child, name))
            return found;
    }
    return nullptr;
}

// Whether a player sees the node whole and in its place: it and every node
// above it shown, none marked removed, every sprite among them opaque, and
// none in the middle of a staged appearance (a blocking step still to run,
// as a flag's banner growing out of its connector). An endless animation
// (the idle die turning) is no appearance.
bool isInView(const GameNode& node)
{
    for (const GameNode* at = &node; at; at = at->getParent()) {
        if (!at->isVisible() || at->isRemoved())
            return false;
        if (const auto* sprite = kindCast<Sprite>(at); sprite && sprite->getAlpha() < 255)
            return false;
        const auto& steps = at->getModifiers();
        if (std::any_of(steps.begin(), steps.end(),
                        [](const Ref<Modifier>& step) { return (step->getOptions() & Modifier::blocking) != 0; }))
            return false;
    }
    return true;
}

// The size a sprite shows: one frame of a picture of several.
tessaly2::Size shownSize(const Sprite& sprite)
{
    if (const tessaly2::Rect* frame = sprite.getFrameRect())
        return {frame->w, frame->h};
    return sprite.getSize();
}

// Shown or hidden, and taking input or not, as one: the look of the
// control and its input part's own flag, which is what the dispatch reads
// (a button keeps the two apart).
void offerControl(GameNode* node, bool offered)
{
    if (!node)
        return;
    node->setVisible(offered);
    if (Callback* control = Callback::of(node)) {
        control->getInputListener().setEnabled(offered);
        control->getInputListener().setListenerEnabled(offered);
    }
}

} // namespace

HintManager* HintManager::create()
{
    return install(new (std::nothrow) HintManager());
}

HintManager::HintManager()
{
    setName("HintManager");
    loadHints();
    registerListeners();
}

HintManager::~HintManager()
{
    withdraw(this);
    unregisterListeners();
}

void HintManager::loadHints()
{
    m_definitions = nullptr;
    const Ref<DataFile> file = new DataFile(kHintsFile);
    file->load();
    m_definitions = file.get();
}

void HintManager::registerListeners()
{
    unregisterListeners();
    GameEventHub* hub = GameEventHub::instance();
    if (!hub)
        return;
    const auto& players = hub->getPlayerListeners();
    if (std::find(players.begin(), players.end(), this) == players.end())
        hub->addPlayerListener(this);
    const auto& games = hub->getGameListeners();
    if (std::find(games.begin(), games.end(), this) == games.end())
        hub->addGameListener(this);
}

void HintManager::unregisterListeners()
{
    if (GameEventHub* hub = GameEventHub::instance()) {
        hub->removePlayerListener(this);
        hub->removeGameListener(this);
    }
}

const Node& HintManager::hint(int32_t index) const
{
    const Abstract* list = m_definitions ? m_definitions->getChild("hints") : nullptr;
    if (!list || !list->isVector())
        return DUMMY_NODE;
    return asNode(static_cast<const Vector*>(list)->get(index));
}

int32_t HintManager::hintCount() const
{
    const Abstract* list = m_definitions ? m_definitions->getChild("hints") : nullptr;
    return list && list->isVector() ? static_cast<const Vector*>(list)->count() : 0;
}

int32_t HintManager::getEventCount(int32_t index) const
{
    const auto found = m_eventCounts.find(index);
    return found == m_eventCounts.end() ? -1 : found->second;
}

void HintManager::countEvent(int32_t eventId)
{
    const int32_t count = hintCount();
    for (int32_t index = 0; index < count; ++index) {
        const Node& definition = hint(index);
        if (!definition.hasChild("eventshowid"))
            continue;
        if (intOf(definition, "eventshowid") == eventId) {
            if (!definition.hasChild("eventcount")) {
                queueHint(index);
            } else {
                // The first event only starts the count: a hint of count n is
                // due at the n-th event, once, until its count is reset.
                const int32_t needed = intOf(definition, "eventcount");
                const auto found = m_eventCounts.find(index);
                if (found == m_eventCounts.end()) {
                    m_eventCounts[index] = 1;
                } else if (found->second <= needed && found->second < INT32_MAX) {
                    if (++found->second == needed)
                        queueHint(index);
                }
            }
        }
        if (definition.hasChild("eventresetid") && intOf(definition, "eventresetid") == eventId) {
            if (const auto found = m_eventCounts.find(index); found != m_eventCounts.end())
                found->second = 0;
        }
    }
}

void HintManager::resetEventCount(int32_t index)
{
    const auto found = m_eventCounts.find(index);
    if (found != m_eventCounts.end())
        found->second = 0;
    else
        m_eventCounts[index] = 1;
}

void HintManager::queueHint(int32_t index)
{
    m_queue.push_back(index);
}

void HintManager::onSceneEntered(const Scene& scene)
{
    const int32_t count = hintCount();
    for (int32_t index = 0; index < count; ++index) {
        const Node& definition = hint(index);
        // The scene hints come first in the list.
        if (definition.hasChild("eventshowid"))
            break;
        if (definition.hasChild("scene") && textOf(definition, "scene") == scene.getName())
            queueHint(index);
    }
}

void HintManager::onDialogShown(const Dialog& dialog)
{
    if (dialog.getName() == kHintDialog)
        return;
    const int32_t count = hintCount();
    for (int32_t index = 0; index < count; ++index) {
        const Node& definition = hint(index);
        if (definition.hasChild("dialog") && textOf(definition, "dialog") == dialog.getName())
            queueHint(index);
    }
}

bool HintManager::canShowHint() const
{
    if (const GameFlow* flow = GameFlow::current();
        flow && flow->getSettings() && flow->getProgress() && flow->getPlayers()) {
        const int32_t state = flowState(*flow);
        if (state == GameFlowState::SETUP || state == GameFlowState::PAUSED)
            return false;
    }
    const Scene* scene = currentScene();
    if (!scene)
        return true;
    if (scene->isDialogOpen(kHintDialog))
        return false;
    // A modal dialog (the restart question, the pause) takes every event:
    // a bubble over it would cover it and hold its answer until the
    // bubble's OK. The hints wait until it has gone.
    const auto& open = scene->getOpenDialogs();
    return std::none_of(open.begin(), open.end(),
                        [](const Ref<Dialog>& dialog) { return dialog->getInputGroup().isExclusive(); });
}

void HintManager::update(int32_t elapsedMs)
{
    (void)elapsedMs;
    if (!m_queue.empty() && canShowHint())
        showHint(m_queue.front());
    if (Scene* scene = currentScene())
        holdTimedDialogs(*scene);
}

void HintManager::holdTimedDialogs(Scene& scene)
{
    const auto openTimedDialog = [&scene](bool suspended) -> Dialog* {
        for (const char* name : kTimedDialogs) {
            if (!scene.isDialogOpen(name))
                continue;
            Dialog* dialog = scene.findCachedDialog(name);
            if (dialog && dialog->isSuspended() == suspended)
                return dialog;
        }
        return nullptr;
    };
    // Out of sight, out of reach and with its time standing still; not
    // through the dialog's own hide and show, which would close it and play
    // its opening again.
    if (scene.isDialogOpen(kHintDialog)) {
        if (Dialog* timed = openTimedDialog(false)) {
            timed->setVisible(false);
            timed->getInputGroup().setMembersActive(false);
            timed->setSuspended(true);
        }
    } else if (Dialog* timed = openTimedDialog(true); timed && !isFlowPaused()) {
        timed->setSuspended(false);
        timed->getInputGroup().setMembersActive(true);
        timed->setVisible(true);
    }
}

void HintManager::showHint(int32_t index)
{
    if (const auto queued = std::find(m_queue.begin(), m_queue.end(), index); queued != m_queue.end())
        m_queue.erase(queued);

    if (const KorvanePlayer* player = QuestionManager::currentProfile()) {
        const auto flag = player->preferredShowHints.find(index);
        if (flag != player->preferredShowHints.end() && !flag->second)
            return;
    }

    const Node& definition = hint(index);
    const bool hasScene = definition.hasChild("scene");
    const bool hasDialog = definition.hasChild("dialog");
    const std::string dialogName = textOf(definition, "dialog");
    Scene* scene = currentScene();
    // Waiting for its scene or its dialog: once more round the queue.
    if (!scene || (hasScene && scene->getName() != textOf(definition, "scene")) ||
        (hasDialog && !scene->isDialogOpen(dialogName))) {
        queueHint(index);
        return;
    }

    const Sprite* target = nullptr;
    if (definition.hasChild("sprite")) {
        const std::string name = textOf(definition, "sprite");
        GameNode* found = nullptr;
        if (!name.empty() && hasScene)
            found = findTopLevelNode(*scene, name);
        if (!name.empty() && hasDialog) {
            const Dialog* dialog = scene->findCachedDialog(dialogName);
            found = dialog ? dialog->findComponent(name) : nullptr;
        }
        if (!found)
            return;
        // A part of the node, which may come and go (the flags of a roll):
        // the hint waits until there is one.
        if (definition.hasChild("part")) {
            found = findPart(found, textOf(definition, "part"));
            if (!found) {
                queueHint(index);
                return;
            }
        }
        target = kindCast<Sprite>(found);
        // The arrow is placed by a sprite's size and anchor: any other node
        // gives no place to point at, and the hint goes.
        if (!target)
            return;
        // A hint explains what the player sees: it waits until that is
        // on the screen (the die once its turn has brought it in).
        if (!isInView(*target)) {
            queueHint(index);
            return;
        }
    }

    const bool blocking = boolOf(definition, "blocking", true);
    Dialog* dialog = scene->getDialog(blocking, std::string(), kHintDialog);
    HintDialog* bubble = HintDialog::of(dialog);
    if (!bubble)
        return;
    // A cached bubble keeps the input rule it was built with.
    dialog->getInputGroup().setExclusive(blocking);
    bubble->setBlocking(blocking);
    const bool showOnce = boolOf(definition, "showonce", false);
    bubble->setShowOnce(showOnce);
    offerControl(dialog->findComponent("SWITCH"), !showOnce);
    bubble->setDefaultOn(boolOf(definition, "defaulton", true));
    const bool hasHelp = definition.hasChild("helpid");
    bubble->setHelpId(hasHelp ? intOf(definition, "helpid") : -1);
    offerControl(dialog->findComponent("BUTTON_HELP"), hasHelp);
    if (definition.hasChild("textwidth"))
        bubble->setTextWidth(intOf(definition, "textwidth"));
    const bool fixedPlace = definition.hasChild("x") && definition.hasChild("y");
    const int32_t arrow =
        fixedPlace || !target ? arrowOf(definition) : arrowThatFits(arrowOf(definition), *target, *dialog, *scene);
    if (arrow != HintArrow::None)
        bubble->setArrow(arrow);
    placeDialog(*dialog, definition, target, arrow, *scene);
    bubble->setText(textOf(definition, "textid"));
    bubble->setHintIndex(index);
    scene->openDialog(dialog);
}

tessaly2::Point HintManager::centreOf(const Sprite& sprite)
{
    const tessaly2::Size size = shownSize(sprite);
    const int32_t halfWidth = size.w / 2;
    const int32_t halfHeight = size.h / 2;
    int32_t x = sprite.getAbsoluteX();
    int32_t y = sprite.getAbsoluteY();
    // From the anchor to the sprite's centre; an explicit point counts as
    // the centre.
    const int32_t anchor = sprite.getAnchor();
    if (anchor >= SpriteAnchor::TopLeft && anchor <= SpriteAnchor::BottomRight) {
        const int32_t column = anchor % 3;
        const int32_t row = anchor / 3;
        x += column == 0 ? halfWidth : column == 2 ? -halfWidth : 0;
        y += row == 0 ? halfHeight : row == 2 ? -halfHeight : 0;
    }
    return {x, y};
}

tessaly2::Point HintManager::arrowPoint(const Sprite& target, int32_t arrow)
{
    // Half-way from the centre to the corner that faces the bubble: inside
    // the target whatever its shape (a round button's corner is beside it).
    const tessaly2::Size size = shownSize(target);
    const tessaly2::Point centre = centreOf(target);
    const bool arrowOnLeft = arrow == HintArrow::TopLeft || arrow == HintArrow::BottomLeft;
    const bool arrowOnTop = arrow == HintArrow::TopLeft || arrow == HintArrow::TopRight;
    const int32_t dx = size.w / 4;
    const int32_t dy = size.h / 4;
    return {centre.x + (arrowOnLeft ? dx : -dx), centre.y + (arrowOnTop ? dy : -dy)};
}

int32_t HintManager::arrowThatFits(int32_t arrow, const Sprite& target, const Sprite& dialog, const Scene& scene)
{
    if (arrow == HintArrow::None)
        return arrow;
    // The bubble's height comes with its text; the height it has now (its
    // definition's) stands in for it.
    const tessaly2::Point point = arrowPoint(target, arrow);
    const bool onLeft = arrow == HintArrow::TopLeft || arrow == HintArrow::BottomLeft;
    const bool onTop = arrow == HintArrow::TopLeft || arrow == HintArrow::TopRight;
    const bool fitsAcross = onLeft ? point.x + dialog.getWidth() <= scene.getWidth() : point.x - dialog.getWidth() >= 0;
    const bool fitsDown = onTop ? point.y + dialog.getHeight() <= scene.getHeight() : point.y - dialog.getHeight() >= 0;
    const bool left = fitsAcross ? onLeft : !onLeft;
    const bool top = fitsDown ? onTop : !onTop;
    if (top)
        return left ? HintArrow::TopLeft : HintArrow::TopRight;
    return left ? HintArrow::BottomLeft : HintArrow::BottomRight;
}

void HintManager::placeDialog(GameNode& dialog, const Node& hint, const Sprite* target, int32_t arrow,
                              const Scene& scene)
{
    if (hint.hasChild("x") && hint.hasChild("y")) {
        dialog.setPosition(intOf(hint, "x"), intOf(hint, "y"));
        return;
    }
    if (!target || arrow == HintArrow::None) {
        dialog.setPosition(scene.getWidth() / 2, scene.getHeight() / 2);
        return;
    }
    const tessaly2::Point point = arrowPoint(*target, arrow);
    dialog.setPosition(point.x, point.y);
}

void HintManager::onGameStarted(const GameEvent& event)
{
    countEvent(event.id);
    if (const int32_t mode = currentMode(); isKnownMode(mode))
        countEvent(kStartedEvents[mode]);
}

void HintManager::onTokenLanded(const PlayerEventData& event)
{
    countEvent(event.id);
    if (currentMode() == GameMode::TIME_ATTACK && event.to && !event.to->isRoll())
        countEvent(HintEvent::TimeAttackLanded);
}

void HintManager::onQuestionAnswered(const PlayerEventData& event)
{
    countEvent(event.id);
    const GameFlow* flow = GameFlow::current();
    if (!flow)
        return;
    const int32_t mode = currentMode();
    if (event.result != AnswerResult::Right) {
        if (mode == GameMode::TIME_ATTACK)
            countEvent(HintEvent::TimeAttackMissed);
        return;
    }
    const GamePlayer* player = flow->getCurrentPlayer();
    if (!player || !player->hasAllWedges())
        return;
    if (event.wedgeWon) {
        if (isKnownMode(mode))
            countEvent(kAllWedgesEvents[mode]);
        return;
    }
    const int32_t index = flow->indexOfPlayer(player);
    const bool othersStillToPlay = index >= 0 && index < flow->playerCount() - 1;
    if (mode == GameMode::CUSTOM && player->square == BoardGraph::kHubId && flow->getProgress() &&
        flow->getProgress()->round == 0 && othersStillToPlay)
        countEvent(HintEvent::CustomHubBeforeOthers);
}

} // namespace korvane
