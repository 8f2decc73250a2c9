#include "rules/GameApplication.h"

#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/FrameTimer.h"
#include "core/MediaArchive.h"
#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "core/ResourceManager.h"
#include "display/HostedDisplayWindow.h"
#include "gui/ToolTip.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"
#include "portal/PortalContext.h"
#include "rules/GameConstants.h"
#include "rules/HintManager.h"
#include "rules/KorvanePlayer.h"
#include "rules/QuestionManager.h"
#include "rules/Random.h"
#include "scene/DialogLibrary.h"
#include "scene/KeySequenceRecognizer.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sound/SoundManager.h"
#include "tessaly2/GameHost.h"
#include "tessaly2/HostWindow.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korvane {

using namespace tessaly2;

GameApplication* GameApplication::s_current = nullptr;

namespace {

// The step that a test makes fail in place of running it; empty for none.
std::string s_failingStep;

constexpr int32_t kFramesPerSecond = 60;
// Start-up's look at whether the loader is done: short, since the loader
// takes a few milliseconds for the first screen and each look is cheap.
constexpr uint32_t kLoadingPollMs = 1;
// Read in this order: an entry of a later file replaces one of the same id.
const char* const kPropertyFiles[] = {"media/properties/default.xml", "media/properties/dynamic.xml",
                                     "media/properties/text.xml"};
const char* const kResourceDescriptionFile = "media/properties/resources.xml";
// Missing, it gives a library without definitions: no failure.
const char* const kDialogDefinitionFile = "media/properties/dialogs.xml";
// Made at start-up from their definitions; the first is shown first.
const char* const kSceneNames[] = {"SCENE_TITLE", "SCENE_GAME"};
const char* const kToolTipName = "TOOLTIP";
// Loaded behind the title scene, in this order, once "preloading" is in.
const char* const kBackgroundSections[] = {"default", "dialogs", "questions", "scenegame",
                                          "sounds", "music", "advert"};

void makeConstantRegistry(const GameApplication&)
{
    ConstantRegistry::create();
}

// The class registrations made the factory; only a released game leaves none.
void findObjectFactory(const GameApplication&)
{
    if (!ObjectFactory::instance())
        ObjectFactory::create();
}

// The constants and texts first: everything made afterwards may read them.
void readPropertyFiles(const GameApplication&)
{
    Ref<DataFile> properties = new DataFile();
    for (const char* name : kPropertyFiles)
        properties->fileList().push_back(name);
    properties->load();
    ObjectFactory::instance()->createObjects(*properties);
}

void copyGameConstants(const GameApplication&)
{
    loadGameConstants();
}

void seedCRandom(const GameApplication& game)
{
    const std::optional<int64_t> seed = game.getStartUpSeed();
    std::srand(seed ? static_cast<unsigned>(*seed) : platform::timeGetTime());
}

// A media.dat in the working folder becomes the archive of every default read.
void openMediaArchive(const GameApplication&)
{
    MediaArchive::create(std::string(), kStorageFile);
}

// Without the device there is no screen to draw on: the start fails rather
// than running blind.
void attachDisplay(const GameApplication& game)
{
    if (!HostedDisplayWindow::createInstance(game.getHostWindow(), game.getWidth(), game.getHeight())->getCanvas())
        throw std::runtime_error("the display could not be made in the host's window");
}

void releaseDisplayResources()
{
    if (DisplayWindow* display = DisplayWindow::instance())
        display->releaseDisplay();
}

// The host parameters in the order the portal expects to be asked for them.
// A context that memory could not hold leaves the game without reports.
void makePortalContext(const GameApplication& game)
{
    const std::string adUrl = game.getParameter("adUrl", "");
    const std::string errorPage = game.getParameter("errorPage", "");
    const std::string codebaseHost = game.getParameter("codebaseHost", "");
    const std::string documentBase = game.getParameter("documentbase", "");
    const std::string visitId = game.getParameter("visitID", "");
    const std::string gameSetId = game.getParameter("gameSetID", "");
    const std::string skinnedGameId = game.getParameter("skinnedGameID", "");
    const std::string gameId = game.getParameter("gameID", "");
    const std::string workingDir = game.getParameter("workingDir", "");
    const std::string lookAndFeel = game.getParameter("lookandfeel", "NORMAL");
    const std::string country = game.getParameter("country", "NL");
    const std::string language = game.getParameter("language", "nl");
    const bool scoresOn = !game.getBoolParameter("noscores", false);
    const bool dataGatheringOn = !game.getBoolParameter("nodatagathering", false);
    PortalContext::create(language, country, lookAndFeel, workingDir, dataGatheringOn, scoresOn, gameId,
                          skinnedGameId, gameSetId, visitId, documentBase, codebaseHost, errorPage, adUrl,
                          "/servlet/DataGathering", "/servlet/GameInfo", sendHostCommand, platform::timeGetTime());
}

// Absent or empty "comInterval" leaves the interval off; the first look
// starts its clock.
void startContactInterval(const GameApplication& game)
{
    const std::string interval = game.getParameter("comInterval", "");
    PortalContext* portal = PortalContext::instance();
    if (interval.empty() || !portal)
        return;
    portal->setContactInterval(PortalContext::parseContactInterval(interval));
    portal->isIntervalDue();
}

// The usage report goes out once, before the rest is released; the report
// waits for its bounded transfer.
void finishPortal()
{
    if (PortalContext* portal = PortalContext::instance())
        portal->getPlayTimer().finish();
    PortalContext::destroy();
}

// The window's close request goes to the scene active at the time.
void makeSceneManager(const GameApplication&)
{
    SceneManager::create();
    if (DisplayWindow* display = DisplayWindow::instance()) {
        display->setCloseRequestHandler([] {
            const Ref<SceneManager> manager = SceneManager::hold();
            return manager && manager->onCloseRequest();
        });
    }
}

void makeDialogLibrary(const GameApplication&)
{
    DialogLibrary::create(kDialogDefinitionFile);
}

void makeRandom(const GameApplication& game)
{
    if (const std::optional<int64_t> seed = game.getStartUpSeed())
        Random::create(*seed);
    else
        Random::create();
}

void showStartUpCursor(const GameApplication&)
{
    if (DisplayWindow* display = DisplayWindow::instance())
        display->setCursorShape(CursorShape::AppStarting);
}

// Without a usable output the game runs silent; that is no failure.
void startSound(const GameApplication&)
{
    SoundManager* sound = SoundManager::create(44100, 32);
    if (soundAvailable.load() && sound) {
        sound->setEffectsVolume(128);
        sound->applyEffectsVolume();
    }
}

// What the first frame shows is in "preloading", so start-up waits for it.
// An empty or missing section queues nothing and is not waited for; every
// load ends marked loaded, failed or not, so the wait ends.
void loadFirstResources(const GameApplication& game)
{
    ResourceManager* resources = ResourceManager::create();
    if (!resources)
        throw std::runtime_error("the resource loader could not be started");
    resources->addDescriptionFile(kResourceDescriptionFile);
    resources->loadDescriptions();
    resources->setEnabled(true);
    if (resources->requestSection("preloading")) {
        while (resources->isLoading())
            platform::sleepMs(kLoadingPollMs);
    }
    resources->clearLoadQueue();
    for (const char* name : kBackgroundSections)
        resources->requestSection(name);
    // What a frame shows must not hang on how fast the loader was.
    if (game.onVirtualClock()) {
        while (resources->isLoading())
            platform::sleepMs(kLoadingPollMs);
    }
}

// Stopped, with a load under way finished, before anything it may read
// through is let go, the display's drawing resources first.
void stopResourceLoader()
{
    if (ResourceManager* resources = ResourceManager::instance())
        resources->stopLoader();
}

// Why the named scene could not be made, naming the file and the
// definition at fault.
std::string sceneProblem(const DialogLibrary* library, const std::string& name)
{
    std::string problem = library ? library->describeProblem(name) : "there is no dialog library";
    if (problem.empty()) {
        const Node* definition = library->findDialogDefinition(name);
        problem = "the definition " + name + " in " + library->getDefinitionFile(name) + " is of the class " +
                  (definition ? definition->getTypeName() : std::string()) + ", which is no scene";
    }
    return "the scene " + name + " cannot be made: " + problem;
}

// Each from its definition in the dialog library, by name; a game without
// either cannot be played, so a scene that cannot be made fails the start.
void makeScenes(const GameApplication&)
{
    SceneManager* manager = SceneManager::instance();
    const DialogLibrary* library = DialogLibrary::instance();
    for (const char* name : kSceneNames) {
        Scene* scene = library ? library->createDialogOfKind<Scene>(name) : nullptr;
        if (!manager || !scene) {
            const Ref<Scene> dropped = scene;
            throw std::runtime_error(manager ? sceneProblem(library, name) : "there is no scene manager");
        }
        manager->registerScene(name, scene);
    }
}

// The first frame shows the title.
void askForTitleScene(const GameApplication&)
{
    SceneManager* manager = SceneManager::instance();
    manager->requestScene(manager->getScene(kSceneNames[0]));
}

// The tooltip of whatever sprite carries one, drawn over every scene. A
// game without its definition shows none.
Ref<ToolTip> s_toolTip;

void installSceneToolTip(const GameApplication&)
{
    const DialogLibrary* library = DialogLibrary::instance();
    s_toolTip = library ? library->createDialogOfKind<ToolTip>(kToolTipName) : nullptr;
    if (s_toolTip)
        installToolTip(s_toolTip.get());
}

void releaseSceneToolTip()
{
    if (s_toolTip)
        uninstallToolTip(s_toolTip.get());
    s_toolTip = nullptr;
}

// The scene manager draws the frame that the display then presents.
void startFrameTimer(const GameApplication&)
{
    FrameTimer* timer = FrameTimer::create();
    timer->setRate(kFramesPerSecond);
    timer->add(SceneManager::instance());
    timer->add(DisplayWindow::instance());
    timer->add(SoundManager::instance());
}

// The frames have stopped: the scene they ran leaves the screen first of
// all, and stops listening to the window.
void hideCurrentScene()
{
    const SceneManager* manager = SceneManager::instance();
    if (Scene* scene = manager ? manager->getCurrentScene() : nullptr)
        scene->hide();
}

// After the scenes: the game scene makes the event hub that the manager
// listens to.
void makeHintManager(const GameApplication&)
{
    HintManager::create();
}

void makeQuestionManager(const GameApplication&)
{
    QuestionManager::create();
}

// It joins the frame timer and the display as it is made; the game
// registers no sequence, so it only watches.
void makeKeySequenceRecognizer(const GameApplication&)
{
    KeySequenceRecognizer::create();
}

// The profiles use the constant "PLAYERS_VERSION"; someone always plays.
void loadProfiles(const GameApplication&)
{
    PlayerProfiles* profiles = PlayerProfiles::create(std::string(), true);
    profiles->load();
    if (profiles->players().empty())
        profiles->addPlayer(new KorvanePlayer("defaultPlayer"));
}

// Where a step's release leaves the reverse walk of the table.
enum class Moved { No, Before, After };

// One step of start-up. Teardown first winds down, walking the table from
// the bottom, then releases the same way; a step moved before or after
// another is released right there instead. Steps moved next to the same one
// keep their table order, and the one they name is a step left in place or
// one higher in the table. A release does nothing when its object does not
// exist, so a start-up that failed half-way is taken down the same way.
struct StartUpStep {
    std::string_view name;
    void (*start)(const GameApplication& game); // throws to fail the start-up
    // Before anything is released; null when there is nothing to stop.
    void (*windDown)();
    // Null when the step leaves nothing to release.
    void (*release)();
    Moved moved = Moved::No;
    std::string_view anchor = {}; // the step named when moved
};

constexpr StartUpStep startUpSteps[] = {
    {"constant registry", makeConstantRegistry, nullptr, ConstantRegistry::destroy, Moved::Before,
     "random generator"},
    {"object factory", findObjectFactory, nullptr, ObjectFactory::destroy, Moved::Before, "random generator"},
    {"property files", readPropertyFiles, nullptr, nullptr},
    {"game constants", copyGameConstants, nullptr, nullptr},
    {"C random seed", seedCRandom, nullptr, nullptr},
    {"media archive", openMediaArchive, nullptr, MediaArchive::destroy},
    {"display", attachDisplay, releaseDisplayResources, DisplayWindow::destroy, Moved::Before, "resource manager"},
    {"portal context", makePortalContext, nullptr, finishPortal, Moved::Before, "player profiles"},
    {"contact interval", startContactInterval, nullptr, nullptr},
    // The scenes and the dialogs they build are let go before the display
    // they draw on.
    {"scene manager", makeSceneManager, nullptr, SceneManager::destroy, Moved::Before, "display"},
    {"dialog library", makeDialogLibrary, nullptr, DialogLibrary::destroy, Moved::Before, "display"},
    {"random generator", makeRandom, nullptr, Random::destroy},
    {"start-up cursor", showStartUpCursor, nullptr, nullptr},
    {"sound manager", startSound, nullptr, SoundManager::destroy},
    // The loader reads through everything above; its wind-down stops it
    // before the display's drawing resources go.
    {"resource manager", loadFirstResources, stopResourceLoader, ResourceManager::destroy},
    // The scenes, owned by the scene manager from here on, go with it.
    {"title and game scenes", makeScenes, nullptr, nullptr},
    {"first scene", askForTitleScene, nullptr, nullptr},
    {"tooltip", installSceneToolTip, nullptr, releaseSceneToolTip},
    {"frame timer", startFrameTimer, hideCurrentScene, FrameTimer::destroy},
    {"hint manager", makeHintManager, nullptr, HintManager::destroy},
    {"question manager", makeQuestionManager, nullptr, QuestionManager::destroy},
    // Let go last of all, after the frame timer and the display that held it.
    {"key-sequence recognizer", makeKeySequenceRecognizer, nullptr, KeySequenceRecognizer::destroy, Moved::After,
     "media archive"},
    {"player profiles", loadProfiles, nullptr, PlayerProfiles::destroy},
};

// Every moved release names a step that is placed before it is: one left
// in place, or one higher in the table. (The release pointers themselves
// cannot be tested here: the sanitizer builds keep null checks of function
// addresses, which makes them no constant expression.)
constexpr bool movedReleasesHaveAnchors()
{
    for (size_t i = 0; i < std::size(startUpSteps); ++i) {
        const StartUpStep& step = startUpSteps[i];
        if (step.moved == Moved::No)
            continue;
        bool found = false;
        for (size_t j = 0; j < std::size(startUpSteps); ++j) {
            const StartUpStep& other = startUpSteps[j];
            if (other.name == step.anchor && (other.moved == Moved::No || j < i))
                found = true;
        }
        if (!found)
            return false;
    }
    return true;
}
static_assert(movedReleasesHaveAnchors(), "a moved release names no step to be released beside");

// The releases in teardown order.
std::vector<const StartUpStep*> teardownOrder()
{
    std::vector<const StartUpStep*> order;
    for (auto step = std::rbegin(startUpSteps); step != std::rend(startUpSteps); ++step) {
        if (step->release && step->moved == Moved::No)
            order.push_back(&*step);
    }
    for (const StartUpStep& step : startUpSteps) {
        if (!step.release || step.moved == Moved::No)
            continue;
        auto anchor = std::find_if(order.begin(), order.end(),
                                   [&](const StartUpStep* placed) { return placed->name == step.anchor; });
        if (step.moved == Moved::After) {
            // Past the steps already moved after the same one.
            ++anchor;
            while (anchor != order.end() && (*anchor)->moved == Moved::After && (*anchor)->anchor == step.anchor)
                ++anchor;
        }
        order.insert(anchor, &step);
    }
    return order;
}

} // namespace

void GameApplication::failStartUpForTesting(std::string_view stepName)
{
    s_failingStep = stepName;
}

std::vector<std::string_view> GameApplication::startUpStepNames()
{
    std::vector<std::string_view> names;
    for (const StartUpStep& step : startUpSteps)
        names.push_back(step.name);
    return names;
}

bool GameApplication::init(GameHost* host, HostWindow* window, const std::string& parameterText, int32_t width,
                           int32_t height)
{
    try {
        Application::init(host, window, parameterText, width, height);
        // Before every step: start-up already reads the clock.
        if (getBoolParameter("virtualClock", false)) {
            m_virtualClock = std::make_unique<platform::VirtualClock>();
            platform::setClockSource(m_virtualClock.get());
        }
        for (const StartUpStep& step : startUpSteps) {
            m_startUpStep = step.name;
            if (!s_failingStep.empty() && step.name == s_failingStep) {
                s_failingStep.clear();
                throw std::runtime_error("start-up failure requested by a test");
            }
            step.start(*this);
        }
        return true;
    } catch (const std::exception& failure) {
        reportStartUpFailure(failure.what());
        return false;
    } catch (...) {
        reportStartUpFailure("an unknown failure");
        return false;
    }
}

void GameApplication::reportStartUpFailure(const std::string& reason) const
{
    const std::string text = "The game cannot start: " + reason + " (at the step \"" + std::string(m_startUpStep) + "\").";
    std::fprintf(stderr, "start-up: %s\n", text.c_str());
    // The display says its own failure in a box of its own.
    if (HostWindow* window = getHostWindow(); window && m_startUpStep != "display")
        window->messageBox(text, "Error", platform::MB_OK);
}

GameApplication::~GameApplication()
{
    try {
        for (auto step = std::rbegin(startUpSteps); step != std::rend(startUpSteps); ++step) {
            if (step->windDown)
                step->windDown();
        }
        for (const StartUpStep* step : teardownOrder())
            step->release();
    } catch (...) {
    }
    if (m_virtualClock)
        platform::setClockSource(nullptr);
}

std::optional<int64_t> GameApplication::getStartUpSeed() const
{
    const std::string text = queryHostParameter("seed");
    int64_t seed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return seed;
}

void GameApplication::onNotification(int32_t, int32_t)
{
}

void GameApplication::tick()
{
    if (FrameTimer* timer = FrameTimer::instance())
        timer->tick();
}

void GameApplication::onThreadStarted()
{
    if (m_virtualClock)
        m_virtualClock->setSteppingThread(std::this_thread::get_id());
    if (auto* display = kindCast<HostedDisplayWindow>(DisplayWindow::instance()))
        display->enablePresenting();
    if (DisplayWindow* display = DisplayWindow::instance())
        display->setCursorShape(CursorShape::Arrow);
}

void sendHostCommand(const std::string& name, const std::string& value)
{
    GameApplication* game = GameApplication::current();
    if (game && game->getHost())
        game->getHost()->sendCommand(name.c_str(), value.c_str());
}

} // namespace korvane
