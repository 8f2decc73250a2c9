/*
 * Starts whole games through CreateVantuGame in a scratch folder and checks how start-up, the
 * resource loader thread and teardown fit together. A test writes a resources.xml, or leaves it
 * out, and then creates the game: the preloading section is complete when that call returns, while
 * the other sections go on loading on the loader thread. The load recorder is shared between that
 * thread and the tests, which use it to hold loads back, let them through and wait for them. It
 * has to be opened before a game is released, or a load still held would keep the teardown
 * waiting.
 */
#include "HeadlessWindow.h"
#include "ScratchFolder.h"
#include "StartUpScenes.h"
#include "TemporaryDataHome.h"
#include "TestHost.h"
#include "TestResource.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "display/DisplayWindow.h"
#include "graphics/Canvas.h"
#include "tessaly2/GameExports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <thread>

using korvane::testing::HeadlessWindow;
using korvane::testing::loadRecorder;
using korvane::testing::TestHost;
using tessaly2::ResourceManager;
namespace fs = std::filesystem;

namespace {

const char* const kGameSections[] = {"preloading", "default", "dialogs", "questions",
                                    "scenegame",  "sounds",  "music",   "advert"};

// A test resource that notes, as its load ends on the loader thread,
// whether the display could still be drawn on.
class DisplayWatch : public korvane::testing::TestResource {
public:
    using TestResource::TestResource;
    // Runs on the loader thread. The base load goes first, since that is where the recorder can
    // hold a load; looking at the display before it would say nothing about a teardown that begins
    // meanwhile.
    void load() override
    {
        TestResource::load();
        const tessaly2::DisplayWindow* display = tessaly2::DisplayWindow::instance();
        s_displayAtLoadEnd = display && display->getCanvas();
    }

    // Atomic because the loader thread writes it and the test thread reads it, and static because
    // the test has no hold on the resource itself. It starts as false, so a load that never ran
    // fails the test as well.
    static inline std::atomic<bool> s_displayAtLoadEnd{false};
};

// Games started in a folder of the test's own, the current folder, where
// start-up finds "media/properties/resources.xml".
class GameResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        korvane::testing::registerTestResource();
        loadRecorder().reset();
        fs::create_directories(m_folder / "media/properties");
        m_previous = fs::current_path();
        fs::current_path(m_folder.path());
        korvane::testing::writeStartUpScenes(m_folder.path());
    }

    void TearDown() override
    {
        loadRecorder().open();
        ReleaseVantuGame();
        // Left before the fixture's members, the scratch folder among them, are destroyed: some
        // platforms refuse to remove a folder that is still the current one.
        fs::current_path(m_previous);
    }

    void writeDescription(const std::string& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and a following create() reads it whole.
        std::ofstream(m_folder / "media/properties/resources.xml") << bytes;
    }

    void* create() { return CreateVantuGame(&host, &window, &text, 800, 600); }

    TestHost host;
    HeadlessWindow window{800, 600};
    std::string text;
    korvane::testing::ScratchFolder m_folder{"game-resources"};
    fs::path m_previous;
    // The profiles are written below the data folder: keep them out of the user's.
    korvane::testing::TemporaryDataHome m_dataHome;
};

} // namespace

TEST_F(GameResourcesTest, TheGamesOwnDescriptionGivesEverySection)
{
    const char* testData = std::getenv("KORVANE_TEST_DATA");
    ASSERT_NE(testData, nullptr);
    std::ifstream source(fs::path(testData) / "../../../../media/properties/resources.xml");
    ASSERT_TRUE(source.good());
    writeDescription(std::string(std::istreambuf_iterator<char>(source), {}));

    ASSERT_NE(create(), nullptr);
    ResourceManager* manager = ResourceManager::instance();
    ASSERT_NE(manager, nullptr);
    for (const char* name : kGameSections)
        EXPECT_TRUE(manager->findSection(name)) << name;
    EXPECT_TRUE(manager->isOggToWav());
    // The queued sections finish (the question list's file is not in the
    // test's folder: it loads as failed).
    for (int i = 0; i < 1000 && manager->isLoading(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(manager->isLoading());

    ReleaseVantuGame();
    EXPECT_EQ(ResourceManager::instance(), nullptr);
}

TEST_F(GameResourcesTest, StartUpWaitsForPreloadingAndQueuesTheRest)
{
    writeDescription("<resources><Vector id=\"Sections\">"
                     "<Section name=\"preloading\">"
                     "<TestResource id=\"A\" file=\"a.dat\" delay=\"30\"/>"
                     "<TestResource id=\"B\" file=\"b.dat\" delay=\"30\"/></Section>"
                     "<Section name=\"sounds\"><TestResource id=\"S\" file=\"s.dat\"/></Section>"
                     "<Section name=\"advert\"><TestResource id=\"V\" file=\"v.dat\"/></Section>"
                     "</Vector></resources>");
    // Held before create(), because loading starts inside that call. The two loads allowed next
    // are just A and B of preloading; with fewer, create() would wait for a section that cannot
    // finish, and S stays held so that isLoading() below is no matter of timing.
    loadRecorder().hold();
    loadRecorder().allow(2); // preloading only, until the test lets the rest through

    ASSERT_NE(create(), nullptr);
    ResourceManager* manager = ResourceManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->findSection("preloading")->isComplete());
    EXPECT_TRUE(manager->getResource("A", "preloading"));
    EXPECT_TRUE(manager->isLoading()) << "the other sections are queued";
    EXPECT_DOUBLE_EQ(manager->getProgress(), 0.0) << "progress starts again after preloading";

    loadRecorder().open();
    ASSERT_TRUE(loadRecorder().waitFinished(4));
    EXPECT_EQ(loadRecorder().started(), (std::vector<std::string>{"a.dat", "b.dat", "s.dat", "v.dat"}));
}

TEST_F(GameResourcesTest, TeardownStopsTheLoaderBeforeTheDisplayGoes)
{
    tessaly2::ObjectFactory::registerCreator("DisplayWatch", &tessaly2::createFromNode<DisplayWatch>);
    writeDescription("<resources><Vector id=\"Sections\"><Section name=\"preloading\"/>"
                     "<Section name=\"default\"><DisplayWatch id=\"W\" file=\"w.dat\"/></Section>"
                     "</Vector></resources>");
    loadRecorder().hold();
    ASSERT_NE(create(), nullptr);
    // Without this wait the release could come before the load has begun, and the test would then
    // prove nothing about a load in progress.
    ASSERT_TRUE(loadRecorder().waitEntered(1)) << "the loader is inside the load";
    // The load goes on while teardown has begun.
    std::thread letThrough([] {
        // The pause gives the release on the main thread time to begin while w.dat is still held.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loadRecorder().open();
    });
    ReleaseVantuGame();
    letThrough.join();
    // One finished load shows that the release waited for the running load instead of leaving it
    // behind.
    EXPECT_EQ(loadRecorder().finished(), 1);
    EXPECT_TRUE(DisplayWatch::s_displayAtLoadEnd.load());
}

TEST_F(GameResourcesTest, AMissingDescriptionOrAnEmptyPreloadingDoesNotHoldStartUp)
{
    ASSERT_NE(create(), nullptr) << "no description file";
    ASSERT_NE(ResourceManager::instance(), nullptr);
    EXPECT_FALSE(ResourceManager::instance()->findSection("preloading"));
    // The first game has to go before the second create(), which then reads the description
    // written below.
    ReleaseVantuGame();

    writeDescription("<resources><Vector id=\"Sections\"><Section name=\"preloading\"/>"
                     "<Section name=\"default\"><TestResource id=\"D\" file=\"d.dat\"/></Section>"
                     "</Vector></resources>");
    ASSERT_NE(create(), nullptr) << "empty preloading";
    ASSERT_TRUE(loadRecorder().waitFinished(1)) << "default still loads";
}
