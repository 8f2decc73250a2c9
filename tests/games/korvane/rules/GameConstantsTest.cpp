/*
 * Checks how start-up fills the global s_gameConstants from the property files. Each test puts
 * files into a scratch folder, makes a game with that folder as the working directory, and then
 * reads the global. The working directory, the constants and the registry's game name belong to
 * the whole process, so the fixture sets them up before each test and puts them back afterwards.
 */
#include "rules/GameConstants.h"

#include "HeadlessWindow.h"
#include "ScratchFolder.h"
#include "StartUpScenes.h"
#include "TemporaryDataHome.h"
#include "TestHost.h"
#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/Value.h"
#include "tessaly2/GameExports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

// Starts the game in a folder of the test's own, where start-up finds
// "media/properties/".
class GameConstantsStartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder / "media/properties");
        // Remembered before the change, so that TearDown can return to it. Start-up finds its
        // files by relative path, which is why the folder must be current before a game is made.
        m_previous = fs::current_path();
        fs::current_path(m_folder.path());
        korvane::testing::writeStartUpScenes(m_folder.path());
        tessaly2::ConstantRegistry::resetGameNameForTesting();
        // Back to the defaults, so a value left by an earlier test cannot pass for one that was
        // loaded.
        s_gameConstants = GameConstants{};
    }

    void TearDown() override
    {
        // The game goes first, while its folder is still current. The directory is then changed
        // back before m_folder is destroyed, since some systems refuse to remove a current
        // directory.
        ReleaseVantuGame();
        tessaly2::ConstantRegistry::resetGameNameForTesting();
        fs::current_path(m_previous);
        s_gameConstants = GameConstants{};
    }

    void writeProperties(const std::string& name, const std::string& entries)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before start() reads it.
        std::ofstream(m_folder / "media/properties" / name, std::ios::binary)
            << "<properties><String id=\"GAME_NAME\" value=\"Korvane\"/>" << entries << "</properties>";
    }

    // A fatal failure in here leaves only this helper; the test that called it goes on.
    void start() { ASSERT_NE(CreateVantuGame(&m_host, &m_window, &m_text, 800, 600), nullptr); }

    korvane::testing::TemporaryDataHome m_dataHome;
    korvane::testing::TestHost m_host;
    korvane::testing::HeadlessWindow m_window{800, 600};
    std::string m_text;
    korvane::testing::ScratchFolder m_folder{"constants"};
    fs::path m_previous;
};

TEST_F(GameConstantsStartUpTest, StartUpCopiesTheConstantsOfTheirOwnKindLaterFilesWinning)
{
    // DIALOG_FADE_TIME is 300 here and 200 in dynamic.xml, and 200 must win. BOARD_ANCHOR_X is
    // deliberately of the wrong kind, so its field keeps the default 0.
    writeProperties("default.xml", "<Integer id=\"DIALOG_FADE_TIME\" value=\"300\"/>"
                                   "<Integer id=\"BOARD_ANCHOR_X\" value=\"1\"/>"
                                   "<Float id=\"BOARD_ANCHOR_Y\" value=\"0.25\"/>"
                                   "<Integer id=\"LEVELEND_SOUND_SCORE_INTERVAL\" value=\"75\"/>");
    writeProperties("dynamic.xml", "<Integer id=\"DIALOG_FADE_TIME\" value=\"200\"/>");
    start();
    EXPECT_EQ(s_gameConstants.dialogFadeTime, 200);
    // An Integer is not among the Float constants.
    EXPECT_EQ(s_gameConstants.boardAnchorX, 0.0f);
    // Exact comparison is sound, as 0.25 has an exact binary form.
    EXPECT_EQ(s_gameConstants.boardAnchorY, 0.25f);
    EXPECT_EQ(s_gameConstants.levelEndSoundScoreInterval, 75);
    // No file defines it.
    EXPECT_EQ(s_gameConstants.tokenSpeed, 0);
}

// The constants of a damaged default.xml that overflowed the board's and
// the dialogs' arithmetic (offsets added to positions, times multiplied by
// the number of steps): each is held at the limit of a definition's numbers.
TEST_F(GameConstantsStartUpTest, AbsurdConstantsAreHeldAtTheDefinitionLimit)
{
    constexpr int32_t kLimit = tessaly2::Value::kBoundedLimit;
    // Ties each key to its field and the value expected there. 4294967295 would turn into -1 if
    // merely cut to 32 bits, so expecting kLimit shows that the sign survives. The lower limit
    // mirrors the upper, and 250 lies within both and passes unchanged.
    const struct {
        const char* key;
        const char* text;
        int32_t GameConstants::*integer;
        int32_t held;
    } integers[] = {
        {"UIFLAG_TOP_OFFSET", "4294967295", &GameConstants::flagTopOffset, kLimit},
        {"UIFLAG_FLAG_STRETCH_TIME_IN", "2147483647", &GameConstants::flagStretchTimeIn, kLimit},
        {"DIALOGHINT_BOTTOM_OFFSET", "4294967295", &GameConstants::hintBottomOffset, kLimit},
        {"PATH_FADETIME", "4294967295", &GameConstants::pathFadeTime, kLimit},
        {"QUESTION_OFFSET", "2147483647", &GameConstants::questionOffset, kLimit},
        {"ANSWER_OFFSET", "-2147483648", &GameConstants::answerOffset, -kLimit},
        {"ANSWER_FADEDELAY", "4294967295", &GameConstants::answerFadeDelay, kLimit},
        {"QUESTION_FLOATER_FADETIME", "99999999999", &GameConstants::floaterFadeTime, kLimit},
        {"DIALOG_FADE_TIME", "250", &GameConstants::dialogFadeTime, 250},
    };
    std::string entries = "<Float id=\"BOARD_ANCHOR_Y\" value=\"1e30\"/><Float id=\"BOARD_ANCHOR_X\" value=\"250\"/>";
    for (const auto& c : integers)
        entries += std::string("<Integer id=\"") + c.key + "\" value=\"" + c.text + "\"/>";
    writeProperties("default.xml", entries);
    start();
    for (const auto& c : integers)
        EXPECT_EQ(s_gameConstants.*c.integer, c.held) << c.key;
    // The braces compile only if the limit converts to float without loss, so the comparison can
    // be exact.
    EXPECT_EQ(s_gameConstants.boardAnchorY, float{kLimit});
    EXPECT_EQ(s_gameConstants.boardAnchorX, 250.0f);
}

TEST_F(GameConstantsStartUpTest, TheGamesOwnPropertyFilesSetEveryConstant)
{
    const char* testData = std::getenv("KORVANE_TEST_DATA");
    // Fatal, because a path must not be built from a null pointer.
    ASSERT_NE(testData, nullptr);
    const fs::path sources = fs::path(testData) / "../../../../media/properties";
    // Copied, so that the game starts in the scratch folder and not among the sources.
    for (const char* name : {"default.xml", "dynamic.xml", "text.xml"})
        fs::copy_file(sources / name, m_folder / "media/properties" / name);
    start();
    // An entry points to an integer field or, when that pointer is null, to a float one. SetUp
    // cleared the constants, so a key that the files do not define would still be 0 and fail here.
    for (const GameConstantEntry& entry : kGameConstantTable) {
        if (entry.integer)
            EXPECT_GT(s_gameConstants.*entry.integer, 0) << entry.key;
        else
            EXPECT_GT(s_gameConstants.*entry.real, 0.0f) << entry.key;
    }
    // A fast answer scores the most; the slowest still scores.
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    const tessaly2::Vector* bounds = registry->getVector("SCORE_SECTION_SIZE");
    // The next check takes the last bound at count - 1, which needs at least one.
    ASSERT_GT(bounds->count(), 0);
    EXPECT_EQ(tessaly2::asValue(bounds->get(bounds->count() - 1)).toInt(), 100);
    // Bounds and values go together by index, so the lists must be equally long.
    EXPECT_EQ(registry->getVector("SCORE_SECTION_VALUE")->count(), bounds->count());
}

} // namespace
