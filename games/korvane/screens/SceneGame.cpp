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
#include "scene/ModifierFade.h"
#include "scene/SceneManager.h"
#include "scene/Transition.h"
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
#include <iterator>
#include <vector>

namespace korvane {

using namespace tessaly2;

TESSALY2_DEFINE_CLASS_INFO(SceneGame, &SceneKorvane::kClassInfo);

bool SceneGame::s_hasDownloadable = true;
bool SceneGame::s_showAds = true;
SceneGame::QuestionHandOver SceneGame::s_questionHandOver = nullptr;
SceneGame::ChosenCategory SceneGame::s_chosenCategory = nullptr;

const SceneGame::PanelPlace SceneGame::kPanelPlaces[kPanelRows] = {{35, 20}, {712, 20}, {75, 430}, {712, 430}};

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
    // After the board view, whose squares it draws the tokens of.
    return TokenRenderer::create();
}

GameNode* makeFlagPositioner()
{
    // After the board view, whose squares the flags stand on.
    return FlagPositioner::create();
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
    if (const Ref<SoundSample> sample = SoundSample::find(id, "sounds"))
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
    setButtonsEnabled(false);
}

void SceneGame::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    SceneKorvane::onMessage(message, wParam, lParam);
    if (message == platform::WM_KILLFOCUS)
        m_focusLost.store(true);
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
    // The tokens pop up one player after the other (the player panels with
    // them, once the board screen has them), then the game begins.
    auto* scene = kindCast<SceneGame>(owner);
    if (!scene)
        return;
    if (auto* first = kindCast<UIToken>(scene->m_tokenNode->getFirstChild()))
        first->playAppearAnimation(true, NodeCallback{scene, &onTokenShown});
    else
        onTokenShown(scene, nullptr);
}

void SceneGame::onTokenShown(GameNode* owner, GameNode* token)
{
    auto* scene = kindCast<SceneGame>(owner);
    if (!scene)
        return;
    if (auto* next = kindCast<UIToken>(token ? token->getNextSibling() : nullptr)) {
        next->playAppearAnimation(true, NodeCallback{scene, &onTokenShown});
        return;
    }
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

GamePlayer* SceneGame::currentPlayer() const
{
    return m_gameFlow ? m_gameFlow->getCurrentPlayer() : nullptr;
}

void SceneGame::onGameSetup(const GameEvent&)
{
    setupPlayers();
}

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
    portal->setIntervalArmed(false);
    portal->getPlayTimer().startPlayPeriod();
}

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

void SceneGame::onGamePaused(const GameEvent&)
{
    for (GameNode* node : std::initializer_list<GameNode*>
         {m_boardNode, m_pathNode, m_tokenNode, m_flagsNode, m_playerNode, m_animNode, m_die, m_wedgeSprite})
        node->setSuspended(true);
    setButtonsEnabled(false);
    for (Dialog* dialog : openPlayDialogs())
        dialog->setSuspended(true);
}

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
        const BoardPosition* chosen = board && graph ? graph->getPosition(board->getChosenSquare()) : nullptr;
        return chosen ? chosen->getCategory() : -1;
    }
    return m_categoryDialog && s_chosenCategory ? s_chosenCategory(*m_categoryDialog) : -1;
}

void SceneGame::openQuestion()
{
    GamePlayer* player = currentPlayer();
    QuestionManager* questions = QuestionManager::instance();
    if (!player || !questions || !s_questionHandOver)
        return;
    const bool timeAttack = m_gameFlow->getSettings() && m_gameFlow->getSettings()->mode == 1;
    Dialog* dialog = getDialog(false, "", timeAttack ? "DIALOG_QUESTION_TIMEATTACK" : "DIALOG_QUESTION_CUSTOM");
    const int32_t category = questionCategory(*player);
    Question* question = questions->getQuestion(QuestionSet{player->questionSet}, Category{category});
    // An empty deck has nothing to ask: no dialog rather than an empty card.
    if (!dialog || !question)
        return;
    m_questionDialog = dialog;
    s_questionHandOver(*dialog, *question);
    openDialog(dialog);

    // The wedge piece beside the card when the answer can win the wedge,
    // drawn just over the dialog.
    const BoardPosition* square = player->getPosition();
    auto* wedge = kindCast<UIWedge>(m_wedgeSprite);
    if (!wedge || !square || !square->isWedge() || square->isHub() || player->hasWedge(category))
        return;
    wedge->setCategory(category);
    wedge->show(nullptr, nullptr, true);
    if (dialog->getNextSibling() != wedge) {
        if (GameNode* next = dialog->getNextSibling())
            wedge->insertBefore(next);
        else if (dialog->getParent())
            dialog->getParent()->addChild(wedge);
    }
    wedge->setRemoved(false);
}

void SceneGame::openCategoryDialog()
{
    if (Dialog* dialog = getDialog(false, "", "DIALOG_CATEGORY")) {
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
    m_playerNode->setSuspended(false);
    m_die->setVisible(false);
}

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
    // The path to each target: comes with the path display, which then
    // shows the flags and starts the pulse. Until then both come at once,
    // so that the player sees where to go: at the board's next update, once
    // it and the flags have heard of the targets too.
    if (UIBoard* board = kindCast<UIBoard>(m_boardView.get()))
        board->addModifier(new ModifierCallback([board](GameNode*) {
            board->pulseTargets(-1);
            if (FlagPositioner* flags = FlagPositioner::instance())
                flags->showFlags(true);
        }));
}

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
    if (FlagPositioner* flags = FlagPositioner::instance())
        flags->clearFlags();
}

UIPlayer* SceneGame::getPlayerPanel(const std::string& playerName) const
{
    for (GameNode* node = m_playerNode ? m_playerNode->getFirstChild() : nullptr; node; node = node->getNextSibling()) {
        UIPlayer* panel = kindCast<UIPlayer>(node);
        if (panel && panel->getPlayer() && panel->getPlayer()->getName() == playerName)
            return panel;
    }
    return nullptr;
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
