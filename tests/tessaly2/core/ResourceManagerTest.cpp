/*
 * Checks the resource manager and its background loader with descriptions that each test writes as
 * XML into a scratch folder. A test starts a manager over such a description, requests sections by
 * name and waits until loading is over. The test resources report to a shared recorder, which
 * notes the files whose loading began and ended and has a gate that can hold loads, so a test can
 * stop the loader at a known point and look at queue, order and progress. Recorder, manager,
 * factory and lock timeout are global, so the fixture resets them around each test.
 */
#include "core/ResourceManager.h"

#include "ScratchFolder.h"
#include "TestResource.h"
#include "core/ObjectFactory.h"
#include "core/Section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

using namespace tessaly2;
using korvane::testing::loadRecorder;
using korvane::testing::registerTestResource;
namespace fs = std::filesystem;

namespace {

// <TestResource id="A" file="a.dat"/> for each id; extra attributes go on
// every entry.
std::string entries(std::initializer_list<const char*> ids, const std::string& extra = std::string())
{
    std::string text;
    for (const char* id : ids) {
        std::string file = id;
        for (char& c : file)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The file name is the id in lower case, so ONLYFIRST loads onlyfirst.dat and the
        // recorder's list of files can be read back as ids.
        text += "<TestResource id=\"" + std::string(id) + "\" file=\"" + file + ".dat\" " + extra + "/>";
    }
    return text;
}

std::string section(const std::string& name, const std::string& body, const std::string& attributes = std::string())
{
    return "<Section name=\"" + name + "\" " + attributes + ">" + body + "</Section>";
}

// Polls once a millisecond and returns as soon as the predicate holds, so the long limit costs
// time only when a test fails. The steady clock keeps the deadline right even if the system time
// is changed.
template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerEngineClasses();
        registerTestResource();
        loadRecorder().reset();
    }

    void TearDown() override
    {
        // A held gate would keep the loader inside a load for ever.
        loadRecorder().open();
        // Destroying the manager waits for the loader thread to end. That is why the gate is
        // opened first, and why the factory is destroyed only afterwards.
        ResourceManager::destroy();
        // One test shortens the timeout to 20 ms. Left that way, a later test on a busy machine
        // could fail for a lock that was merely slow to come.
        ResourceManager::setLockTimeoutForTesting(10000);
        ObjectFactory::destroy();
    }

    // A manager over a description of these sections, read and enabled.
    ResourceManager* start(const std::string& sections, const std::string& defaults = std::string(),
                           bool enable = true)
    {
        const fs::path path = m_folder / "resources.xml";
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the manager reads it.
        std::ofstream(path) << "<resources>" << defaults << "<Vector id=\"Sections\">" << sections
                            << "</Vector></resources>";
        ResourceManager* manager = ResourceManager::create();
        EXPECT_NE(manager, nullptr);
        manager->addDescriptionFile(path.string());
        manager->loadDescriptions();
        // Without enabling, sections can be requested and queued but nothing loads. Tests use this
        // to look at a queue that stands still.
        if (enable)
            manager->setEnabled(true);
        return manager;
    }

    static bool waitWhileLoading(ResourceManager* manager)
    {
        // Gives false if loading has not ended within ten seconds, so callers wrap it in
        // ASSERT_TRUE.
        return eventually([&] { return !manager->isLoading(); });
    }

    static Resource* resource(ResourceManager* manager, const std::string& sectionName, const std::string& id)
    {
        // The local Ref to the section ends on return. The raw resource pointer is therefore good
        // only while the manager keeps the section, and it is null if the section or the id is not
        // found.
        Ref<Section> found = manager->findSection(sectionName);
        return found ? found->findResource(id) : nullptr;
    }

    korvane::testing::ScratchFolder m_folder{"resources"};
};

} // namespace

TEST_F(ResourceManagerTest, DescriptionKeysAreReadAsTheFileWritesThem)
{
    ResourceManager* manager = start(
        section("a", entries({"ONE"}), "auto=\"False\"") + section("b", "", "auto=\"false\"") + section("c", "") +
            section("d", "", "auto=\"1\"") + section("e", "", "auto=\"\"") +
            section("paths",
                    "<TestResource id=\"P\" file=\"\\Media\\Images\\Title.PNG\"/>"
                    "<TestResource id=\"Z\" file=\"z\" archive=\"ZIP\"/>"
                    "<TestResource id=\"Z2\" file=\"z2\" archive=\"zip\"/>"
                    "<TestResource id=\"F\" file=\"f\" archive=\"file\"/>"
                    "<TestResource id=\"E\" file=\"e\" archive=\"encryptfile\"/>"
                    "<TestResource id=\"EZ\" file=\"ez\" archive=\"encryptzip\"/>"
                    "<TestResource id=\"N\"/>"),
        "<ResourceDefaults id=\"ResourceDefaults\" oggtowav=\"false\"/>", false);

    struct AutoCase {
        const char* section;
        bool autoLoad;
    };
    // The match is exact in case: "False" turns auto loading on just as "1" does, while "false"
    // and a missing key leave it off.
    for (const AutoCase& expected :
         {AutoCase{"a", true}, AutoCase{"b", false}, AutoCase{"c", false}, AutoCase{"d", true}, AutoCase{"e", false}}) {
        Ref<Section> found = manager->findSection(expected.section);
        ASSERT_TRUE(found) << expected.section;
        EXPECT_EQ(found->isAutoLoad(), expected.autoLoad) << expected.section;
    }
    // Only the auto section with something to load was queued.
    EXPECT_TRUE(manager->findSection("a")->isStarted());
    // Section d is marked auto as well but has no resources, so there was nothing to queue.
    EXPECT_FALSE(manager->findSection("d")->isStarted());

    // The path is changed in three ways: backslashes become slashes, the leading one goes, and the
    // letters become lower case.
    EXPECT_EQ(resource(manager, "paths", "P")->getFileName(), "media/images/title.png");
    EXPECT_EQ(resource(manager, "paths", "N")->getFileName(), "");
    struct ModeCase {
        const char* id;
        StorageMode mode;
    };
    // Storage names are matched in lower case only. "ZIP" for Z is not recognised and gives the
    // default mode, the same as P with no archive key, while "zip" for Z2 gives the archive.
    for (const ModeCase& expected : {ModeCase{"P", kStorageDefault}, ModeCase{"Z", kStorageDefault},
                                     ModeCase{"Z2", kStorageArchive}, ModeCase{"F", kStorageFile},
                                     ModeCase{"E", kStorageScrambledFile}, ModeCase{"EZ", kStorageScrambledArchive}})
        EXPECT_EQ(resource(manager, "paths", expected.id)->getStorageMode(), expected.mode) << expected.id;
    EXPECT_FALSE(manager->isOggToWav());
}

TEST_F(ResourceManagerTest, OggToWavStaysOnUnlessTheDefaultsTurnItOff)
{
    for (const char* defaults : {"", "<ResourceDefaults id=\"ResourceDefaults\"/>",
                                 "<ResourceDefaults id=\"ResourceDefaults\" oggtowav=\"False\"/>"}) {
        EXPECT_TRUE(start("", defaults, false)->isOggToWav()) << defaults;
        // The loop creates a manager in each round, so the one before has to go first.
        ResourceManager::destroy();
    }
    EXPECT_FALSE(start("", "<ResourceDefaults id=\"ResourceDefaults\" oggtowav=\"\"/>", false)->isOggToWav());
}

TEST_F(ResourceManagerTest, OnlyResourcesBecomeEntriesOfASection)
{
    // "Plain" makes an object that is no resource, "Banana" has no creator,
    // and a value child is a key.
    ObjectFactory::registerCreator("Plain", [](Abstract&) -> Object* { return new Object(); });
    ResourceManager* manager =
        start(section("s", entries({"A"}) + "<Plain id=\"P\" file=\"p.dat\"/><Banana id=\"B\" file=\"b.dat\"/>"
                                            "<Integer id=\"I\" value=\"3\"/>"));
    Ref<Section> found = manager->findSection("s");
    ASSERT_TRUE(found);
    // Four children stand in the section, and only A is a resource. The other three have to be
    // left out without ending the reading of the section.
    ASSERT_EQ(found->resources().size(), 1u);
    EXPECT_NE(found->findResource("A"), nullptr);
}

TEST_F(ResourceManagerTest, RequestsAnswerAsTheQueueStands)
{
    ResourceManager* manager = start(section("empty", "") + section("s", entries({"A", "B"})), "", false);
    // A request gives true when the section is queued, also if it was queued before, and false
    // when there is nothing to do: an unknown name, no resources, or everything loaded.
    EXPECT_FALSE(manager->requestSection("missing"));
    EXPECT_FALSE(manager->requestSection("empty"));
    EXPECT_EQ(manager->getProgress(), 1.0) << "nothing queued counts as done";

    EXPECT_TRUE(manager->requestSection("s"));
    EXPECT_TRUE(manager->requestSection("s"));
    EXPECT_TRUE(manager->findSection("s")->isStarted());
    EXPECT_FALSE(manager->isLoading()) << "not enabled yet";
    // Both resources of the section count as queued and neither is loaded, which gives 0 of 2.
    EXPECT_EQ(manager->getProgress(), 0.0);

    manager->setEnabled(true);
    ASSERT_TRUE(waitWhileLoading(manager));
    EXPECT_EQ(manager->getProgress(), 1.0);
    // The section holds two resources and was requested twice. Four loads here would mean that the
    // second request queued it again.
    EXPECT_EQ(loadRecorder().started().size(), 2u) << "queued once";
    EXPECT_FALSE(manager->requestSection("s")) << "already complete";

    Ref<Object> data = manager->getResource("A", "s");
    ASSERT_TRUE(data);
    // The data of a test resource gives its file name as text, which shows that the load belongs
    // to the right entry.
    EXPECT_EQ(data->toString(), "a.dat");
    EXPECT_FALSE(manager->getResource("A", "missing"));
    EXPECT_FALSE(manager->getResource("Q", "s"));
    EXPECT_FALSE(manager->findSection("missing"));
}

TEST_F(ResourceManagerTest, LoadingIsFinishedOnceEnabledWithNoRequestedResourceLeft)
{
    // The gate is closed before the manager exists, so the loader cannot slip past it.
    loadRecorder().hold();
    ResourceManager* manager = start(section("s", entries({"A", "B"})), "", false);
    EXPECT_FALSE(manager->isLoadingFinished()) << "not enabled: the title screen waits";
    ASSERT_TRUE(manager->requestSection("s"));
    manager->setEnabled(true);
    manager->wakeLoader();
    // One load may pass: A finishes and B is stopped at the gate, so the section stays half loaded
    // for the check below.
    loadRecorder().allow(1);
    ASSERT_TRUE(loadRecorder().waitFinished(1));
    EXPECT_FALSE(manager->isLoadingFinished()) << "B is still to load";

    loadRecorder().open();
    // The loader thread still has to finish B and drop the section after the gate opens, so the
    // answer is polled instead of asked once.
    ASSERT_TRUE(eventually([&] { return manager->isLoadingFinished(); }));
    EXPECT_DOUBLE_EQ(manager->getProgress(), 1.0) << "the dropped section counts as loaded";
}

TEST_F(ResourceManagerTest, AStoppedLoaderLoadsNothingMoreAndTheManagerStillAnswers)
{
    ResourceManager* manager = start(section("first", entries({"A"})) + section("later", entries({"B"})));
    ASSERT_TRUE(manager->requestSection("first"));
    ASSERT_TRUE(waitWhileLoading(manager));
    manager->stopLoader();
    manager->stopLoader(); // a second stop finds nothing to join

    EXPECT_TRUE(manager->requestSection("later")) << "still queued";
    manager->wakeLoader();
    // Gives a loader that wrongly still ran the time to begin b.dat. If the wait is too short the
    // test misses the error, but it cannot fail without cause.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(loadRecorder().started(), (std::vector<std::string>{"a.dat"}));
    EXPECT_FALSE(manager->isLoadingFinished());
    // Stopping ends the thread but keeps what was loaded, so A is still there.
    EXPECT_TRUE(manager->getResource("A", "first"));
}

TEST_F(ResourceManagerTest, PreloadingLoadsAloneThenTheOtherSectionsFollow)
{
    ResourceManager* manager = start(section("default", entries({"D1", "D2"})) +
                                     section("preloading", entries({"P1", "P2", "P3"})) +
                                     section("sounds", entries({"S1"})));
    ASSERT_TRUE(manager->requestSection("preloading"));
    ASSERT_TRUE(waitWhileLoading(manager));
    EXPECT_EQ(loadRecorder().started(), (std::vector<std::string>{"p1.dat", "p2.dat", "p3.dat"}));

    manager->clearLoadQueue();
    // With the queue cleared nothing is left to count, and the progress of the next requests
    // starts afresh.
    EXPECT_EQ(manager->getProgress(), 1.0);
    ASSERT_TRUE(manager->requestSection("default"));
    ASSERT_TRUE(manager->requestSection("sounds"));
    ASSERT_TRUE(waitWhileLoading(manager));
    EXPECT_EQ(manager->getProgress(), 1.0);
    // Sections load in the order of the requests and the resources within each in table order, so
    // the whole sequence can be compared.
    EXPECT_EQ(loadRecorder().started(),
              (std::vector<std::string>{"p1.dat", "p2.dat", "p3.dat", "d1.dat", "d2.dat", "s1.dat"}));
}

TEST_F(ResourceManagerTest, ARequestOvertakesTheAutoLoadQueueAtTheNextResource)
{
    loadRecorder().hold();
    ResourceManager* manager =
        start(section("auto", entries({"A1", "A2", "A3"}), "auto=\"true\"") + section("asked", entries({"R1", "R2"})));
    ASSERT_TRUE(loadRecorder().waitEntered(1)); // the loader is inside A1
    ASSERT_TRUE(manager->requestSection("asked"));
    loadRecorder().open();
    ASSERT_TRUE(eventually([] { return loadRecorder().finished() == 5; }));
    // A1 was already under way and finishes. The requested section then goes ahead of A2 and A3,
    // and the auto section continues where it stopped.
    EXPECT_EQ(loadRecorder().started(),
              (std::vector<std::string>{"a1.dat", "r1.dat", "r2.dat", "a2.dat", "a3.dat"}));
}

// Kinds that may load beside others load several at once, on the helpers
// as well; any other kind loads alone, between them, in table order.
TEST_F(ResourceManagerTest, ResourcesThatMayLoadAlongsideOthersLoadTogetherAndTheRestAlone)
{
    const unsigned helpers = ResourceManager::getLoadHelperCount();
    if (helpers == 0)
        GTEST_SKIP() << "one or two cores: the loader has no helpers";
    loadRecorder().hold();
    ResourceManager* manager = start(section(
        "s", entries({"A1", "A2", "A3", "A4", "A5"}, "alongside=\"true\"") + entries({"B"}) +
                 entries({"C1", "C2"}, "alongside=\"true\"") +
                 "<TestResource id=\"C3\" file=\"c1.dat\" alongside=\"true\"/>"));
    ASSERT_TRUE(manager->requestSection("s"));
    // The loader works beside its helpers, so helpers + 1 loads can run at once, but only five
    // entries stand before B. With 3 helpers that makes 4, with 7 helpers 5.
    const int together = static_cast<int>(std::min(helpers + 1, 5u));
    ASSERT_TRUE(loadRecorder().waitEntered(together)); // all held inside at once
    // A load too many would need a moment to reach the recorder, so the count is read after a
    // short wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(static_cast<int>(loadRecorder().started().size()), together) << "no more than the helpers and the loader";
    loadRecorder().open();
    ASSERT_TRUE(waitWhileLoading(manager));

    const std::vector<std::string> started = loadRecorder().started();
    // The section has nine entries, but C3 names the file of C1, so eight loads are expected.
    ASSERT_EQ(started.size(), 8u);
    // Threads may begin the first five in any order, so they are compared as a set. B has to wait
    // for all of them and therefore has a fixed place.
    EXPECT_EQ(std::set<std::string>(started.begin(), started.begin() + 5),
              (std::set<std::string>{"a1.dat", "a2.dat", "a3.dat", "a4.dat", "a5.dat"}));
    EXPECT_EQ(started[5], "b.dat");
    EXPECT_EQ(loadRecorder().besideAtStart("b.dat"), 0);
    // C1 may run beside C2 but has no other possible partner: B is over by then and C3 is the same
    // resource.
    EXPECT_LE(loadRecorder().besideAtStart("c1.dat"), 1);
    EXPECT_EQ(loadRecorder().loadsOf("c1.dat"), 1) << "one resource under two ids loads once";
    for (const char* id : {"A1", "A5", "B", "C1", "C3"})
        EXPECT_TRUE(manager->getResource(id, "s")) << id;
}

TEST_F(ResourceManagerTest, ARequestOvertakesAutoLoadingAtTheNextBatch)
{
    if (ResourceManager::getLoadHelperCount() == 0)
        GTEST_SKIP() << "one or two cores: the loader has no helpers";
    std::string many;
    // Four entries more than one batch holds, so the auto section cannot be finished when the
    // request comes in.
    for (size_t i = 0; i < ResourceManager::kMaxBatch + 4; ++i)
        many += "<TestResource id=\"A" + std::to_string(100 + i) + "\" file=\"a" + std::to_string(100 + i) +
                ".dat\" alongside=\"true\"/>";
    loadRecorder().hold();
    ResourceManager* manager = start(section("auto", many, "auto=\"true\"") + section("asked", entries({"R"})));
    ASSERT_TRUE(loadRecorder().waitEntered(1));
    ASSERT_TRUE(manager->requestSection("asked"));
    loadRecorder().open();
    // The count is the kMaxBatch + 4 auto entries and the one resource of the requested section.
    ASSERT_TRUE(eventually([] { return loadRecorder().finished() == static_cast<int>(ResourceManager::kMaxBatch) + 5; }));
    // The first batch fills the indexes from 0 to kMaxBatch - 1. The requested file comes straight
    // after it, before the four auto entries that remain.
    EXPECT_EQ(loadRecorder().started()[ResourceManager::kMaxBatch], "r.dat");
}

TEST_F(ResourceManagerTest, DestroyDuringABatchFinishesTheLoadsUnderWayAndBeginsNoMore)
{
    const unsigned helpers = ResourceManager::getLoadHelperCount();
    if (helpers == 0)
        GTEST_SKIP() << "one or two cores: the loader has no helpers";
    ResourceManager* manager = start(
        section("slow", entries({"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"}, "delay=\"200\" alongside=\"true\"")));
    ASSERT_TRUE(manager->requestSection("slow"));
    // Each load takes 200 ms, so when this many have begun they are still under way as the manager
    // is destroyed.
    ASSERT_TRUE(loadRecorder().waitEntered(static_cast<int>(helpers) + 1));
    ResourceManager::destroy();
    // Loads already begun run to their end, but no thread takes another entry. The other entries
    // of the batch therefore never show up as started.
    EXPECT_EQ(loadRecorder().finished(), static_cast<int>(helpers) + 1);
    EXPECT_EQ(loadRecorder().started().size(), helpers + 1);
}

TEST_F(ResourceManagerTest, AFileThatTwoSectionsNameLoadsOnce)
{
    ResourceManager* manager =
        start(section("first", entries({"X", "ONLYFIRST"})) +
              section("second", "<TestResource id=\"SAME\" file=\"x.dat\"/>" + entries({"ONLYSECOND"})));
    Resource* shared = resource(manager, "first", "X");
    // Both entries name x.dat, and the manager gives them one shared resource, whatever their ids.
    EXPECT_EQ(resource(manager, "second", "SAME"), shared);

    ASSERT_TRUE(manager->requestSection("first"));
    ASSERT_TRUE(waitWhileLoading(manager));
    // The request still counts as needed because ONLYSECOND is not loaded, although the shared
    // file already is.
    EXPECT_TRUE(manager->requestSection("second"));
    ASSERT_TRUE(waitWhileLoading(manager));
    EXPECT_EQ(loadRecorder().loadsOf("x.dat"), 1);
    // Four entries lead to three loads: x.dat, onlyfirst.dat and onlysecond.dat.
    EXPECT_EQ(loadRecorder().started().size(), 3u);
    EXPECT_EQ(manager->getResource("SAME", "second").get(), manager->getResource("X", "first").get());
}

TEST_F(ResourceManagerTest, ProgressCountsCompletedSectionsAndLoadedResources)
{
    loadRecorder().hold();
    ResourceManager* manager =
        start(section("three", entries({"A", "B", "C"})) + section("five", entries({"D", "E", "F", "G", "H"})));
    ASSERT_TRUE(manager->requestSection("three"));
    ASSERT_TRUE(manager->requestSection("five"));
    loadRecorder().allow(5);
    ASSERT_TRUE(loadRecorder().waitFinished(5));
    ASSERT_TRUE(loadRecorder().waitEntered(6)); // held inside the sixth
    // Five of eight are done: all three of the first section and two of the second, D and E.
    EXPECT_DOUBLE_EQ(manager->getProgress(), 5.0 / 8.0);
    EXPECT_TRUE(manager->isLoading());
    EXPECT_DOUBLE_EQ(manager->getProgress(), 5.0 / 8.0) << "a completed section still counts once it left the queue";

    loadRecorder().open();
    ASSERT_TRUE(waitWhileLoading(manager));
    EXPECT_DOUBLE_EQ(manager->getProgress(), 1.0);
}

TEST_F(ResourceManagerTest, AFailedLoadStillCompletesItsSection)
{
    ResourceManager* manager = start(section(
        "s", entries({"BAD"}, "fail=\"true\"") + entries({"THROWS"}, "throw=\"true\"") + entries({"GOOD"})));
    ASSERT_TRUE(manager->requestSection("s"));
    ASSERT_TRUE(waitWhileLoading(manager));
    for (const char* id : {"BAD", "THROWS"}) {
        Resource* bad = resource(manager, "s", id);
        // A failed resource counts as loaded and carries an error mark besides. If it stayed
        // unloaded, its section would never complete and the wait above would run out.
        EXPECT_TRUE(bad->isLoaded()) << id;
        EXPECT_TRUE(bad->hasError()) << id;
        // The error mark keeps the data from being handed out, so the caller gets none.
        EXPECT_FALSE(manager->getResource(id, "s")) << id;
    }
    EXPECT_FALSE(resource(manager, "s", "GOOD")->hasError());
}

TEST_F(ResourceManagerTest, AThousandRequestAndCompleteCyclesLoseNoWake)
{
    ResourceManager* manager = start(section("cycle", entries({"ONE"})));
    Resource* one = resource(manager, "cycle", "ONE");
    ASSERT_NE(one, nullptr);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        ASSERT_TRUE(manager->requestSection("cycle")) << cycle;
        // Polls the flag only: isLoading would wake the loader again and hide
        // a lost wake.
        ASSERT_TRUE(eventually([&] { return one->isLoaded(); }, std::chrono::seconds(5))) << "stuck at " << cycle;
        // The completed section leaves the queue first: unloading while it is
        // still queued would have the loader load it again, and the next
        // request would then find it complete.
        ASSERT_TRUE(waitWhileLoading(manager)) << cycle;
        // Unloading makes the section incomplete again. Otherwise the request in the next cycle
        // would give false.
        ASSERT_TRUE(one->unload());
    }
    EXPECT_EQ(loadRecorder().loadsOf("one.dat"), 1000);
}

TEST_F(ResourceManagerTest, DestroyDuringASlowLoadJoinsTheLoader)
{
    ResourceManager* manager = start(section("slow", entries({"S"}, "delay=\"200\"") + entries({"T"})));
    ASSERT_TRUE(manager->requestSection("slow"));
    ASSERT_TRUE(loadRecorder().waitEntered(1));
    ResourceManager::destroy();
    EXPECT_EQ(ResourceManager::instance(), nullptr);
    // The load under way finished before the manager went; none began after.
    EXPECT_EQ(loadRecorder().finished(), 1);
    EXPECT_EQ(loadRecorder().started().size(), 1u);

    // Managers that never got to work stop as cleanly.
    for (int round = 0; round < 20; ++round) {
        // Even rounds destroy an enabled manager that may just be starting its load, odd rounds
        // one whose loader was never enabled.
        start(section("s", entries({"A"})), "", round % 2 == 0)->requestSection("s");
        ResourceManager::destroy();
    }
}

TEST_F(ResourceManagerTest, ALockWaitThatRunsOutFailsTheOperation)
{
    ResourceManager* manager = start(section("s", entries({"A"})));
    ASSERT_TRUE(manager->requestSection("s"));
    ASSERT_TRUE(waitWhileLoading(manager));
    ASSERT_TRUE(manager->getResource("A", "s"));

    // Short enough for each failing call below to give up quickly; the first part of the test
    // still ran with the normal limit.
    ResourceManager::setLockTimeoutForTesting(20);
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    std::thread holder([&] {
        ResourceManager::StateLock lock;
        held = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The checks may start only once the other thread really has the lock, or they would succeed.
    ASSERT_TRUE(eventually([&] { return held.load(); }));
    EXPECT_FALSE(manager->getResource("A", "s"));
    EXPECT_FALSE(manager->findSection("s"));
    EXPECT_FALSE(resource(manager, "s", "A"));
    EXPECT_TRUE(manager->isLoading()) << "a waiter keeps waiting";
    // When the lock cannot be had, each call gives the careful answer: no data, still loading and
    // no progress, so a waiting screen does not go on too early.
    EXPECT_EQ(manager->getProgress(), 0.0);
    // The holder keeps the lock until it sees this flag, so it has to be set before the join or
    // the join would never return.
    done = true;
    holder.join();
    EXPECT_TRUE(manager->getResource("A", "s"));
}

TEST_F(ResourceManagerTest, StressFromSeveralThreads)
{
    // Sections overlap in their files, so shared resources are looked up,
    // unloaded and loaded again from every side.
    std::string sections;
    for (int s = 0; s < 6; ++s) {
        std::string body;
        for (int r = 0; r < 4; ++r) {
            // Section 0 gets f0 to f3, section 1 f1 to f4 and section 5 f5 to f8. Neighbours share
            // three of their four files.
            const int file = (s + r) % 9;
            body += "<TestResource id=\"R" + std::to_string(r) + "\" file=\"f" + std::to_string(file) + ".dat\"/>";
        }
        sections += section("s" + std::to_string(s), body, s % 2 ? "auto=\"true\"" : "");
    }
    ResourceManager* manager = start(sections);

    std::atomic<bool> failed{false};
    auto worker = [&](unsigned seed) {
        // Each thread has its own generator with a fixed seed, so its sequence of calls is the
        // same in each run, though the way the threads interleave is not.
        std::mt19937 random(seed);
        for (int step = 0; step < 3000; ++step) {
            const std::string name = "s" + std::to_string(random() % 6);
            const std::string id = "R" + std::to_string(random() % 4);
            switch (random() % 6) {
            case 0:
                manager->requestSection(name);
                break;
            case 1:
                if (Ref<Object> data = manager->getResource(id, name)) {
                    // The data gives its file name as text, and all files here begin with f.
                    // Anything else would mean that wrong data was handed out.
                    if (data->toString().rfind('f', 0) != 0)
                        failed = true;
                }
                break;
            case 2: {
                const double progress = manager->getProgress();
                if (progress < 0.0 || progress > 1.0)
                    failed = true;
                break;
            }
            case 3:
                manager->isLoading();
                break;
            case 4:
                // Unloading is kept to some of the steps, and clearing the queue below to even
                // fewer, so that loads get to finish between them.
                if (step % 5 == 0) {
                    if (Resource* found = resource(manager, name, id))
                        found->unload();
                }
                break;
            default:
                if (step % 50 == 0)
                    manager->clearLoadQueue();
                break;
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned seed = 1; seed <= 3; ++seed)
        workers.emplace_back(worker, seed);
    for (std::thread& thread : workers)
        thread.join();
    // The workers only set a flag, and the check is made here on the main thread after all of them
    // have ended.
    EXPECT_FALSE(failed.load());

    // Some sections may have been left unloaded or cleared from the queue, so all are requested
    // once more. The result is ignored because a section that is already complete gives false.
    for (int s = 0; s < 6; ++s)
        manager->requestSection("s" + std::to_string(s));
    ASSERT_TRUE(waitWhileLoading(manager));
    // With no other thread at work, each section has to reach completion, whatever state the
    // workers left behind.
    for (int s = 0; s < 6; ++s)
        EXPECT_TRUE(manager->findSection("s" + std::to_string(s))->isComplete()) << s;
    EXPECT_EQ(manager->getProgress(), 1.0);
}
