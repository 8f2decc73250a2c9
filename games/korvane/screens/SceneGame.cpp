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
#include "rules/GamePlayer.h"
#include "rules/HintManager.h"
#include "rules/PathFinder.h"
#include "screens/BoardToken.h"
#include "screens/TokenRenderer.h"
#include "screens/UIBoard.h"
#include "screens/UIBoardPosition.h"
#include "screens/UIRoll.h"
#include "screens/UIToken.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierCycle.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierPlaySound.h"
#include "scene/Sprite.h"
#include "sound/SoundSample.h"
#include "sound/SoundManager.h"
#include "sound/StreamData.h"
#include "tessaly2/HostWindow.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace korvane {

using namespace tessaly2;

TESSALY2_DEFINE_CLASS_INFO(SceneGame, &SceneKorvane::kClassInfo);

bool SceneGame::s_hasDownloadable = true;
bool SceneGame::s_showAds = true;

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

// The views of one game, each under its node. A view whose kind does not
// exist yet is made by nothing, and the game goes on without it.
GameNode* makeTokenRenderer()
{
    // After the board view, whose squares it draws the tokens of.
    return TokenRenderer::create();
}

GameNode* makeFlagPositioner()
{
    return nullptr; // the flag positioner: comes with its own class
}

void detachAndReleaseChildren(GameNode* node)
{
    if (!node)
        return;
    // Each child leaves the chain before its reference goes, so no parent or
    // sibling link is left pointing at it.
    while (GameNode* child = node->getFirstChild())
        child->detachFromParent();
}

void clearSuspended(GameNode* node)
{
    if (node)
        node->setSuspended(false);
}

// At once, full volume, centred.
void playSound(const char* id)
{
    ResourceManager* resources = ResourceManager::instance();
    if (!resources)
        return;
    if (const Ref<SoundSample> sample = kindCast<SoundSample>(resources->getResource(id, "sounds").get()))
        sample->play(255, 128, false);
}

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

void SceneGame::load()
{
    SceneKorvane::load();
    if (!findNamedNodes())
        return;
    m_statusLabel->setAlpha(kStatusLow);
    m_statusLabel->addModifier(new ModifierCycle(kStatusLow, 255, kStatusRampMs, kStatusRampMs, 0, 0, -1));
    const GameApplication* game = GameApplication::current();
    s_hasDownloadable = !game || game->getBoolParameter("hasDownloadable", true);
    s_showAds = !game || game->getBoolParameter("showAds", true);
}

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
    static_assert(std::size(found) == std::size(kNamedNodes));
    std::string missing;
    for (size_t i = 0; i < std::size(found); ++i) {
        if (!found[i])
            missing += (missing.empty() ? "" : ", ") + std::string(kNamedNodes[i]);
    }
    if (missing.empty())
        return true;
    m_loadError = "The board screen cannot be shown: its definition " + getName() +
                  " lacks these parts, or has them of the wrong kind: " + missing + ".";
    return false;
}

void SceneGame::reportLoadFailure() const
{
    const DisplayWindow* display = DisplayWindow::instance();
    HostWindow* window = display ? display->getHwnd() : nullptr;
    if (!window)
        return;
    window->messageBox(m_loadError, "Error", platform::MB_OK);
    window->close();
}

void SceneGame::show()
{
    SceneKorvane::show();
    if (!m_loadError.empty()) {
        reportLoadFailure();
        return;
    }
    m_gameFlow = GameFlow::create();
    m_gameFlow->release(); // the holder keeps the caller's reference
    // Updated every frame with the scene's tree.
    getRootLayer()->addChild(m_gameFlow.get());
    m_gameFlow->setRemoved(false);

    if (const ResourceManager* resources = ResourceManager::instance()) {
        Ref<Object> music = resources->getResource("MUSIC_GAME", "music");
        SoundManager* sound = SoundManager::instance();
        if (StreamData* stream = kindCast<StreamData>(music.get()); stream && sound)
            sound->crossFadeTo(stream, kMusicFadeOutMs, kMusicLevel, kMusicFadeInMs, kMusicDelayMs, kMusicMode);
    }

    startGame();
    // The game is set up and started from the setup dialog, whose start
    // builds the board up. Without the dialog the board shows as it is, so
    // that the screen is not empty.
    if (Dialog* setup = getDialog(false, "", "DIALOG_GAMESETUPTIMEATTACK"))
        openDialog(setup);
    else if (UIBoard* board = kindCast<UIBoard>(m_boardView.get()))
        board->showNormalBoard();
}

void SceneGame::startGame()
{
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

    attachView(m_boardView, UIBoard::create(), m_boardNode);
    attachView(m_tokenRenderer, makeTokenRenderer(), m_tokenRendererNode);
    attachView(m_flagPositioner, makeFlagPositioner(), m_flagsNode);

    m_gameModeSprite->clearModifiers();
    m_gameModeSprite->setAlpha(0);
    m_gameModeSprite->setVisible(true);
    if (const ResourceManager* resources = ResourceManager::instance()) {
        Ref<Object> banner = resources->getResource("GAMEMODE_TIMEATTACK", "scenegame");
        m_gameModeSprite->setImage(kindCast<Surface>(banner.get()));
    }
    m_die->setVisible(true);
}

void SceneGame::attachView(Ref<GameNode>& view, GameNode* made, GameNode* parent)
{
    view = made;
    if (!view)
        return;
    parent->addChild(view.get());
    view->setRemoved(false);
}

void SceneGame::releaseView(Ref<GameNode>& view)
{
    if (!view)
        return;
    view->setRemoved(true);
    view = nullptr;
}

void SceneGame::hide()
{
    if (!m_loadError.empty()) {
        SceneKorvane::hide();
        return;
    }
    endGame();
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

void SceneGame::endGame()
{
    closeAllDialogs();
    clearPlayerNodes();
    releaseView(m_flagPositioner);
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

    // A game left while paused must not leave the next one frozen.
    for (GameNode* node : {m_animNode, m_playerNode, m_flagsNode, m_tokenNode, m_pathNode, m_boardNode})
        clearSuspended(node);
}

void SceneGame::clearPlayerNodes()
{
    // The squares keep plain pointers to the tokens standing on them: they
    // forget them before the tokens go.
    if (const UIBoard* board = UIBoard::instance()) {
        for (int32_t id = 1; id <= UIBoard::kSquareCount; ++id) {
            UIBoardPosition* square = board->getSquare(id);
            const std::vector<BoardToken*> standing = square ? square->getTokens() : std::vector<BoardToken*>();
            for (BoardToken* token : standing)
                square->removeToken(token);
        }
    }
    detachAndReleaseChildren(m_tokenNode);
    detachAndReleaseChildren(m_playerNode);
    detachAndReleaseChildren(m_pathNode);
}

void SceneGame::update(int32_t elapsedMs)
{
    SceneKorvane::update(elapsedMs);
    // A pending pause wins over a pending menu; either clears both.
    if (m_pauseRequested)
        openDialog(getDialog(false, "", "DIALOG_PAUSE"));
    else if (m_menuRequested)
        openDialog(getDialog(false, "", "DIALOG_MENU"));
    else
        return;
    m_pauseRequested = false;
    m_menuRequested = false;
}

void SceneGame::onPauseClicked(SceneGame* scene, GameNode&)
{
    // Nothing to pause over the pause itself, the advertisement or the end of a game.
    for (const char* name : {"DIALOG_PAUSE", "DIALOG_ADVERT", "DIALOG_LEVELENDTIMEATTACK"}) {
        if (scene->isDialogOpen(name))
            return;
    }
    scene->m_pauseRequested = true;
}

void SceneGame::onMenuClicked(SceneGame* scene, GameNode&)
{
    scene->m_menuRequested = true;
}

void SceneGame::onGameSetup(const GameEvent&)
{
    const GameFlow* flow = GameFlow::current();
    const PlayerList* players = flow ? flow->getPlayers() : nullptr;
    if (!players)
        return;
    // The player panels: come with their own class.
    for (const Ref<GamePlayer>& player : players->players()) {
        const Ref<UIToken> token = new UIToken(player.get());
        m_tokenNode->addChild(token.get());
        token->setRemoved(false);
    }
}

void SceneGame::onTurnStarted(const PlayerEventData& event)
{
    m_die->show();
    const GameFlow* flow = GameFlow::current();
    const bool first = flow && flow->getProgress() && flow->getProgress()->round == 0 && event.playerIndex == 0;
    m_soundNode->addModifier(new ModifierPlaySound(first ? "SOUND_GAME_START" : "SOUND_GAME_STARTTURN", "sounds",
                                                   ModifierPlaySound::Finish::AtOnce));
}

void SceneGame::onTurnContinued(const PlayerEvent&)
{
    m_die->show();
}

void SceneGame::onRollFinished(const PlayerEventTargets&)
{
    // The path to each target and the flags on them: come with the path
    // display and the flag positioner, which then start the pulse. Until
    // then the targets pulse at once, so that the player sees where to go:
    // at the board's next update, once it has heard of the targets too.
    if (UIBoard* board = kindCast<UIBoard>(m_boardView.get()))
        board->addModifier(new ModifierCallback([board](GameNode*) { board->pulseTargets(-1); }));
}

void SceneGame::onTokenLanded(const PlayerEventData& event)
{
    // The question and category dialogs: come with their own classes.
    const BoardPosition* square = event.to;
    if (!square)
        return;
    if (square->isRoll()) {
        playSound("SOUND_GAME_ROLLAGAIN");
        m_die->show();
    } else if (square->isWedge() || square->isHub()) {
        playSound("SOUND_GAME_POSITION_WEDGE");
    } else {
        playSound("SOUND_GAME_TOKEN_PLACED");
    }
}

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
    if (!player || flow->getStateMachine()->getCurrentState() != GameFlowState::PLAYING)
        return false;
    const int32_t state = player->getStateMachine()->getCurrentState();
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

void SceneGame::onSquareClicked(UIBoardPosition* square)
{
    m_die->fadeOut();
    GameFlow* flow = GameFlow::current();
    const GamePlayer* player = flow ? flow->getCurrentPlayer() : nullptr;
    UIToken* token = player ? getToken(player->getName()) : nullptr;
    if (!square || !token || token->isWalking() || !m_pathNode->getModifiers().empty())
        return;
    const BoardGraph* graph = flow->getBoard();
    PathFinder* finder = flow->getPathFinder();
    if (!graph || !finder || !flow->getProgress())
        return;
    const std::vector<int32_t> targets = finder->findTargets(player->getPosition(), flow->getProgress()->dieValue);
    if (std::find(targets.begin(), targets.end(), square->getId()) == targets.end())
        return;
    token->moveAlongPath(graph->getPosition(square->getId()));
    for (GameNode* dot = m_pathNode->getFirstChild(); dot; dot = dot->getNextSibling())
        dot->addModifier(new ModifierFade(255, 0, s_gameConstants.pathFadeTime))
            ->setOptions(Modifier::removeTargetWhenDone);
    // The flags on the targets go: come with the flag positioner.
}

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
