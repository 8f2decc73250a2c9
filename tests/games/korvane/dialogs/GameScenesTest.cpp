/*
 * Checks the functions that send commands to the host, find the game scene and go back to the
 * title. The first test starts and releases the whole game through its exported functions, while
 * the others set up only the scene manager and, where a transition is needed, the dialog library.
 * Both are global, so each test that creates them destroys them again at its end.
 */
#include "dialogs/GameScenes.h"

#include "FileBytes.h"
#include "HeadlessWindow.h"
#include "ScratchFolder.h"
#include "StartUpScenes.h"
#include "TemporaryDataHome.h"
#include "TestHost.h"
#include "scene/DialogLibrary.h"
#include "scene/FadeBlackTransition.h"
#include "scene/Scene.h"
#include "scene/SceneClasses.h"
#include "scene/SceneManager.h"
#include "tessaly2/GameExports.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using tessaly2::Ref;
using tessaly2::Scene;
using tessaly2::SceneManager;

namespace {

TEST(GameScenes, TheHostReceivesBothCommandsWithTheAdvertisementAddress)
{
    korvane::testing::GameFolder folder; // start-up reads its files there
    korvane::testing::TemporaryDataHome dataHome;
    korvane::testing::TestHost host;
    host.setParameter("adUrl", "http://ads.example/offer?id=7");
    korvane::testing::HeadlessWindow window(800, 600);
    const std::string text;
    ASSERT_NE(CreateVantuGame(&host, &window, &text, 800, 600), nullptr);
    host.setParameter("adUrl", "http://later.example/"); // the portal context keeps what start-up read
    korvane::sendGoAmplivaCommand();
    korvane::sendRestartGameCommand();
    ReleaseVantuGame();
    // The host is a local of the test and outlives the game, so its record can be read after the
    // release. Comparing whole vectors also fixes the order and rules out further commands.
    EXPECT_EQ(host.commands(), (std::vector<std::pair<std::string, std::string>>{
                                   {"goAmpliva", "http://ads.example/offer?id=7"},
                                   {"restartGame", "http://ads.example/offer?id=7"}}));
}

TEST(GameScenes, TheGameSceneIsFoundByItsExactNameWhileTheManagerLives)
{
    // Without a manager the lookup gives null, and so it does with a manager that has no such
    // scene.
    EXPECT_EQ(korvane::getGameScene(), nullptr);
    SceneManager& manager = *SceneManager::create();
    EXPECT_EQ(korvane::getGameScene(), nullptr);
    Ref<Scene> game(new Scene());
    // Differs from the wanted name only in case, and must not be found.
    manager.registerScene("scene_game", new Scene());
    EXPECT_EQ(korvane::getGameScene(), nullptr);
    manager.registerScene("SCENE_GAME", game.get());
    EXPECT_EQ(korvane::getGameScene(), game.get());
    SceneManager::destroy();
    // The Ref still holds the scene here, so the null comes from the manager being gone.
    EXPECT_EQ(korvane::getGameScene(), nullptr);
}

TEST(GameScenes, ReturningToTitleLeavesOnePendingChangeThroughTheDefaultTransition)
{
    tessaly2::registerSceneClasses();
    korvane::testing::ScratchFolder folder{"game-scenes"};
    korvane::testing::writeBytes(folder.path() / "dialogs.xml",
                                 "<Definitions><Node id=\"dialogs\">"
                                 "<FadeBlackTransition id=\"TRANSITION_DEFAULT\" time=\"300\"/>"
                                 "</Node></Definitions>");
    tessaly2::DialogLibrary::create(folder.file("dialogs.xml"));
    SceneManager& manager = *SceneManager::create();
    Ref<Scene> title(new Scene());
    manager.registerScene("SCENE_TITLE", title.get());

    korvane::returnToTitle();
    // Holding the first transition keeps its address from being reused, which would spoil the
    // comparison below, and lets its count be read at the end.
    Ref<tessaly2::Transition> first(manager.getTransition());
    korvane::returnToTitle();
    EXPECT_EQ(manager.getNextScene(), title.get());
    auto* second = tessaly2::kindCast<tessaly2::FadeBlackTransition>(manager.getTransition());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    // The time matches the definition written above, which shows that the transition came from the
    // library.
    EXPECT_EQ(second->getTime(), 300);
    EXPECT_EQ(first->refCount(), 1) << "the replaced transition is released";
    SceneManager::destroy();
    tessaly2::DialogLibrary::destroy();
}

} // namespace
