/*
 * Runs the board screen for one game: it makes the views, turns the game flow's events into
 * animations, sounds and dialogs, and turns clicks into rolls, moves and pauses. load() binds the
 * nodes of the scene's definition, show() makes the flow and, through startGame(), the views, and
 * hide() takes them down again through endGame(). Longer sequences are chains of static callbacks
 * that get the scene back as their owner node and start the next step when one animation ends.
 * While such a sequence must not be overtaken, the flow is held with holdGameFlow() and let go by
 * releaseGameFlow(), so the two must stay paired on each path. Pause and menu requests are only
 * noted when they arrive; update() opens their dialogs.
 */
#include "screens/SceneGame.h"

#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "core/ResourceManager.h"
#include "display/DisplayWindow.h"
#include "platform/Fsound.h"
#include "platform/WindowMessages.h"
#include "portal/PortalContext.h"
#include "rules/GameApplication.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/BoardGraph.h"
#include "rules/GamePlayer.h"
#include "rules/HintManager.h"
#include "rules/PathFinder.h"
#include "rules/QuestionManager.h"
#include "gui/Button.h"
#include "scene/DialogLibrary.h"
#include "scene/ModifierNodeAction.h"
#include "scene/SceneManager.h"
#include "scene/Transition.h"
#include "screens/AdditiveSprite.h"
#include "screens/BoardToken.h"
#include "screens/FlagPositioner.h"
#include "screens/TokenRenderer.h"
#include "screens/UIBoard.h"
#include "screens/UIBoardPosition.h"
#include "screens/UIPlayer.h"
#include "screens/UIRoll.h"
#include "screens/UIToken.h"
#include "screens/UIWedge.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierCycle.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierPlaySound.h"
#include "scene/ModifierWait.h"
#include "scene/Sprite.h"
#include "sound/SoundSample.h"
#include "sound/SoundManager.h"
#include "sound/StreamData.h"
#include "tessaly2/HostWindow.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>


namespace korvane {

using namespace tessaly2;

TESSALY2_DEFINE_CLASS_INFO(SceneGame, &SceneKorvane::kClassInfo);

// Both flags are read again in load(). quitToTitle() shows the advertisement only when both are
// true.
bool SceneGame::s_hasDownloadable = true;
bool SceneGame::s_showAds = true;
// The three hooks start empty and must be set from outside. Without this one openQuestion() does
// nothing; without the next, a category picked in the dialog reads as -1; without the last, the
// level-end dialog opens without a ranking handed to it.
SceneGame::QuestionHandOver SceneGame::s_questionHandOver = nullptr;
SceneGame::ChosenCategory SceneGame::s_chosenCategory = nullptr;
SceneGame::RankingHandOver SceneGame::s_rankingHandOver = nullptr;

// Indexed by the player's place in the list, in the player node's coordinates: the third player
// (index 2) gets his panel at 75, 430.
const SceneGame::PanelPlace SceneGame::kPanelPlaces[kPanelRows] = {{35, 20}, {712, 20}, {75, 430}, {712, 430}};

// In the same order as the found array in findNamedNodes(), which pairs the two by index. An entry
// out of order would put the wrong name into the load error.
const char* const SceneGame::kNamedNodes[] = {
    "GAMENODE_BOARD", "GAMENODE_PATH",  "GAMENODE_TOKEN", "GAMENODE_TOKENRENDERER", "GAMENODE_FLAGS",
    "GAMENODE_PLAYER", "GAMENODE_ANIM", "GAMENODE_SOUND", "UIROLL",                 "UIWEDGE",
    "LABEL_STATUS",   "SPRITE_GAMEMODE", "BUTTON_PAUSE",  "BUTTON_MENU",
};

namespace {

// The label along the bottom pulses between half and full opacity.
constexpr int32_t kStatusLow = 128;
constexpr int32_t kStatusRampMs = 250;

// The game's music: the old piece fades out over a second, the new one
// starts from its beginning after 600 ms and is at 70% within 100 ms more.
constexpr int32_t kMusicFadeOutMs = 1000;
constexpr float kMusicLevel = 0.7f;
constexpr int32_t kMusicFadeInMs = 100;
constexpr int32_t kMusicDelayMs = 600;
constexpr uint32_t kMusicMode = platform::FSOUND_NORMAL | platform::FSOUND_LOOP_NORMAL;
constexpr const char* kSetupDialog = "DIALOG_GAMESETUPTIMEATTACK";
// The banner shows once the board has mostly built up.
constexpr int32_t kBannerDelayMs = 1500;
constexpr int32_t kBannerFadeMs = 100;
// The pause between the last token's appearance and the BEGIN event.
constexpr int32_t kBeginDelayMs = 500;
// The glow over the banner flares up as the banner arrives and dies away.
constexpr int32_t kGlowRiseMs = 100;
constexpr int32_t kGlowFadeMs = 2000;
// The wedge piece has gone into the token: it fades before the game goes on.
constexpr int32_t kWedgeFadeMs = 50;
// The wedge-set banner: the highlight flashes over it, then it stays and fades.
constexpr int32_t kBannerCentreX = 250; // the board's middle, in its own coordinates
constexpr int32_t kHighlightHoldMs = 350;
constexpr int32_t kHighlightFadeMs = 750;
constexpr int32_t kSetBannerHoldMs = 750;
constexpr int32_t kSetBannerFadeMs = 300;

// The views of one game, each under its node. A view whose kind does not
// exist yet is made by nothing, and the game goes on without it.
GameNode* makeTokenRenderer()
{
    // After the board view, whose squares it draws the tokens of.
    return TokenRenderer::create();
}

GameNode* makeFlagPositioner()
{
    // After the board view, whose squares the flags stand on.
    return FlagPositioner::create();
}

// Walks the whole sibling chain. Null for a null node or one without children, which the hiding
// sequences take as "nothing left to hide".
GameNode* lastChild(const GameNode* node)
{
    GameNode* last = node ? node->getFirstChild() : nullptr;
    while (last && last->getNextSibling())
        last = last->getNextSibling();
    return last;
}

// Searches from the parent's first child. The first child, a node without a parent and null all
// give null; indexOf() and the hiding callbacks stop on that.
GameNode* previousSibling(const GameNode* node)
{
    const GameNode* parent = node ? node->getParent() : nullptr;
    for (GameNode* child = parent ? parent->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        if (child->getNextSibling() == node)
            return child;
    }
    return nullptr;
}

// An index past the end gives null, and one of 0 or less gives the first child.
GameNode* childAt(const GameNode* node, int32_t index)
{
    GameNode* child = node ? node->getFirstChild() : nullptr;
    for (int32_t i = 0; child && i < index; ++i)
        child = child->getNextSibling();
    return child;
}

// Counts the siblings before the node: the third child has two, so its index is 2. Null gives 0.
// The result fits childAt(), which is how a token finds the panel of the same player.
int32_t indexOf(const GameNode* node)
{
    int32_t index = 0;
    for (const GameNode* at = node ? previousSibling(node) : nullptr; at; at = previousSibling(at))
        ++index;
    return index;
}

// Null without a resource manager, or when the resource is no Surface.
Surface* sceneImage(const char* id)
{
    const ResourceManager* resources = ResourceManager::instance();
    const Ref<Object> image = resources ? resources->getResource(id, "scenegame") : nullptr;
    return kindCast<Surface>(image.get());
}

// Either the panel's animation ends with the callback or the callback runs here at once, so a
// caller that chains on it is never left waiting for a panel of the wrong kind.
void showPanel(GameNode* panel, bool animate, NodeCallback done)
{
    // A node of another kind has nothing to show: the sequence goes on.
    if (auto* shown = kindCast<UIPlayer>(panel)) {
        shown->playAppearAnimation(animate, done);
        return;
    }
    done.invoke(panel);
}

// The fallback hands the panel itself to the callback, because onPanelHidden() needs it to find
// the next one to hide.
void hidePanel(GameNode* panel, NodeCallback done)
{
    if (auto* shown = kindCast<UIPlayer>(panel)) {
        shown->playHideAnimation(true, done);
        return;
    }
    done.invoke(panel);
}

void refreshPanel(GameNode* panel)
{
    if (auto* shown = kindCast<UIPlayer>(panel))
        shown->refresh();
}

// UIWedge takes the owner and the handler apart, so the callback is unpacked for it. For a sprite
// of another kind the callback runs before this returns, and the won-wedge sequence goes straight
// on.
void moveWedgeToMiddle(Sprite* wedge, NodeCallback done)
{
    if (auto* piece = kindCast<UIWedge>(wedge)) {
        piece->moveToMiddle(done.owner, done.handler);
        return;
    }
    done.invoke(wedge);
}

void moveWedgeIntoToken(Sprite* wedge, NodeCallback done)
{
    if (auto* piece = kindCast<UIWedge>(wedge)) {
        piece->moveIntoToken(done.owner, done.handler);
        return;
    }
    done.invoke(wedge);
}

// Asks for the first child anew on each pass, as detaching changes the chain; the loop ends
// because each pass takes one child away. Null is ignored.
void detachAndReleaseChildren(GameNode* node)
{
    if (!node)
        return;
    // Each child leaves the chain before its reference goes, so no parent or
    // sibling link is left pointing at it.
    while (GameNode* child = node->getFirstChild())
        child->detachFromParent();
}

// Null is accepted, so endGame() can run through its list of nodes without testing them.
void clearSuspended(GameNode* node)
{
    if (node)
        node->setSuspended(false);
}

// At once, full volume, centred.
void playSound(const char* id)
{
    // A sound that cannot be found is passed over in silence.
    if (const Ref<SoundSample> sample = SoundSample::find(id, "sounds"))
        sample->play(255, 128, false);
}

// Lets startGame() skip a registration that is already there.
template <typename Listener>
bool isListed(const std::vector<Listener*>& list, Listener* listener)
{
    return std::find(list.begin(), list.end(), listener) != list.end();
}

} // namespace

SceneGame::SceneGame(const Node& data) : SceneKorvane(data)
{
    m_eventHub = GameEventHub::create();
}

// The tokens and panels go before the hub does. The hub is destroyed only while it is still the
// published instance; if another has taken its place, this scene just drops its own reference.
SceneGame::~SceneGame()
{
    // The key sequences owned by this scene: come with the key-sequence recognizer.
    clearPlayerNodes();
    if (GameEventHub::instance() == m_eventHub.get())
        GameEventHub::destroy();
    m_eventHub = nullptr;
}

Object* SceneGame::create(Abstract& entry)
{
    return tessaly2::createFromNode<SceneGame>(entry);
}

// The components must exist before they can be looked up, so the base loads first. When a part is
// missing, nothing more is set up here; the message waits in m_loadError until show() reports it.
void SceneGame::load()
{
    SceneKorvane::load();
    if (!findNamedNodes())
        return;
    m_statusLabel->setAlpha(kStatusLow);
    m_statusLabel->addModifier(new ModifierCycle(kStatusLow, 255, kStatusRampMs, kStatusRampMs, 0, 0, -1));
    const GameApplication* game = GameApplication::current();
    // Without a running GameApplication both flags count as true.
    s_hasDownloadable = !game || game->getBoolParameter("hasDownloadable", true);
    s_showAds = !game || game->getBoolParameter("showAds", true);
}

// Fills the node pointers and ties the two buttons to their click handlers. It gathers the names
// of all missing parts before it fails, so a definition without UIROLL and BUTTON_MENU is reported
// with "UIROLL, BUTTON_MENU" in one message.
bool SceneGame::findNamedNodes()
{
    m_boardNode = findComponent("GAMENODE_BOARD");
    m_pathNode = findComponent("GAMENODE_PATH");
    m_tokenNode = findComponent("GAMENODE_TOKEN");
    m_tokenRendererNode = findComponent("GAMENODE_TOKENRENDERER");
    m_flagsNode = findComponent("GAMENODE_FLAGS");
    m_playerNode = findComponent("GAMENODE_PLAYER");
    m_animNode = findComponent("GAMENODE_ANIM");
    m_soundNode = findComponent("GAMENODE_SOUND");
    m_die = kindCast<UIRoll>(findComponent("UIROLL"));
    m_wedgeSprite = kindCast<Sprite>(findComponent("UIWEDGE"));
    m_statusLabel = kindCast<Sprite>(findComponent("LABEL_STATUS"));
    m_gameModeSprite = kindCast<Sprite>(findComponent("SPRITE_GAMEMODE"));
    m_pauseButton = bind<SceneGame>("BUTTON_PAUSE", this, &SceneGame::onPauseClicked);
    m_menuButton = bind<SceneGame>("BUTTON_MENU", this, &SceneGame::onMenuClicked);

    // Every node is used without a further test, so a definition that lacks
    // one fails here, by name, rather than later at random. The sprites and
    // buttons must be of their kind too.
    const GameNode* const found[] = {m_boardNode,  m_pathNode,    m_tokenNode,      m_tokenRendererNode, m_flagsNode,
                                     m_playerNode, m_animNode,    m_soundNode,      m_die,               m_wedgeSprite,
                                     m_statusLabel, m_gameModeSprite, m_pauseButton, m_menuButton};
    // Catches a node added to one list and not to the other. It compares the lengths only, so the
    // order has to be kept by hand.
    static_assert(std::size(found) == std::size(kNamedNodes));
    std::string missing;
    for (size_t i = 0; i < std::size(found); ++i) {
        if (!found[i])
            missing += (missing.empty() ? "" : ", ") + std::string(kNamedNodes[i]);
    }
    if (missing.empty())
        return true;
    // A non-empty text is also the mark by which show() and hide() know that the screen never came
    // to life.
    m_loadError = "The board screen cannot be shown: its definition " + getName() +
                  " lacks these parts, or has them of the wrong kind: " + missing + ".";
    return false;
}

// Without a window there is nowhere to show the text, and nothing happens. Otherwise the window is
// closed after the message, since there is no board to play on.
void SceneGame::reportLoadFailure() const
{
    const DisplayWindow* display = DisplayWindow::instance();
    HostWindow* window = display ? display->getHwnd() : nullptr;
    if (!window)
        return;
    window->messageBox(m_loadError, "Error", platform::MB_OK);
    window->close();
}

// The order matters: the flow is made on the board's graph first, then startGame() registers the
// listeners and makes the views, and only then does the setup dialog open, whose start needs all
// of them.
void SceneGame::show()
{
    SceneKorvane::show();
    // No flow and no views are made in this case, and hide() makes the same test so that it does
    // not take down what was never built.
    if (!m_loadError.empty()) {
        reportLoadFailure();
        return;
    }
    m_gameFlow = GameFlow::create(&boardPieces().getGraph());
    m_gameFlow->release(); // the holder keeps the caller's reference
    // Updated every frame with the scene's tree.
    getRootLayer()->addChild(m_gameFlow.get());
    m_gameFlow->setRemoved(false);

    if (const ResourceManager* resources = ResourceManager::instance()) {
        Ref<Object> music = resources->getResource("MUSIC_GAME", "music");
        SoundManager* sound = SoundManager::instance();
        // With no stream or no sound manager the music that is playing is left alone.
        if (StreamData* stream = kindCast<StreamData>(music.get()); stream && sound)
            sound->crossFadeTo(stream, kMusicFadeOutMs, kMusicLevel, kMusicFadeInMs, kMusicDelayMs, kMusicMode);
    }

    startGame();
    // The game is set up and started from the setup dialog, whose start
    // builds the board up. Without the dialog the board shows as it is, so
    // that the screen is not empty.
    if (Dialog* setup = getDialog(false, "", kSetupDialog))
        openDialog(setup);
    else if (UIBoard* board = kindCast<UIBoard>(m_boardView.get()))
        board->showNormalBoard();
}

// The backdrop may take over the drawing; when it returns false the scene is drawn in the usual
// way. The function passed in calls the base's draw by name, because a plain draw would come back
// here and never end.
void SceneGame::draw(Canvas& canvas)
{
    if (!m_backdrop.draw(canvas, getBackground(), kindCast<UIBoard>(m_boardView.get()),
                         [this](Canvas& own) { SceneKorvane::draw(own); }))
        SceneKorvane::draw(canvas);
}

// Made on first use, by prepareAhead() or show(), whichever comes first. hide() does not drop
// them, so a later game on this screen uses the same pieces.
BoardPieces& SceneGame::boardPieces()
{
    if (!m_boardPieces)
        m_boardPieces = new BoardPieces();
    return *m_boardPieces;
}

// Does one piece of work a call, so that a caller can spread the preparation. The first call loads
// the components, the next prepares the setup dialog, and the ones after that go to the board
// pieces, whose answer is returned.
bool SceneGame::prepareAhead()
{
    // The components, which the first entry would otherwise make.
    if (getState() == SceneState::NeverShown) {
        load();
        // Moves the state on, so that the next call gets past this branch and the components are
        // not made a second time here.
        setState(SceneState::Loaded);
        return true;
    }
    // The setup dialog that the entry opens, with its frame painted: the
    // entry finds it in the dialog cache.
    if (!m_setupPrepared) {
        // Set before the dialog is looked up, so that a missing dialog is not searched for again
        // on each call.
        m_setupPrepared = true;
        if (Dialog* setup = getDialog(false, "", kSetupDialog))
            setup->paintBackground();
        return true;
    }
    return boardPieces().prepareStep();
}

// The counterpart of endGame(): what is registered, attached or made visible here is taken back
// there.
void SceneGame::startGame()
{
    // The lists are asked first, so that the scene does not stand in them twice.
    if (m_eventHub) {
        if (!isListed<GameListener>(m_eventHub->getGameListeners(), this))
            m_eventHub->addGameListener(this);
        if (!isListed<PlayerListener>(m_eventHub->getPlayerListeners(), this))
            m_eventHub->addPlayerListener(this);
    }
    // Registered again, after the scene's, so that the scene hears each
    // event before the hints do.
    if (HintManager* hints = HintManager::instance())
        hints->registerListeners();

    attachView(m_boardView, UIBoard::create(boardPieces()), m_boardNode);
    // A landing on the hub with the wedges needed runs the board's wheel,
    // which then hands the choice back here.
    if (auto* board = kindCast<UIBoard>(m_boardView.get()))
        board->setFinalCategoryHandler(this, &onFinalCategoryChosen);
    attachView(m_tokenRenderer, makeTokenRenderer(), m_tokenRendererNode);
    attachView(m_flagPositioner, makeFlagPositioner(), m_flagsNode);

    // The banner may still carry modifiers or opacity from the game before. It starts at alpha 0
    // and is faded in later.
    m_gameModeSprite->clearModifiers();
    m_gameModeSprite->setAlpha(0);
    m_gameModeSprite->setVisible(true);
    if (const ResourceManager* resources = ResourceManager::instance()) {
        // A first choice only: the mode is not known yet, and setupPlayers() puts the fitting
        // banner in its place once it is.
        Ref<Object> banner = resources->getResource("GAMEMODE_TIMEATTACK", "scenegame");
        m_gameModeSprite->setImage(kindCast<Surface>(banner.get()));
    }
    // endGame() has hidden the die's node, so a second game needs this.
    m_die->setVisible(true);
}

// The member holds a reference of its own beside the tree's, which is what lets releaseView() and
// the instance tests in endGame() work on it. A null view leaves the member empty, and its users
// then pass it over.
void SceneGame::attachView(Ref<GameNode>& view, GameNode* made, GameNode* parent)
{
    view = made;
    if (!view)
        return;
    parent->addChild(view.get());
    view->setRemoved(false);
}

// Marks the view as removed before the member's reference goes. An empty member is left alone, so
// a second call does no harm.
void SceneGame::releaseView(Ref<GameNode>& view)
{
    if (!view)
        return;
    view->setRemoved(true);
    view = nullptr;
}

// endGame() still reaches nodes, dialogs and views, so it runs before the flow is dropped and
// before the base hides the scene. Saving the profiles and stopping the play period come last.
// After a failed load there is only the base's part to do.
void SceneGame::hide()
{
    if (!m_loadError.empty()) {
        SceneKorvane::hide();
        return;
    }
    endGame();
    m_backdrop.clear();
    if (m_gameFlow) {
        m_gameFlow->setRemoved(true);
        m_gameFlow = nullptr;
    }
    SceneKorvane::hide();
    if (PlayerProfiles* profiles = PlayerProfiles::instance())
        profiles->save();
    if (PortalContext* portal = PortalContext::instance())
        portal->getPlayTimer().stopPlayPeriod();
}

// Takes the game's parts down in the order of their dependence: dialogs first, then the tokens and
// panels, then the flags and the token renderer, and the board last, because the others work on
// its squares.
void SceneGame::endGame()
{
    closeAllDialogs();
    clearPlayerNodes();
    // Asked before releaseView(), which empties the member: afterwards the comparison could no
    // longer tell whether the published instance was this game's. The renderer and the board below
    // follow the same pattern.
    const bool publishedFlags = m_flagPositioner && FlagPositioner::instance() == m_flagPositioner.get();
    releaseView(m_flagPositioner);
    if (publishedFlags)
        FlagPositioner::destroy();
    const bool publishedRenderer = m_tokenRenderer && TokenRenderer::instance() == m_tokenRenderer.get();
    releaseView(m_tokenRenderer);
    if (publishedRenderer)
        TokenRenderer::destroy();
    // The board's pointer too, when it still names this game's board.
    const bool publishedBoard = m_boardView && UIBoard::instance() == m_boardView.get();
    releaseView(m_boardView);
    if (publishedBoard)
        UIBoard::destroy();
    if (HintManager* hints = HintManager::instance())
        hints->unregisterListeners();
    if (m_eventHub) {
        m_eventHub->removePlayerListener(this);
        m_eventHub->removeGameListener(this);
    }

    // The die gone at once, whatever it was showing.
    m_die->setSuspended(false);
    m_die->hideNow();
    m_die->setVisible(false);
    m_wedgeSprite->setSuspended(false);
    m_wedgeSprite->setVisible(false);
    m_wedgeSprite->clearModifiers();
    // Its puff too, whose end would call a question dialog that is gone.
    if (auto* wedge = kindCast<UIWedge>(m_wedgeSprite))
        wedge->stop();

    // A game left while paused must not leave the next one frozen.
    for (GameNode* node : {m_animNode, m_playerNode, m_flagsNode, m_tokenNode, m_pathNode, m_boardNode})
        clearSuspended(node);
}

// Must run while the board is still published, as it reaches the squares through
// UIBoard::instance(). Without a board only the nodes are emptied.
void SceneGame::clearPlayerNodes()
{
    // The squares keep plain pointers to the tokens standing on them: they
    // forget them before the tokens go.
    if (const UIBoard* board = UIBoard::instance()) {
        // Square numbers start at 1, not at 0.
        for (int32_t id = 1; id <= UIBoard::kSquareCount; ++id) {
            UIBoardPosition* square = board->getSquare(id);
            // A copy, because removeToken() changes the square's own list while this loop runs
            // over it. A missing square gives an empty list, so the loop never touches the null
            // pointer.
            const std::vector<BoardToken*> standing = square ? square->getTokens() : std::vector<BoardToken*>();
            for (BoardToken* token : standing)
                square->removeToken(token);
        }
    }
    detachAndReleaseChildren(m_tokenNode);
    detachAndReleaseChildren(m_playerNode);
    detachAndReleaseChildren(m_pathNode);
}

// The requests noted by clicks and by a loss of focus are carried out here, once a frame. With no
// request pending the function ends before it touches the buttons.
void SceneGame::update(int32_t elapsedMs)
{
    SceneKorvane::update(elapsedMs);
    // Reads and clears the flag in one step, so that one loss of focus asks for one pause. It goes
    // through the click handler, whose tests then also keep a second pause from being asked for
    // while the pause dialog is open.
    if (m_focusLost.exchange(false) && m_pauseButton)
        onPauseClicked(this, *m_pauseButton);
    // A pending pause wins over a pending menu; either clears both.
    if (m_pauseRequested)
        openDialog(getDialog(false, "", "DIALOG_PAUSE"));
    else if (m_menuRequested)
        openDialog(getDialog(false, "", "DIALOG_MENU"));
    else
        return;
    m_pauseRequested = false;
    m_menuRequested = false;
    // Back with the game's resumption, when the dialog closes.
    for (GameNode* node : {m_pauseButton, m_menuButton}) {
        if (auto* button = kindCast<Button>(node))
            button->setState(0);
    }
    // onGameResumed() enables them again.
    setButtonsEnabled(false);
}

// Only sets a flag; the pause itself is left to the next update().
void SceneGame::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    SceneKorvane::onMessage(message, wParam, lParam);
    if (message == platform::WM_KILLFOCUS)
        m_focusLost.store(true);
}

// Two things run side by side from here: the board builds up and then calls onBoardShown(), while
// the banner and its glow follow their own modifiers. Without a board the token sequence begins at
// once.
void SceneGame::playIntro()
{
    if (auto* board = kindCast<UIBoard>(m_boardView.get()))
        board->playShowAnimation(true, NodeCallback{this, &onBoardShown});
    else
        onBoardShown(this, nullptr);
    // By these two modifiers the banner starts to appear after 1500 ms and is fully there at 1600
    // ms.
    m_gameModeSprite->addModifier(new ModifierWait(kBannerDelayMs));
    m_gameModeSprite->addModifier(new ModifierFade(0, 255, kBannerFadeMs));
    // A glow copy flares up over the banner as it arrives. It takes the
    // banner's own anchor at the banner's origin, so that it covers the
    // banner exactly wherever the banner is anchored.
    const Ref<AdditiveSprite> glow = new AdditiveSprite(Point{0, 0}, m_gameModeSprite->getImage());
    glow->setAlpha(0);
    glow->setAnchor(m_gameModeSprite->getAnchor());
    // Ties the glow to the banner's own progress instead of repeating its delay here.
    glow->addModifier(new ModifierWait(m_gameModeSprite));
    // Blocking, so that the fade out below waits for the rise to finish and does not run against
    // it. The second fade takes the glow out of the tree when it ends.
    glow->addModifier(new ModifierFade(0, 255, kGlowRiseMs))->setOptions(Modifier::blocking);
    glow->addModifier(new ModifierFade(255, 0, kGlowFadeMs))->setOptions(Modifier::removeTargetWhenDone);
    m_gameModeSprite->addChild(glow.get());
    glow->setRemoved(false);
}

// The first token and the first panel start together, but only the token carries a callback, so
// the tokens alone set the pace. Without a token the game is scheduled to begin directly.
void SceneGame::onBoardShown(GameNode* owner, GameNode*)
{
    // The tokens pop up one player after the other, each with its panel,
    // then the game begins.
    auto* scene = kindCast<SceneGame>(owner);
    if (!scene)
        return;
    if (auto* first = kindCast<UIToken>(scene->m_tokenNode->getFirstChild())) {
        first->playAppearAnimation(true, NodeCallback{scene, &onTokenShown});
        showPanel(scene->m_playerNode->getFirstChild(), true, NodeCallback{});
    } else {
        scheduleBeginPlay(scene);
    }
}

// Calls itself through each token's callback until there is no next one. The second token has
// index 1 and so brings up the second panel; this holds because setupPlayers() adds one token and
// one panel for each player in the same order.
void SceneGame::onTokenShown(GameNode* owner, GameNode* token)
{
    auto* scene = kindCast<SceneGame>(owner);
    if (!scene)
        return;
    if (auto* next = kindCast<UIToken>(token ? token->getNextSibling() : nullptr)) {
        next->playAppearAnimation(true, NodeCallback{scene, &onTokenShown});
        showPanel(childAt(scene->m_playerNode, indexOf(next)), true, NodeCallback{});
        return;
    }
    scheduleBeginPlay(scene);
}

// The delay hangs on the root layer, which onGamePaused() does not suspend.
void SceneGame::scheduleBeginPlay(GameNode* scene)
{
    auto* game = kindCast<SceneGame>(scene);
    if (!game)
        return;
    GameNode* root = game->getRootLayer();
    root->addModifier(new ModifierWait(kBeginDelayMs));
    root->addModifier(new ModifierCallback([game](GameNode*) { beginPlay(game); }));
}

// The flow is tested again here, because hide() may have dropped it during the delay.
void SceneGame::beginPlay(GameNode* scene)
{
    auto* game = kindCast<SceneGame>(scene);
    if (game && game->m_gameFlow)
        game->m_gameFlow->post(GameFlowEvent::BEGIN);
}

// Each call needs its releaseGameFlow(). For a won wedge that comes in checkWedges() or at the end
// of the wedge-set banner; the hold at the end of a game is the one without a release.
void SceneGame::holdGameFlow()
{
    if (m_gameFlow)
        m_gameFlow->beginPause();
}

void SceneGame::releaseGameFlow()
{
    if (m_gameFlow)
        m_gameFlow->endPause();
}

// Lays a dot on each square on the way to the targets and, when animated, lets them appear one
// after another before the flags and the pulsing squares show. Without animation the dots simply
// stand there, and onPathShown() is not called.
void SceneGame::showMoveTargets(int32_t from, const std::vector<int32_t>& targets, int32_t dieValue, bool animate)
{
    const UIBoard* board = kindCast<UIBoard>(m_boardView.get());
    const BoardGraph* graph = m_gameFlow ? m_gameFlow->getBoard() : nullptr;
    PathFinder* finder = m_gameFlow ? m_gameFlow->getPathFinder() : nullptr;
    if (!board || !graph || !finder)
        return;
    const BoardPosition* start = graph->getPosition(from);
    std::vector<std::vector<int32_t>> paths;
    for (const int32_t target : targets) {
        const Ref<BoardPath> path = finder->buildPath(start, graph->getPosition(target));
        // A target that cannot be reached keeps an empty entry, so that the paths stay in step
        // with the targets.
        paths.push_back(path ? path->squares() : std::vector<int32_t>());
    }

    // One dot a square, however many paths pass it; the dots stand in the
    // path node's coordinates over the squares' centres.
    std::array<Sprite*, BoardGraph::kSquareCount + 1> dots{};
    Surface* dotImage = sceneImage("PATH_DOT");
    // Brings the board's coordinates into the path node's. With the board at 100 and the path node
    // at 20, dx is 80, and a square centred at 50 gets its dot at 130.
    const int32_t dx = board->getAbsoluteX() - m_pathNode->getAbsoluteX();
    const int32_t dy = board->getAbsoluteY() - m_pathNode->getAbsoluteY();
    for (const std::vector<int32_t>& path : paths) {
        for (const int32_t id : path) {
            const UIBoardPosition* square = board->getSquare(id);
            // A slot already filled means that an earlier path has put a dot on this square. Slot
            // 0 stays empty, as the numbers start at 1.
            if (id < 1 || id > BoardGraph::kSquareCount || dots[id] || !square)
                continue;
            const Ref<Sprite> dot = new Sprite(Point{dx + square->getCenterX(), dy + square->getCenterY()}, nullptr);
            dot->setAnchor(SpriteAnchor::Center);
            dot->setVisible(true);
            dot->setImage(dotImage);
            m_pathNode->addChild(dot.get());
            dot->setRemoved(false);
            // A plain pointer is enough: the path node holds the dot from here on.
            dots[id] = dot.get();
        }
    }
    if (!animate)
        return;

    // The dots of a path follow one another; the first path sounds a step
    // higher with each dot.
    for (size_t t = 0; t < paths.size(); ++t) {
        const std::vector<int32_t>& path = paths[t];
        for (size_t j = 0; j < path.size(); ++j) {
            Sprite* dot = path[j] >= 1 && path[j] <= BoardGraph::kSquareCount ? dots[path[j]] : nullptr;
            if (!dot)
                continue;
            // The first dot of a path has none before it and starts at once; each later one waits
            // for its forerunner, which makes the path run outwards.
            Sprite* previous = j > 0 ? dots[path[j - 1]] : nullptr;
            if (previous)
                dot->addModifier(new ModifierWait(previous));
            // Hidden until its turn; the action that follows the wait shows it again, and the fade
            // brings it up from nothing.
            dot->setVisible(false);
            dot->addModifier(new ModifierNodeAction(ModifierNodeAction::Visibility::Show));
            dot->addModifier(new ModifierFade(0, 255, s_gameConstants.pathFadeTime));
            // The sound's number is the dot's place in the path: the second dot (j = 1) plays
            // SOUND_GAME_POSITION_1, and the first is silent. The other paths stay silent, so that
            // their sounds do not pile up.
            if (t == 0 && j > 0)
                dot->addModifier(new ModifierPlaySound("SOUND_GAME_POSITION_" + std::to_string(j), "sounds",
                                                       ModifierPlaySound::Finish::AtOnce));
        }
    }
    // Time for one fade per step and one more: with a roll of 3 and a fade time of 100 ms this
    // waits 400 ms. While the path node still has modifiers, onSquareClicked() turns clicks away,
    // so this wait also keeps the player from moving too early.
    m_pathNode->addModifier(new ModifierWait((dieValue + 1) * s_gameConstants.pathFadeTime));
    m_pathNode->addModifier(new ModifierCallback([this](GameNode*) { onPathShown(this); }));
}

// The last step of showMoveTargets(). A view that does not exist is passed over.
void SceneGame::onPathShown(GameNode* scene)
{
    auto* game = kindCast<SceneGame>(scene);
    if (!game)
        return;
    if (auto* flags = kindCast<FlagPositioner>(game->m_flagPositioner.get()))
        flags->showFlags(true);
    if (auto* board = kindCast<UIBoard>(game->m_boardView.get()))
        board->pulseTargets(-1);
}

// Starts the chain that goes through onWedgeInMiddle(), onWedgeInToken() and checkWedges(). The
// flow is held first, so the turn does not go on under the animation; the nodes that take part are
// then set running again, because they must move during the hold.
void SceneGame::playWonWedge()
{
    holdGameFlow();
    m_wedgeSprite->setSuspended(false);
    moveWedgeToMiddle(m_wedgeSprite, NodeCallback{this, &onWedgeInMiddle});
    m_playerNode->setSuspended(false);
    m_boardNode->setSuspended(false);
    if (auto* board = kindCast<UIBoard>(m_boardView.get()))
        board->playWonWedgeAnimation();
}

void SceneGame::onWedgeInMiddle(GameNode* owner, GameNode*)
{
    if (auto* scene = kindCast<SceneGame>(owner))
        moveWedgeIntoToken(scene->m_wedgeSprite, NodeCallback{scene, &onWedgeInToken});
}

// The token and the panel are redrawn only now, when the piece has arrived, so that the wedge does
// not show in them while it is still flying.
void SceneGame::onWedgeInToken(GameNode* owner, GameNode*)
{
    auto* scene = kindCast<SceneGame>(owner);
    if (!scene)
        return;
    // A current player exists only with a flow, so m_gameFlow needs no test of its own inside this
    // block.
    if (const GamePlayer* player = scene->currentPlayer()) {
        if (UIToken* token = scene->getToken(player->getName()))
            token->updateImage();
        // The player's index in the flow is also his panel's, as setupPlayers() adds the panels in
        // the order of the list.
        refreshPanel(childAt(scene->m_playerNode, scene->m_gameFlow->indexOfPlayer(player)));
    }
    // Blocking, so that the callback after it runs only once the piece has faded.
    scene->m_wedgeSprite->addModifier(new ModifierFade(255, 0, kWedgeFadeMs))->setOptions(Modifier::blocking);
    scene->m_wedgeSprite->addModifier(new ModifierCallback([scene](GameNode*) { checkWedges(scene); }));
}

// Ends the hold that playWonWedge() began. In time attack it is released at once, and a full set
// then leads to the bonus round. In the other modes a complete set shows the banner first and
// leaves the release to it.
void SceneGame::checkWedges(GameNode* scene)
{
    auto* game = kindCast<SceneGame>(scene);
    if (!game || !game->m_gameFlow)
        return;
    const GameSettings* settings = game->m_gameFlow->getSettings();
    const GamePlayer* player = game->currentPlayer();
    if (settings && settings->mode == GameMode::TIME_ATTACK) {
        game->releaseGameFlow();
        if (player && player->hasAllWedges())
            game->m_gameFlow->post(GameFlowEvent::BONUS_ROUND);
        return;
    }
    // Equal, not at least: with 6 wedges needed, the fifth just lets the game go on and the sixth
    // brings the banner.
    if (player && settings && player->wedgeCount() == settings->wedgesNeeded)
        game->showWedgesCollected();
    else
        game->releaseGameFlow();
}

// The flow is still held when this begins, and the banner's last modifier releases it. The effects
// node has to be set running for that, or the modifiers would stand still and the game with them.
void SceneGame::showWedgesCollected()
{
    m_animNode->setSuspended(false);
    // Over the board's middle: the board's own x of it, in the effects'
    // coordinates, which are the screen's.
    const int32_t x = m_boardNode->getAbsoluteX() - m_animNode->getAbsoluteX() + kBannerCentreX;
    const int32_t y = m_boardNode->getAbsoluteY() - m_animNode->getAbsoluteY() +
                      static_cast<int32_t>(s_gameConstants.boardAnchorY);
    const Ref<Sprite> banner = new Sprite(Point{x, y}, nullptr);
    const Ref<Sprite> highlight = new Sprite(Point{x, y}, nullptr);
    // The banner is added first, so the highlight lies over it.
    for (const auto& [sprite, id] : {std::pair{banner, "SCORINGWEDGESCOLLECTED"},
                                     std::pair{highlight, "SCORINGWEDGESCOLLECTEDHL"}}) {
        sprite->setAnchor(SpriteAnchor::Center);
        sprite->setImage(sceneImage(id));
        sprite->setAlpha(255);
        m_animNode->addChild(sprite.get());
        sprite->setRemoved(false);
    }
    // The highlight stays 350 ms and fades for 750 ms; the banner then holds for 750 ms and fades
    // for 300 ms. The game thus goes on after about 2150 ms.
    highlight->addModifier(new ModifierWait(kHighlightHoldMs));
    highlight->addModifier(new ModifierFade(255, 0, kHighlightFadeMs))->setOptions(Modifier::removeTargetWhenDone);
    banner->addModifier(new ModifierWait(highlight.get()));
    banner->addModifier(new ModifierWait(kSetBannerHoldMs));
    banner->addModifier(new ModifierFade(255, 0, kSetBannerFadeMs))->setOptions(Modifier::blocking);
    banner->addModifier(new ModifierCallback([this](GameNode*) { releaseGameFlow(); }))
        ->setOptions(Modifier::removeTargetWhenDone);
}

// Hides the panels, then the tokens, and in the custom mode the board, before the level-end dialog
// opens. The nodes are set running after the hold, since the hiding animations need them.
void SceneGame::showGameOver(const std::vector<GamePlayer*>& ranking)
{
    // Held for good: the game is over, and the hold goes with the flow.
    holdGameFlow();
    for (GameNode* node : {m_boardNode, m_tokenNode, m_playerNode, static_cast<GameNode*>(m_wedgeSprite)})
        node->setSuspended(false);
    // The ranking is at hand only here, so the dialog is filled now and merely opened at the end
    // of the animations.
    prepareLevelEndDialog(ranking);
    // The panels go from the last to the first, then the tokens.
    if (GameNode* last = lastChild(m_playerNode))
        hidePanel(last, NodeCallback{this, &onPanelHidden});
    else if (auto* token = kindCast<UIToken>(lastChild(m_tokenNode)))
        token->playHideAnimation(true, NodeCallback{this, &onTokenHidden});
    else
        onTokenHidden(this, nullptr);
}

// Without settings the mode is -1, which fits no case, and m_levelEndDialog becomes null. It is
// set on each call, so the dialog of an earlier game does not linger.
void SceneGame::prepareLevelEndDialog(const std::vector<GamePlayer*>& ranking)
{
    const GameSettings* settings = m_gameFlow ? m_gameFlow->getSettings() : nullptr;
    const int32_t mode = settings ? settings->mode : -1;
    const char* name = mode == GameMode::SOLITAIRE     ? "DIALOG_LEVELENDSOLITAIRE"
                       : mode == GameMode::TIME_ATTACK ? "DIALOG_LEVELENDTIMEATTACK"
                       : mode == GameMode::CUSTOM      ? "DIALOG_LEVELENDCUSTOM"
                                                       : nullptr;
    m_levelEndDialog = name ? getDialog(false, "", name) : nullptr;
    if (m_levelEndDialog && s_rankingHandOver)
        s_rankingHandOver(*m_levelEndDialog, ranking);
}

// Works backwards through the panels. With three players the third goes first, then the second,
// then the first; after that the tokens go in the same order.
void SceneGame::onPanelHidden(GameNode* owner, GameNode* panel)
{
    auto* scene = kindCast<SceneGame>(owner);
    if (!scene)
        return;
    if (panel && panel != scene->m_playerNode->getFirstChild()) {
        hidePanel(previousSibling(panel), NodeCallback{scene, &onPanelHidden});
        return;
    }
    if (auto* token = kindCast<UIToken>(lastChild(scene->m_tokenNode)))
        token->playHideAnimation(true, NodeCallback{scene, &onTokenHidden});
    else
        onTokenHidden(scene, nullptr);
}

// A null token, as passed when there is none to hide, has no previous sibling and so leads
// straight to the end of the sequence.
void SceneGame::onTokenHidden(GameNode* owner, GameNode* token)
{
    auto* scene = kindCast<SceneGame>(owner);
    if (!scene)
        return;
    if (auto* previous = kindCast<UIToken>(previousSibling(token))) {
        previous->playHideAnimation(true, NodeCallback{scene, &onTokenHidden});
        return;
    }
    const GameSettings* settings = scene->m_gameFlow ? scene->m_gameFlow->getSettings() : nullptr;
    auto* board = kindCast<UIBoard>(scene->m_boardView.get());
    if (settings && settings->mode == GameMode::CUSTOM && board)
        board->playHideAnimation(true, NodeCallback{scene, &openLevelEndDialog});
    else
        openLevelEndDialog(scene, nullptr);
}

// Has the shape of a node callback, so that the board's animation can call it just as
// onTokenHidden() does.
void SceneGame::openLevelEndDialog(GameNode* owner, GameNode*)
{
    if (auto* scene = kindCast<SceneGame>(owner))
        scene->openDialog(scene->m_levelEndDialog);
}

// Only notes the wish; update() opens the dialog. It serves clicks as well as a loss of focus.
void SceneGame::onPauseClicked(SceneGame* scene, GameNode&)
{
    // Nothing to pause over the pause itself, the advertisement or the end of a game.
    for (const char* name : {"DIALOG_PAUSE", "DIALOG_ADVERT", "DIALOG_LEVELENDTIMEATTACK"}) {
        if (scene->isDialogOpen(name))
            return;
    }
    scene->m_pauseRequested = true;
    scene->setButtonsEnabled(true);
}

void SceneGame::onMenuClicked(SceneGame* scene, GameNode&)
{
    scene->m_menuRequested = true;
    scene->setButtonsEnabled(true);
}

void SceneGame::setButtonsEnabled(bool enabled)
{
    for (GameNode* node : {m_menuButton, m_pauseButton}) {
        if (auto* button = kindCast<Button>(node))
            button->setEnabled(enabled);
    }
}

// Null before there is a flow, as well as when the flow has no current player.
GamePlayer* SceneGame::currentPlayer() const
{
    return m_gameFlow ? m_gameFlow->getCurrentPlayer() : nullptr;
}

void SceneGame::onGameSetup(const GameEvent&)
{
    setupPlayers();
}

// Gives each player a token and a panel, both added in the order of the list; the callbacks that
// match tokens to panels by index depend on that. The buttons stay off until onGameStarted().
void SceneGame::setupPlayers()
{
    // The table bounds how many players get a token and a panel, so a fifth
    // player never reads past it.
    setButtonsEnabled(false);
    const GameSettings* settings = m_gameFlow ? m_gameFlow->getSettings() : nullptr;
    const PlayerList* players = m_gameFlow ? m_gameFlow->getPlayers() : nullptr;
    for (int32_t i = 0; players && i < std::min(players->count(), kPanelRows); ++i) {
        const Ref<UIToken> token = new UIToken(players->get(i));
        m_tokenNode->addChild(token.get());
        token->setRemoved(false);
        const Ref<UIPlayer> panel = new UIPlayer(players->get(i));
        m_playerNode->addChild(panel.get());
        panel->setPosition(kPanelPlaces[i].x, kPanelPlaces[i].y);
        panel->setRemoved(false);
    }
    // A mode without a case here leaves the name empty, and the banner keeps the picture it had
    // from startGame().
    std::string banner;
    if (settings && settings->mode == 0)
        banner = "GAMEMODE_SOLITAIRE";
    else if (settings && settings->mode == 1)
        banner = "GAMEMODE_TIMEATTACK";
    else if (settings && settings->mode == 2)
        banner = "GAMEMODE_PLAYER" + std::to_string(players ? std::min(players->count(), kPanelRows) : 0);
    if (const ResourceManager* resources = ResourceManager::instance(); resources && !banner.empty()) {
        Ref<Object> image = resources->getResource(banner, "scenegame");
        if (auto* surface = kindCast<Surface>(image.get()))
            m_gameModeSprite->setImage(surface);
    }
    m_gameModeSprite->setAlpha(0);
    m_gameModeSprite->setVisible(true);
    m_gameModeSprite->addModifier(new ModifierFade(0, 255, 300));
}

void SceneGame::onGameStarted(const GameEvent&)
{
    setButtonsEnabled(true);
    PortalContext* portal = PortalContext::instance();
    if (!portal)
        return;
    portal->getPlayTimer().noteGameStarted();
    // Off for the length of the game; quitToTitle() arms it again.
    portal->setIntervalArmed(false);
    portal->getPlayTimer().startPlayPeriod();
}

// The pointers are kept after their dialogs close, so being set does not mean being open; the name
// decides. One pointer serves both kinds of question dialog and is therefore listed under both
// names.
std::vector<Dialog*> SceneGame::openPlayDialogs() const
{
    std::vector<Dialog*> open;
    const std::pair<const char*, Dialog*> play[] = {{"DIALOG_QUESTION_CUSTOM", m_questionDialog},
                                                    {"DIALOG_QUESTION_TIMEATTACK", m_questionDialog},
                                                    {"DIALOG_BONUS", m_bonusDialog},
                                                    {"DIALOG_CATEGORY", m_categoryDialog}};
    for (const auto& [name, dialog] : play) {
        if (dialog && isDialogOpen(name))
            open.push_back(dialog);
    }
    return open;
}

// The token renderer's and the sound's nodes are not in the list and go on. The play dialogs are
// stopped too, so that a question does not run on behind the pause.
void SceneGame::onGamePaused(const GameEvent&)
{
    for (GameNode* node : std::initializer_list<GameNode*>
         {m_boardNode, m_pathNode, m_tokenNode, m_flagsNode, m_playerNode, m_animNode, m_die, m_wedgeSprite})
        node->setSuspended(true);
    setButtonsEnabled(false);
    for (Dialog* dialog : openPlayDialogs())
        dialog->setSuspended(true);
}

// Undoes onGamePaused() step by step in the opposite order.
void SceneGame::onGameResumed(const GameEvent&)
{
    for (Dialog* dialog : openPlayDialogs())
        dialog->setSuspended(false);
    setButtonsEnabled(true);
    for (GameNode* node : std::initializer_list<GameNode*>
         {m_wedgeSprite, m_die, m_animNode, m_playerNode, m_flagsNode, m_tokenNode, m_pathNode, m_boardNode})
        node->setSuspended(false);
}

void SceneGame::onBonusRoundStarted(const GameEvent&)
{
    openBonusDialog();
}

void SceneGame::onCategoryChosen(const PlayerEvent&)
{
    openQuestion();
}

void SceneGame::onGameOver(const GameEventPlayers& event)
{
    showGameOver(event.players);
}

// The squares are brought back before the wedge sequence starts, which holds the flow.
void SceneGame::onQuestionAnswered(const PlayerEventData& event)
{
    auto* board = kindCast<UIBoard>(m_boardView.get());
    if (board && board->isFinalRunStarted())
        board->fadeInHiddenSquares();
    if (event.wedgeWon)
        playWonWedge();
}

// The category to ask the player from, or -1 when there is none. Away from the hub it is simply
// that of the square he stands on.
int32_t SceneGame::questionCategory(const GamePlayer& player) const
{
    const BoardPosition* square = player.getPosition();
    if (!square)
        return -1;
    if (!square->isHub())
        return square->getCategory();
    // On the hub the board's wheel chose it, or, short of the wedges, the category dialog.
    if (player.hasAllWedges()) {
        const UIBoard* board = kindCast<UIBoard>(m_boardView.get());
        const BoardGraph* graph = m_gameFlow ? m_gameFlow->getBoard() : nullptr;
        // The wheel leaves a square's number, which the graph turns into a category.
        const BoardPosition* chosen = board && graph ? graph->getPosition(board->getChosenSquare()) : nullptr;
        return chosen ? chosen->getCategory() : -1;
    }
    return m_categoryDialog && s_chosenCategory ? s_chosenCategory(*m_categoryDialog) : -1;
}

// Reached from a landing, from the category dialog and from the board's wheel. It may end without
// a dialog, so callers cannot count on one being open afterwards.
void SceneGame::openQuestion()
{
    GamePlayer* player = currentPlayer();
    QuestionManager* questions = QuestionManager::instance();
    if (!player || !questions || !s_questionHandOver)
        return;
    // The flow needs no test here, because currentPlayer() gave a player.
    const bool timeAttack = m_gameFlow->getSettings() && m_gameFlow->getSettings()->mode == 1;
    Dialog* dialog = getDialog(false, "", timeAttack ? "DIALOG_QUESTION_TIMEATTACK" : "DIALOG_QUESTION_CUSTOM");
    const int32_t category = questionCategory(*player);
    Question* question = questions->getQuestion(QuestionSet{player->questionSet}, Category{category});
    // An empty deck has nothing to ask: no dialog rather than an empty card.
    if (!dialog || !question)
        return;
    // Kept so that a pause can find the open question and suspend it.
    m_questionDialog = dialog;
    s_questionHandOver(*dialog, *question);
    openDialog(dialog);

    // The wedge piece beside the card when the answer can win the wedge,
    // drawn just over the dialog.
    const BoardPosition* square = player->getPosition();
    auto* wedge = kindCast<UIWedge>(m_wedgeSprite);
    // The piece is shown only on a wedge square other than the hub, and only if the player does
    // not have this category's wedge yet.
    if (!wedge || !square || !square->isWedge() || square->isHub() || player->hasWedge(category))
        return;
    wedge->setCategory(category);
    wedge->show(nullptr, nullptr, true);
    // To stand directly after the dialog, the piece goes before the dialog's next sibling, or to
    // the end of the parent's children when the dialog is the last. If it is already there,
    // nothing is moved.
    if (dialog->getNextSibling() != wedge) {
        if (GameNode* next = dialog->getNextSibling())
            wedge->insertBefore(next);
        else if (dialog->getParent())
            dialog->getParent()->addChild(wedge);
    }
    wedge->setRemoved(false);
}

void SceneGame::onFinalCategoryChosen(GameNode* owner, GameNode*)
{
    if (auto* scene = kindCast<SceneGame>(owner))
        scene->openQuestion();
}

void SceneGame::openCategoryDialog()
{
    if (Dialog* dialog = getDialog(false, "", "DIALOG_CATEGORY")) {
        // Kept because questionCategory() later reads the player's choice from it, and so that a
        // pause can suspend it.
        m_categoryDialog = dialog;
        openDialog(dialog);
    }
}

void SceneGame::openBonusDialog()
{
    if (Dialog* dialog = getDialog(false, "", "DIALOG_BONUS")) {
        m_bonusDialog = dialog;
        openDialog(dialog);
    }
    // The panels must keep running during the bonus round, while the die has no part in it.
    m_playerNode->setSuspended(false);
    m_die->setVisible(false);
}

// Closes the play timer's game and sends the score before anything else, so both happen whether
// the advertisement or the title comes next. With the advertisement this function does not change
// the scene itself.
void SceneGame::quitToTitle()
{
    SceneManager* manager = SceneManager::instance();
    auto* scene = kindCast<SceneGame>(manager ? manager->getScene("SCENE_GAME") : nullptr);
    if (PortalContext* portal = PortalContext::instance()) {
        portal->getPlayTimer().noteGameEnded();
        portal->setIntervalArmed(true);
        // Before a game has players (the restart key during the setup) the score is 0.
        const GamePlayer* player = scene ? scene->currentPlayer() : nullptr;
        if (player && player->totalScore > 0)
            portal->getPlayTimer().sendScore(player->totalScore, 0);
    }
    if (scene && s_showAds && s_hasDownloadable) {
        scene->openDialog(scene->getDialog(false, "", "DIALOG_ADVERT"));
        return;
    }
    if (!manager)
        return;
    const DialogLibrary* library = DialogLibrary::instance();
    manager->setTransition(library ? library->createDialogOfKind<Transition>("TRANSITION_DEFAULT") : nullptr);
    manager->setNextScene(manager->getScene("SCENE_TITLE"));
}

void SceneGame::onTurnStarted(const PlayerEventData& event)
{
    m_die->show();
    const GameFlow* flow = GameFlow::current();
    // Only the first player's turn in round 0 counts as the start of the game; each other turn
    // gets the ordinary sound.
    const bool first = flow && flow->getProgress() && flow->getProgress()->round == 0 && event.playerIndex == 0;
    m_soundNode->addModifier(new ModifierPlaySound(first ? "SOUND_GAME_START" : "SOUND_GAME_STARTTURN", "sounds",
                                                   ModifierPlaySound::Finish::AtOnce));
}

void SceneGame::onTurnContinued(const PlayerEvent&)
{
    m_die->show();
}

void SceneGame::onRollFinished(const PlayerEventTargets& event)
{
    if (event.position)
        showMoveTargets(event.position->getId(), event.targets, event.dieValue, true);
}

// The question or the category dialog is opened first, then the square's sound is played. A square
// for rolling again also brings the die back.
void SceneGame::onTokenLanded(const PlayerEventData& event)
{
    const BoardPosition* square = event.to;
    const GamePlayer* player = currentPlayer();
    if (!square || !player)
        return;
    // On the hub with the wedges needed the board's wheel chooses the
    // category and then asks; otherwise the player's state says what comes.
    if (!(square->isHub() && player->hasAllWedges())) {
        const int32_t state = player->getStateMachine()->getCurrentState();
        if (state == PlayerState::CHOOSE_CATEGORY)
            openCategoryDialog();
        else if (state == PlayerState::ANSWERING)
            openQuestion();
    }
    if (square->isRoll()) {
        playSound("SOUND_GAME_ROLLAGAIN");
        m_die->show();
    } else if (square->isWedge() || square->isHub()) {
        playSound("SOUND_GAME_POSITION_WEDGE");
    } else {
        playSound("SOUND_GAME_TOKEN_PLACED");
    }
}

// Clicks on the two buttons are left to the buttons. Otherwise a click counts only while the flow
// is in its PLAYING state, and the player's own state decides whether it rolls the die or picks a
// square.
bool SceneGame::onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick)
{
    const auto* pause = kindCast<Sprite>(m_pauseButton);
    const auto* menu = kindCast<Sprite>(m_menuButton);
    if ((pause && pause->hitTest(x, y)) || (menu && menu->hitTest(x, y)))
        return false;
    const GameFlow* flow = GameFlow::current();
    const GamePlayer* player = flow && flow->getSettings() && flow->getProgress() && flow->getPlayers()
                                   ? flow->getCurrentPlayer()
                                   : nullptr;
    // A player was only asked for with a flow present, so past the first test the flow can be used
    // freely.
    if (!player || flow->getStateMachine()->getCurrentState() != GameFlowState::PLAYING)
        return false;
    const int32_t state = player->getStateMachine()->getCurrentState();
    // The place does not matter here: a click anywhere off the buttons goes to the die.
    if (state == PlayerState::WAIT_ROLL)
        m_die->onClick();
    else if (state == PlayerState::MOVING)
        onBoardClicked(x, y);
    return SceneKorvane::onLeftButtonDown(x, y, keyFlags, doubleClick);
}

void SceneGame::onBoardClicked(int32_t x, int32_t y)
{
    const UIBoard* board = kindCast<UIBoard>(m_boardView.get());
    if (UIBoardPosition* square = board ? board->squareAt(x, y) : nullptr)
        onSquareClicked(square);
}

// Moves the token if the square is one of the roll's targets, then clears the dots and flags that
// showed the choice.
void SceneGame::onSquareClicked(UIBoardPosition* square)
{
    m_die->fadeOut();
    GameFlow* flow = GameFlow::current();
    const GamePlayer* player = flow ? flow->getCurrentPlayer() : nullptr;
    UIToken* token = player ? getToken(player->getName()) : nullptr;
    // A token already on its way, or dots that are still appearing, turn the click away, so that
    // one roll gives one move.
    if (!square || !token || token->isWalking() || !m_pathNode->getModifiers().empty())
        return;
    const BoardGraph* graph = flow->getBoard();
    PathFinder* finder = flow->getPathFinder();
    if (!graph || !finder || !flow->getProgress())
        return;
    // Worked out anew from the player's position and the roll rather than read from the dots,
    // since the dots also lie on the squares in between.
    const std::vector<int32_t> targets = finder->findTargets(player->getPosition(), flow->getProgress()->dieValue);
    if (std::find(targets.begin(), targets.end(), square->getId()) == targets.end())
        return;
    token->moveAlongPath(graph->getPosition(square->getId()));
    // The dots leave the node only when their fades end, so the chain stays whole while this loop
    // walks it.
    for (GameNode* dot = m_pathNode->getFirstChild(); dot; dot = dot->getNextSibling())
        dot->addModifier(new ModifierFade(255, 0, s_gameConstants.pathFadeTime))
            ->setOptions(Modifier::removeTargetWhenDone);
    if (FlagPositioner* flags = FlagPositioner::instance())
        flags->clearFlags();
}

// Found by name: if two players share one, the first panel is returned. Null when none fits.
UIPlayer* SceneGame::getPlayerPanel(const std::string& playerName) const
{
    for (GameNode* node = m_playerNode ? m_playerNode->getFirstChild() : nullptr; node; node = node->getNextSibling()) {
        UIPlayer* panel = kindCast<UIPlayer>(node);
        if (panel && panel->getPlayer() && panel->getPlayer()->getName() == playerName)
            return panel;
    }
    return nullptr;
}

// Follows the same rule as getPlayerPanel(): the first token whose player has the name, or null,
// which the callers test for.
UIToken* SceneGame::getToken(const std::string& playerName) const
{
    for (GameNode* node = m_tokenNode ? m_tokenNode->getFirstChild() : nullptr; node; node = node->getNextSibling()) {
        UIToken* token = kindCast<UIToken>(node);
        if (token && token->getPlayer() && token->getPlayer()->getName() == playerName)
            return token;
    }
    return nullptr;
}

} // namespace korvane
