/*
 * Packs a small media folder and checks the result from both sides: the archive is read back
 * through MediaArchive, and two packings are compared byte for byte. Each fixture test starts from
 * the same scratch tree and goes through collectEntries, then usually writeArchive, just as a real
 * packing run would. MediaArchive, the default storage mode and the current folder are shared by
 * the whole process, so the fixture resets or restores them around each test. Glob matching needs
 * no files and is checked from a plain table.
 */
#include "ArchiveBuilder.h"

#include "ScratchFolder.h"
#include "core/MediaArchive.h"
#include "core/Scrambler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace korvane::tools;
using namespace tessaly2;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary that closes at the end of its statement, so the file is complete on
// return. Binary mode keeps "\n" as it is on every platform.
void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class MediaFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source = m_root / "media";
        // "Properties" and "properties" are two folders where the file system tells case apart and
        // one where it does not. Both fold to media/properties/, so the expected member names are
        // the same either way.
        writeText(m_source / "Properties" / "Default.xml", "<default/>");
        writeText(m_source / "properties" / "secret.xml", "<secret value=\"42\"/>");
        writeText(m_source / "board" / "board.xml", "<board/>");
        writeText(m_source / "README.md", "not packed");
        writeText(m_source / ".hidden", "not packed");
        m_previous = fs::current_path();
        MediaArchive::destroy();
    }

    void TearDown() override
    {
        MediaArchive::destroy();
        setDefaultStorageMode(kStorageFile);
        fs::current_path(m_previous);
    }

    bool pack(const fs::path& output, std::vector<ArchiveEntry>* collected = nullptr)
    {
        PatternList scrambled, excluded;
        // Patterns are tested against the path below m_source, without the "media/" prefix.
        // "readme.md" catches README.md because that path is lower-cased first.
        scrambled.add("properties/secret.xml");
        excluded.add("readme.md");
        std::vector<ArchiveEntry> entries;
        std::string error;
        // Writing is skipped when collecting fails, so error still holds the first failure.
        const bool ok = collectEntries(m_source, "media/", scrambled, excluded, entries, error) &&
                        writeArchive(output, entries, error);
        EXPECT_TRUE(ok) << error;
        if (collected)
            *collected = entries;
        return ok;
    }

    korvane::testing::ScratchFolder m_root{"pack"};
    fs::path m_source, m_previous;
};

} // namespace

TEST(ArchiveBuilder, GlobPatterns)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"properties/*.xml", "properties/default.xml", true},
        {"properties/*.xml", "properties/sub/default.xml", false},
        {"**/*.xml", "properties/sub/default.xml", true},
        {"**/*.xml", "top.xml", true},
        {"questions/**", "questions/a/b.txt", true},
        {"?.txt", "a.txt", true},
        {"?.txt", "/.txt", false},
        {"Properties/Secret.XML", "properties/secret.xml", true},
        {"*.xml", "default.xmlx", false},
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchGlob(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST_F(MediaFolderTest, PackedArchiveIsReadCaseBlindWithScrambledMembers)
{
    std::vector<ArchiveEntry> entries;
    ASSERT_TRUE(pack(m_root / "run" / "media.dat", &entries));
    std::vector<std::string> names;
    for (const ArchiveEntry& entry : entries)
        names.push_back(entry.memberName);
    // Sorted order puts board before properties, and default.xml before secret.xml. README.md was
    // excluded by pattern and .hidden was skipped for its leading dot.
    EXPECT_EQ(names, (std::vector<std::string>{"media/board/board.xml", "media/properties/default.xml",
                                               "media/properties/secret.xml.!"}));

    fs::current_path(m_root / "run");
    MediaArchive::create("", kStorageFile);
    DataBuffer plain, secret, stored;
    // Backslashes and mixed case must still find the member media/properties/default.xml.
    ASSERT_EQ(MediaArchive::readFile("Media\\Properties\\DEFAULT.xml", plain), 0);
    EXPECT_EQ(plain.view(), "<default/>");
    // The caller asks for the plain name without ".!" and gets clear text. The read further down
    // uses the full member name with kStorageArchive and gets the stored bytes.
    ASSERT_EQ(MediaArchive::readFile("media/properties/secret.xml", secret, kStorageScrambledArchive), 0);
    EXPECT_EQ(secret.view(), "<secret value=\"42\"/>");
    // The stored bytes are not the clear text.
    ASSERT_EQ(MediaArchive::readFile("media/properties/secret.xml.!", stored, kStorageArchive), 0);
    EXPECT_NE(stored.view(), secret.view());
    EXPECT_EQ(MediaArchive::readFile("media/readme.md", stored), 1);
}

TEST_F(MediaFolderTest, SameSourcesGiveTheSameBytes)
{
    ASSERT_TRUE(pack(m_root / "first.dat"));
    // Touch a source: its time must not reach the archive.
    fs::last_write_time(m_source / "board" / "board.xml",
                        fs::last_write_time(m_source / "board" / "board.xml") - std::chrono::hours(50));
    ASSERT_TRUE(pack(m_root / "second.dat"));
    std::string first, second;
    ASSERT_TRUE(readWholeFile(m_root / "first.dat", first));
    ASSERT_TRUE(readWholeFile(m_root / "second.dat", second));
    EXPECT_EQ(first, second);
    EXPECT_FALSE(fs::exists(m_root / "second.dat.tmp"));
}

// The second file differs from board.xml only in case, so both must be able to exist side by side
// for the clash to arise.
TEST_F(MediaFolderTest, NamesThatFoldTogetherAreAnError)
{
    writeText(m_source / "board" / "BOARD.xml", "<other/>");
    std::vector<ArchiveEntry> entries;
    std::string error;
    EXPECT_FALSE(collectEntries(m_source, "media/", PatternList(), PatternList(), entries, error));
    EXPECT_NE(error.find("media/board/board.xml"), std::string::npos) << error;
}

TEST_F(MediaFolderTest, PatternListSkipsCommentsAndBlanks)
{
    // The pattern line has spaces at both ends, which must be trimmed away before it can match a
    // name.
    writeText(m_root / "list.txt", "# comment\n\n  properties/*.xml  \n");
    PatternList list;
    std::string error;
    ASSERT_TRUE(list.load(m_root / "list.txt", error));
    EXPECT_TRUE(list.matches("properties/a.xml"));
    EXPECT_FALSE(list.matches("# comment"));
    // The load that worked left error empty, so the text checked next can only come from this
    // failed one.
    EXPECT_FALSE(list.load(m_root / "missing.txt", error));
    EXPECT_FALSE(error.empty());
}
