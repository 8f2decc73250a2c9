/*
 * Drives a LabelTicker with chosen frame lengths and checks the number it holds, the text it
 * writes into its label and the tick in which it calls back. Tickers are made by the object
 * factory from key and value pairs, so reading the keys is tested along with the counting. The
 * fixture keeps a constant registry alive for each test, because the grouping separator is a text
 * looked up there.
 */
#include "screens/LabelTicker.h"

#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "gui/GuiClasses.h"
#include "gui/Label.h"
#include "rules/GameClasses.h"
#include "scene/SceneClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace korvane;
using tessaly2::Ref;

namespace {

// Registers the classes before any ticker is made and stores an apostrophe as the separator, so
// that grouped numbers such as 1'234'567 are unmistakable. The registry has to exist before the
// text is stored and goes again with the fixture.
class LabelTickerTest : public ::testing::Test {
protected:
    LabelTickerTest()
    {
        tessaly2::registerEngineClasses();
        tessaly2::registerSceneClasses();
        tessaly2::registerGuiClasses();
        registerScreenClasses();
        tessaly2::ConstantRegistry::create();
        Ref<tessaly2::Value> separator = new tessaly2::Value("TEXT_DECIMAL_SEPARATOR", std::wstring(L"'"));
        tessaly2::ConstantRegistry::storeText(*separator);
    }
    ~LabelTickerTest() override { tessaly2::ConstantRegistry::destroy(); }

    // A ticker with a label, made by the factory from these keys.
    static Ref<LabelTicker> make(std::vector<std::pair<const char*, const char*>> keys, bool withLabel = true)
    {
        Ref<tessaly2::Node> data = new tessaly2::Node("", "LabelTicker");
        for (const auto& [key, value] : keys)
            data->add(new tessaly2::Value(key, value));
        if (withLabel)
            data->add(new tessaly2::Node("label", "Label"));
        Ref<LabelTicker> ticker = tessaly2::ObjectFactory::createObjectOfKind<LabelTicker>(*data);
        return ticker;
    }

    // Reads through the label without a check, so it is meant for tickers made with one.
    static std::wstring text(const LabelTicker& ticker) { return ticker.getLabel()->getText(); }

    // What each tick wrote and whether the ticker called back in it.
    struct Ticks {
        std::vector<std::wstring> texts;
        // Indices count from 0, so 2 stands for the third tick.
        std::vector<int> calledAt;
    };
    // Ticks the ticker a fixed number of times, noting the label's text after each and the index
    // of a tick in which the callback came.
    static Ticks run(LabelTicker& ticker, int frames, int32_t elapsedMs)
    {
        // The callback is a lambda without captures, which can still reach a static. Being static,
        // the counter outlives the call and is set back at the start of each run.
        static int calls;
        calls = 0;
        Ref<tessaly2::GameNode> owner = new tessaly2::GameNode();
        ticker.finished = {owner.get(), [](tessaly2::GameNode*, tessaly2::GameNode*) { ++calls; }};
        Ticks ticks;
        for (int i = 0; i < frames; ++i) {
            const int before = calls;
            ticker.tick(elapsedMs);
            ticks.texts.push_back(text(ticker));
            if (calls != before)
                ticks.calledAt.push_back(i);
        }
        // The callback points at the owner, which dies with this function, so it is taken off
        // before the return.
        ticker.finished = {};
        return ticks;
    }
};

TEST_F(LabelTickerTest, ValueStepsOvershootOntoTheTargetAndCallBackInTheTickThatShowsIt)
{
    Ref<LabelTicker> ticker = make({{"type", "value"}, {"add", "-5"}, {"interval", "100"}});
    ASSERT_NE(ticker->getLabel(), nullptr);
    EXPECT_EQ(ticker->getLabel()->getParent(), ticker.get());
    ticker->setTarget(12);
    // The sign of the step is ignored and the target gives the direction: 5, 10, then 15 is cut to
    // 12. The fourth tick has nothing left to do and calls nobody.
    const Ticks ticks = run(*ticker, 4, 100);
    EXPECT_EQ(ticks.texts, (std::vector<std::wstring>{L"5", L"10", L"12", L"12"}));
    EXPECT_EQ(ticks.calledAt, std::vector<int>{2});

    // Down again, by the same steps negated, and snapped the same way.
    ticker->setTarget(0);
    EXPECT_EQ(run(*ticker, 3, 100).texts, (std::vector<std::wstring>{L"7", L"2", L"0"}));
}

TEST_F(LabelTickerTest, ATimeTickerArrivesAfterItsParameterWhateverTheDistance)
{
    Ref<LabelTicker> ticker = make({{"type", "time"}, {"param", "1000"}, {"interval", "50"}});
    ticker->setTarget(400);
    // 1000 ms at 50 ms a step make 20 steps, and 400 / 20 is 20 a step. After 19 of them, at index
    // 18, it shows 380.
    EXPECT_DOUBLE_EQ(ticker->getAdd(), 20.0);
    const Ticks ticks = run(*ticker, 20, 50);
    EXPECT_EQ(ticks.texts.front(), L"20");
    EXPECT_EQ(ticks.texts[18], L"380");
    EXPECT_EQ(ticks.texts.back(), L"400");
    EXPECT_EQ(ticks.calledAt, std::vector<int>{19});
}

TEST_F(LabelTickerTest, TenfoldStepsShrinkWithTheDistanceAtTheStartOfEachTick)
{
    Ref<LabelTicker> ticker = make({{"type", "tenfold"}, {"interval", "10"}});
    ticker->setTarget(23456);
    // Each row: a frame's length, so its number of steps, and where they end.
    // Every step of a frame is of the size its start called for.
    const std::pair<int32_t, double> frames[] = {
        {20, 20000.0}, // 23456 to go: two of 10000
        {10, 21000.0}, // 3456: 1000
        {20, 23000.0},
        {40, 23400.0}, // 456: 100
        {50, 23450.0}, // 56: 10
        {60, 23456.0}, // 6: five of 1, and the sixth is the target
    };
    // One ticker runs through all rows, so each starts from the value the row before left and
    // their order matters.
    for (const auto& [elapsed, value] : frames) {
        ticker->tick(elapsed);
        EXPECT_EQ(ticker->getValue(), value) << elapsed;
    }
}

TEST_F(LabelTickerTest, OneFrameOfSeveralIntervalsWritesOnceAndANewEqualTargetKeepsTheTime)
{
    Ref<LabelTicker> ticker = make({{"type", "value"}, {"add", "1"}, {"interval", "10"}});
    ticker->setTarget(100);
    // 35 ms hold three steps of 10 and leave 5 over. Those and the next 5 ms make the fourth step.
    ticker->tick(35);
    EXPECT_EQ(ticker->getValue(), 3.0);
    EXPECT_EQ(text(*ticker), L"3");
    ticker->setTarget(100); // the 5 ms left are not thrown away
    ticker->tick(5);
    EXPECT_EQ(ticker->getValue(), 4.0);
}

TEST_F(LabelTickerTest, ShownNumbersAreTruncatedAndGroupedWithTheSeparatorText)
{
    Ref<LabelTicker> fraction = make({{"value", "99.7"}, {"target", "99.7"}, {"interval", "10"}});
    // Value and target are equal, so no step is due and only the pending write can change the
    // label. 99.7 is cut to 99, not rounded to 100.
    fraction->tick(10); // still marked for writing from its construction
    EXPECT_EQ(text(*fraction), L"99");

    Ref<LabelTicker> grouped = make({{"interval", "10"}});
    // Setting a value writes the label at once, without a tick. No "dot" key is given, so grouping
    // is on by default.
    grouped->setValue(1234567);
    EXPECT_EQ(text(*grouped), L"1'234'567");
    grouped->setValue(-1234);
    EXPECT_EQ(text(*grouped), L"-1'234");

    for (const char* off : {"false", ""}) {
        Ref<LabelTicker> plain = make({{"dot", off}, {"interval", "10"}});
        plain->setValue(1234567);
        EXPECT_EQ(text(*plain), L"1234567") << '"' << off << '"';
    }
}

TEST_F(LabelTickerTest, NoIntervalOrNoRunningTimeStillEndsOnTheTarget)
{
    // An interval of nothing counts as a millisecond: a frame steps and ends.
    Ref<LabelTicker> noInterval = make({{"type", "value"}, {"add", "5"}, {"interval", "0"}});
    noInterval->setTarget(40);
    // 16 ms give up to 16 steps of 5, and the eighth already reaches 40.
    noInterval->tick(16);
    EXPECT_EQ(noInterval->getValue(), 40.0);

    // A running time of nothing gets there in one step rather than by infinity.
    for (const char* param : {"0", "-100"}) {
        Ref<LabelTicker> noTime = make({{"type", "time"}, {"param", param}, {"interval", "50"}});
        noTime->setTarget(400);
        noTime->tick(50);
        EXPECT_EQ(noTime->getValue(), 400.0) << param;
        EXPECT_EQ(text(*noTime), L"400") << param;
    }
}

TEST_F(LabelTickerTest, WithoutALabelTheNumbersAreKeptAndNothingIsWritten)
{
    Ref<LabelTicker> ticker = make({{"type", "value"}, {"add", "5"}, {"interval", "10"}}, false);
    EXPECT_EQ(ticker->getLabel(), nullptr);
    ticker->setValue(7);
    EXPECT_EQ(ticker->getValue(), 7.0);
    ticker->setTarget(20);
    // Three steps from 7 give 12, 17 and 22, the last cut to 20. The helpers run and text are left
    // aside here because they read the label.
    ticker->tick(30);
    EXPECT_EQ(ticker->getValue(), 20.0);
}

} // namespace
