/*
 * Checks how files are replaced, folders made, paths classified and the user's data folder found,
 * against a real scratch folder. The save tests steer writeFileReplacing from inside: a fault
 * makes one chosen step fail, and a recorder lists the system calls with their paths. Both hooks
 * outlast the call they are set for, so the fixture clears them after each test. The tests of the
 * environment and of the program's folder need no scratch folder and stand outside the fixture.
 */
#include "platform/FileSystem.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace tessaly2::platform;
namespace fs = std::filesystem;

namespace {

// Reads in binary, so the bytes compare exactly; a file that cannot be opened gives an empty
// string.
std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Filled by recordCall, a plain function with no state of its own. It keeps its entries between
// tests, so a test clears it before recording.
std::vector<std::pair<SystemCall, std::string>> s_calls;

void recordCall(SystemCall call, const std::string& path)
{
    s_calls.emplace_back(call, path);
}

class ScratchFolderTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, so no fault or recorder reaches the next
    // test.
    void TearDown() override
    {
        setWriteFaultForTests(WriteStep::None);
        setSystemCallRecorderForTests(nullptr);
    }
    korvane::testing::ScratchFolder m_folder{"fs"};
};

} // namespace

TEST_F(ScratchFolderTest, AnInterruptedSaveLeavesTheOldFile)
{
    const fs::path target = m_folder / "players.plrs";
    // The two contents differ in letter and in length, so a partly overwritten or cut file matches
    // neither.
    const std::string before(5000, 'o');
    const std::string after(9000, 'n');
    ASSERT_TRUE(writeFileReplacing(target.string(), before.data(), before.size()));
    for (const WriteStep step : {WriteStep::CreateTemp, WriteStep::Write, WriteStep::Flush, WriteStep::Close,
                                 WriteStep::Rename}) {
        // Whichever step fails, the caller must hear of it and the target must keep its 5000 old
        // bytes.
        setWriteFaultForTests(step);
        EXPECT_FALSE(writeFileReplacing(target.string(), after.data(), after.size())) << int(step);
        EXPECT_EQ(readText(target), before) << int(step);
        // No temporary file is left behind beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator()), 1) << int(step);
    }
    setWriteFaultForTests(WriteStep::None);
    ASSERT_TRUE(writeFileReplacing(target.string(), after.data(), after.size()));
    EXPECT_EQ(readText(target), after);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ScratchFolderTest, ASaveWritesSyncsRenamesAndSyncsTheFolderInThatOrder)
{
    // Each step protects the one after it: without the file's sync a crash
    // after the rename can leave an empty file in place of the old one,
    // without the folder's the rename itself can be lost.
    const fs::path target = m_folder / "players.plrs";
    // This first save goes unrecorded; it is there so that the recorded one replaces an existing
    // file.
    ASSERT_TRUE(writeFileReplacing(target.string(), "old", 3));
    s_calls.clear();
    setSystemCallRecorderForTests(&recordCall);
    ASSERT_TRUE(writeFileReplacing(target.string(), "new", 3));
    setSystemCallRecorderForTests(nullptr);

    ASSERT_FALSE(s_calls.empty());
    // The temporary's name is not known beforehand, so it is taken from the first call. The list
    // below then demands that same name up to the close, while the rename is recorded under the
    // target's name.
    const std::string temporary = s_calls.front().second;
    EXPECT_EQ(temporary.rfind(target.string() + ".", 0), 0u) << temporary;
    const std::vector<std::pair<SystemCall, std::string>> expected = {
        {SystemCall::CreateTemp, temporary}, {SystemCall::Write, temporary},
        {SystemCall::SyncFile, temporary},   {SystemCall::Close, temporary},
        {SystemCall::Rename, target.string()}, {SystemCall::SyncFolder, m_folder.path().string()},
    };
    EXPECT_EQ(s_calls, expected);
    EXPECT_EQ(readText(target), "new");
}

TEST_F(ScratchFolderTest, StaleTemporariesOfTheFileGoWhenItIsNextWritten)
{
    const fs::path target = m_folder / "players.plrs";
    // Makes a leftover file; an old one is dated back an hour, a fresh one keeps the present time.
    const auto make = [&](const std::string& name, bool old) {
        std::ofstream(m_folder / name) << "left by a killed save";
        if (old)
            fs::last_write_time(m_folder / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    make("players.plrs.a1B2c3", true);
    make("players.plrs.Zz9yX8", true);
    // Kept: a save that may still be running, other files' temporaries, and
    // names of another shape.
    make("players.plrs.q7W8e9", false);
    // A temporary is the file's name, a dot and six letters or digits. Here the first belongs to a
    // file called "players.plrs.!", the next to "other", and the rest have five characters, a
    // hyphen, or only three.
    make("players.plrs.!.a1B2c3", true);
    make("other.a1B2c3", true);
    make("players.plrs.a1B2c", true);
    make("players.plrs.a1-2c3", true);
    make("players.plrs.bak", true);
    // Old and of the right shape, but a folder, so it stays.
    fs::create_directory(m_folder / "players.plrs.d4E5f6");
    fs::last_write_time(m_folder / "players.plrs.d4E5f6", fs::file_time_type::clock::now() - std::chrono::hours(1));

    ASSERT_TRUE(writeFileReplacing(target.string(), "new", 3));
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder.path()))
        left.push_back(entry.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted before they are compared. In
    // ASCII the hyphen comes before the letters, which puts "a1-2c3" ahead of "a1B2c".
    std::sort(left.begin(), left.end());
    const std::vector<std::string> expected = {"other.a1B2c3",        "players.plrs",        "players.plrs.!.a1B2c3",
                                               "players.plrs.a1-2c3", "players.plrs.a1B2c",  "players.plrs.bak",
                                               "players.plrs.d4E5f6", "players.plrs.q7W8e9"};
    EXPECT_EQ(left, expected);
}

TEST_F(ScratchFolderTest, SaveFailsClearlyWhereNoFileCanBeMade)
{
    EXPECT_FALSE(writeFileReplacing((m_folder / "missing" / "f").string(), "x", 1));
    EXPECT_FALSE(writeFileReplacing("", "x", 1));
    // Null data is allowed when the size is 0, and still makes a file.
    EXPECT_TRUE(writeFileReplacing((m_folder / "empty").string(), nullptr, 0));
    EXPECT_EQ(fs::file_size(m_folder / "empty"), 0u);
}

TEST_F(ScratchFolderTest, FoldersAreMadeOwnerOnlyAndLinksAreSeenAsLinks)
{
    const fs::path made = m_folder / "made";
    EXPECT_TRUE(makeFolder(made.string()));
    // A folder that already exists counts as success, so callers need not look first.
    EXPECT_TRUE(makeFolder(made.string()));
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(pathKind(made.string()), PathKind::Folder);

    std::ofstream(m_folder / "file") << "x";
    // A file in the folder's place is a failure, unlike an existing folder.
    EXPECT_FALSE(makeFolder((m_folder / "file").string()));
    EXPECT_EQ(pathKind((m_folder / "file").string()), PathKind::File);

    fs::create_directory_symlink(made, m_folder / "link");
    EXPECT_EQ(pathKind((m_folder / "link").string()), PathKind::Link);
    // Removing through the link would empty the folder it points to, so the call refuses and the
    // target survives.
    EXPECT_FALSE(removeFolderTree((m_folder / "link").string()));
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_EQ(pathKind((m_folder / "none").string()), PathKind::Missing);
}

TEST_F(ScratchFolderTest, OnlyRegularFilesOpenForReading)
{
    const fs::path file = m_folder / "file.txt";
    std::ofstream(file) << "abc";
    fs::create_symlink(file, m_folder / "link");
    const fs::path pipe = m_folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    for (const fs::path& path : {file, m_folder / "link"}) {
        std::FILE* stream = openRegularFile(path.string());
        ASSERT_NE(stream, nullptr) << path;
        // One byte more than the text: asking for four and getting three shows the end of the
        // file, and the zero left over ends the string for the comparison.
        char bytes[4] = {};
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, stream), 3u);
        EXPECT_STREQ(bytes, "abc");
        std::fclose(stream);
        EXPECT_EQ(regularFileSize(path.string()), 3);
    }
    // A pipe would block the open until a writer came; the others are no
    // data file either. Each is a missing file, at once.
    for (const fs::path& path : {pipe, m_folder.path(), fs::path("/dev/null"), m_folder / "missing", fs::path()}) {
        EXPECT_EQ(openRegularFile(path.string()), nullptr) << path;
        EXPECT_EQ(regularFileSize(path.string()), -1) << path;
    }
}

TEST(FileSystem, UserDataFolderFollowsTheBaseDirectoryRules)
{
    // Later changes to the environment may invalidate the pointers getenv returns, so the values
    // are copied. From then on the pointers only tell whether a variable was set.
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string savedData = oldData ? oldData : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";

    setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    EXPECT_EQ(userDataFolder(), "/tmp/xdg-data");
    setenv("HOME", "/home/player", 1);
    // A relative XDG_DATA_HOME is ignored as if it were unset, and the folder under HOME is used.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(userDataFolder(), "/home/player/.local/share");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(userDataFolder(), "/home/player/.local/share");
    // With neither variable there is no folder to name, and the answer is an empty string.
    unsetenv("HOME");
    EXPECT_EQ(userDataFolder(), "");

    // Both variables are unset by now, so one that was missing at the start needs no restoring.
    if (oldData)
        setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
}

TEST(FileSystem, ModuleFolderIsTheFolderOfThisProgram)
{
    const std::string folder = moduleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_NE(folder.back(), '/');
}
