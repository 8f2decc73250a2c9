/*
 * Throws a die that is built from an XML definition and steps it through time by hand. makeDie()
 * writes and loads the definition, show() brings up the invitation, and once isClickable() holds,
 * a click draws the number, rolls and reports the result through GameEventHub. Both the game flow
 * and the RollLog hear of it there. frame() moves the clock that RollLog reads, so logged times
 * and the tests' own times can be compared directly. After a finished roll the player must be put
 * back to WAIT_ROLL before the next throw.
 */
#include "screens/UIRoll.h"

#include "../rules/GameScript.h"
#include "PresetResource.h"
#include "ScratchFolder.h"
#include "SurfaceFixtures.h"
#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "gui/Button.h"
#include "gui/GuiClasses.h"
#include "gui/Label.h"
#include "rules/GameClasses.h"
#include "rules/Random.h"
#include "scene/Scene.h"
#include "scene/SceneClasses.h"
#include "scene/SceneManager.h"
#include "scene/SceneRemovalTask.h"
#include "scene/SceneUpdateTask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace korvane;
using korvane::testing::makeSurface32;
using tessaly2::Ref;

namespace {

// The rolling die has 12 frames: a roll lasts 12 x "frametimedie".
constexpr int32_t kRollFrames = 12;

// What the rules hear of the die, with the time of the frame it came in.
class RollLog : public PlayerListener {
public:
    // Only a reference to the clock is kept, so the clock must outlive the log; the fixture
    // declares it earlier for that.
    explicit RollLog(const int32_t& clock) : m_clock(clock) { GameEventHub::instance()->addPlayerListener(this); }
    ~RollLog() override
    {
        // The hub may already be destroyed, in which case there is no list left to leave.
        if (GameEventHub* hub = GameEventHub::instance())
            hub->removePlayerListener(this);
    }

    void onRollStarted(const PlayerEvent&) override
    {
        // The die value is stored before the rules hear of the throw.
        startedWith.push_back(GameFlow::current()->getProgress()->dieValue);
        startedAt.push_back(m_clock);
    }
    void onRollFinished(const PlayerEventTargets& event) override
    {
        // Taken from the event, whereas the start reads the stored progress, so comparing the two
        // lists shows that both ways carry the same number.
        finishedWith.push_back(event.dieValue);
        finishedAt.push_back(m_clock);
    }

    // A roll adds one entry to the value list and one to the time list of its phase. Tests clear
    // just the lists they are about to read.
    std::vector<int32_t> startedWith, startedAt, finishedWith, finishedAt;

private:
    const int32_t& m_clock;
};

class UIRollTest : public ::testing::Test {
protected:
    UIRollTest()
    {
        // The services come up before what uses them: the texts need the ConstantRegistry,
        // giveDieImages() needs the ResourceManager, and the flow and the log need the hub.
        tessaly2::registerEngineClasses();
        tessaly2::registerSceneClasses();
        tessaly2::registerGuiClasses();
        registerScreenClasses();
        tessaly2::ObjectFactory::create();
        tessaly2::ConstantRegistry::create();
        // The lone percent sign at the end must come through the number's insertion unharmed.
        for (const auto& [id, text] : {std::pair{"TEXT_CLICK_ROLL", L"Click to roll"},
                                       std::pair{"TEXT_YOU_ROLLED", L"You rolled %d! 100%"}}) {
            Ref<tessaly2::Value> entry = new tessaly2::Value(id, std::wstring(text));
            tessaly2::ConstantRegistry::storeText(*entry);
        }
        tessaly2::ResourceManager::create();
        giveDieImages();
        Random::create()->setSeed(1);
        GameEventHub::create();
        tessaly2::SceneManager::create()->registerScene("SCENE_GAME", scene.get());
        // As it is while the scene is shown.
        scene->getInputGroup().setMembersActive(true);

        flow = GameFlow::create(korvane::testing::lineBoard().get());
        flow->release(); // the holder keeps the caller's reference
        Ref<PlayerList> players = new PlayerList;
        // With a single player, the current player stays the same through a whole test.
        players->add(new GamePlayer("Ann", 0));
        Ref<GameSettings> settings = new GameSettings;
        settings->mode = GameMode::TIME_ATTACK;
        settings->wedgesNeeded = 6;
        flow->startGame(settings.get(), Ref<GameProgress>(new GameProgress).get(), players.get());
        // Brings the player to WAIT_ROLL, the state a throw starts from. The log is made
        // afterwards and so begins empty.
        flow->post(GameFlowEvent::BEGIN);
        log = std::make_unique<RollLog>(clock);
    }

    ~UIRollTest() override
    {
        // The log signs off while the hub still exists, and the die and flow are let go before the
        // managers they were used with are destroyed.
        log.reset();
        die = nullptr;
        flow = nullptr;
        tessaly2::SceneManager::destroy();
        scene = nullptr;
        GameEventHub::destroy();
        Random::destroy();
        tessaly2::ResourceManager::destroy();
        tessaly2::ConstantRegistry::destroy();
        tessaly2::ObjectFactory::destroy();
    }

    void giveDieImages()
    {
        Ref<tessaly2::Node> entry = new tessaly2::Node("", "Section");
        // The definitions in makeDie() look their images up under this section name.
        entry->add(new tessaly2::Value("name", "scenegame", true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        for (int32_t face = 1; face <= 6; ++face) {
            // A surface of its own for each face, kept in the map, lets a test tell by pointer
            // which face is shown.
            faces[face] = makeSurface32(16, 16, 0xFF000000u | static_cast<uint32_t>(face));
            section->addResource("DIE_END_" + std::to_string(face),
                                 new korvane::testing::PresetResource(faces[face].get()));
        }
        // The frames lie one below the other: 12 of 16 x 16 make a picture 16 wide and 192 high.
        Ref<tessaly2::MemorySurface32> rolling = makeSurface32(16, 16 * kRollFrames, 0xFFFFFFFFu);
        rolling->setFrameCount(kRollFrames);
        section->addResource("DIE_ROLL", new korvane::testing::PresetResource(rolling.get()));
        Ref<tessaly2::MemorySurface32> plate = makeSurface32(160, 80 * tessaly2::Button::kFrameCount, 0xFF204060u);
        section->addResource("ROLL_BACKGROUND", new korvane::testing::PresetResource(plate.get()));
        tessaly2::ResourceManager::instance()->addSection(section.get());
    }

    // The die of a definition with the given keys and parts (all five when
    // none are named); it stands in the scene.
    UIRoll& makeDie(const std::string& keys = std::string(), const std::vector<std::string>& parts = {})
    {
        // Being a map, it yields the parts in the order of their names, whatever order the caller
        // lists them in.
        const std::map<std::string, std::string> all = {
            {"LABEL_ROLL", R"(<Label name="LABEL_ROLL" x="10" y="60"/>)"},
            {"ANIM_ROLL", R"(<Sprite name="ANIM_ROLL" image="DIE_ROLL" section="scenegame" x="20" y="20"/>)"},
            {"ANIM_ROLL_LOOP", R"(<Sprite name="ANIM_ROLL_LOOP" image="DIE_ROLL" section="scenegame" x="20" y="20"/>)"},
            {"SPRITE_DIE_END", R"(<Sprite name="SPRITE_DIE_END" x="120" y="24"/>)"},
            {"BUTTON_BACKGROUND", R"(<Button name="BUTTON_BACKGROUND" image="ROLL_BACKGROUND" section="scenegame"/>)"},
        };
        // The keys are pasted in as raw attributes, so they must be well-formed XML and must not
        // repeat id, name, x or y.
        std::string xml = "<definitions><UIRoll id=\"UIROLL\" name=\"UIROLL\" x=\"100\" y=\"400\" " + keys +
                          "><Vector id=\"components\">";
        for (const auto& [name, element] : all) {
            if (parts.empty() || std::find(parts.begin(), parts.end(), name) != parts.end())
                xml += element;
        }
        xml += "</Vector></UIRoll></definitions>";
        const std::string path = folder.file("die.xml");
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before it is loaded.
        std::ofstream(path, std::ios::binary) << xml;
        Ref<tessaly2::DataFile> file = new tessaly2::DataFile(path);
        file->load();
        // The earlier die is only marked here; the removal task runs with the next frame. As the
        // holder then moves on to the new die, a reference from an earlier makeDie() must not be
        // used any more.
        if (die)
            die->setRemoved(true);
        die = tessaly2::kindCast<UIRoll>(UIRoll::create(*file->getChild("UIROLL")));
        scene->getRootLayer()->addChild(die.get());
        return *die;
    }

    void frame(int32_t ms = 10)
    {
        // The clock moves first, so an event sent during the update is logged with the time at
        // which this frame ends.
        clock += ms;
        scene->getUpdateTask()->update(static_cast<uint32_t>(ms));
        scene->getRemovalTask()->update(static_cast<uint32_t>(ms));
    }
    void run(int32_t ms)
    {
        // Works in whole frames of 10 ms and rounds up: run(25) takes three and moves the clock by
        // 30.
        for (int32_t t = 0; t < ms; t += 10)
            frame();
    }
    // Frames until the condition holds; the time taken, or -1 after `limit`.
    template <typename Condition>
    int32_t runUntil(Condition condition, int32_t limit = 5000)
    {
        const int32_t start = clock;
        // The condition is tested before the first frame, so one that already holds gives 0. The
        // limit may be overstepped by a frame: with 100, the wait gives up at 110.
        while (!condition()) {
            if (clock - start > limit)
                return -1;
            frame();
        }
        return clock - start;
    }

    // A time already past gives a negative span, for which run() does nothing.
    void runTo(int32_t at) { run(at - clock); }
    // A press and release on the middle of the die's background, as the
    // game scene's input hands them on.
    void click(const UIRoll& d)
    {
        const tessaly2::Button& button = *d.getButtonBackground();
        const int32_t x = button.getAbsoluteX() + button.getWidth() / 2;
        const int32_t y = button.getAbsoluteY() + button.getHeight() / 2;
        // Goes through the input manager rather than calling onClick(), so the button's position,
        // its size and whether it listens all count.
        scene->getInputManager()->dispatchLeftButtonDown(x, y, 1, false);
        scene->getInputManager()->dispatchLeftButtonUp(x, y, 0);
    }

    GamePlayer& player() const { return *flow->getCurrentPlayer(); }
    int32_t playerState() const { return player().getStateMachine()->getCurrentState(); }
    static int32_t expectedFace(int64_t seed)
    {
        // Holds only if the throw draws the first number after the seeding. The cast to unsigned
        // keeps negative numbers in range: -1 becomes 4294967295, whose remainder by 6 is 3, so
        // the face is 4; a signed remainder would give face 0.
        Random replica(seed);
        return static_cast<int32_t>(static_cast<uint32_t>(replica.nextInt()) % 6u) + 1;
    }

    korvane::testing::ScratchFolder folder{"die"};
    int32_t clock = 0;
    Ref<tessaly2::Scene> scene = new tessaly2::Scene();
    Ref<GameFlow> flow;
    Ref<UIRoll> die;
    std::unique_ptr<RollLog> log;
    std::map<int32_t, Ref<tessaly2::MemorySurface32>> faces;
};

TEST_F(UIRollTest, AClickBeforeTheInvitationIsInDoesNothingAndASecondOneDuringTheRollNeither)
{
    UIRoll& d = makeDie();
    ASSERT_EQ(d.getMissingComponents(), "");
    ASSERT_EQ(playerState(), PlayerState::WAIT_ROLL);
    EXPECT_EQ(d.getButtonBackground()->getAlpha(), 0);
    d.show();
    EXPECT_EQ(d.getLabelRoll()->getText(), L"Click to roll");
    // The background fades in, then the invitation and the idle die.
    for (int32_t at : {0, 100, 200, 290}) {
        // All four times lie before 300, the end of two fades of 150 ms: 0 and 100 fall in the
        // background's, 200 and 290 in the invitation's.
        runTo(at);
        d.onClick();
        EXPECT_FALSE(d.isClickable()) << at;
        EXPECT_TRUE(log->startedAt.empty()) << at;
    }
    // Two fades and the frames that start them.
    ASSERT_GE(runUntil([&] { return d.isClickable(); }), 0);
    EXPECT_GE(clock, 300);
    EXPECT_LE(clock, 320);
    for (tessaly2::Sprite* part : {static_cast<tessaly2::Sprite*>(d.getButtonBackground()),
                                   static_cast<tessaly2::Sprite*>(d.getLabelRoll())})
        EXPECT_EQ(part->getAlpha(), 255) << part->getName();

    const int32_t readyAt = clock;
    // The start must be logged inside this call, since no frame runs between it and the check.
    d.onClick();
    EXPECT_EQ(log->startedAt, (std::vector<int32_t>{readyAt}));
    run(50);
    // Tries both ways in during the roll: the direct call and a real click on the button.
    d.onClick();
    click(d);
    // One roll takes 120 ms and its report comes 1000 ms after the result, so by 3000 a second
    // throw would have been reported too.
    runTo(3000);
    EXPECT_EQ(log->startedAt.size(), 1u);
    EXPECT_EQ(log->finishedAt.size(), 1u);
}

TEST_F(UIRollTest, TheBackgroundButtonThrowsOnlyWhileTheDieIsReady)
{
    UIRoll& d = makeDie();
    d.show();
    // The button is already partly faded in here, so being visible is not enough to accept a
    // click.
    runTo(100);
    click(d);
    EXPECT_TRUE(log->startedAt.empty());
    ASSERT_GE(runUntil([&] { return d.isClickable(); }), 0);
    click(d);
    EXPECT_EQ(log->startedAt, (std::vector<int32_t>{clock}));
    run(50);
    click(d);
    EXPECT_EQ(log->startedAt.size(), 1u);
}

TEST_F(UIRollTest, TheFaceShownIsTheSeededNumberWhichTheRulesReceive)
{
    UIRoll& d = makeDie();
    std::set<int32_t> shown;
    for (int64_t seed = 1; seed <= 12; ++seed) {
        const int32_t face = expectedFace(seed);
        // Seeded before show(), so this also fails if bringing up the invitation uses up a random
        // number.
        Random::instance()->setSeed(seed);
        // The previous round left the player in MOVING, from which no throw is expected.
        player().getStateMachine()->enterState(PlayerState::WAIT_ROLL);
        log->startedWith.clear();
        log->finishedWith.clear();
        d.show();
        ASSERT_GE(runUntil([&] { return d.isClickable(); }), 0) << seed;
        d.onClick();
        EXPECT_EQ(d.getRolledNumber(), face) << seed;
        EXPECT_EQ(log->startedWith, (std::vector<int32_t>{face})) << seed;
        ASSERT_GE(runUntil([&] { return !log->finishedWith.empty(); }), 0) << seed;
        EXPECT_EQ(log->finishedWith, (std::vector<int32_t>{face})) << seed;
        EXPECT_EQ(d.getSpriteDieEnd()->getImage(), faces[face].get()) << seed;
        EXPECT_EQ(d.getLabelRoll()->getText(), L"You rolled " + std::to_wstring(face) + L"! 100%") << seed;
        EXPECT_EQ(playerState(), PlayerState::MOVING) << seed;
        // Gives the fade-out that follows the report time to end before the next show().
        run(500);
        shown.insert(face);
    }
    // Guards the test itself: if the twelve seeds missed a face, its picture and text would go
    // unchecked.
    EXPECT_EQ(shown.size(), 6u) << "the seeds should show every face";
}

TEST_F(UIRollTest, TheResultComesAfterOnePassOfTheRollingDieAndIsReportedAfterTheDelay)
{
    struct Timing {
        const char* keys;
        int32_t shownAt;    // after the click
        int32_t reportedAt; // after the click
    };
    // The second row, for example, rolls for 12 x 20 = 240 ms and reports 400 ms later, 640 ms
    // after the click.
    const Timing timings[] = {
        {"", 10 * kRollFrames, 10 * kRollFrames + 1000},
        {R"(frametimedie="20" diedelay="400")", 20 * kRollFrames, 20 * kRollFrames + 400},
        // The text's wait is over at once; the report keeps the delay.
        {R"(diedelay="100" fadetime="150")", 10 * kRollFrames, 10 * kRollFrames + 100},
        // No roll at all: the result at the first frame after the throw.
        {R"(frametimedie="0")", 10, 1010},
    };
    for (const Timing& timing : timings) {
        UIRoll& d = makeDie(timing.keys);
        player().getStateMachine()->enterState(PlayerState::WAIT_ROLL);
        log->finishedAt.clear();
        d.show();
        ASSERT_GE(runUntil([&] { return d.isClickable(); }), 0) << timing.keys;
        const int32_t thrownAt = clock;
        d.onClick();
        EXPECT_EQ(d.getAnimRoll()->getAlpha(), 255) << timing.keys;
        // Exact, not approximate: the times are multiples of the 10 ms frame, so the result must
        // appear in precisely that frame.
        EXPECT_EQ(runUntil([&] { return d.getSpriteDieEnd()->getAlpha() == 255; }), timing.shownAt) << timing.keys;
        // Checked in the same frame, so the rolling die and the result are never seen together at
        // the swap.
        EXPECT_EQ(d.getAnimRoll()->getAlpha(), 0) << timing.keys;
        ASSERT_GE(runUntil([&] { return !log->finishedAt.empty(); }), 0) << timing.keys;
        // Within the frame in which the result was shown.
        EXPECT_NEAR(log->finishedAt.front() - thrownAt, timing.reportedAt, 10) << timing.keys;
        // Nobody calls fadeOut() here; the parts have to fade by themselves once the result is
        // reported.
        run(1000);
        for (tessaly2::Sprite* part : {static_cast<tessaly2::Sprite*>(d.getButtonBackground()),
                                       static_cast<tessaly2::Sprite*>(d.getLabelRoll()), d.getSpriteDieEnd()})
            EXPECT_EQ(part->getAlpha(), 0) << timing.keys << " " << part->getName();
    }
}

TEST_F(UIRollTest, TheRollingDieStartsFromItsPlaceEveryThrowAndKeepsNoAnimationOfAnEarlierOne)
{
    UIRoll& d = makeDie();
    for (int throwCount = 0; throwCount < 5; ++throwCount) {
        player().getStateMachine()->enterState(PlayerState::WAIT_ROLL);
        d.show();
        ASSERT_GE(runUntil([&] { return d.isClickable(); }), 0);
        d.onClick();
        // One frame is 10 of the roll's 120 ms. Moving evenly from x 20 to the face's 120 gives
        // about 28, and from y 20 to 24 less than one pixel. A die that started where the last
        // throw ended would be far beyond 30.
        frame();
        // On its way from its own place to the face's.
        EXPECT_EQ(d.getAnimRoll()->getY(), 20) << throwCount;
        EXPECT_LT(d.getAnimRoll()->getX(), 30) << throwCount;
        // 130 ms after the throw the pass is over, so the die must have dropped its animations and
        // gone back to its own place.
        run(10 * kRollFrames);
        EXPECT_TRUE(d.getAnimRoll()->getModifiers().empty()) << throwCount;
        EXPECT_EQ(d.getAnimRoll()->getX(), 20) << throwCount;
        // Covers the report 1000 ms after the result and the fade-out behind it, so the next round
        // starts from a die at rest.
        run(1500);
    }
}

TEST_F(UIRollTest, FadingOutStopsEveryPartAndFadesOnlyThoseThatShow)
{
    UIRoll& d = makeDie();
    d.show();
    runTo(400);
    d.onClick();
    // One frame past the roll: the face has appeared and the report is still about a second away.
    run(10 * kRollFrames + 10);
    // The face and background show, the rolling die and its idle twin not.
    d.fadeOut();
    EXPECT_FALSE(d.getButtonBackground()->isListenerEnabled());
    // Exactly one modifier, the new fade; anything more would be an earlier animation left running
    // beside it.
    EXPECT_EQ(d.getSpriteDieEnd()->getModifiers().size(), 1u);
    EXPECT_EQ(d.getButtonBackground()->getModifiers().size(), 1u);
    EXPECT_TRUE(d.getAnimRoll()->getModifiers().empty());
    EXPECT_TRUE(d.getAnimRollLoop()->getModifiers().empty());
    run(200);
    EXPECT_EQ(d.getSpriteDieEnd()->getAlpha(), 0);
    EXPECT_EQ(d.getButtonBackground()->getAlpha(), 0);
    EXPECT_TRUE(log->finishedAt.empty()) << "the fade-out cut the report off";

    d.show();
    // Stops in the middle of the invitation, around the change from the first fade to the second,
    // where parts may hold a running or a waiting animation.
    run(150);
    d.hideNow();
    for (tessaly2::Sprite* part : {static_cast<tessaly2::Sprite*>(d.getButtonBackground()),
                                   static_cast<tessaly2::Sprite*>(d.getLabelRoll()), d.getAnimRollLoop()}) {
        EXPECT_EQ(part->getAlpha(), 0) << part->getName();
        EXPECT_TRUE(part->getModifiers().empty()) << part->getName();
    }
    // Longer than the whole 300 ms invitation, so a step that hideNow() had left behind would have
    // made the die clickable by now.
    run(500);
    EXPECT_FALSE(d.isClickable());
}

TEST_F(UIRollTest, ADieWithoutOneOfItsPartsNamesItAndNeverShowsOrThrows)
{
    // Each row gives the parts present and the names then reported as missing; several are joined
    // with a comma and a space.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"ANIM_ROLL", "ANIM_ROLL_LOOP", "SPRITE_DIE_END", "BUTTON_BACKGROUND"}, "LABEL_ROLL"},
        {{"LABEL_ROLL", "ANIM_ROLL", "ANIM_ROLL_LOOP", "SPRITE_DIE_END"}, "BUTTON_BACKGROUND"},
        {{"LABEL_ROLL", "BUTTON_BACKGROUND"}, "ANIM_ROLL, ANIM_ROLL_LOOP, SPRITE_DIE_END"},
    };
    for (const auto& [parts, missing] : cases) {
        UIRoll& d = makeDie("", parts);
        EXPECT_EQ(d.getMissingComponents(), missing);
        d.show();
        run(500);
        d.onClick();
        // Called directly as well, since throwDie() must refuse by itself and not just rely on the
        // click being turned away.
        d.throwDie();
        run(2000);
        EXPECT_TRUE(log->startedAt.empty()) << missing;
        // In the first case the label is the missing part, so there is none to check.
        if (tessaly2::Label* label = d.getLabelRoll()) {
            EXPECT_EQ(label->getAlpha(), 0) << missing;
        }
    }
}

TEST_F(UIRollTest, TheDefinitionsKeysSetItsTimesAndAbsentOnesKeepTheDefaults)
{
    // Read completely before the second makeDie(), which replaces this die.
    const UIRoll& defaults = makeDie();
    EXPECT_EQ(defaults.getFadeTime(), 150);
    EXPECT_EQ(defaults.getDieDelay(), 1000);
    EXPECT_EQ(defaults.getFrameTimeLoop(), 20);
    EXPECT_EQ(defaults.getFrameTimeDie(), 10);
    // A key that is present but unreadable does not fall back on the default: "five" gives 0 where
    // leaving the key out gives 10.
    const UIRoll& given = makeDie(R"(fadetime="90" diedelay="600" frametimeloop="40" frametimedie="five")");
    EXPECT_EQ(given.getFadeTime(), 90);
    EXPECT_EQ(given.getDieDelay(), 600);
    EXPECT_EQ(given.getFrameTimeLoop(), 40);
    EXPECT_EQ(given.getFrameTimeDie(), 0) << "a text that is no number reads 0";
}

// Needs no fixture, because the formatting is a static function of its two arguments.
TEST(UIRoll, TheRolledTextPutsTheNumberInTheFirstPercentDAndLeavesEveryOtherPercentAsItIs)
{
    // Unlike printf, a double percent stays double and %s or %n is plain text. In "%s then %d and
    // %d" the 4 goes to the first %d, although %s stands before it, and the second %d remains.
    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {L"You rolled %d!", L"You rolled 4!"},
        {L"%d%% %s %n %x", L"4%% %s %n %x"},
        {L"%s then %d and %d", L"%s then 4 and %d"},
        {L"No number", L"No number"},
        {L"", L""},
    };
    for (const auto& [format, text] : texts)
        EXPECT_EQ(UIRoll::formatRolledText(format, 4), text) << format;
}

} // namespace
