#pragma once
// What the screens run on, made by hand the way start-up makes it: the
// constants and texts, a dialog library on definitions of the test's own,
// the scene manager, a headless display, the sound on the null output, a
// resource manager with a few images, the player profiles, a portal context
// that sends nothing, and a game object
// that answers the host's parameters. The clock is a fake, so the title's
// sleeps cost nothing. Frames run the scene manager as the frame timer would.

#include "FakeClock.h"
#include "FileBytes.h"
#include "HeadlessWindow.h"
#include "NullSoundCard.h"
#include "PresetResource.h"
#include "ScratchFolder.h"
#include "SurfaceFixtures.h"
#include "TemporaryDataHome.h"
#include "TestHost.h"
#include "core/ConstantRegistry.h"
#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "display/HostedDisplayWindow.h"
#include "gui/GuiClasses.h"
#include "portal/PortalContext.h"
#include "rules/GameApplication.h"
#include "rules/GameClasses.h"
#include "rules/HintManager.h"
#include "scene/DialogLibrary.h"
#include "scene/Scene.h"
#include "scene/SceneClasses.h"
#include "scene/SceneManager.h"
#include "sound/SoundManager.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvane::testing {

class ScreenStage {
public:
    // The definitions go inside "dialogs"; the parameters are the host's.
    explicit ScreenStage(const std::string& definitions, std::map<std::string, std::string> parameters = {})
        : host(std::move(parameters))
    {
        tessaly2::registerEngineClasses();
        tessaly2::registerSceneClasses();
        tessaly2::registerGuiClasses();
        registerGameClasses();
        registerScreenClasses();
        tessaly2::ConstantRegistry::resetGameNameForTesting();
        tessaly2::ConstantRegistry::create();
        setString("GAME_NAME", "Korvane");
        game = new GameApplication();
        game->Application::init(&host, &window, std::string(), 800, 600);
        GameApplication::setCurrent(game.get());
        display = tessaly2::HostedDisplayWindow::createInstance(&window, 800, 600);
        tessaly2::SoundManager::create(44100, 32);
        resources = tessaly2::ResourceManager::create();
        addImages("default", {{"SPEAKER_ON", speakerOn.get()}, {"SPEAKER_OFF", speakerOff.get()}});
        addImages("scenegame", {{"GAMEMODE_TIMEATTACK", banner.get()},
                                {"SCORINGWEDGESCOLLECTED", wedgesCollected.get()},
                                {"SCORINGWEDGESCOLLECTEDHL", wedgesCollectedHighlight.get()}});
        tessaly2::PlayerProfiles::create("1", true);
        // Without data gathering or scores: nothing is ever sent.
        tessaly2::PortalContext::create("nl", "NL", "NORMAL", "", false, false, "", "", "", "", "", "", "", "",
                                        "/servlet/DataGathering", "/servlet/GameInfo", sendHostCommand, clock.now());
        writeBytes(folder.path() / "dialogs.xml",
                   "<definitions><Node id=\"dialogs\">" + definitions + "</Node></definitions>");
        tessaly2::DialogLibrary::create(folder.file("dialogs.xml"));
        manager = tessaly2::SceneManager::create();
        // Without a hints file: no hints, but its listeners come and go.
        HintManager::create();
    }

    ~ScreenStage()
    {
        tessaly2::SceneManager::destroy();
        HintManager::destroy();
        tessaly2::DialogLibrary::destroy();
        tessaly2::PortalContext::destroy();
        tessaly2::PlayerProfiles::destroy();
        tessaly2::ResourceManager::destroy();
        tessaly2::SoundManager::destroy();
        tessaly2::DisplayWindow::destroy();
        GameApplication::setCurrent(nullptr);
        game = nullptr;
        tessaly2::ConstantRegistry::destroy();
        tessaly2::ConstantRegistry::resetGameNameForTesting();
    }

    ScreenStage(const ScreenStage&) = delete;
    ScreenStage& operator=(const ScreenStage&) = delete;

    static void setString(const char* key, const char* value)
    {
        tessaly2::Ref<tessaly2::Value> entry = new tessaly2::Value(key, value);
        tessaly2::ConstantRegistry::storeString(*entry);
    }

    // Built from its definition and registered, as start-up does.
    template <typename T = tessaly2::Scene>
    T* makeScene(const std::string& name)
    {
        T* scene = tessaly2::DialogLibrary::instance()->createDialogOfKind<T>(name);
        manager->registerScene(name, scene);
        return scene;
    }

    // A change of scene performed at the next frame, directly.
    void enter(tessaly2::Scene* scene)
    {
        manager->requestScene(scene);
        frame();
    }

    void frame(uint32_t elapsedMs = 16)
    {
        clock.advance(elapsedMs);
        manager->update(elapsedMs);
    }

    void frames(int count, uint32_t elapsedMs = 16)
    {
        for (int i = 0; i < count; ++i)
            frame(elapsedMs);
    }

    NullSoundCard soundCard; // never the machine's audio stack
    FakeClock clock;
    TemporaryDataHome dataHome;
    TestHost host;
    HeadlessWindow window{800, 600};
    ScratchFolder folder{"screens"};
    tessaly2::Ref<tessaly2::MemorySurface32> speakerOn = makeSurface32(32, 32, 0xFF00FF00u);
    tessaly2::Ref<tessaly2::MemorySurface32> speakerOff = makeSurface32(32, 32, 0xFFFF0000u);
    tessaly2::Ref<tessaly2::MemorySurface32> banner = makeSurface32(200, 40, 0xFF0000FFu);
    tessaly2::Ref<tessaly2::MemorySurface32> wedgesCollected = makeSurface32(120, 30, 0xFFFFD700u);
    tessaly2::Ref<tessaly2::MemorySurface32> wedgesCollectedHighlight = makeSurface32(120, 30, 0xFFFFFFFFu);
    tessaly2::Ref<GameApplication> game;
    tessaly2::HostedDisplayWindow* display = nullptr;
    tessaly2::ResourceManager* resources = nullptr;
    tessaly2::SceneManager* manager = nullptr;

    static tessaly2::PlayTimer& playTimer() { return tessaly2::PortalContext::instance()->getPlayTimer(); }

    // A section of payloads that are there without a load.
    void addImages(const char* sectionName, std::vector<std::pair<const char*, tessaly2::Object*>> images)
    {
        std::vector<std::pair<const char*, tessaly2::Resource*>> made;
        for (const auto& [id, image] : images)
            made.emplace_back(id, new PresetResource(image));
        addResources(sectionName, made);
    }

    void addResources(const char* sectionName, std::vector<std::pair<const char*, tessaly2::Resource*>> made)
    {
        tessaly2::Ref<tessaly2::Node> entry = new tessaly2::Node("", "Section");
        entry->add(new tessaly2::Value("name", sectionName, true));
        tessaly2::Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        for (const auto& [id, resource] : made)
            section->addResource(id, resource);
        resources->addSection(section.get());
    }
};

} // namespace korvane::testing
