/*
 * Checks the helpers for file names, path texts, scramble suffixes, file sizes, folder removal and
 * the data folders of a game. The text helpers are compared with expected results, while the disk
 * tests work inside scratch folders. The data folders depend on XDG_DATA_HOME and on the
 * registered game name, and the results are cached for the whole process. Their fixture therefore
 * redirects the variable and clears both caches before and after a test.
 */
#include "core/ConstantRegistry.h"
#include "core/Files.h"
#include "core/Value.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tessaly2;
namespace fs = std::filesystem;
using korvane::testing::ScratchFolder;

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

void writeText(const fs::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of the statement, so the content is written when
    // the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

fs::perms rightsOf(const fs::path& path)
{
    // Keeps only the read, write and execute bits of owner, group and others, so that tests can
    // compare for equality.
    return fs::status(path).permissions() & fs::perms::all;
}

} // namespace

TEST(Files, FilterFileNameEscapesWhatCannotStandInAName)
{
    // An escape is a code between two underscores. The underscore itself is escaped too and
    // becomes three, so it can't be mistaken for the start of another escape. A space becomes
    // "_0_" unless the second argument lets it stay.
    EXPECT_EQ(filterFileName("a_b c", false), "a___b_0_c");
    EXPECT_EQ(filterFileName("a_b c", true), "a___b c");
    // The nine characters get the codes 1 to 9 in this order.
    EXPECT_EQ(filterFileName("\\/*|:?\"<>", true), "_1__2__3__4__5__6__7__8__9_");
    EXPECT_EQ(filterFileName("Anna-Lena.{x}~!", false), "Anna-Lena.{x}~!");
    // Bytes above 127 and the tab pass through unchanged.
    EXPECT_EQ(filterFileName("Ren\xE9\t", false), "Ren\xE9\t");
}

TEST(Files, PathTextsUseSlashOnly)
{
    // A run of slashes of either kind becomes one slash, and a slash at the end stays.
    const TextCase normalized[] = {{"a\\\\b//c", "a/b/c"}, {"", ""}, {"\\\\\\", "/"}, {"x/", "x/"}};
    for (const TextCase& c : normalized)
        EXPECT_EQ(normalizePath(c.input), c.expected) << c.input;
    // Resource names also lose their leading slashes and are put in lower case, so different
    // spellings of a name become equal.
    const TextCase resources[] = {{"\\Media\\Img.PNG", "media/img.png"}, {"//A//B", "a/b"}, {"x", "x"}};
    for (const TextCase& c : resources)
        EXPECT_EQ(normalizeResourceName(c.input), c.expected) << c.input;
    const TextCase names[] = {{"dir\\sub/file.wav", "file.wav"}, {"plain", "plain"}, {"end/", ""}};
    for (const TextCase& c : names)
        EXPECT_EQ(getFileName(c.input), c.expected) << c.input;
    EXPECT_EQ(getFileExtension("Song.OGG"), "ogg");
    // Without a dot, the whole name comes back in lower case rather than an empty text.
    EXPECT_EQ(getFileExtension("README"), "readme");
    EXPECT_EQ(removeFileExtension("a.b.c"), "a.b");
    EXPECT_EQ(removeFileExtension("abc"), "abc");
}

TEST(Files, ScrambleSuffixFollowsTheEffectiveMode)
{
    MediaArchive::destroy();
    // Without an archive this default has no effect on the suffix, so a name in the default mode
    // stays plain. The modes named explicitly below don't depend on an archive.
    setDefaultStorageMode(kStorageScrambledArchive);
    EXPECT_EQ(addScrambleSuffix(kStorageDefault, "players.plrs"), "players.plrs");
    EXPECT_EQ(addScrambleSuffix(kStorageFile, "a"), "a");
    EXPECT_EQ(addScrambleSuffix(kStorageArchive, "a"), "a");
    EXPECT_EQ(addScrambleSuffix(kStorageScrambledFile, "a"), "a.!");
    EXPECT_EQ(addScrambleSuffix(kStorageScrambledArchive, "a"), "a.!");

    MediaArchive::create("", kStorageScrambledFile);
    EXPECT_EQ(addScrambleSuffix(kStorageDefault, "players.plrs"), "players.plrs.!");
    // The archive and the default mode belong to the process, so both are put back for later
    // tests.
    MediaArchive::destroy();
    setDefaultStorageMode(kStorageFile);
}

TEST(Files, FileSizeIsZeroForMissingAndEmptyFiles)
{
    const ScratchFolder folder{"size"};
    writeText(folder / "empty", "");
    writeText(folder / "five", "12345");
    EXPECT_EQ(getFileSize((folder / "missing").string()), 0u);
    EXPECT_EQ(getFileSize((folder / "empty").string()), 0u);
    EXPECT_EQ(getFileSize((folder / "five").string()), 5u);
    // A folder gives 0 as well, so a size of 0 does not tell whether a file exists.
    EXPECT_EQ(getFileSize(folder.path().string()), 0u);
}

TEST(Files, DeleteFolderTreeRemovesEverythingButNeverFollowsLinks)
{
    const ScratchFolder folder{"tree"};
    // Lies beside the tree and not in it, so it can be reached from there only through the links.
    const fs::path outside = folder / "outside";
    fs::create_directories(outside / "deep");
    writeText(outside / "keep.txt", "keep");
    const fs::path tree = folder / "tree";
    fs::create_directories(tree / "a" / "b");
    writeText(tree / "a" / "b" / "f", "x");
    writeText(tree / "g", "y");
    fs::create_directory_symlink(outside, tree / "a" / "link-to-folder");
    fs::create_symlink(outside / "keep.txt", tree / "link-to-file");

    // A slash at the end of the path is accepted.
    EXPECT_TRUE(deleteFolderTree(tree.string() + "/"));
    // symlink_status() looks at the entry itself, so even a dangling link left at this place would
    // be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "deep"));

    // A link given as the tree itself is refused, and its target kept.
    fs::create_directory_symlink(outside, folder / "root-link");
    EXPECT_FALSE(deleteFolderTree((folder / "root-link").string()));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    // A missing folder counts as a failure, and so do the root folder and an empty path.
    EXPECT_FALSE(deleteFolderTree((folder / "missing").string()));
    EXPECT_FALSE(deleteFolderTree("/"));
    EXPECT_FALSE(deleteFolderTree(""));
}

TEST(Files, AccessGrantOpensNothing)
{
    const ScratchFolder folder{"grant"};
    writeText(folder / "f", "x");
    // Sets the rights explicitly, so the comparison doesn't depend on the umask. The call reports
    // success and leaves them as they are.
    fs::permissions(folder / "f", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(grantEveryoneAccess((folder / "f").string()));
    EXPECT_EQ(rightsOf(folder / "f"), fs::perms::owner_read | fs::perms::owner_write);
}

class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        // Remembers whether the variable existed at all, because one that is set but empty must be
        // restored differently from one that was not set.
        m_hadOld = old != nullptr;
        // The text is copied before setenv(), which may invalidate the pointer from getenv().
        if (old)
            m_old = old;
        setenv("XDG_DATA_HOME", (m_root / "data").string().c_str(), 1);
        // The caches may hold folders from an earlier test; without this reset the new variable
        // would be ignored.
        resetFolderCachesForTests();
        ConstantRegistry::resetGameNameForTesting();
    }

    void TearDown() override
    {
        ConstantRegistry::destroy();
        ConstantRegistry::resetGameNameForTesting();
        resetFolderCachesForTests();
        if (m_hadOld)
            setenv("XDG_DATA_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    static void setGameName(const char* name)
    {
        // Stores the name directly and not through the object factory, so this fixture needs no
        // registered classes.
        ConstantRegistry::create();
        Ref<Value> entry = new Value("GAME_NAME", name);
        ConstantRegistry::storeString(*entry);
    }

    ScratchFolder m_root{"xdg"};
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(DataFoldersTest, GameFoldersAreOwnerOnly)
{
    setGameName("Korvane");
    const fs::path shared = m_root / "data" / "Vantu" / "Games";
    EXPECT_EQ(getSharedDataFolder(), shared.string());
    EXPECT_EQ(getGameDataFolder(), (shared / "Korvane").string());
    EXPECT_EQ(getTempFolder(), (shared / "Korvane" / "_temp").string());
    // The getters above have created these folders, including "data" itself. Each level is
    // checked, since the rights of one folder say nothing about its parents.
    for (const fs::path& made : {m_root / "data", m_root / "data" / "Vantu", shared, shared / "Korvane",
                                 shared / "Korvane" / "_temp"}) {
        ASSERT_TRUE(fs::is_directory(made)) << made;
        EXPECT_EQ(rightsOf(made), fs::perms::owner_all) << made;
    }
}

TEST_F(DataFoldersTest, FoldersAreCachedUntilReset)
{
    setGameName("Korvane");
    const std::string first = getGameDataFolder();
    // A changed variable has no effect on a cached folder; only the reset below makes the next
    // call read it again.
    setenv("XDG_DATA_HOME", (m_root / "other").string().c_str(), 1);
    EXPECT_EQ(getGameDataFolder(), first);
    resetFolderCachesForTests();
    EXPECT_EQ(getGameDataFolder(), (m_root / "other" / "Vantu" / "Games" / "Korvane").string());
}

TEST_F(DataFoldersTest, WithoutASafeGameNameNothingIsCached)
{
    const fs::path shared = m_root / "data" / "Vantu" / "Games";
    // Without a game name the shared folder is the answer.
    EXPECT_EQ(getGameDataFolder(), shared.string());
    getTempFolder();
    // No temporary folder may be made directly in the folder that the games share.
    EXPECT_FALSE(fs::exists(shared / "_temp"));
    setGameName("../escape");
    EXPECT_EQ(getGameDataFolder(), shared.string());
    EXPECT_FALSE(fs::exists(m_root / "data" / "Vantu" / "escape"));
    ConstantRegistry::destroy();
    // No folder cache is reset here. The right answer afterwards proves that the fallback to the
    // shared folder was not cached.
    setGameName("Korvane");
    EXPECT_EQ(getGameDataFolder(), (shared / "Korvane").string());
}
