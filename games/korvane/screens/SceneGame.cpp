#include "screens/SceneGame.h"

#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "core/ResourceManager.h"
#include "display/DisplayWindow.h"
#include "platform/Fsound.h"
#include "platform/WindowMessages.h"
#include "portal/PortalContext.h"
#include "rules/GameApplication.h"
#include "rules/GameFlow.h"
#include "rules/HintManager.h"
#include "screens/BoardToken.h"
#include "screens/UIBoard.h"
#include "screens/UIBoardPosition.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierCycle.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierWait.h"
#include "scene/Sprite.h"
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
// The banner shows once the board has mostly built up.
constexpr int32_t kBannerDelayMs = 1500;
constexpr int32_t kBannerFadeMs = 100;
constexpr int32_t kBeginDelayMs = 500;

// The views of one game, each under its node. A view whose kind does not
// exist yet is made by nothing, and the game goes on without it.
GameNode* makeTokenRenderer()
{
    return nullptr; // the token renderer: comes with its own class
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
    m_rollNode = findComponent("UIROLL");
    m_wedgeSprite = kindCast<Sprite>(findComponent("UIWEDGE"));
    m_statusLabel = kindCast<Sprite>(findComponent("LABEL_STATUS"));
    m_gameModeSprite = kindCast<Sprite>(findComponent("SPRITE_GAMEMODE"));
    m_pauseButton = bind<SceneGame>("BUTTON_PAUSE", this, &SceneGame::onPauseClicked);
    m_menuButton = bind<SceneGame>("BUTTON_MENU", this, &SceneGame::onMenuClicked);

    // Every node is used without a further test, so a definition that lacks
    // one fails here, by name, rather than later at random. The sprites and
    // buttons must be of their kind too.
    const GameNode* const found[] = {m_boardNode,  m_pathNode,    m_tokenNode,      m_tokenRendererNode, m_flagsNode,
                                     m_playerNode, m_animNode,    m_soundNode,      m_rollNode,          m_wedgeSprite,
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
    m_rollNode->setVisible(true);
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
    releaseView(m_tokenRenderer);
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

    m_rollNode->setSuspended(false);
    // The die hidden at once; a plain hide until the die's own kind exists.
    m_rollNode->setVisible(false);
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

void SceneGame::playIntro()
{
    if (auto* board = kindCast<UIBoard>(m_boardView.get()))
        board->playShowAnimation(true, NodeCallback{this, &onBoardShown});
    else
        onBoardShown(this, nullptr);
    m_gameModeSprite->addModifier(new tessaly2::ModifierWait(kBannerDelayMs));
    m_gameModeSprite->addModifier(new tessaly2::ModifierFade(0, 255, kBannerFadeMs));
}

void SceneGame::onBoardShown(GameNode* owner, GameNode*)
{
    // The tokens and the player panels appear here, one player after the
    // other, once the board screen has them.
    auto* scene = kindCast<SceneGame>(owner);
    if (!scene)
        return;
    GameNode* root = scene->getRootLayer();
    root->addModifier(new tessaly2::ModifierWait(kBeginDelayMs));
    root->addModifier(new tessaly2::ModifierCallback([scene](GameNode*) { beginPlay(scene); }));
}

void SceneGame::beginPlay(GameNode* scene)
{
    auto* game = kindCast<SceneGame>(scene);
    if (game && game->m_gameFlow)
        game->m_gameFlow->post(GameFlowEvent::BEGIN);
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

} // namespace korvane
