/*
 * Runs the game's start-up and teardown through CreateVantuGame and ReleaseVantuGame and checks
 * what each of them leaves behind. The fixture makes a scratch folder the current one; a test puts
 * property files, dialog definitions or an archive there and only then creates the game.
 * globalsLeft() lists the game's global objects that still exist: after a failed start-up or a
 * release the list must be empty, and in a running game it holds kGameGlobals entries.
 * WatchedScene asks the same question from inside the teardown, which shows at what point the
 * scene is hidden.
 */
#include "rules/GameApplication.h"

#include "HeadlessWindow.h"
#include "NullSoundCard.h"
#include "ArchiveFixtures.h"
#include "ScratchFolder.h"
#include "StartUpScenes.h"
#include "TemporaryDataHome.h"
#include "TestHost.h"
#include "FileBytes.h"
#include "GameGlobals.h"
#include "core/ConstantRegistry.h"
#include "core/ObjectFactory.h"
#include "display/DisplayWindow.h"
#include "graphics/Canvas.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "screens/SceneGame.h"
#include "screens/SceneTitle.h"
#include "tessaly2/GameExports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using korvane::GameApplication;
using korvane::testing::HeadlessWindow;
using korvane::testing::TestHost;
using tessaly2::ConstantRegistry;
using tessaly2::ObjectFactory;
using korvane::testing::writeArchive;
namespace fs = std::filesystem;

namespace {

using korvane::testing::readBytes;
using korvane::testing::writeBytes;

// Starts games in a folder of the test's own, which becomes the current
// folder, so that "media/properties/" is found the way start-up finds it.
class GameStartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        fs::current_path(m_folder.path());
        korvane::testing::writeStartUpScenes(m_folder.path());
        // The game name is reached without a registry instance and is reset apart from it, so a
        // name set by an earlier test could otherwise still be read here.
        ConstantRegistry::resetGameNameForTesting();
    }

    void TearDown() override
    {
        // Also runs after tests that have released their game themselves, so it must cope with no
        // game being there. It comes before the change of folder, while the game's relative paths
        // still lead into the scratch folder.
        ReleaseVantuGame();
        ConstantRegistry::resetGameNameForTesting();
        fs::current_path(m_previous);
    }

    void* create() { return CreateVantuGame(&host, &window, &text, 800, 600); }

    void writeProperties(const std::string& name, const std::string& entries)
    {
        // The entries are placed inside the root element as they are, so they must be complete
        // elements and may be in Latin-1.
        writeBytes(m_folder / "media/properties" / name, "<properties>" + entries + "</properties>");
    }

    korvane::testing::NullSoundCard soundCard; // never the machine's audio stack
    // Start-up writes profiles: never into the user's data folder.
    korvane::testing::TemporaryDataHome dataHome;
    // The host, the window and the text are handed to the game by address. As members they outlive
    // it, because TearDown releases the game before they are destroyed.
    TestHost host;
    HeadlessWindow window{800, 600};
    std::string text;
    korvane::testing::ScratchFolder m_folder{"startup"};
    fs::path m_previous;
};

// Notes what was still there when teardown hid it.
class WatchedScene : public tessaly2::Scene {
public:
    // Looks around before it passes the call on, so the answer describes the moment at which
    // teardown reaches the scene. All the globals have to be counted, not just the display: one
    // let go of earlier makes the result false.
    void hide() override
    {
        ++hides;
        const tessaly2::DisplayWindow* display = tessaly2::DisplayWindow::instance();
        everythingThereWhenHidden = display && display->getCanvas() && korvane::testing::globalsLeft().size() == korvane::testing::kGameGlobals;
        Scene::hide();
    }

    int hides = 0;
    bool everythingThereWhenHidden = false;
};

} // namespace

TEST_F(GameStartUpTest, AStartUpFailingAtAnyStepLeavesNoGlobalBehind)
{
    const std::vector<std::string_view> steps = GameApplication::startUpStepNames();
    // With no steps the loop below would pass without trying anything.
    ASSERT_FALSE(steps.empty());
    for (const std::string_view step : steps) {
        SCOPED_TRACE(std::string(step));
        // The failure holds for one start-up only, so it is set anew for each step. The create()
        // after the loop relies on this too: it runs with no failure set and must succeed in spite
        // of all the failed attempts before it.
        GameApplication::failStartUpForTesting(step);
        EXPECT_EQ(create(), nullptr);
        EXPECT_EQ(korvane::testing::globalsLeft(), std::vector<std::string>{});
    }
    ASSERT_NE(create(), nullptr) << "the failure is used up: the next start-up runs through";
    EXPECT_EQ(korvane::testing::globalsLeft().size(), korvane::testing::kGameGlobals);
    ReleaseVantuGame();
    EXPECT_EQ(korvane::testing::globalsLeft(), std::vector<std::string>{});
}

TEST_F(GameStartUpTest, TeardownHidesTheCurrentSceneBeforeItLetsGoOfAnything)
{
    ASSERT_NE(create(), nullptr);
    // This reference keeps the scene alive after the game is gone, so that its notes can still be
    // read after the release.
    tessaly2::Ref<WatchedScene> scene = new WatchedScene();
    tessaly2::SceneManager::instance()->requestScene(scene.get());
    // A requested scene becomes the current one only in an update. Without this call there would
    // be no current scene for the teardown to hide.
    tessaly2::SceneManager::instance()->update(16);
    ASSERT_EQ(tessaly2::SceneManager::instance()->getCurrentScene(), scene.get());
    ReleaseVantuGame();
    EXPECT_EQ(scene->hides, 1);
    EXPECT_TRUE(scene->everythingThereWhenHidden);
}

TEST_F(GameStartUpTest, PropertyFilesFillTheRegistryLaterFilesWinning)
{
    // Two entries are given twice to show the order of the files: DIALOG_FADE_TIME is 300 here and
    // 250 in dynamic.xml, which wins, and T is replaced by text.xml.
    writeProperties("default.xml", "<String id=\"GAME_NAME\" value=\"Korvane\"/>"
                                   "<Integer id=\"DIALOG_FADE_TIME\" value=\"300\"/>"
                                   "<Text id=\"T\">from default</Text>");
    writeProperties("dynamic.xml", "<Integer id=\"DIALOG_FADE_TIME\" value=\"250\"/>");
    // The escape ends before the "<", which is no hexadecimal digit, so the file holds the single
    // byte E9. That is Latin-1 for the accented e, and getText() must give it back as the wide
    // character U+00E9.
    writeProperties("text.xml", "<Text id=\"T\">caf\xe9</Text>");

    ASSERT_NE(create(), nullptr);
    const ConstantRegistry* registry = ConstantRegistry::instance();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->getString("GAME_NAME"), "Korvane");
    EXPECT_EQ(registry->getInteger("DIALOG_FADE_TIME"), 250);
    EXPECT_EQ(registry->getText("T"), L"caf\u00e9");
    EXPECT_EQ(ConstantRegistry::getGameName(), "Korvane");
}

TEST_F(GameStartUpTest, TeardownReleasesTheRegistryAndFactoryAndAGameStartsAgain)
{
    // Written in hexadecimal to show that the prefix is understood: 0x10 reads as 16.
    writeProperties("default.xml", "<Integer id=\"N\" value=\"0x10\"/>");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(create(), nullptr);
        ASSERT_NE(ObjectFactory::instance(), nullptr);
        EXPECT_EQ(ConstantRegistry::instance()->getInteger("N"), 16);
        ReleaseVantuGame();
        EXPECT_EQ(ConstantRegistry::instance(), nullptr);
        EXPECT_EQ(ObjectFactory::instance(), nullptr);
        // The registered creators are not part of the instance and outlast it, unlike the factory
        // object checked above.
        EXPECT_TRUE(ObjectFactory::hasCreator("Integer"));
    }
}

TEST_F(GameStartUpTest, MissingPropertyFilesAreNoFailure)
{
    ASSERT_NE(create(), nullptr);
    EXPECT_EQ(ConstantRegistry::instance()->getString("GAME_NAME"), "");
}

TEST_F(GameStartUpTest, TheGamesOwnPropertyFilesLoad)
{
    const char* testData = std::getenv("KORVANE_TEST_DATA");
    ASSERT_NE(testData, nullptr);
    const fs::path sources = fs::path(testData) / "../../../../media/properties";
    // Latin-1 without a declaration: the files start with their root element.
    for (const char* name : {"default.xml", "dynamic.xml", "text.xml"}) {
        const std::string bytes = readBytes(sources / name);
        // Empty bytes would also pass the next check, since nothing can be found in them.
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes.find("<?xml"), std::string::npos) << name;
        writeBytes(m_folder / "media/properties" / name, bytes);
    }

    ASSERT_NE(create(), nullptr);
    const ConstantRegistry* registry = ConstantRegistry::instance();
    EXPECT_EQ(ConstantRegistry::getGameName(), "Korvane");
    EXPECT_FALSE(registry->getString("PLAYERS_VERSION").empty());
    EXPECT_EQ(registry->getText("TEXT_DECIMAL_SEPARATOR"), L",");
}

TEST_F(GameStartUpTest, TheTitleAndGameScenesAreMadeFromTheGamesDefinitionsAndTheTitleComesFirst)
{
    const char* testData = std::getenv("KORVANE_TEST_DATA");
    ASSERT_NE(testData, nullptr);
    const fs::path sources = fs::path(testData) / "../../../../media/properties";
    writeBytes(m_folder / "media/properties/dialogs.xml", readBytes(sources / "dialogs.xml"));

    ASSERT_NE(create(), nullptr);
    const tessaly2::SceneManager& manager = *tessaly2::SceneManager::instance();
    auto* title = tessaly2::kindCast<korvane::SceneTitle>(manager.getScene("SCENE_TITLE"));
    auto* game = tessaly2::kindCast<korvane::SceneGame>(manager.getScene("SCENE_GAME"));
    ASSERT_TRUE(title && game);
    EXPECT_EQ(title->getName(), "SCENE_TITLE");
    EXPECT_EQ(game->getName(), "SCENE_GAME");
    // The first frame shows the title, without a transition.
    EXPECT_EQ(manager.getCurrentScene(), nullptr);
    // The title is requested but no update has run yet, so it is still the next scene and the
    // current one is null.
    EXPECT_EQ(manager.getNextScene(), title);
    EXPECT_EQ(manager.getTransition(), nullptr);
}

TEST_F(GameStartUpTest, AStartUpThatCannotMakeTheTitleOrTheGameSceneFailsAndLeavesNothing)
{
    const struct {
        const char* name;
        const char* definitions;
    } cases[] = {
        {"no title", "<Scene id=\"SCENE_GAME\"/>"},
        {"no game scene", "<Scene id=\"SCENE_TITLE\"/>"},
        {"a game scene that is no scene", "<Scene id=\"SCENE_TITLE\"/><Dialog id=\"SCENE_GAME\"/>"},
        {"a title of no known kind", "<Nothing id=\"SCENE_TITLE\"/><Scene id=\"SCENE_GAME\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(m_folder / "media/properties/dialogs.xml",
                   std::string("<definitions><Node id=\"dialogs\">") + c.definitions + "</Node></definitions>");
        EXPECT_EQ(create(), nullptr);
        EXPECT_EQ(korvane::testing::globalsLeft(), std::vector<std::string>{});
    }
}

TEST_F(GameStartUpTest, AStartUpStoppedByTheDialogDefinitionsNamesTheFileAndTheDefinitionAtFault)
{
    const std::string file = "media/properties/dialogs.xml";
    const std::string scenes = "<Scene id=\"SCENE_TITLE\"/><Scene id=\"SCENE_GAME\"/>";
    // Breaks off inside the closing tag. Both scenes are complete by then, so the case shows that
    // a damaged file is refused even though the needed definitions could be read.
    const std::string damaged = "<definitions><Node id=\"dialogs\">" + scenes + "</Nod";
    const struct {
        const char* name;
        // Written as a plain file, or as a member of media.dat when archived.
        std::string definitions;
        bool archived;
        // Pieces of text that must turn up both on the error stream and in the message box.
        std::vector<std::string> said;
    } cases[] = {
        {"a missing file", "", false, {file, "missing", "SCENE_TITLE"}},
        {"a damaged file", damaged, false, {file, "no well-formed XML (line 1", "SCENE_TITLE"}},
        {"a damaged archive member", damaged, true, {file, "no well-formed XML (line 1", "SCENE_TITLE"}},
        {"a class that nothing makes",
         "<definitions><Node id=\"dialogs\"><Scene id=\"SCENE_TITLE\"/><Sceen id=\"SCENE_GAME\"/></Node>"
         "</definitions>",
         false,
         {"the definition SCENE_GAME in " + file + " names the class Sceen, which the game does not know"}},
        {"a class that is no scene",
         "<definitions><Node id=\"dialogs\"><Dialog id=\"SCENE_TITLE\"/></Node></definitions>", true,
         {"the definition SCENE_TITLE in " + file + " is of the class Dialog, which is no scene"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away what SetUp or the case before has left; removing a file that is not there is
        // no error. An archived case thus finds its definitions in media.dat alone, and the
        // missing-file case, whose definitions are empty, finds neither file.
        fs::remove(m_folder / file);
        fs::remove(m_folder / "media.dat");
        if (c.archived)
            writeArchive(m_folder / "media.dat", {{file, c.definitions}});
        else if (!c.definitions.empty())
            writeBytes(m_folder / file, c.definitions);
        // A window for each case, because the number of its message boxes is checked: boxes from
        // earlier cases would add up in the fixture's window.
        HeadlessWindow shown{800, 600};
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(CreateVantuGame(&host, &shown, &text, 800, 600), nullptr);
        const std::string said = ::testing::internal::GetCapturedStderr();
        const std::vector<std::string> boxes = shown.messageBoxes();
        // Must stop the test when it fails, since boxes[0] is read below.
        ASSERT_EQ(boxes.size(), 1u);
        for (const std::string& part : c.said) {
            EXPECT_NE(said.find(part), std::string::npos) << part << " not in: " << said;
            EXPECT_NE(boxes[0].find(part), std::string::npos) << part << " not in: " << boxes[0];
        }
        EXPECT_EQ(korvane::testing::globalsLeft(), std::vector<std::string>{});
    }
}
