#include "rules/GameApplication.h"

#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/FrameTimer.h"
#include "core/MediaArchive.h"
#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "core/ResourceManager.h"
#include "display/HostedDisplayWindow.h"
#include "platform/Clock.h"
#include "rules/GameConstants.h"
#include "rules/KorvanePlayer.h"
#include "rules/QuestionManager.h"
#include "rules/Random.h"
#include "sound/SoundManager.h"
#include "tessaly2/GameHost.h"
#include "tessaly2/HostWindow.h"

#include <cstdlib>
#include <stdexcept>

namespace korvane {

using namespace tessaly2;

GameApplication* GameApplication::s_current = nullptr;
bool GameApplication::s_failNextInit = false;

namespace {
constexpr int32_t framesPerSecond = 60;
// Read in this order: an entry of a later file replaces one of the same id.
const char* const propertyFiles[] = {"media/properties/default.xml", "media/properties/dynamic.xml",
                                     "media/properties/text.xml"};
const char* const resourceDescriptionFile = "media/properties/resources.xml";
// Loaded behind the title scene, in this order, once "preloading" is in.
const char* const backgroundSections[] = {"default", "dialogs", "questions", "scenegame",
                                          "sounds", "music", "advert"};
}

bool GameApplication::init(GameHost* host, HostWindow* window, const std::string& parameterText, int32_t width,
                           int32_t height)
{
    try {
        startUp(host, window, parameterText, width, height);
        return true;
    } catch (...) {
        return false;
    }
}

void GameApplication::startUp(GameHost* host, HostWindow* window, const std::string& parameterText, int32_t width,
                              int32_t height)
{
    Application::init(host, window, parameterText, width, height);

    // The constants and texts first: everything made afterwards may read them.
    ConstantRegistry::create();
    ObjectFactory* factory = ObjectFactory::instance();
    if (!factory)
        factory = ObjectFactory::create();
    {
        Ref<DataFile> properties = new DataFile();
        for (const char* name : propertyFiles)
            properties->fileList().push_back(name);
        properties->load();
        factory->createObjects(*properties);
    }
    loadGameConstants();
    std::srand(platform::timeGetTime());
    // A media.dat in the working folder becomes the archive of every default read.
    MediaArchive::create(std::string(), STORAGE_FILE);

    // Without the device there is no screen to draw on: the start fails
    // rather than running blind.
    if (!HostedDisplayWindow::createInstance(window, width, height)->getCanvas())
        throw std::runtime_error("the display could not be made in the host's window");
    if (s_failNextInit) {
        s_failNextInit = false;
        throw std::runtime_error("start-up failure requested by a test");
    }
    Random::create();
    if (DisplayWindow* display = DisplayWindow::instance())
        display->setCursorShape(CursorAppStarting);

    // Without a usable output the game runs silent; that is no failure.
    SoundManager* sound = SoundManager::create(44100, 32);
    if (soundAvailable.load() && sound) {
        sound->setEffectsVolume(128);
        sound->applyEffectsVolume();
    }

    // What the first frame shows is in "preloading", so start-up waits for it.
    // An empty or missing section queues nothing and is not waited for; every
    // load ends marked loaded, failed or not, so the wait ends.
    ResourceManager* resources = ResourceManager::create();
    if (!resources)
        throw std::runtime_error("the resource loader could not be started");
    resources->addDescriptionFile(resourceDescriptionFile);
    resources->loadDescriptions();
    resources->setEnabled(true);
    if (resources->requestSection("preloading")) {
        while (resources->isLoading())
            platform::sleepMs(10);
    }
    resources->clearLoadQueue();
    for (const char* name : backgroundSections)
        resources->requestSection(name);

    FrameTimer* timer = FrameTimer::create();
    timer->setRate(framesPerSecond);
    timer->add(DisplayWindow::instance());
    timer->add(SoundManager::instance());
    QuestionManager::create();

    // The profiles use the constant "PLAYERS_VERSION"; someone always plays.
    PlayerProfiles* profiles = PlayerProfiles::create(std::string(), true);
    profiles->load();
    if (profiles->players().empty())
        profiles->addPlayer(new KorvanePlayer("defaultPlayer"));
}

GameApplication::~GameApplication()
{
    // Each step only when its object exists, so that a start-up that failed
    // half-way is taken down the same way.
    try {
        if (DisplayWindow* display = DisplayWindow::instance())
            display->releaseDisplay();
        PlayerProfiles::destroy();
        QuestionManager::destroy();
        FrameTimer::destroy();
        DisplayWindow::destroy();
        ResourceManager::destroy();
        SoundManager::destroy();
        ConstantRegistry::destroy();
        ObjectFactory::destroy();
        Random::destroy();
        MediaArchive::destroy();
    } catch (...) {
    }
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
    if (auto* display = kindCast<HostedDisplayWindow>(DisplayWindow::instance()))
        display->enablePresenting();
    if (DisplayWindow* display = DisplayWindow::instance())
        display->setCursorShape(CursorArrow);
}

void sendHostCommand(const std::string& name, const std::string& value)
{
    GameApplication* game = GameApplication::current();
    if (game && game->getHost())
        game->getHost()->sendCommand(name.c_str(), value.c_str());
}

} // namespace korvane
