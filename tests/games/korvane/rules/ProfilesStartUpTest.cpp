/*
 * Starts the whole game over different states of the saved player list and checks which players it
 * ends up with: no list, a saved one, an unreadable one and one of another version. The files lie
 * in a temporary data folder that outlives a single game, so a second start within a test reads
 * what the first one saved. The profiles instance exists only while a game runs, or while a test
 * creates one itself to prepare a file.
 */
#include "rules/GameApplication.h"

#include "HeadlessWindow.h"
#include "NullSoundCard.h"
#include "TemporaryDataHome.h"
#include "StartUpScenes.h"
#include "TestHost.h"
#include "core/ConstantRegistry.h"
#include "core/PlayerProfiles.h"
#include "rules/KorvanePlayer.h"
#include "tessaly2/GameExports.h"
#include "FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using korvane::KorvanePlayer;
using korvane::testing::HeadlessWindow;
using korvane::testing::TestHost;
using tessaly2::ConstantRegistry;
using tessaly2::PlayerProfiles;
namespace fs = std::filesystem;

namespace {

using korvane::testing::readBytes;
using korvane::testing::writeBytes;

// Games started in a current folder of the test's own, with the game's name
// and a profile version, and a data folder of their own.
class ProfilesStartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = dataHome.path() / "work";
        // Writing this file also brings the work folder into being, which must exist before it can
        // become the current folder. The name and version here are the ones playersFolder() and
        // expectOneDefaultPlayer() expect, so they have to change together.
        writeBytes(m_folder / "media/properties/default.xml",
                   "<properties><String id=\"GAME_NAME\" value=\"Korvane\"/>"
                   "<String id=\"PLAYERS_VERSION\" value=\"3\"/></properties>");
        m_previous = fs::current_path();
        fs::current_path(m_folder);
        korvane::testing::writeStartUpScenes(m_folder);
        ConstantRegistry::resetGameNameForTesting();
    }

    void TearDown() override
    {
        ReleaseVantuGame();
        ConstantRegistry::resetGameNameForTesting();
        fs::current_path(m_previous);
    }

    void* create() { return CreateVantuGame(&host, &window, &text, 800, 600); }

    fs::path playersFolder() const { return dataHome.path() / "Vantu/Games/Korvane/players"; }

    // Starts a game and checks that it holds one current default player.
    void expectOneDefaultPlayer()
    {
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_NE(create(), nullptr);
        PlayerProfiles* profiles = PlayerProfiles::instance();
        ASSERT_NE(profiles, nullptr);
        EXPECT_EQ(profiles->getVersion(), "3");
        ASSERT_EQ(profiles->players().size(), 1u);
        auto* player = tessaly2::kindCast<KorvanePlayer>(profiles->getCurrentPlayer());
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->getName(), "defaultPlayer");
    }

    korvane::testing::NullSoundCard soundCard; // never the machine's audio stack
    korvane::testing::TemporaryDataHome dataHome;
    TestHost host;
    HeadlessWindow window{800, 600};
    std::string text;
    fs::path m_folder;
    fs::path m_previous;
};

} // namespace

TEST_F(ProfilesStartUpTest, AFirstStartMakesTheDefaultPlayerAndALaterStartAddsNone)
{
    expectOneDefaultPlayer();
    auto* player = static_cast<KorvanePlayer*>(PlayerProfiles::instance()->getCurrentPlayer());
    // The changed color marks this player. Finding 4 after the second start shows that the player
    // was loaded, not made anew with the same name.
    player->color = 4;
    // Adding Ann does not make her current: after the restart the current player is still the
    // default one.
    PlayerProfiles::instance()->addPlayer(new KorvanePlayer("Ann"));
    ASSERT_TRUE(PlayerProfiles::instance()->save());
    EXPECT_TRUE(fs::exists(playersFolder() / "players.plrs.!"));
    ReleaseVantuGame();
    EXPECT_EQ(PlayerProfiles::instance(), nullptr);

    ASSERT_NE(create(), nullptr);
    PlayerProfiles* profiles = PlayerProfiles::instance();
    ASSERT_EQ(profiles->players().size(), 2u);
    auto* current = tessaly2::kindCast<KorvanePlayer>(profiles->getCurrentPlayer());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getName(), "defaultPlayer");
    EXPECT_EQ(current->color, 4);
}

TEST_F(ProfilesStartUpTest, ACorruptListIsKeptAndTheGameStartsWithOneDefaultPlayer)
{
    const std::string corrupt = "not a list at all";
    writeBytes(playersFolder() / "players.plrs.!", corrupt);
    expectOneDefaultPlayer();
    EXPECT_EQ(readBytes(playersFolder() / "players.plrs.!.bak"), corrupt);
    // A later save writes the new list but must leave the backup alone, or the player's original
    // data would be lost at the first save.
    ASSERT_TRUE(PlayerProfiles::instance()->save());
    EXPECT_EQ(readBytes(playersFolder() / "players.plrs.!.bak"), corrupt);
}

TEST_F(ProfilesStartUpTest, ProfilesOfAnotherVersionAreDroppedForTheDefaultPlayer)
{
    {
        // Writes a version 2 list without starting a game. The registry and the name come first
        // because the name is part of the players folder, and both instances are destroyed again
        // so that the game can create its own.
        ConstantRegistry::create();
        tessaly2::Ref<tessaly2::Value> name = new tessaly2::Value("GAME_NAME", "Korvane");
        ConstantRegistry::storeString(*name);
        PlayerProfiles* old = PlayerProfiles::create("2", true);
        old->addPlayer(new KorvanePlayer("Ann"));
        ASSERT_TRUE(old->save());
        PlayerProfiles::destroy();
        ConstantRegistry::destroy();
    }
    // Without this check, a list written to the wrong place would make the test pass as an
    // ordinary first start.
    ASSERT_TRUE(fs::exists(playersFolder() / "players.plrs.!"));
    expectOneDefaultPlayer();
}
