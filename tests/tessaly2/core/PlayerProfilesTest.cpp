/*
 * Checks how player profiles are saved, loaded, dropped and protected on disk, against real files
 * below a temporary data home. Most tests follow one path: create the profiles, add players, save,
 * then create them anew and load, so that what is checked has come from the files. The game name
 * and the players' version are constants that SetUp stores first, since the folder and the version
 * check depend on them. A lock file in the players folder decides whether a game may write there,
 * and the profiles hold it from the first load or save until they are destroyed.
 */
#include "core/PlayerProfiles.h"

#include "TemporaryDataHome.h"
#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/Files.h"
#include "core/ObjectFactory.h"
#include "FileBytes.h"
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tessaly2;
namespace fs = std::filesystem;

namespace {

using korvane::testing::readBytes;
using korvane::testing::writeBytes;

// A player that keeps something in its per-player file.
class NotePlayer : public Player {
    TESSALY2_CLASS_INFO
public:
    using Player::Player;
    void saveToPlayerFile(Node& node) override
    {
        Ref<Value> value = new Value("note", note, true);
        // The node has to keep a reference of its own, as the local Ref lets go of the value on
        // return and the file is written after that.
        node.add(value.get());
    }
    void loadFromPlayerFile(const Node& node) override { note = node.getValue("note")->toString(); }
    // This has to be the name that SetUp registers with the factory. The stored record carries it,
    // and loading uses it to make a NotePlayer again instead of a plain Player.
    std::string getRecordType() const override { return "NotePlayer"; }

    std::string note;
};

TESSALY2_DEFINE_CLASS_INFO(NotePlayer, &Player::kClassInfo);

// An object that the factory makes from a record but that is no player.
class NotAPlayer : public Object {
public:
    // The class declares no record of its own, so it answers as a plain Object and the test for a
    // Player fails on it.
    explicit NotAPlayer(const Node&) {}
};

class PlayerProfilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerEngineClasses();
        ObjectFactory::registerCreator("NotePlayer", &createFromNode<NotePlayer>);
        ObjectFactory::registerCreator("NotAPlayer", &createFromNode<NotAPlayer>);
        // The game name has its own reset beside the registry's create and destroy. Running it
        // before and after each test keeps a name from reaching the next one.
        ConstantRegistry::resetGameNameForTesting();
        ConstantRegistry::create();
        setConstant("GAME_NAME", "Korvane");
        setConstant("PLAYERS_VERSION", "2");
    }

    void TearDown() override
    {
        // The profiles go first, while the registry and the temporary folder still exist. This
        // also gives up the lock on the players folder before that folder is removed.
        PlayerProfiles::destroy();
        ConstantRegistry::destroy();
        ConstantRegistry::resetGameNameForTesting();
    }

    static void setConstant(const char* id, const char* text)
    {
        // Storing an id again replaces its text, which the tests rely on when they clear
        // PLAYERS_VERSION and later put it back.
        Ref<Value> entry = new Value(id, text);
        ConstantRegistry::storeString(*entry);
    }

    // The path is put together by hand, not asked of the code under test, so a change of the
    // folder layout makes these tests fail. Its last part is the GAME_NAME constant from SetUp.
    fs::path gameFolder() const { return dataHome.path() / "Vantu" / "Games" / "Korvane"; }
    // The ending .! marks the scrambled form. Profiles created with false as the second argument
    // use players.plrs without it.
    fs::path listFile() const { return gameFolder() / "players" / "players.plrs.!"; }

    // Saves a list under one version and reads it back under another.
    static void writeListUnder(const char* version, std::initializer_list<const char*> names)
    {
        PlayerProfiles* profiles = PlayerProfiles::create(version, true);
        for (const char* name : names)
            profiles->addPlayer(new Player(name));
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void. A failed save ends the helper but not the test that called it.
        ASSERT_TRUE(profiles->save());
    }

    korvane::testing::TemporaryDataHome dataHome;
};

} // namespace

TEST_F(PlayerProfilesTest, TwoPlayersAndTheCurrentOneSurviveAScrambledRoundTrip)
{
    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    // The version was not passed in by hand: it comes from the PLAYERS_VERSION constant that SetUp
    // stored.
    EXPECT_EQ(profiles->getVersion(), "2");
    profiles->addPlayer(new Player("Ann"));
    profiles->addPlayer(new Player("Bo b"));
    ASSERT_EQ(profiles->getCurrentPlayer()->getName(), "Ann"); // the first added, not the second
    ASSERT_TRUE(profiles->setCurrentPlayer(profiles->players()[1].get()));
    ASSERT_TRUE(profiles->save());

    ASSERT_TRUE(fs::exists(listFile()));
    EXPECT_FALSE(fs::exists(gameFolder() / "players" / "players.plrs"));
    EXPECT_EQ(readBytes(listFile()).find("Ann"), std::string::npos) << "stored in the clear";
    // The base player keeps nothing in a per-player file, so none is written.
    EXPECT_FALSE(fs::exists(gameFolder() / "players" / "Bo_0_b.plr.!"));

    // Creating the profiles again starts with an empty list, so the names below can only come from
    // the file. Each create gives a new pointer, and the test goes on with that one.
    profiles = PlayerProfiles::create("", true);
    profiles->load();
    ASSERT_EQ(profiles->players().size(), 2u);
    EXPECT_EQ(profiles->players()[0]->getName(), "Ann");
    EXPECT_EQ(profiles->players()[1]->getName(), "Bo b");
    ASSERT_NE(profiles->getCurrentPlayer(), nullptr);
    EXPECT_EQ(profiles->getCurrentPlayer()->getName(), "Bo b");
    // The lookup has to give the very object in the list, not an equal copy.
    EXPECT_EQ(profiles->findPlayer("Ann"), profiles->players()[0].get());
    EXPECT_EQ(profiles->findPlayer("Cy"), nullptr);

    // Unscrambled profiles read the plain name only.
    profiles = PlayerProfiles::create("", false);
    profiles->load();
    EXPECT_TRUE(profiles->players().empty());
}

TEST_F(PlayerProfilesTest, TheListFileHasTheDocumentedLayout)
{
    PlayerProfiles* profiles = PlayerProfiles::create("", false);
    profiles->addPlayer(new Player("Ann"));
    ASSERT_TRUE(profiles->save());

    // The file is read with the general data file class, not with PlayerProfiles, so an error made
    // alike in saving and loading cannot hide.
    Ref<DataFile> file = new DataFile();
    file->setStorageMode(kStorageFile);
    ASSERT_TRUE(file->loadFile((gameFolder() / "players" / "players.plrs").string()));
    Node& list = asNode(file->getChild("players"));
    EXPECT_EQ(list.getTypeName(), "Players");
    EXPECT_EQ(list.getValue("version")->toString(), "2");
    EXPECT_EQ(list.getValue("currentplayer")->toString(), "Ann");
    Abstract* names = list.getChild("playernames");
    // The child is known only as an Abstract, so isVector has to hold before the static_cast below
    // may be made.
    ASSERT_TRUE(names && names->isVector());
    ASSERT_EQ(static_cast<Vector*>(names)->count(), 1);
    Node& record = asNode(static_cast<Vector*>(names)->get(0));
    EXPECT_EQ(record.getTypeName(), "Player");
    EXPECT_EQ(record.getValue("name")->toString(), "Ann");
}

TEST_F(PlayerProfilesTest, AnUnknownCurrentNameOrNonPlayerRecordsFallBackSafely)
{
    // Three records come before the players: an object that is no player, a constant and a bare
    // node. All three have to be passed over, so Ann ends up at index 0, and she also becomes
    // current because no player is called Nobody.
    writeBytes(gameFolder() / "players" / "players.plrs",
               "<root><Players id=\"players\" version=\"2\" currentplayer=\"Nobody\"><Vector id=\"playernames\">"
               "<NotAPlayer name=\"x\"/><String id=\"GAME_NAME\" value=\"Other\"/><Node id=\"N\"/>"
               "<Player name=\"Ann\"/><Player name=\"Bo\"/></Vector></Players></root>");
    PlayerProfiles* profiles = PlayerProfiles::create("", false);
    profiles->load();
    ASSERT_EQ(profiles->players().size(), 2u);
    EXPECT_EQ(profiles->players()[0]->getName(), "Ann");
    EXPECT_EQ(profiles->getCurrentPlayer(), profiles->players()[0].get());
    // A String entry handed to the factory would normally be stored as a constant. A player list
    // must not be able to change the game's name that way, so the value from SetUp has to be
    // unchanged.
    EXPECT_EQ(ConstantRegistry::instance()->getString("GAME_NAME"), "Korvane");
}

TEST_F(PlayerProfilesTest, APerPlayerFileIsWrittenAndReadWhenThePlayerKeepsSomething)
{
    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    NotePlayer* player = new NotePlayer("a:b/c?");
    player->note = "remember";
    profiles->addPlayer(player);
    ASSERT_TRUE(profiles->save());
    // Characters unfit for a file name become a number between underscores: the colon gives _5_,
    // the slash _2_ and the question mark _6_, so a:b/c? turns into a_5_b_2_c_6_. The save games
    // folder uses the same form.
    EXPECT_TRUE(fs::exists(gameFolder() / "players" / "a_5_b_2_c_6_.plr.!"));
    EXPECT_EQ(profiles->getSaveGamesPath("a:b/c?"), (gameFolder() / "savegames" / "a_5_b_2_c_6_").string());

    profiles = PlayerProfiles::create("", true);
    profiles->load();
    ASSERT_EQ(profiles->players().size(), 1u);
    // The cast succeeds only if the factory made the right class from the stored record; the note
    // itself comes from the separate player file.
    auto* loaded = kindCast<NotePlayer>(profiles->getCurrentPlayer());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->note, "remember");
}

TEST_F(PlayerProfilesTest, AVersionChangeDropsEveryProfileWithItsFilesAfterKeepingTheListAsABackup)
{
    // The list is stored under version 1 while the constant says 2, so the load below finds a list
    // of another version.
    writeListUnder("1", {"Ann", "Bo"});
    const fs::path annGames = gameFolder() / "savegames" / "Ann";
    writeBytes(annGames / "slot1", "saved");
    writeBytes(gameFolder() / "players" / "Ann.plr.!", "old");
    // Cy has save games but no record in the list. Dropping old profiles goes by the names in the
    // list, so this folder has to survive.
    writeBytes(gameFolder() / "savegames" / "Cy" / "slot1", "not in the list");
    // Taken before the load, which replaces the list. The backup is compared with these bytes and
    // so has to be an exact copy.
    const std::string oldList = readBytes(listFile());

    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    profiles->load();
    EXPECT_EQ(readBytes(gameFolder() / "players" / "players.plrs.!.bak"), oldList);
    EXPECT_TRUE(profiles->players().empty());
    EXPECT_EQ(profiles->getCurrentPlayer(), nullptr);
    EXPECT_FALSE(fs::exists(annGames));
    EXPECT_FALSE(fs::exists(gameFolder() / "players" / "Ann.plr.!"));
    EXPECT_TRUE(fs::exists(gameFolder() / "savegames" / "Cy" / "slot1"));

    // Rewritten at once under the current version, with no records.
    Ref<DataFile> file = new DataFile();
    file->setStorageMode(kStorageScrambledFile);
    // The path is given without the .! ending: in scrambled storage mode the data file adds it
    // itself.
    ASSERT_TRUE(file->loadFile((gameFolder() / "players" / "players.plrs").string()));
    Node& list = asNode(file->getChild("players"));
    EXPECT_EQ(list.getValue("version")->toString(), "2");
    EXPECT_FALSE(list.hasChild("currentplayer"));
    Abstract* names = list.getChild("playernames");
    ASSERT_TRUE(names && names->isVector());
    EXPECT_EQ(static_cast<Vector*>(names)->count(), 0);
}

TEST_F(PlayerProfilesTest, NamesThatWouldLeaveTheSaveGamesFolderDeleteNothing)
{
    // The two files stand where a bad name would lead. From savegames, the name .. leads up to the
    // game folder with keep.txt, and a single dot leads to savegames itself with the folder of
    // another player.
    const fs::path keep = gameFolder() / "keep.txt";
    writeBytes(keep, "game data");
    writeBytes(gameFolder() / "savegames" / "other" / "slot1", "another player's game");
    // The explicit length keeps all four characters: two dots, a zero and an x. Read as a C
    // string, the name would end at the zero and become the parent folder.
    const std::string withZero("..\0x", 4);

    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    for (const std::string& name : {std::string(".."), std::string("."), std::string(), withZero}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(profiles->deleteSaveGames(name));
        EXPECT_EQ(profiles->getSaveGamesPath(name), "");
        EXPECT_EQ(profiles->getPlayerFilePath(name), "");
    }
    // Dropping stored profiles of such names (an old version) goes the same way.
    writeListUnder("1", {"..", ".", ""});
    // These profiles have version 2 and the stored list version 1, so the load wants to delete the
    // files of each listed name, which is where the names above could do harm.
    profiles = PlayerProfiles::create("", true);
    profiles->load();

    EXPECT_TRUE(fs::exists(keep));
    EXPECT_TRUE(fs::exists(gameFolder() / "savegames" / "other" / "slot1"));
    EXPECT_TRUE(fs::exists(listFile()));
    // An ordinary name is deleted, a missing folder is no error.
    EXPECT_TRUE(profiles->deleteSaveGames("other"));
    EXPECT_FALSE(fs::exists(gameFolder() / "savegames" / "other"));
    // The folder went with the call before, so this second delete finds nothing and still has to
    // report success.
    EXPECT_TRUE(profiles->deleteSaveGames("other"));
    // A name of dots only that is not "." or ".." is a folder like any other.
    EXPECT_EQ(profiles->getSaveGamesPath("..."), (gameFolder() / "savegames" / "...").string());
}

TEST_F(PlayerProfilesTest, ACorruptListIsKeptAsABackupBeforeTheNextSave)
{
    // The text breaks off inside a Player tag and is written unscrambled under the scrambled name,
    // so it cannot be read as a list.
    const std::string corrupt = "<root><Players id=\"players\" version=\"2\"><Vector id=\"playernames\"><Player na";
    writeBytes(listFile(), corrupt);

    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    profiles->load();
    EXPECT_TRUE(profiles->players().empty());
    const fs::path backup = gameFolder() / "players" / "players.plrs.!.bak";
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_EQ(readBytes(backup), corrupt);

    profiles->addPlayer(new Player("Ann"));
    ASSERT_TRUE(profiles->save());
    // The save replaces the list but has to leave the backup alone, as it now holds the only copy
    // of the earlier content.
    EXPECT_EQ(readBytes(backup), corrupt);
    profiles = PlayerProfiles::create("", true);
    profiles->load();
    ASSERT_EQ(profiles->players().size(), 1u);
}

TEST_F(PlayerProfilesTest, AMissingListLeavesTheListEmptyAndKeepsNoBackup)
{
    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    profiles->load();
    EXPECT_TRUE(profiles->players().empty());
    EXPECT_EQ(profiles->getCurrentPlayer(), nullptr);
    EXPECT_FALSE(fs::exists(gameFolder() / "players" / "players.plrs.!.bak"));
    // Loading makes the folder even with nothing to read, because the lock file that it takes lies
    // in there.
    EXPECT_TRUE(fs::is_directory(gameFolder() / "players"));
}

TEST_F(PlayerProfilesTest, WithoutAGameNameNothingLandsBesideTheOtherGames)
{
    // All three steps are needed: the constant, the name remembered from it and the cached folders
    // would each keep the old game folder in use. With the name gone, the path would shrink to
    // Games/players, beside the folders of other games.
    setConstant("GAME_NAME", "");
    ConstantRegistry::resetGameNameForTesting();
    resetFolderCachesForTests();
    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    profiles->load();
    profiles->addPlayer(new Player("Ann"));
    EXPECT_FALSE(profiles->save());
    EXPECT_FALSE(fs::exists(dataHome.path() / "Vantu" / "Games" / "players"));
}

TEST_F(PlayerProfilesTest, AnUnknownVersionOnEitherSideDropsNothing)
{
    // A damaged or missing property file leaves the players' version
    // constant unset.
    const auto withoutOurVersion = [] {
        // The constant is cleared before the profiles are created, as they take their version when
        // they are made.
        setConstant("PLAYERS_VERSION", "");
        return PlayerProfiles::create("", true);
    };
    // The list is stored under the version that is set again later, so the only thing that changes
    // in between is whether the program knows its own version.
    writeListUnder("2", {"Ann", "Bo"});
    writeBytes(gameFolder() / "savegames" / "Ann" / "slot1", "saved");

    PlayerProfiles* profiles = withoutOurVersion();
    profiles->load();
    ASSERT_EQ(profiles->players().size(), 2u);
    EXPECT_TRUE(fs::exists(gameFolder() / "savegames" / "Ann" / "slot1"));
    EXPECT_FALSE(fs::exists(gameFolder() / "players" / "players.plrs.!.bak"));
    // Saved under the list's own version, which a repaired file still reads.
    EXPECT_EQ(profiles->getVersion(), "2");
    // The loaded profiles took over version 2 from the list. Saving them without a version would
    // lose that, and the file could no longer be matched once the constant is back.
    ASSERT_TRUE(profiles->save());
    setConstant("PLAYERS_VERSION", "2");
    profiles = PlayerProfiles::create("", true);
    profiles->load();
    EXPECT_EQ(profiles->players().size(), 2u);

    // A list first made while the version was unknown is kept once it is
    // known, and then written under it.
    fs::remove(listFile());
    profiles = withoutOurVersion();
    profiles->load();
    profiles->addPlayer(new Player("Cy"));
    ASSERT_TRUE(profiles->save());
    // Now it is the other way round: the program knows its version and the list has none. Both
    // have to be known before a difference counts, so Cy stays and no backup is made.
    setConstant("PLAYERS_VERSION", "2");
    profiles = PlayerProfiles::create("", true);
    profiles->load();
    ASSERT_EQ(profiles->players().size(), 1u);
    EXPECT_EQ(profiles->players()[0]->getName(), "Cy");
    EXPECT_TRUE(fs::exists(gameFolder() / "savegames" / "Ann" / "slot1"));
    EXPECT_FALSE(fs::exists(gameFolder() / "players" / "players.plrs.!.bak"));
}

TEST_F(PlayerProfilesTest, AListBeyondTheCapsIsKeptAsTheBackupAndNotLoaded)
{
    const fs::path plainList = gameFolder() / "players" / "players.plrs";
    const fs::path backup = gameFolder() / "players" / "players.plrs.bak";
    std::string tooMany = "<root><Players id=\"players\" version=\"2\"><Vector id=\"playernames\">";
    // The loop runs up to and including the cap, which makes one record more than a list may have.
    for (size_t i = 0; i <= PlayerProfiles::kMaxPlayerCount; ++i)
        tooMany += "<Player name=\"p" + std::to_string(i) + "\"/>";
    tooMany += "</Vector></Players></root>";
    // Past the size cap the content does not matter: it is never read.
    const std::string tooLarge(PlayerProfiles::kMaxListFileSize + 1, ' ');

    // Pointers keep the loop from copying the large texts, and the trace prints just the length of
    // the one in use.
    for (const std::string* list : std::initializer_list<const std::string*>{&tooMany, &tooLarge}) {
        SCOPED_TRACE(list->size());
        // Without this, the backup from the first round could pass for one made in the second.
        fs::remove(backup);
        writeBytes(plainList, *list);
        PlayerProfiles* profiles = PlayerProfiles::create("", false);
        profiles->load();
        EXPECT_TRUE(profiles->players().empty());
        profiles->addPlayer(new Player("Ann"));
        ASSERT_TRUE(profiles->save());
        // Compared as a truth for the same reason as elsewhere: a failure would otherwise print
        // the whole list.
        EXPECT_TRUE(readBytes(backup) == *list);
        profiles = PlayerProfiles::create("", false);
        profiles->load();
        ASSERT_EQ(profiles->players().size(), 1u);
    }

    // One player fewer is a list like any other.
    const size_t last = tooMany.rfind("<Player ");
    // Cutting at the last Player tag removes exactly one record, so the list holds kMaxPlayerCount
    // players and the cap itself is still allowed.
    writeBytes(plainList, tooMany.substr(0, last) + "</Vector></Players></root>");
    PlayerProfiles* profiles = PlayerProfiles::create("", false);
    profiles->load();
    EXPECT_EQ(profiles->players().size(), PlayerProfiles::kMaxPlayerCount);
}

TEST_F(PlayerProfilesTest, AHugeNameIsCutToTheLongestAPlayerMayHave)
{
    // This is 8 MiB, or 8388608 characters. The list still loads, so the file stays below the size
    // cap and only the name is cut.
    const std::string huge(8u << 20, 'n');
    writeBytes(gameFolder() / "players" / "players.plrs",
               "<root><Players id=\"players\" version=\"2\"><Vector id=\"playernames\">"
               "<Player name=\"" + huge + "\"/><Player name=\"Ann\"/></Vector></Players></root>");
    PlayerProfiles* profiles = PlayerProfiles::create("", false);
    profiles->load();
    ASSERT_EQ(profiles->players().size(), 2u);
    // Compared as a truth, so that a failure does not print megabytes.
    EXPECT_TRUE(profiles->players()[0]->getName() == huge.substr(0, Player::kMaxNameLength));
    EXPECT_EQ(profiles->players()[1]->getName(), "Ann");
    // A name of the full length still has to give a usable file path, otherwise such a player
    // could be loaded but not saved.
    EXPECT_FALSE(profiles->getPlayerFilePath(huge.substr(0, Player::kMaxNameLength)).empty());
}

TEST_F(PlayerProfilesTest, WhileAnotherGameHoldsTheFolderNothingIsWrittenAndThatIsSaidOnce)
{
    writeListUnder("2", {"Ann"});
    const fs::path oldVersionGames = gameFolder() / "savegames" / "Ann" / "slot1";
    writeBytes(oldVersionGames, "saved");
    // Destroying the profiles gives up their lock. While they lived, the tryLock below would
    // answer HeldElsewhere.
    PlayerProfiles::destroy();
    const std::string stored = readBytes(listFile());
    // The other game: it took the folder first and will save its own game.
    platform::FileLock other;
    // A second FileLock in the same process is enough to play the other game, as the lock also
    // keeps apart two holders within one process.
    ASSERT_EQ(other.tryLock((gameFolder() / "players" / "players.lock").string()), platform::FileLock::Outcome::Taken);

    ::testing::internal::CaptureStderr();
    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    profiles->load();
    ASSERT_EQ(profiles->players().size(), 1u) << "the profiles are read all the same";
    profiles->addPlayer(new Player("Bo"));
    EXPECT_FALSE(profiles->canSave());
    // Saving fails twice on purpose, so that a message repeated at each attempt would show up in
    // the captured text.
    EXPECT_FALSE(profiles->save());
    EXPECT_FALSE(profiles->save());
    EXPECT_FALSE(profiles->deleteSaveGames("Ann"));
    // Once the other game has gone, this one still holds a picture older
    // than what that game saved: it goes on without saving.
    other.unlock();
    EXPECT_FALSE(profiles->save());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readBytes(listFile()), stored);
    EXPECT_TRUE(fs::exists(oldVersionGames));
    const std::string message = "in use by another game";
    const size_t first = said.find(message);
    ASSERT_NE(first, std::string::npos) << said;
    // The search goes on one character past the first hit, so it finds a second message wherever
    // it stands.
    EXPECT_EQ(said.find(message, first + 1), std::string::npos) << "said more than once: " << said;
    EXPECT_NE(said.find((gameFolder() / "players").string()), std::string::npos) << said;

    // A list of an older format read while the folder is held: dropped in
    // memory only, with no backup made and no file of it deleted.
    writeListUnder("1", {"Ann"});
    PlayerProfiles::destroy();
    const std::string olderList = readBytes(listFile());
    ASSERT_EQ(other.tryLock((gameFolder() / "players" / "players.lock").string()), platform::FileLock::Outcome::Taken);
    ::testing::internal::CaptureStderr();
    profiles = PlayerProfiles::create("", true);
    profiles->load();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(profiles->players().empty());
    EXPECT_EQ(readBytes(listFile()), olderList);
    EXPECT_FALSE(fs::exists(gameFolder() / "players" / "players.plrs.!.bak"));
    EXPECT_TRUE(fs::exists(oldVersionGames));
}

TEST_F(PlayerProfilesTest, TheFolderIsHeldFromTheFirstLoadUntilTheProfilesGo)
{
    const std::string lockFile = (gameFolder() / "players" / "players.lock").string();
    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    profiles->load();
    EXPECT_TRUE(profiles->canSave());
    platform::FileLock other;
    // The attempt is made after load and before any save, which shows that loading alone already
    // takes the folder.
    EXPECT_EQ(other.tryLock(lockFile), platform::FileLock::Outcome::HeldElsewhere);
    profiles->addPlayer(new Player("Ann"));
    EXPECT_TRUE(profiles->save());
    PlayerProfiles::destroy();
    EXPECT_EQ(other.tryLock(lockFile), platform::FileLock::Outcome::Taken);
    other.unlock();
    // The lock file stays: removing it would let a game waiting on the old
    // one and a new game hold two different files.
    EXPECT_TRUE(fs::exists(lockFile));
}

TEST_F(PlayerProfilesTest, WithoutADataHomeTheProfilesLiveInTheProgramsFolder)
{
    const fs::path players = fs::path(getModuleFolder()) / "players";
    // The folder is removed as a whole at the end, so the test refuses to run if it is there
    // already and would delete files that are not its own.
    ASSERT_FALSE(fs::exists(players)) << "left by an earlier run";
    const char* home = std::getenv("HOME");
    // Copied into a string, because the pointer from getenv need not stay valid once the variable
    // is removed.
    const std::string savedHome = home ? home : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    // The data folder found earlier is cached, so without this the change of the environment would
    // have no effect.
    resetFolderCachesForTests();

    ::testing::internal::CaptureStderr();
    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    profiles->load();
    profiles->addPlayer(new Player("Ann"));
    // Results are only collected here and checked at the end. An ASSERT that failed in between
    // would leave the test with HOME unset and the folder still in place.
    const bool saved = profiles->save();
    PlayerProfiles::destroy();
    const bool kept = fs::exists(players / "players.plrs.!");
    profiles = PlayerProfiles::create("", true);
    profiles->load();
    const size_t loaded = profiles->players().size();
    PlayerProfiles::destroy();
    const std::string said = ::testing::internal::GetCapturedStderr();
    std::error_code ignored;
    fs::remove_all(players, ignored);
    if (home)
        setenv("HOME", savedHome.c_str(), 1);

    EXPECT_TRUE(saved);
    EXPECT_TRUE(kept);
    EXPECT_EQ(loaded, 1u);
    EXPECT_EQ(said, "");
}

TEST_F(PlayerProfilesTest, WhereNoFolderCanBeWrittenThatIsSaidOnce)
{
    // Something that is no folder where the data folders would be made.
    writeBytes(dataHome.path() / "Vantu", "a file");
    // The cached folders were found before the plain file stood in the way, so they have to be
    // looked up again.
    resetFolderCachesForTests();
    ::testing::internal::CaptureStderr();
    PlayerProfiles* profiles = PlayerProfiles::create("", true);
    profiles->load();
    profiles->addPlayer(new Player("Ann"));
    // Load and both saves run into the same obstacle, yet the message may appear only once.
    EXPECT_FALSE(profiles->save());
    EXPECT_FALSE(profiles->save());
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string message = "will not be kept";
    const size_t first = said.find(message);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(message, first + 1), std::string::npos) << "said more than once: " << said;
}
