/*
 * Plays the question card and the bonus round frame by frame, in a scene built from small
 * definitions without pictures, and checks scoring, timing, sounds, layout, hints and saved
 * states. SetUp fills the engine's and the game's singletons, starts a time-attack game for one
 * player and leaves an empty game scene current. A test then opens a dialog with a question, runs
 * frames until the answer time is running, calls an answer's click handler and runs on until the
 * card has gone. The running timer lives in static members of DialogQuestion, so tests read and
 * overwrite it there. The outcome is read from the dialog, the player, the profile and the sounds
 * started. The layout tests derive from the same fixture and add fonts of known line heights.
 */
#include "dialogs/DialogBonus.h"
#include "dialogs/DialogQuestionTimeAttack.h"

#include "../rules/GameScript.h"
#include "FakeClock.h"
#include "FileBytes.h"
#include "NullSoundCard.h"
#include "PresetResource.h"
#include "ScratchFolder.h"
#include "SoundFixtures.h"
#include "SyntheticFont.h"
#include "TemporaryDataHome.h"
#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "dialogs/DialogClasses.h"
#include "gui/Button.h"
#include "gui/GuiClasses.h"
#include "gui/Label.h"
#include "platform/SoundOutput.h"
#include "rules/GameClasses.h"
#include "rules/GameConstants.h"
#include "rules/GameEventHub.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/HintManager.h"
#include "rules/KorvanePlayer.h"
#include "rules/Question.h"
#include "rules/QuestionManager.h"
#include "rules/QuestionStore.h"
#include "rules/Random.h"
#include "scene/DialogLibrary.h"
#include "scene/Scene.h"
#include "scene/SceneClasses.h"
#include "scene/SceneManager.h"
#include "screens/UIWedge.h"
#include "sound/SoundManager.h"
#include "sound/SoundSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace korvane;
using tessaly2::Node;
using tessaly2::Ref;
using tessaly2::Scene;
using tessaly2::SceneManager;
using Sounds = std::vector<std::string>;

namespace {

// Both values are in milliseconds and divide evenly, so a full answer time is 10000 / 10 = 1000
// frames. The time-out test counts on that.
constexpr int32_t kFrame = 10;
constexpr int32_t kAnswerTime = 10000;

// Each id serves as resource name and as file name in the scratch folder. That lets takePlayed
// turn the source path of a sound event back into an id.
const char* const kSoundIds[] = {
    "SOUND_QUESTION_SHOW",         "SOUND_QUESTION_SHOW_WEDGE",    "SOUND_QUESTION_CORRECT",
    "SOUND_QUESTION_CORRECT_WEDGE", "SOUND_QUESTION_WRONG",        "SOUND_QUESTION_WRONG_WEDGE",
    "SOUND_QUESTION_WRONG_CORRECT", "SOUND_QUESTION_TIMEOUT",      "SOUND_QUESTION_RUNNINGOUT",
    "SOUND_QUESTION_BONUS_1",      "SOUND_QUESTION_BONUS_2",       "SOUND_QUESTION_BONUS_3",
    "SOUND_QUESTION_BONUS_4",
};

// The card's components without media: what the dialogs look up by name.
std::string components(bool bonus)
{
    std::string list = R"(<Vector id="components">
      <Sprite name="CATEGORY_BACKGROUND" x="0" y="0" width="340" height="400"/>
      <Sprite name="TYPE_BACKGROUND" x="246" y="16"/>
      <Label name="LABEL_QUESTIONSET"/><Label name="LABEL_CATEGORY"/>
      <Sprite name="SPRITE_TIMEBAR_FULL" anchorpoint="top" x="170" y="66" width="300" height="12"/>
      <Label name="LABEL_QUESTION" x="20" y="88"/>)";
    // Produces BUTTON_ANSWER0 to BUTTON_ANSWER3, one bar for each answer slot. The labels of the
    // same slots follow below, after the two hidden bars.
    for (int i = 0; i < 4; ++i)
        list += "<Button name=\"BUTTON_ANSWER" + std::to_string(i) + "\" x=\"20\" width=\"300\" height=\"40\"/>";
    list += R"(<Button name="BUTTON_WRONG" visible="false"/><Button name="BUTTON_RIGHT" visible="false"/>)";
    for (int i = 0; i < 4; ++i)
        list += "<Label name=\"LABEL_ANSWER" + std::to_string(i) + "\" x=\"20\"/>";
    list += R"(<Sprite name="SPRITE_FLOATER_RIGHT" visible="false" width="150" height="44"/>
      <Sprite name="SPRITE_FLOATER_TIMEOUT" visible="false" width="150" height="44"/>
      <Label name="LABEL_FLOATER_SCORE" x="110" y="140" visible="false"/>
      <Label name="LABEL_FLOATER_CHAIN" x="240" y="140" visible="false"/>)";
    // The bonus round adds these to the same card. Its hint button is what a test presses to let
    // the first question begin.
    if (bonus)
        list += R"(<Sprite name="SPRITE_NUMBER"/><Sprite name="SPRITE_BONUSHINT"/>
          <Button name="BUTTON_BONUSHINT" width="140" height="36"/>)";
    return list + "</Vector>";
}

// The library that SetUp loads: both dialogs under one "dialogs" node, each with id and name
// alike. Tests use the same string to open a dialog and to look up its definition.
std::string definitions()
{
    return "<Definitions><Node id=\"dialogs\">"
           "<DialogQuestionTimeAttack id=\"DIALOG_QUESTION_TIMEATTACK\" name=\"DIALOG_QUESTION_TIMEATTACK\" "
           "width=\"340\" height=\"400\">" +
           components(false) +
           "</DialogQuestionTimeAttack>"
           "<DialogBonus id=\"DIALOG_BONUS\" name=\"DIALOG_BONUS\" width=\"340\" height=\"400\">" +
           components(true) + "</DialogBonus></Node></Definitions>";
}

// One player, "Ann", in a time-attack game at normal difficulty with the
// adult set; every deck holds three questions of four answers, the first
// right, and the fourth geography question six answers.
class DialogQuestionTest : public ::testing::Test {
protected:
    // Registers the classes before any definition is read, since the XML elements name classes
    // that have to be created by name. It runs once per suite, and the derived layout suite
    // inherits it.
    static void SetUpTestSuite()
    {
        tessaly2::registerEngineClasses();
        tessaly2::registerSceneClasses();
        tessaly2::registerGuiClasses();
        registerGameClasses();
        registerDialogClasses();
    }

    // Builds everything anew for each test, in order of dependence: constants first, then dialogs
    // and sounds, the profile and the decks, the flow with its player, and the scene last.
    // freshStageAfterFirst also calls it in the middle of a test, so it must work right after
    // TearDown.
    void SetUp() override
    {
        // Short times keep the number of frames small. They are chosen together with the waits in
        // the tests; a longer fade here could leave a card still open where a test expects it
        // gone.
        s_gameConstants.dialogFadeTime = 100;
        s_gameConstants.questionTimeAdultNormal = kAnswerTime;
        // An odd value that none of the other times has, so a lookup that lands on the wrong entry
        // shows up in the answer-time test.
        s_gameConstants.questionTimeChildHard = 4321;
        s_gameConstants.answerFadeDelay = 50;
        s_gameConstants.answerFadeTime = 50;
        s_gameConstants.questionFadeTime = 50;
        s_gameConstants.floaterFadeTime = 100;
        s_gameConstants.floaterDuration = 200;
        s_gameConstants.floaterLocation = 50;

        tessaly2::ConstantRegistry::resetGameNameForTesting();
        tessaly2::ConstantRegistry::create();
        tessaly2::ConstantRegistry::storeString(*Ref<tessaly2::Value>(new tessaly2::Value("GAME_NAME", "Korvane")));
        tessaly2::ConstantRegistry::storeText(
            *Ref<tessaly2::Value>(new tessaly2::Value("TEXT_QUESTION_CHAINBONUS", std::wstring(L"Run %d!"))));
        // Two sections: up to half the time left 100 points, above it 400.
        Ref<tessaly2::Vector> sizes = new tessaly2::Vector("SCORE_SECTION_SIZE");
        Ref<tessaly2::Vector> values = new tessaly2::Vector("SCORE_SECTION_VALUE");
        // With 10000 ms given, 7350 left is 73.5 percent, which is above 50 and scores 400, while
        // 2000 left is 20 percent and scores 100.
        for (const auto& [bound, points] : {std::pair{50, 100}, std::pair{100, 400}}) {
            sizes->add(new tessaly2::Value("", bound));
            values->add(new tessaly2::Value("", points));
        }
        tessaly2::ConstantRegistry::storeVector(*sizes);
        tessaly2::ConstantRegistry::storeVector(*values);
        resetScoreTableForTesting();

        korvane::testing::writeBytes(m_folder / "dialogs.xml", definitions());
        tessaly2::DialogLibrary::create(m_folder.file("dialogs.xml"));
        startSounds();
        // A fixed seed makes decks and shuffles the same from run to run. It is set before the
        // decks are built and the first card is laid out.
        Random::create()->setSeed(1234);

        tessaly2::PlayerProfiles* profiles = tessaly2::PlayerProfiles::create("1", true);
        m_profile = new KorvanePlayer("Ann");
        profiles->addPlayer(m_profile.get());
        Ref<QuestionStore> source = new QuestionStore;
        QuestionStore::Identifiers ids;
        ids.sets = {L"ADULT", L"CHILD"};
        ids.categories = {L"GEO", L"HIST", L"SCI", L"ART", L"SPORT", L"NATURE"};
        for (const wchar_t* set : {L"ADULT", L"CHILD"}) {
            for (const std::wstring& category : ids.categories) {
                for (int q = 1; q <= 4; ++q) {
                    // The lines come out as "Q_ADULT_GEO_1 Question 1 of GEO" and "A_ADULT_GEO_1_1
                    // answer 1". The text "answer 1" thus marks the right answer wherever the
                    // shuffle puts it.
                    const std::wstring deck = std::wstring(set) + L"_" + category + L"_" + std::to_wstring(q);
                    source->parseLine(L"Q_" + deck + L" Question " + std::to_wstring(q) + L" of " + category, ids);
                    const int answers = q == 4 && category == L"GEO" ? 6 : 4;
                    for (int a = 1; a <= answers; ++a)
                        source->parseLine(L"A_" + deck + L"_" + std::to_wstring(a) + L" answer " + std::to_wstring(a),
                                          ids);
                }
            }
        }
        m_questions = QuestionManager::create();
        m_questions->setSource(source.get());
        m_questions->buildDecks();

        GameEventHub::create();
        m_flow = GameFlow::create(korvane::testing::lineBoard().get());
        m_flow->release();
        Ref<PlayerList> list = new PlayerList;
        // Bears the profile's name, "Ann". What this player answers can then be followed in
        // m_profile, whose deck position moves on when a question is reported.
        m_player = new GamePlayer("Ann", 1);
        m_player->questionSet = 0;
        list->add(m_player.get());
        Ref<GameSettings> settings = new GameSettings;
        settings->mode = GameMode::TIME_ATTACK;
        settings->difficulty = 0;
        settings->wedgesNeeded = 6;
        m_flow->startGame(settings.get(), Ref<GameProgress>(new GameProgress).get(), list.get());
        m_flow->post(GameFlowEvent::BEGIN);

        SceneManager& manager = *SceneManager::create();
        m_game = new Scene();
        manager.registerScene("SCENE_GAME", m_game.get());
        manager.requestScene(m_game.get());
        // One update after the request, so that a test starts with the change of scene already
        // dealt with.
        frame();
    }

    // Takes the stage down from the top: the scene manager goes first, while the flow, the
    // questions and the sounds its dialogs use still exist, and the constants go last. Global
    // state that would outlive the test, such as the current question and the score table, is
    // reset too, because the next SetUp may follow in the same test.
    void TearDown() override
    {
        SceneManager::destroy();
        m_player = nullptr;
        m_flow = nullptr;
        CurrentQuestion::instance().clear();
        GameEventHub::destroy();
        QuestionManager::destroy();
        tessaly2::PlayerProfiles::destroy();
        Random::destroy();
        tessaly2::ResourceManager::destroy();
        tessaly2::SoundManager::destroy();
        tessaly2::DialogLibrary::destroy();
        tessaly2::ConstantRegistry::destroy();
        tessaly2::ConstantRegistry::resetGameNameForTesting();
        resetScoreTableForTesting();
    }

    // Gives every sound id a real sample, so that a start can be told from the others by its
    // source file. An ASSERT in here ends this helper and not SetUp, but it still marks the test
    // as failed.
    void startSounds()
    {
        tessaly2::SoundManager::create(44100, 32);
        ASSERT_TRUE(tessaly2::soundAvailable);
        Ref<Node> entry = new Node("", "Section");
        entry->add(new tessaly2::Value("name", std::string(DialogQuestion::kSoundSection), true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        tessaly2::ResourceManager::create()->addSection(section.get());
        for (const char* id : kSoundIds) {
            const std::string path = m_folder.file(id);
            // 441 samples at 44100 a second make 10 ms of sound, one frame's worth. The samples
            // differ in nothing but their path.
            ASSERT_TRUE(korvane::testing::writeBytes(path, korvane::testing::wavBytes(std::vector<int16_t>(441, 8000), 1, 44100)));
            Ref<tessaly2::SoundSample> sample = new tessaly2::SoundSample;
            ASSERT_EQ(tessaly2::SoundSample::load(sample.get(), path, tessaly2::kStorageFile, tessaly2::kSoundSampleMode),
                      0);
            section->addResource(id, new korvane::testing::PresetResource(sample.get()));
        }
    }

    static void frame() { SceneManager::instance()->update(kFrame); }
    // Rounds up to whole frames: 1230 gives 123 frames, and 95 would give ten, that is 100 ms.
    static void frames(int32_t milliseconds)
    {
        for (int32_t t = 0; t < milliseconds; t += kFrame)
            frame();
    }

    // The dialog, built and opened as the game scene does, with the
    // question of that category asked.
    template <typename Kind>
    Kind* open(const char* name, int32_t category = 0)
    {
        // The name decides what is built and Kind is merely the type it is seen as. The save test
        // uses this to open DIALOG_BONUS as a DialogQuestionTimeAttack; a name that does not fit
        // Kind gives null and a failed expectation.
        tessaly2::Dialog* made = m_game->getDialog(true, "", name);
        auto* dialog = tessaly2::kindCast<Kind>(made);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        // The question must be set before the dialog opens. The check looks at the object made and
        // not at Kind, so a bonus round is left to choose its own questions and the category
        // argument has no effect on it.
        if (!tessaly2::kindCast<DialogBonus>(made))
            DialogQuestion::setCurrentQuestion(m_questions->getQuestion(QuestionSet::Adult, Category{category}));
        m_game->openDialog(dialog);
        return dialog;
    }

    // Frames until the answers can be clicked.
    static void untilAnswering()
    {
        // Gives up after 200 frames, which are 2000 ms, so that a card that never gets there fails
        // instead of hanging the run. The ASSERT returns from this helper alone, and the caller
        // carries on with the failure recorded.
        for (int i = 0; i < 200 && !DialogQuestion::s_timeRunning; ++i)
            frame();
        ASSERT_TRUE(DialogQuestion::s_timeRunning);
    }

    // Returns the ids started since the last call, in order of playing, and empties the log. Tests
    // call it once just to drop earlier sounds, such as that of the card's arrival.
    Sounds takePlayed()
    {
        Sounds played;
        for (const tessaly2::platform::SoundEvent& event : m_card.output().events()) {
            for (const char* id : kSoundIds)
                if (event.kind == tessaly2::platform::SoundEventKind::Start && event.source == m_folder.file(id))
                    played.push_back(id);
        }
        m_card.output().clearEvents();
        return played;
    }

    static void clickRight(DialogQuestion& dialog)
    {
        // Calls the handler directly, without a mouse position or a frame between. The right
        // answer is known by its slot after the shuffle, which is why it must be asked for on each
        // card.
        DialogQuestion::onAnswerClicked(&dialog, *dialog.getAnswerButton(dialog.getAnswerCorrect()));
    }
    static void clickWrong(DialogQuestion& dialog)
    {
        // Takes the slot after the right one and wraps round: with the right answer in slot 3, (3
        // + 1) % 4 gives slot 0.
        DialogQuestion::onAnswerClicked(&dialog, *dialog.getAnswerButton((dialog.getAnswerCorrect() + 1) % 4));
    }

    bool dialogOpen() const { return !m_game->getOpenDialogs().empty(); }

    // Ann rolls the square's number and walks onto it, where she is asked.
    void landOn(int32_t square)
    {
        // Takes the turn by the flow's own rules, so that the player ends up in ANSWERING on a
        // known square. Tests that look at counts or wedges need this, as the card's report is
        // meant for a player being asked.
        korvane::testing::TurnDriver turn{*m_flow};
        turn.roll(square);
        turn.moveTo(square);
    }

    // A table's cases after the first each begin on a fresh stage.
    void freshStageAfterFirst(bool& first)
    {
        // Needed where a case leaves its mark on the player, such as a won wedge or a count. The
        // first case uses the stage that the framework's SetUp has just built, and the flag is
        // cleared for the calls that follow.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
    }

    // These four helpers are declared before the engine's objects, so they exist when SetUp runs
    // and are destroyed after the references below, members being destroyed in reverse order.
    korvane::testing::TemporaryDataHome m_dataHome;
    korvane::testing::ScratchFolder m_folder{"dialog-question"};
    korvane::testing::FakeClock m_clock{5000};
    korvane::testing::NullSoundCard m_card;
    Ref<KorvanePlayer> m_profile;
    Ref<QuestionManager> m_questions;
    Ref<GameFlow> m_flow;
    Ref<GamePlayer> m_player;
    Ref<Scene> m_game;
};

} // namespace

TEST_F(DialogQuestionTest, ARightClickScoresTheTableEntryTimesTheRunWithItsFloatersAndSounds)
{
    struct Case {
        int32_t timeLeft;
        int32_t run;
        int32_t score;
        const wchar_t* first; // the score floater before the chain arrives
        const wchar_t* chain; // null: no chain floater
        const char* scoreSound;
    };
    const Case cases[] = {
        {7350, 0, 400, L"+400", nullptr, "SOUND_QUESTION_BONUS_2"},
        {2000, 0, 100, L"+100", nullptr, "SOUND_QUESTION_BONUS_1"},
        {7350, 2, 1200, L"+400", L"Run 3!", "SOUND_QUESTION_BONUS_2"},
    };
    // The cases share one stage, so each sets the run it needs. The score is the table entry times
    // the run counting this answer: with a run of 2 before it, 400 * 3 = 1200.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timeLeft << " ms left, run " << c.run);
        m_player->run = c.run;
        auto* dialog = open<DialogQuestionTimeAttack>("DIALOG_QUESTION_TIMEATTACK");
        ASSERT_NE(dialog, nullptr);
        // The card is disposed of once it has flown back. This reference keeps the object alive,
        // so that its result and floaters can still be read.
        const Ref<DialogQuestion> kept(dialog);
        untilAnswering();
        takePlayed();
        // Sets the time left directly instead of waiting for it, which puts the answer exactly in
        // the section of the table that the case is about.
        DialogQuestion::s_timeLeft = c.timeLeft;
        clickRight(*dialog);
        EXPECT_EQ(dialog->getResult(), QuestionResult::Right);
        EXPECT_EQ(dialog->getScore(), c.score);
        EXPECT_FALSE(DialogQuestion::s_timeRunning);
        EXPECT_EQ(dialog->getScoreFloater()->getText(), c.first);
        frames(1000);
        Sounds played = takePlayed();
        // Which of the two sounds starts first is not part of this test, so the list is sorted.
        // The expected pair is written in alphabetical order to match.
        std::sort(played.begin(), played.end());
        EXPECT_EQ(played, (Sounds{c.scoreSound, "SOUND_QUESTION_CORRECT"}));
        EXPECT_EQ(dialog->getChainFloater()->getText(), c.chain ? c.chain : L"");
        frames(2500);
        // The score floater first shows the table entry alone and changes to the product when the
        // chain floater reaches it: "+400" becomes "+1200" in the last case.
        if (c.chain) {
            EXPECT_EQ(dialog->getScoreFloater()->getText(), L"+" + std::to_wstring(c.score));
        }
        frames(1000);
        EXPECT_FALSE(dialogOpen()) << "the card flew back and went";
    }
}

TEST_F(DialogQuestionTest, ScoreSoundsGoByTheBaseAndNoneAboveAThousand)
{
    // The pairs probe the edges: 250 still has the first sound and 251 the second, while 1001
    // gives an empty string and not a null pointer.
    const std::pair<int32_t, const char*> cases[] = {
        {250, "SOUND_QUESTION_BONUS_1"}, {251, "SOUND_QUESTION_BONUS_2"}, {750, "SOUND_QUESTION_BONUS_3"},
        {1000, "SOUND_QUESTION_BONUS_4"}, {1001, ""},
    };
    for (const auto& [base, sound] : cases)
        EXPECT_STREQ(DialogQuestion::scoreSound(base), sound) << base;
}

TEST_F(DialogQuestionTest, TheRunBonusTextTakesItsNumberByHandAndIsNeverAFormat)
{
    EXPECT_EQ(DialogQuestion::chainBonusText(4), L"Run 4!");
    // A text with further conversions stays as written around the number.
    tessaly2::ConstantRegistry::storeText(
        *Ref<tessaly2::Value>(new tessaly2::Value("TEXT_QUESTION_CHAINBONUS", std::wstring(L"%s x%d %n"))));
    // Only %d is replaced. Were the text handed to a printf-like function, %s and %n would be
    // taken as conversions and would read arguments that were not passed.
    EXPECT_EQ(DialogQuestion::chainBonusText(2), L"%s x2 %n");
}

TEST_F(DialogQuestionTest, TheReportReachesThePlayerOnlyWhenTheCardHasGone)
{
    // Ann has rolled and moved onto a plain square, and is asked.
    landOn(1);
    ASSERT_EQ(m_player->getStateMachine()->getCurrentState(), PlayerState::ANSWERING);
    auto* dialog = open<DialogQuestionTimeAttack>("DIALOG_QUESTION_TIMEATTACK");
    ASSERT_NE(dialog, nullptr);
    untilAnswering();
    clickWrong(*dialog);
    frames(100);
    // After 100 ms the answer has been given, but the card is still on show. The count must wait
    // until it has gone, which the 4000 ms below allow for.
    EXPECT_EQ(m_player->wrongCount[0], 0) << "not before the card has gone";
    frames(4000);
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(m_player->wrongCount[0], 1);
    EXPECT_EQ(m_profile->deckIndexes[0], 1) << "the next geography question is the next of the deck";
}

TEST_F(DialogQuestionTest, AMissedWedgeGoesUpInSmokeBeforeTheCardFliesBackAndAWonOneStays)
{
    // The board screen's wedge piece, on show beside the card.
    Ref<UIWedge> wedge = new UIWedge(tessaly2::DUMMY_NODE);
    wedge->setName("UIWEDGE");
    m_game->getRootLayer()->addChild(wedge.get());
    // The right answer comes first and leaves the piece visible; showing it again at the top of
    // each round gives both the same start.
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "wrong");
        wedge->show(nullptr, nullptr, false);
        frame();
        auto* dialog = open<DialogQuestionTimeAttack>("DIALOG_QUESTION_TIMEATTACK");
        ASSERT_NE(dialog, nullptr);
        untilAnswering();
        right ? clickRight(*dialog) : clickWrong(*dialog);
        // A miss flies back 2000 ms after the answer, a right one at 3000 ms;
        // the vanishing (shake, shrink, puff, pause) takes 1925 ms more.
        frames(3500);
        // Counted from the answer: a right card is back soon after 3000 ms, but a miss needs 2000
        // + 1925 = 3925 ms before it can leave. At 3500 ms the first has gone and the second is
        // still open; at 4500 ms both have gone.
        EXPECT_EQ(dialogOpen(), !right) << "the card waits for the puff";
        frames(1000);
        EXPECT_FALSE(dialogOpen());
        EXPECT_EQ(wedge->isVisible(), right) << "the won piece waits for the board's celebration";
    }
}

TEST_F(DialogQuestionTest, TheTimeOutFallsOnTheExactFrameAndPausedFramesDoNotCount)
{
    auto* dialog = open<DialogQuestionTimeAttack>("DIALOG_QUESTION_TIMEATTACK");
    ASSERT_NE(dialog, nullptr);
    const Ref<DialogQuestion> kept(dialog);
    untilAnswering();
    takePlayed();
    // 10000 ms in frames of 10: the thousandth frame times out.
    for (int i = 1; i < kAnswerTime / kFrame; ++i) {
        // Updates the dialog itself and not the scene manager, so that each call counts as exactly
        // one frame of the timer.
        dialog->update(kFrame);
        if (i == 300) {
            // The 500 paused updates stand for 5000 ms. If they counted, the time would run out at
            // frame 500 of the loop and the ASSERT below would catch it.
            m_flow->beginPause();
            for (int p = 0; p < 500; ++p)
                dialog->update(kFrame);
            m_flow->endPause();
        }
        ASSERT_EQ(dialog->getResult(), QuestionResult::None) << "frame " << i;
    }
    // The loop has run 999 frames, so 10000 - 9990 = 10 ms are left and the next update uses them
    // up.
    EXPECT_EQ(DialogQuestion::s_timeLeft, kFrame);
    dialog->update(kFrame);
    EXPECT_EQ(dialog->getResult(), QuestionResult::TimedOut);
    EXPECT_EQ(DialogQuestion::s_timePassed, kAnswerTime);
    // One more frame after the time-out, to see that the time stays at 0 and does not go below.
    frame();
    EXPECT_EQ(DialogQuestion::s_timeLeft, 0) << "the timer stopped with the time-out";
    const Sounds played = takePlayed();
    EXPECT_EQ(std::count(played.begin(), played.end(), "SOUND_QUESTION_RUNNINGOUT"), 4)
        << "ticks at 4000, 3000, 2000 and 1000 ms left";
    EXPECT_EQ(played.back(), "SOUND_QUESTION_TIMEOUT");
}

TEST_F(DialogQuestionTest, NoTimeGivenTimesOutAtOnceWithAnEmptyBar)
{
    // Set before the dialog is opened, because the answer time is taken on opening: s_timeInitial
    // is already 0 before any frame has run.
    m_flow->getSettings()->difficulty = 7; // no such difficulty: no answer time
    auto* dialog = open<DialogQuestionTimeAttack>("DIALOG_QUESTION_TIMEATTACK");
    ASSERT_NE(dialog, nullptr);
    const Ref<DialogQuestion> kept(dialog);
    EXPECT_EQ(DialogQuestion::s_timeInitial, 0);
    untilAnswering();
    frame();
    EXPECT_EQ(dialog->getResult(), QuestionResult::TimedOut);
    // With 0 ms given, the share of time left cannot be worked out as a plain quotient. The bar
    // has to end up with a clip rectangle of width 0, since a missing one would show it full.
    ASSERT_NE(dialog->getTimeBar()->getClipRect(), nullptr);
    EXPECT_EQ(dialog->getTimeBar()->getClipRect()->w, 0);
}

TEST_F(DialogQuestionTest, TheAnswerTimeGoesByDifficultyAndQuestionSet)
{
    // The arguments are difficulty and question set. 4321 is the child's time at hard, reached
    // with 1 and 1; an unknown difficulty and a player without a set (-1) both give 0.
    EXPECT_EQ(DialogQuestionTimeAttack::answerTime(0, 0), kAnswerTime);
    EXPECT_EQ(DialogQuestionTimeAttack::answerTime(1, 1), 4321);
    EXPECT_EQ(DialogQuestionTimeAttack::answerTime(2, 0), 0);
    EXPECT_EQ(DialogQuestionTimeAttack::answerTime(0, -1), 0);
}

TEST_F(DialogQuestionTest, AQuestionWithSixAnswersShowsTheFirstFourAndTheRightOneAmongThem)
{
    m_profile->deckIndexes[0] = 0;
    // The geography question with six answers is the fourth in the source;
    // find its place in the profile's deck order.
    const auto& deck = m_questions->getDeck(QuestionSet::Adult, Category{0});
    // The profile holds a position in the deck, not a question's number, so the position at which
    // the question with six answers lies is the one to store.
    for (size_t i = 0; i < deck.size(); ++i)
        if (deck[i]->getAnswerCount() == 6)
            m_profile->deckIndexes[0] = static_cast<int32_t>(i);
    auto* dialog = open<DialogQuestionTimeAttack>("DIALOG_QUESTION_TIMEATTACK");
    ASSERT_NE(dialog, nullptr);
    const Ref<DialogQuestion> kept(dialog);
    untilAnswering();
    // Sorting a copy leaves which answers are shown and drops the order. Answers 4 and 5, the last
    // two of the six, must be missing, and 0, the right one, must be there.
    std::vector<int32_t> order = dialog->getAnswerOrder();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(dialog->getAnswerLabel(dialog->getAnswerCorrect())->getText(), L"answer 1");
}

TEST_F(DialogQuestionTest, ARightAnswerWinsTheCategorysWedgeOnlyOnAWedgeSquare)
{
    struct Case {
        int32_t square; // 1 and 3 plain, 4 the wedge square of category 0, 5 of category 1
        bool right;
        bool wedge;
    };
    // open asks a geography question whatever the square. Square 5 therefore shows that the wedge
    // won is that of the question's category, 0, and not that of the square's, 1.
    const Case cases[] = {{1, true, false}, {3, true, false}, {4, true, true}, {5, true, true}, {4, false, false}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "square " << c.square << (c.right ? ", right" : ", wrong"));
        freshStageAfterFirst(first);
        landOn(c.square);
        ASSERT_EQ(m_player->getStateMachine()->getCurrentState(), PlayerState::ANSWERING);
        auto* dialog = open<DialogQuestionTimeAttack>("DIALOG_QUESTION_TIMEATTACK");
        ASSERT_NE(dialog, nullptr);
        untilAnswering();
        c.right ? clickRight(*dialog) : clickWrong(*dialog);
        frames(4500);
        ASSERT_FALSE(dialogOpen());
        // Picks the counter that fits the answer given. It must stand at exactly 1, which the
        // fresh stage for each case makes possible.
        EXPECT_EQ((c.right ? m_player->rightCount : m_player->wrongCount)[0], 1);
        EXPECT_EQ(m_player->hasWedge(0), c.wedge);
        EXPECT_EQ(m_player->wedgeCount(), c.wedge ? 1 : 0);
    }
}

TEST_F(DialogQuestionTest, TheCardArrivesWithTheWedgeSoundOnlyOnAWedgeSquareWhoseQuestionsWedgeIsMissing)
{
    struct Case {
        int32_t square;
        bool ownsWedge; // of the question's category, geography
        const char* sound;
    };
    const Case cases[] = {
        {4, false, "SOUND_QUESTION_SHOW_WEDGE"},
        {5, false, "SOUND_QUESTION_SHOW_WEDGE"}, // another category's wedge square
        {4, true, "SOUND_QUESTION_SHOW"},
        {1, false, "SOUND_QUESTION_SHOW"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "square " << c.square << (c.ownsWedge ? ", wedge owned" : ""));
        freshStageAfterFirst(first);
        landOn(c.square);
        // Set after the walk and before the card opens, so the card finds the wedge as the case
        // wants it when it picks its sound.
        m_player->setWedge(0, c.ownsWedge);
        takePlayed();
        auto* dialog = open<DialogQuestionTimeAttack>("DIALOG_QUESTION_TIMEATTACK");
        ASSERT_NE(dialog, nullptr);
        const Ref<DialogQuestion> kept(dialog);
        // The fade takes 100 ms. After 90 the card is still on its way and silent; the next 30
        // bring it to 120, by which time one sound must have started.
        frames(90);
        EXPECT_EQ(takePlayed(), Sounds{}) << "not before the card has arrived";
        frames(30);
        EXPECT_EQ(takePlayed(), Sounds{c.sound});
    }
}

// Questions of the test's own, laid out with fonts whose lines are 20 pixels
// high in the definition's font and 16, 12 and 8 in the fitting fonts of
// sizes 11, 10 and 9; answer bars 5 apart.
class DialogQuestionLayoutTest : public DialogQuestionTest {
protected:
    // The y of LABEL_QUESTION in components(). The expected rows are worked out from it, so the
    // two must be changed together.
    static constexpr int32_t kQuestionY = 88;
    static constexpr int32_t kAnswerOffset = 5;

    // The base SetUp must come first, as it creates the resource manager that the font section is
    // added to. The fonts go in under the names for sizes 11, 10 and 9, and the index 11 - size
    // puts them in the order in which they are tried: 0, 1, 2.
    void SetUp() override
    {
        DialogQuestionTest::SetUp();
        s_gameConstants.questionOffset = 10;
        s_gameConstants.answerOffset = kAnswerOffset;
        Ref<Node> entry = new Node("", "Section");
        entry->add(new tessaly2::Value("name", std::string("default"), true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        tessaly2::ResourceManager::instance()->addSection(section.get());
        for (const auto& [size, lineHeight] : {std::pair{11, 16}, std::pair{10, 12}, std::pair{9, 8}}) {
            m_fitFonts[static_cast<size_t>(11 - size)] = font(lineHeight);
            section->addResource("FONT_VAG_MASK" + std::to_string(size),
                                 new korvane::testing::PresetResource(m_fitFonts[static_cast<size_t>(11 - size)].get()));
        }
    }

    // These two constants are global and the base SetUp does not set them, so left as they are
    // they would shift the rows in tests that run later.
    void TearDown() override
    {
        s_gameConstants.questionOffset = 0;
        s_gameConstants.answerOffset = 0;
        DialogQuestionTest::TearDown();
    }

    static Ref<tessaly2::FontData> font(int32_t lineHeight)
    {
        // No padding above or below, so a text's height is just its lines times the line height:
        // three lines in the font of 20 are 60.
        return korvane::testing::makeSyntheticFont({.size = lineHeight, .lineHeight = lineHeight, .topPad = 0,
                                                    .bottomPad = 0});
    }

    // The card asking `question`, its labels in the definition's font, until
    // the answers can be clicked.
    DialogQuestion* ask(Question& question)
    {
        tessaly2::Dialog* made = m_game->getDialog(true, "", "DIALOG_QUESTION_TIMEATTACK");
        auto* dialog = tessaly2::kindCast<DialogQuestion>(made);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        DialogQuestion::setCurrentQuestion(&question);
        m_game->openDialog(dialog);
        // The fonts are set after opening and before the first frame, so that the layout made on
        // the way to answering measures the labels with them.
        dialog->getQuestionLabel()->setFont(m_definitionFont.get());
        for (int32_t i = 0; i < DialogQuestion::kSlotCount; ++i)
            dialog->getAnswerLabel(i)->setFont(m_definitionFont.get());
        untilAnswering();
        return dialog;
    }

    // A text of that many lines.
    static std::wstring lines(int32_t count)
    {
        std::wstring text = L"line";
        // Adds a backslash and an n as two characters, the way a line break is written in the
        // question texts, and not a newline character. A count of 3 gives three times "line" with
        // two breaks; a count below 1 still gives one line.
        for (int32_t i = 1; i < count; ++i)
            text += L"\\nline";
        return text;
    }

    static Ref<Question> question(const std::wstring& text, std::vector<std::wstring> answers)
    {
        Ref<Question> made = new Question(QuestionSet::Adult, Category{0}, 1, text);
        // The order matters: the first answer gets id 0 and is the right one.
        for (std::wstring& answer : answers)
            made->addAnswer(std::move(answer));
        return made;
    }

    Ref<tessaly2::FontData> m_definitionFont = font(20);
    std::array<Ref<tessaly2::FontData>, 3> m_fitFonts; // sizes 11, 10, 9
};

TEST_F(DialogQuestionLayoutTest, AShortQuestionsFirstRowStandsAt155AndATallOnesBelowIt)
{
    struct Case {
        int32_t questionLines;
        int32_t firstRow;
    };
    // 1 line: 88 + 20 + 10 is above 155. 3 lines: 88 + 60 + 10. 5 lines are
    // 100 high, 80 at size 11 and 60 at size 10.
    const Case cases[] = {{1, 155}, {3, 158}, {5, 158}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.questionLines << " lines");
        const Ref<Question> asked = question(lines(c.questionLines), {L"a", L"b", L"c", L"d"});
        DialogQuestion* dialog = ask(*asked);
        ASSERT_NE(dialog, nullptr);
        const Ref<DialogQuestion> kept(dialog);
        const int32_t step = dialog->getAnswerButton(0)->getHeight() + kAnswerOffset;
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(dialog->getAnswerButton(i)->getY(), c.firstRow + i * step) << "slot " << i;
            EXPECT_TRUE(dialog->getAnswerButton(i)->isVisible());
        }
        // Clears the card without answering it. The frame lets the scene drop it before the next
        // case opens its own.
        tessaly2::Dialog::dispose(dialog);
        frame();
    }
}

TEST_F(DialogQuestionLayoutTest, AnAnswerStartingWithAFullStopTakesNoRowAndCannotBeClicked)
{
    // The full stop belongs to the answer with id 1. The shuffle decides its slot, so the loop
    // finds it through the answer order and not by position.
    const Ref<Question> asked = question(L"Which?", {L"right", L".hidden", L"wrong", L"also wrong"});
    DialogQuestion* dialog = ask(*asked);
    ASSERT_NE(dialog, nullptr);
    const Ref<DialogQuestion> kept(dialog);
    int32_t row = 155;
    int32_t shown = 0;
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(::testing::Message() << "slot " << i);
        tessaly2::Button* button = dialog->getAnswerButton(i);
        const bool hidden = dialog->getAnswerOrder()[static_cast<size_t>(i)] == 1;
        EXPECT_EQ(button->isVisible(), !hidden);
        EXPECT_EQ(dialog->getAnswerLabel(i)->isVisible(), !hidden);
        EXPECT_EQ(button->isEnabled(), !hidden);
        if (hidden)
            continue;
        EXPECT_EQ(button->getY(), row) << "the rows close up over the hidden answer";
        // Moves on for visible answers only. With the hidden one in slot 1, slot 2 is expected
        // exactly one step below slot 0.
        row += button->getHeight() + kAnswerOffset;
        ++shown;
    }
    EXPECT_EQ(shown, 3);
}

TEST_F(DialogQuestionLayoutTest, ALongTextStepsThroughTheFontsOfSizes11To9UntilItFits)
{
    struct Case {
        int32_t lines;
        int32_t steps; // 0: the definition's font kept
    };
    // An answer fits below 50: 3 lines are 60, then 48 at size 11; 4 lines
    // 80, 64, then 48 at 10; 6 lines reach 48 only at 9; 9 lines never fit.
    const Case cases[] = {{2, 0}, {3, 1}, {4, 2}, {6, 3}, {9, 3}};
    // Six lines measure 120, 96, 72 and then 48, so the third step is the first to fit. Nine lines
    // are still 9 * 8 = 72 at size 9 and stay there, which is why the height is not checked for
    // them.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines");
        const Ref<Question> asked = question(L"Which?", {lines(c.lines), L"b", L"c", L"d"});
        DialogQuestion* dialog = ask(*asked);
        ASSERT_NE(dialog, nullptr);
        const Ref<DialogQuestion> kept(dialog);
        tessaly2::Label* label = dialog->getAnswerLabel(dialog->getAnswerCorrect());
        EXPECT_EQ(label->getFont(), c.steps == 0 ? m_definitionFont.get() : m_fitFonts[static_cast<size_t>(c.steps - 1)].get());
        // The tag holds the number of steps taken, 0 to 3, and must agree with the font chosen.
        EXPECT_EQ(label->getTag(), c.steps);
        if (c.lines < 9) {
            EXPECT_LT(label->getHeight(), 50);
        }
        tessaly2::Dialog::dispose(dialog);
        frame();
    }
}

TEST_F(DialogQuestionTest, TheShuffleComesFromTheGamesGenerator)
{
    std::vector<std::vector<int32_t>> orders;
    for (int i = 0; i < 2; ++i) {
        // Seeded again right before each opening. Equal orders then mean that the shuffle draws
        // from this generator; another source of chance would not follow the seed.
        Random::instance()->setSeed(99);
        auto* dialog = open<DialogQuestionTimeAttack>("DIALOG_QUESTION_TIMEATTACK");
        ASSERT_NE(dialog, nullptr);
        const Ref<DialogQuestion> kept(dialog);
        untilAnswering();
        orders.push_back(dialog->getAnswerOrder());
        clickRight(*dialog);
        frames(4500);
    }
    EXPECT_EQ(orders[0], orders[1]);
}

TEST_F(DialogQuestionTest, BonusRoundOfFiveRightAnswersMultipliesOneToFiveAndEndsTheGameOnce)
{
    struct Case {
        const char* name;
        int32_t wrongAt; // the answer (0-4) given wrong; -1 none
        int32_t recorded;
        int32_t run;
        std::vector<int32_t> multipliers;
    };
    // A wrong second answer ends the round with two answers recorded, one right and one wrong, and
    // puts the run back to 0. Five right ones leave it at 5.
    const Case cases[] = {
        {"five right", -1, 5, 5, {1, 2, 3, 4, 5}},
        {"wrong second", 1, 2, 0, {1}},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStageAfterFirst(first);
        // If the run of 3 were carried into the round, the first multiplier would be 4 instead of
        // 1.
        m_player->run = 3; // the round starts its own run
        // Made after the fresh stage, since the event hub is destroyed and created again with it
        // and a log has to listen to the new one.
        auto log = std::make_unique<korvane::testing::EventLog>();
        auto* dialog = open<DialogBonus>("DIALOG_BONUS");
        ASSERT_NE(dialog, nullptr);
        Ref<DialogBonus> kept(dialog);
        frames(300);
        EXPECT_FALSE(DialogQuestion::s_timeRunning) << "the round waits for the hint button";
        DialogBonus::onBonusHintClicked(dialog, *dialog->findComponent("BUTTON_BONUSHINT"));
        std::vector<int32_t> multipliers;
        for (int k = 0; k < 5; ++k) {
            untilAnswering();
            EXPECT_EQ(dialog->getQuestionNumber(), k);
            if (k == c.wrongAt) {
                clickWrong(*dialog);
                break;
            }
            // 8000 of 10000 ms is 80 percent, which the table scores 400. Dividing the score by
            // 400 gives back the multiplier: the third right answer scores 1200 and yields 3.
            DialogQuestion::s_timeLeft = 8000; // 400 points a question
            clickRight(*dialog);
            multipliers.push_back(dialog->getScore() / 400);
            frames(3100);
        }
        frames(3000);
        EXPECT_FALSE(dialogOpen());
        EXPECT_EQ(multipliers, c.multipliers);
        EXPECT_EQ(m_player->rightCount[0] + m_player->wrongCount[0], c.recorded);
        EXPECT_EQ(m_player->run, c.run);
        // The last reference is dropped and a frame run before the log is read, so that a second
        // GAME_OVER from the dialog's end would be counted too.
        kept = nullptr;
        frame();
        const std::vector<std::string> lines = log->take();
        log.reset();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.starts_with("GAME_OVER"); }),
                  1);
    }
}

TEST_F(DialogQuestionTest, SavingAnOpenQuestionAndLoadingItRoundTripsExactly)
{
    for (const bool bonus : {false, true}) {
        SCOPED_TRACE(bonus ? "bonus" : "question");
        const char* name = bonus ? "DIALOG_BONUS" : "DIALOG_QUESTION_TIMEATTACK";
        Ref<Node> saved = new Node("", "State");
        {
            auto* dialog = open<DialogQuestionTimeAttack>(name, 2);
            ASSERT_NE(dialog, nullptr);
            const Ref<DialogQuestion> kept(dialog);
            // A bonus round does not start its first question until the hint button is pressed, so
            // there would be no running timer to save.
            if (bonus)
                DialogBonus::onBonusHintClicked(static_cast<DialogBonus*>(dialog),
                                                *dialog->findComponent("BUTTON_BONUSHINT"));
            untilAnswering();
            frames(1230);
            dialog->saveState(*saved);
            tessaly2::Dialog::dispose(dialog);
        }
        const int32_t left = saved->getValue("timeLeft")->toInt();
        // 1230 ms are 123 whole frames, which leaves 8770.
        EXPECT_EQ(left, kAnswerTime - 1230);
        // Built straight from the definition and not opened. No frame runs between loading and
        // saving again, so the two states can be compared without the timer having moved.
        const Ref<DialogQuestion> restored = tessaly2::ObjectFactory::createObjectOfKind<DialogQuestion>(
            *tessaly2::DialogLibrary::instance()->findDialogDefinition(name));
        ASSERT_NE(restored, nullptr);
        ASSERT_TRUE(restored->loadState(*saved));
        EXPECT_TRUE(restored->isRestored());
        EXPECT_EQ(DialogQuestion::s_timeLeft, left);
        Ref<Node> resaved = new Node("", "State");
        restored->saveState(*resaved);
        // Checks that every entry saved is there again, but compares contents for plain values
        // alone. The answer order is a nested list and is read out by the lambda below.
        for (const auto& [id, value] : saved->childrenById()) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(resaved->hasChild(id));
            if (value->isValue()) {
                EXPECT_EQ(resaved->getValue(id)->toString(), tessaly2::asValue(value.get()).toString());
            }
        }
        const auto order = [](const Node& node) {
            std::vector<int32_t> ids;
            for (const auto& entry : static_cast<tessaly2::Vector*>(node.getChild("answerOrder"))->children())
                ids.push_back(tessaly2::asNode(entry.get()).getValue("answerId")->toInt());
            return ids;
        };
        EXPECT_EQ(order(*resaved), order(*saved));
        EXPECT_EQ(order(*saved).size(), 4u);
    }
}

TEST_F(DialogQuestionTest, MalformedStatesAreRefusedOrMendedWithoutACrash)
{
    // Left waiting for its hint button, so its first question has not been laid out. That is why
    // the unedited state carries an empty answer order.
    auto* source = open<DialogBonus>("DIALOG_BONUS");
    ASSERT_NE(source, nullptr);
    const Ref<DialogBonus> kept(source);

    using Edit = void (*)(Node&);
    struct Case {
        const char* name;
        Edit edit;
        bool accepted;
        std::vector<int32_t> order; // empty: reshuffled at layout
        int32_t questionNumber;
    };
    const Case cases[] = {
        {"as saved", [](Node&) {}, true, {}, 0},
        {"set 2", [](Node& n) { n.removeChild("questionSet"); n.add(new tessaly2::Value("questionSet", 2)); }, false,
         {}, 0},
        {"category 6",
         [](Node& n) { n.removeChild("questionCategory"); n.add(new tessaly2::Value("questionCategory", 6)); }, false,
         {}, 0},
        {"position past the deck",
         [](Node& n) { n.removeChild("questionId"); n.add(new tessaly2::Value("questionId", 4)); }, false, {}, 0},
        {"seven categories",
         [](Node& n) {
             auto* list = static_cast<tessaly2::Vector*>(n.getChild("questionCategoryList"));
             for (int i = 0; i < 2; ++i)
                 static_cast<Node*>(list->add(new Node("", "Category")))->add(new tessaly2::Value("categoryId", 1, true));
         },
         false, {}, 0},
        {"a category of 9",
         [](Node& n) {
             auto* list = static_cast<tessaly2::Vector*>(n.getChild("questionCategoryList"));
             tessaly2::asNode(list->get(3)).removeChild("categoryId");
             tessaly2::asNode(list->get(3)).add(new tessaly2::Value("categoryId", 9, true));
         },
         false, {}, 0},
        {"answer id 9",
         [](Node& n) {
             // An order naming an answer that cannot be shown is dropped as a whole and the state
             // still accepted, whereas the valid permutation in the next case has to come back
             // unchanged.
             n.removeChild("answerOrder");
             auto* list = static_cast<tessaly2::Vector*>(n.add(new tessaly2::Vector("answerOrder")));
             for (int id : {0, 1, 9, 3})
                 static_cast<Node*>(list->add(new Node("", "Answer")))->add(new tessaly2::Value("answerId", id, true));
         },
         true, {}, 0},
        {"a permutation",
         [](Node& n) {
             n.removeChild("answerOrder");
             auto* list = static_cast<tessaly2::Vector*>(n.add(new tessaly2::Vector("answerOrder")));
             for (int id : {2, 0, 3, 1})
                 static_cast<Node*>(list->add(new Node("", "Answer")))->add(new tessaly2::Value("answerId", id, true));
         },
         true, {2, 0, 3, 1}, 0},
        {"question number -3",
         [](Node& n) { n.removeChild("questionNum"); n.add(new tessaly2::Value("questionNum", -3)); }, true, {}, 0},
        {"question number 9",
         [](Node& n) { n.removeChild("questionNum"); n.add(new tessaly2::Value("questionNum", 9)); }, true, {}, 4},
        {"time left past the time given",
         [](Node& n) { n.removeChild("timeLeft"); n.add(new tessaly2::Value("timeLeft", 99999)); }, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Node> copy = new Node("", "State");
        // Saves afresh for each case, so that an edit does not carry over into the next.
        source->saveState(*copy);
        c.edit(*copy);
        const Ref<DialogBonus> dialog = tessaly2::ObjectFactory::createObjectOfKind<DialogBonus>(
            *tessaly2::DialogLibrary::instance()->findDialogDefinition("DIALOG_BONUS"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->loadState(*copy), c.accepted);
        EXPECT_EQ(dialog->isRestored(), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(dialog->getAnswerOrder(), c.order);
        EXPECT_EQ(dialog->getQuestionNumber(), c.questionNumber);
        EXPECT_GE(DialogQuestion::s_timeLeft, 0);
        // Holds for every accepted state and matters most for the last case, where 99999 ms left
        // must be brought down to no more than the time given.
        EXPECT_LE(DialogQuestion::s_timeLeft, DialogQuestion::s_timeInitial);
        for (int32_t category : dialog->getCategories())
            EXPECT_TRUE(isValid(Category{category}));
    }
}

TEST_F(DialogQuestionTest, TheCardQueuesItsHintsOnceItHasFlownInAndTakesInputNotBefore)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // The path of the hints file is relative, so the test works from the scratch folder and goes
    // back at its end.
    std::filesystem::current_path(m_folder.path());
    std::filesystem::create_directories(m_folder / "media/properties");
    korvane::testing::writeBytes(m_folder / HintManager::kHintsFile,
                                 R"(<hints><Vector id="hints"><Hint dialog="DIALOG_QUESTION_TIMEATTACK"/>
                                    <Hint dialog="DIALOG_BONUS"/></Vector></hints>)");
    HintManager& hints = *HintManager::create();
    // The number is the hint's position in the file just written: 0 for the question card, 1 for
    // the bonus round.
    const std::pair<const char*, int32_t> kinds[] = {{"DIALOG_QUESTION_TIMEATTACK", 0}, {"DIALOG_BONUS", 1}};
    for (const auto& [name, hint] : kinds) {
        SCOPED_TRACE(name);
        auto* dialog = open<DialogQuestion>(name);
        ASSERT_NE(dialog, nullptr);
        const Ref<DialogQuestion> kept(dialog);
        int32_t framesToInput = 0;
        // Stops after 100 frames, so a card that never takes input fails on the queue below
        // instead of looping for ever. The count must come out above 0, or the card would have
        // taken input from the start.
        for (; framesToInput < 100 && !dialog->isEnabled(); ++framesToInput) {
            EXPECT_TRUE(hints.getQueue().empty()) << "frame " << framesToInput << ", still flying in";
            frame();
        }
        EXPECT_GT(framesToInput, 0);
        EXPECT_EQ(hints.getQueue(), (std::vector<int32_t>{hint}));
        frames(100);
        EXPECT_EQ(hints.getQueue().size(), 1u) << "once";
        // Empties the queue, since the next kind of card begins by expecting no hint in it.
        while (!hints.getQueue().empty())
            hints.showHint(hints.getQueue().front()); // no bubble here: dropped
        m_game->closeAllDialogs();
        frame();
    }
    HintManager::destroy();
    std::filesystem::current_path(previous);
}

// A saved state of a question whose timer has run for the largest 32-bit
// number of milliseconds (a damaged or a forged state): the restored timer
// runs on and holds there, the answer is scored, and the profile's deck
// position at its largest is not wrapped when the card has gone.
TEST_F(DialogQuestionTest, AStateAtTheLimitsOfTheNumbersPlaysOnWithoutWrapping)
{
    constexpr int32_t kMax = INT32_MAX;
    Ref<Node> saved = new Node("", "State");
    {
        auto* dialog = open<DialogQuestionTimeAttack>("DIALOG_QUESTION_TIMEATTACK");
        ASSERT_NE(dialog, nullptr);
        const Ref<DialogQuestion> kept(dialog);
        untilAnswering();
        dialog->saveState(*saved);
        tessaly2::Dialog::dispose(dialog);
    }
    // The old entry is removed first, so that the largest value replaces it. With timePassed at
    // INT32_MAX, one more frame of 10 ms would overflow a plain 32-bit sum.
    for (const char* id : {"timeInitial", "timePassed", "timeLeft", "score"}) {
        saved->removeChild(id);
        saved->add(new tessaly2::Value(id, kMax));
    }
    frame(); // the first card leaves the scene and reports
    // Set after the first card has gone, so that its report cannot move the position afterwards.
    m_profile->deckIndexes[0] = kMax;
    // Ann has rolled and moved onto a plain square, and is asked.
    landOn(1);
    ASSERT_EQ(m_player->getStateMachine()->getCurrentState(), PlayerState::ANSWERING);

    {
        // Built as the game scene builds it, so that it disposes of itself.
        const Ref<DialogQuestionTimeAttack> dialog =
            tessaly2::kindCast<DialogQuestionTimeAttack>(m_game->getDialog(true, "", "DIALOG_QUESTION_TIMEATTACK"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->loadState(*saved));
        m_game->openDialog(dialog.get());
        frames(500);
        EXPECT_EQ(DialogQuestion::s_timePassed, kMax);
        EXPECT_EQ(CurrentQuestion::instance().getShownTime(), kMax);
        EXPECT_LT(DialogQuestion::s_timeLeft, kMax);
        // At most 500 ms have been taken off by now, so the time left lies less than 1000 below
        // the maximum: the timer still runs although the time passed holds.
        EXPECT_GT(DialogQuestion::s_timeLeft, kMax - 1000);
        clickRight(*dialog);
        EXPECT_EQ(dialog->getResult(), QuestionResult::Right);
        // The saved score was the maximum as well and must be replaced, not added to. Nearly 100
        // percent of the time is left, which is the section worth 400, and the run counts 1.
        EXPECT_EQ(dialog->getScore(), 400) << "nearly all of the time left";
        frames(4000);
        EXPECT_FALSE(dialogOpen());
    }
    // The report of the card that has gone.
    EXPECT_EQ(m_player->rightCount[0], 1);
    EXPECT_EQ(m_player->totalScore, 400);
    // Going on to the next question would add 1 and wrap to a negative position; it has to stay at
    // the maximum.
    EXPECT_EQ(m_profile->deckIndexes[0], kMax);
}
