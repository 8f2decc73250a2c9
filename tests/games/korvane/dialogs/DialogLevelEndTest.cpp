/*
 * Tests the dialogs that close a game: the time-attack and plain level ends, with their figures,
 * shout, stars, sparkles, tokens and sounds, and the advertisement that follows them. A shared
 * fixture builds a board stage from the XML below, fills the resource sections with single-colour
 * images and very short sounds, and fixes the game constants and the random seed, so that pixels,
 * counts and times can be compared exactly. A test typically starts a game, opens a dialog, steps
 * frames by hand and then reads labels, sprites, host commands or sound events. A game has to be
 * started before the fixture's open(), which takes its ranking from the players GameFlow holds.
 */
#include "dialogs/DialogLevelEnd.h"

#include "DialogStage.h"
#include "PresetResource.h"
#include "SoundFixtures.h"
#include "core/Section.h"
#include "dialogs/DialogAdvertisement.h"
#include "dialogs/DialogLevelEndTimeAttack.h"
#include "screens/Particle.h"
#include "graphics/Canvas.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/HintManager.h"
#include "rules/Random.h"
#include "scene/Sprite.h"
#include "sound/SoundSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using korvane::DialogAdvertisement;
using korvane::DialogLevelEnd;
using korvane::DialogLevelEndTimeAttack;
using korvane::GamePlayer;
using korvane::testing::DialogStage;
using korvane::testing::ScreenStage;
using tessaly2::Ref;

namespace {

// The token of colour c is filled with this value plus c, so a single pixel is enough to tell
// which colour's token was copied.
constexpr uint32_t kTokenColor = 0xFF204060u;
constexpr int32_t kTokenW = 20, kTokenH = 24;
// The continue button, in screen pixels: the dialog is not centred.
constexpr int32_t kContinueX = 10, kContinueY = 200;
constexpr int32_t kAdvertOkX = 300, kAdvertGoX = 100, kAdvertButtonY = 500;

// Several numbers here are relied on below: the STATTICKER step of 3, the UIPLAYER_TOKEN position
// (4, 2) that wedge slots are measured from, and the sparkle durations of 400 and 300. The TOKEN
// sprites have no image of their own, so a null image in a test means that the token was not
// filled.
const char* const kDefinitions = R"(
<LabelTicker id="SCORETICKER" type="value" add="700" interval="16"/>
<LabelTicker id="STATTICKER" type="value" add="3" interval="16" dot="false"/>
<Sprite id="UIPLAYER_TOKEN" x="4" y="2"/>
<DialogLevelEndTimeAttack id="DIALOG_LEVELENDTIMEATTACK" width="300" height="260">
  <Vector id="components">
    <Sprite name="SHOUTHIGHLIGHT" alpha="0"/><Sprite name="SHOUT" alpha="0"/>
    <Label name="LABEL_SCORE" alpha="0"/><Label name="LABEL_SCORE_VALUE" alpha="0"/>
    <Label name="LABEL_ANSWERED" alpha="0"/><Label name="LABEL_ANSWERED_VALUE" alpha="0"/>
    <Label name="LABEL_ANSWEREDRIGHT" alpha="0"/><Label name="LABEL_ANSWEREDRIGHT_VALUE" alpha="0"/>
    <Label name="LABEL_PERCENTAGE" alpha="0"/><Label name="LABEL_PERCENTAGE_VALUE" alpha="0"/>
    <Sprite name="BANNER_GLOW"/><Sprite name="BANNER" image="BANNER" section="testdialogs" anchorpoint="center"/>
    <Sprite name="TOKEN0" alpha="0"/><Sprite name="TOKEN1"/>
    <Button name="BUTTON_CLICKTOCONTINUE" image="BUTTON" section="testdialogs" x="10" y="200" alpha="0"/>
  </Vector>
</DialogLevelEndTimeAttack>
<ParticleEngine id="ENDLEVEL_SPARKLES" ParticleInterval="50" OverallDuration="400" ParticleDuration="300"
                FadeInDuration="-1" FadeOutDuration="-1">
  <Vector id="particles"><Particle width="2" height="2"/></Vector>
</ParticleEngine>
<DialogLevelEnd id="DIALOG_LEVELENDSOLITAIRE" width="300" height="260">
  <Vector id="components">
    <Sprite name="TOKEN0"/><Sprite name="TOKEN1"/>
    <Button name="BUTTON_CLICKTOCONTINUE" image="BUTTON" section="testdialogs" x="10" y="200"/>
  </Vector>
</DialogLevelEnd>
<DialogAdvertisement id="DIALOG_ADVERT" width="800" height="600">
  <Vector id="components">
    <Sprite name="FLIPIMAGES" image="SLIDES" section="testdialogs" x="100" y="60"/>
    <Button name="BUTTON_GO" image="BUTTON" section="testdialogs" x="100" y="500"/>
    <Button name="BUTTON_OK" image="BUTTON" section="testdialogs" x="300" y="500"/>
  </Vector>
</DialogAdvertisement>)";

Ref<tessaly2::MemorySurface32> image(int32_t w, int32_t h, uint32_t argb)
{
    return korvane::testing::makeSurface32(w, h, argb);
}

// A ticker of the test's own: one up a frame.
class StepTicker : public tessaly2::GameNode {
public:
    StepTicker(tessaly2::Label& label, std::wstring suffix, int32_t target, tessaly2::GameNode* owner,
               DialogLevelEndTimeAttack::Arrived arrived)
        : m_label(label), m_suffix(std::move(suffix)), m_target(target), m_owner(owner), m_arrived(arrived)
    {
    }
    void update(int32_t) override
    {
        // A target of 0 returns here from the first frame on, so the ticker neither writes the
        // label nor reports an arrival for it.
        if (m_value >= m_target)
            return;
        // The value is raised before it is shown, so the first text written is 1; a 0 on the label
        // was put there by someone else.
        m_label.setText(std::to_wstring(++m_value) + m_suffix);
        // Reported once, as later updates stop at the check above. The call comes last, and no
        // member is touched after it, so the receiver is free to drop the ticker.
        if (m_value == m_target)
            m_arrived(m_owner, this);
    }

private:
    // Only a reference: the label has to outlive the ticker.
    tessaly2::Label& m_label;
    std::wstring m_suffix;
    int32_t m_value = 0;
    int32_t m_target;
    tessaly2::GameNode* m_owner;
    DialogLevelEndTimeAttack::Arrived m_arrived;
};

// The board screen with one game of the players given, their dialogs on
// the test's images and the results counted by a ticker of the test's own
// when asked for.
class DialogLevelEndTest : public testing::Test {
protected:
    explicit DialogLevelEndTest(std::map<std::string, std::string> parameters = {})
        : stage(kDefinitions, std::move(parameters))
    {
        korvane::registerDialogClasses();
        korvane::s_gameConstants.dialogFadeTime = DialogStage::kFadeTime;
        // With frames of 16 ms this gives a tick every fourth frame at most, since three frames
        // make 48 ms and four make 64.
        korvane::s_gameConstants.levelEndSoundScoreInterval = 60;
        korvane::s_gameConstants.starMaxAmount = 6;
        korvane::s_gameConstants.starLineDuration = 1000;
        korvane::s_gameConstants.starAlphaDuration = 200;
        // Equal bounds still form a valid range, of the one distance 10; the star tests below show
        // that a minimum above the maximum makes no stars.
        korvane::s_gameConstants.starDeltaXMin = 10;
        korvane::s_gameConstants.starDeltaXMax = 10;
        // A fixed seed makes the random choices repeat from run to run. The destructor destroys
        // the generator again, so that each test begins with a new one.
        korvane::Random::create(7);
        // Stored without a space; the tests expect " %" after the number, so the gap comes from
        // the dialog.
        tessaly2::ConstantRegistry::storeText(
            *Ref<tessaly2::Value>(new tessaly2::Value("TEXT_GLOBAL_SIGNS_PERCENTAGE", std::wstring(L"%"))));
        // Without a lookup no wedges are placed and a filled token is a plain copy of its colour's
        // image. The wedge test installs a lookup of its own.
        DialogLevelEnd::setWedgeSlotLookup(nullptr);
        stage.stage.addImages("testdialogs", {{"BUTTON", button.get()}, {"BANNER", banner.get()},
                                              {"SLIDES", slides.get()}});
        std::vector<std::pair<const char*, tessaly2::Object*>> tokens;
        for (int32_t c = 0; c < 6; ++c) {
            tokenImages.push_back(image(kTokenW, kTokenH, kTokenColor + static_cast<uint32_t>(c)));
            // The shifted bit gives each of the six wedges a colour of its own, for instance 0x10
            // for wedge 0 and 0x100 for wedge 4, so a pixel shows which wedge lies on top.
            wedgeImages.push_back(image(6, 4, 0xFF000000u | (0x10u << c)));
            names.push_back(std::string(DialogLevelEnd::kTokenImage) + std::to_string(c));
            names.push_back(std::string(DialogLevelEnd::kWedgeImage) + std::to_string(c));
        }
        // A second loop, because c_str() pointers are kept here: taken while names was still
        // growing, they could be left dangling when the vector moves its strings. Tokens sit at
        // the even places and wedges at the odd ones, so colour 3 uses names[6] and names[7].
        for (size_t c = 0; c < 6; ++c) {
            tokens.emplace_back(names[2 * c].c_str(), tokenImages[c].get());
            tokens.emplace_back(names[2 * c + 1].c_str(), wedgeImages[c].get());
        }
        stage.stage.addImages("dialogs", tokens);
        // Both star ids share one picture, so that starCount can recognise a star by comparing a
        // single pointer.
        const Ref<tessaly2::Section> scenegame = stage.stage.resources->findSection("scenegame");
        for (const auto& [id, picture] : {std::pair{"STAR_LEFT", star.get()}, std::pair{"STAR_RIGHT", star.get()},
                                          std::pair{"SHOUT_FANTASTIC", fantastic.get()},
                                          std::pair{"SHOUT_TOOBAD", tooBad.get()}})
            scenegame->addResource(id, new korvane::testing::PresetResource(picture));
        game().closeDialog(game().findCachedDialog("DIALOG_GAMESETUPTIMEATTACK"));
        tessaly2::ResourceManager& resources = *stage.stage.resources;
        // The temporary Ref lets go of the section at the end of this statement, which is why the
        // section is looked up again by name before the sounds are added.
        resources.addSection(Ref<tessaly2::Section>(new tessaly2::Section(*sectionEntry("sounds"))).get());
        const Ref<tessaly2::Section> sounds = resources.findSection("sounds");
        for (const char* id : kSounds) {
            // The file is named after the sound's id, and takePlayed relies on that to turn an
            // event's source back into an id.
            const std::string path = stage.stage.folder.file(id);
            // 441 mono samples at 44100 a second make a sound of 10 ms, shorter than one frame.
            korvane::testing::writeBytes(path, korvane::testing::wavBytes(std::vector<int16_t>(441, 8000), 1, 44100));
            Ref<tessaly2::SoundSample> sample = new tessaly2::SoundSample;
            // An EXPECT, because the ASSERT macros return from the function and cannot be used in
            // a constructor.
            EXPECT_EQ(tessaly2::SoundSample::load(sample.get(), path, tessaly2::kStorageFile,
                                                  tessaly2::kSoundSampleMode),
                      0);
            sounds->addResource(id, new korvane::testing::PresetResource(sample.get()));
        }
    }

    static constexpr const char* kSounds[] = {"SOUND_GAME_SCORE", "SOUND_GAME_WON", "SOUND_GAME_GAMEOVER"};

    static Ref<tessaly2::Node> sectionEntry(const char* name)
    {
        Ref<tessaly2::Node> entry = new tessaly2::Node("", "Section");
        entry->add(new tessaly2::Value("name", name, true));
        return entry;
    }

    // How often each sound has started since the last call.
    std::map<std::string, int32_t> takePlayed()
    {
        // A sound that did not start gets no entry at all, so comparing the whole map with an
        // expected one also proves that the other sounds stayed silent.
        std::map<std::string, int32_t> played;
        for (const tessaly2::platform::SoundEvent& event : stage.stage.soundCard.output().events()) {
            for (const char* id : kSounds)
                if (event.kind == tessaly2::platform::SoundEventKind::Start &&
                    event.source == stage.stage.folder.file(id))
                    ++played[id];
        }
        // Clearing the log is what makes the next call count from here; a test that reads every
        // frame gets the starts of that one frame.
        stage.stage.soundCard.output().clearEvents();
        return played;
    }

    // The figures count one up a frame.
    static void countOneAFrame()
    {
        // The maker is a static hook, so it has to be set before the dialog starts to count, and
        // it stays set until the destructor puts the game's own back.
        DialogLevelEndTimeAttack::setTickerMaker(
            [](const std::string&, tessaly2::Label& label, const std::wstring& suffix, int32_t target,
               tessaly2::GameNode* owner, DialogLevelEndTimeAttack::Arrived arrived) -> tessaly2::GameNode* {
                return new StepTicker(label, suffix, target, owner, arrived);
            });
    }

    ~DialogLevelEndTest() override
    {
        // Both hooks are static and would otherwise carry over into the next test in the same
        // process.
        DialogLevelEnd::setWedgeSlotLookup(gameWedgeSlot);
        DialogLevelEndTimeAttack::setTickerMaker(gameTickerMaker);
        korvane::Random::destroy();
    }

    korvane::SceneGame& game() { return *stage.game; }

    // A time-attack game of these players, the first current.
    void startGame(const std::vector<GamePlayer*>& players)
    {
        Ref<korvane::PlayerList> list = new korvane::PlayerList();
        for (GamePlayer* player : players)
            list->add(player);
        Ref<korvane::GameSettings> settings = new korvane::GameSettings();
        settings->mode = korvane::GameMode::TIME_ATTACK;
        korvane::GameFlow::current()->startGame(settings.get(), new korvane::GameProgress(), list.get());
    }

    // The counts are spread over the two entries of each array, so a dialog that read only one
    // entry would show wrong figures: 29 right answers become 15 and 14, wrong ones go in the
    // first entry and timeouts in the second. Lives decide the outcome, 0 being a lost game and
    // more a won one. The score follows from the right answers, 29 giving 29000, unless a test
    // overwrites it.
    static GamePlayer* player(const char* name, int32_t right, int32_t wrong, int32_t timedOut, int32_t lives = 0)
    {
        auto* made = new GamePlayer(name, 2);
        made->rightCount = {right - right / 2, right / 2};
        made->wrongCount = {wrong, 0};
        made->timeoutCount = {0, timedOut};
        made->lives = lives;
        made->totalScore = 1000 * right;
        return made;
    }

    // Fetches the dialog through the board screen, hands it the players as its ranking in the
    // order of the player list, not by score, and opens it. No frame has run when it returns, so a
    // test can check what opening alone does.
    template <typename Kind = DialogLevelEndTimeAttack>
    Kind* open(const char* definition = "DIALOG_LEVELENDTIMEATTACK")
    {
        auto* dialog = tessaly2::kindCast<Kind>(game().getDialog(false, "", definition));
        EXPECT_NE(dialog, nullptr);
        std::vector<GamePlayer*> ranking;
        const korvane::PlayerList& players = *korvane::GameFlow::current()->getPlayers();
        for (int32_t i = 0; i < players.count(); ++i)
            ranking.push_back(players.get(i));
        DialogLevelEnd::takeRanking(*dialog, ranking);
        game().openDialog(dialog);
        return dialog;
    }

    std::wstring valueText(const DialogLevelEndTimeAttack& dialog, DialogLevelEndTimeAttack::Figure figure) const
    {
        return dialog.getValueLabel(figure)->getText();
    }

    // The stars are the sprites of the stars' image beside the banner.
    int32_t starCount(const DialogLevelEndTimeAttack& dialog) const
    {
        int32_t count = 0;
        // Walks the sibling chain, where a removed node may still be linked; hence the isRemoved
        // check. kindCast gives null for components that are not sprites, and the && stops there
        // before getImage is called.
        for (const tessaly2::GameNode* node = dialog.getComponents()->getFirstChild(); node;
             node = node->getNextSibling()) {
            const auto* sprite = tessaly2::kindCast<tessaly2::Sprite>(node);
            count += sprite && !node->isRemoved() && sprite->getImage() == star.get() ? 1 : 0;
        }
        return count;
    }

    // 20 pixels in from the button's corner is well inside its image, which is 40 wide.
    void clickContinue() { stage.click(kContinueX + 20, kContinueY + 20); }

    // The game's own, put back after each test.
    const DialogLevelEnd::WedgeSlotLookup gameWedgeSlot = DialogLevelEnd::getWedgeSlotLookup();
    // Like the lookup above, this is read by a member initialiser and so before the constructor's
    // body replaces anything. Assigning it in the body after setWedgeSlotLookup or countOneAFrame
    // would save the test's own hook instead.
    const DialogLevelEndTimeAttack::TickerMaker gameTickerMaker = DialogLevelEndTimeAttack::getTickerMaker();
    DialogStage stage;
    // Initialised before the constructor's body, which passes these images on as raw pointers. The
    // Refs keep them alive for the whole test, so they can be compared by address.
    Ref<tessaly2::MemorySurface32> button = image(40, 160, 0xFF808080u);
    Ref<tessaly2::MemorySurface32> banner = image(40, 10, 0xFF0000FFu);
    Ref<tessaly2::MemorySurface32> slides = image(60, 50, 0xFF00FF00u);
    Ref<tessaly2::MemorySurface32> star = image(8, 8, 0xFFFFFF00u);
    Ref<tessaly2::MemorySurface32> fantastic = image(30, 10, 0xFFFFD700u);
    Ref<tessaly2::MemorySurface32> tooBad = image(30, 10, 0xFF708090u);
    std::vector<Ref<tessaly2::MemorySurface32>> tokenImages;
    std::vector<Ref<tessaly2::MemorySurface32>> wedgeImages;
    std::vector<std::string> names;
};

} // namespace

namespace {

// One case: the first three fields go into the player, the last three are the texts the labels
// must end on. The percentage leaves out the sign, which the test appends.
struct Result {
    int32_t right;
    int32_t wrong;
    int32_t timedOut;
    const wchar_t* answered;
    const wchar_t* rightShown;
    const wchar_t* percentage;
};

class DialogLevelEndResultTest : public DialogLevelEndTest, public testing::WithParamInterface<Result> {
protected:
    DialogLevelEndResultTest()
    {
        // Scores on, with the seed of the form's scrambling, so that the
        // score form reaches the host.
        Ref<tessaly2::Value> seed = new tessaly2::Value("REPORT_SCRAMBLE_SEED", "4711");
        tessaly2::ConstantRegistry::storeInteger(*seed);
        tessaly2::PortalContext::create("nl", "NL", "NORMAL", "", false, true, "game", "skin", "set", "visit",
                                        "http://portal.example/games/", "", "", "", "/servlet/DataGathering",
                                        "/servlet/GameInfo", korvane::sendHostCommand, stage.stage.clock.now());
    }
};

TEST_P(DialogLevelEndResultTest, CountsTheCurrentPlayersFiguresInTurnAndEndsTheGameForThePortal)
{
    const Result& result = GetParam();
    startGame({player("Ann", result.right, result.wrong, result.timedOut, 2)});
    DialogLevelEndTimeAttack* dialog = open();
    // Checked before the first frame, so ending the game, arming the contact interval and sending
    // the command all have to happen while the dialog opens, not when the figures have finished.
    EXPECT_EQ(ScreenStage::playTimer().getGamesEnded(), 1);
    EXPECT_TRUE(tessaly2::PortalContext::instance()->isIntervalArmed());
    const auto commands = stage.stage.host.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, "localShowDocument");

    // 300 frames of 16 ms are 4.8 seconds, enough for the four figures to count one after another
    // and for the button to fade in.
    stage.stage.frames(300);
    const std::wstring percent = L" %";
    EXPECT_EQ(valueText(*dialog, DialogLevelEndTimeAttack::Answered), result.answered);
    EXPECT_EQ(valueText(*dialog, DialogLevelEndTimeAttack::Right), result.rightShown);
    EXPECT_EQ(valueText(*dialog, DialogLevelEndTimeAttack::Percentage), result.percentage + percent);
    EXPECT_TRUE(dialog->isContinueAllowed());
    EXPECT_TRUE(dialog->getContinueButton()->isEnabled());
}

// Answered is the sum of the three counts, 6 + 1 + 1 = 8, and the percentage is right over
// answered: 6 of 8 is 75 and 29 of 50 is 58. It is cut, not rounded, so 2 of 3 shows 66. With
// nothing answered it shows 0 and must not divide.
INSTANTIATE_TEST_SUITE_P(Figures, DialogLevelEndResultTest,
                         testing::Values(Result{6, 1, 1, L"8", L"6", L"75"}, Result{29, 20, 1, L"50", L"29", L"58"},
                                         Result{2, 1, 0, L"3", L"2", L"66"}, Result{0, 0, 0, L"0", L"0", L"0"}));

TEST_F(DialogLevelEndTest, ALostGameShoutsTooBadAndBurstsNoStarsWhileAWonGameDoes)
{
    startGame({player("Ann", 3, 5, 0, 0)});
    DialogLevelEndTimeAttack* lost = open();
    stage.stage.frames(120);
    EXPECT_EQ(tessaly2::kindCast<tessaly2::Sprite>(lost->findComponent("SHOUT"))->getImage(), tooBad.get());
    EXPECT_EQ(starCount(*lost), 0);
    game().closeDialog(lost);

    // The same player now counts as a winner. The second dialog comes straight from the library
    // and is given no ranking here, so the shout has to follow the current player's lives.
    korvane::GameFlow::current()->getCurrentPlayer()->lives = 1;
    auto* won = tessaly2::kindCast<DialogLevelEndTimeAttack>(
        tessaly2::DialogLibrary::instance()->createDialog("DIALOG_LEVELENDTIMEATTACK"));
    ASSERT_NE(won, nullptr);
    game().openDialog(won);
    stage.stage.frames(60);
    EXPECT_EQ(tessaly2::kindCast<tessaly2::Sprite>(won->findComponent("SHOUT"))->getImage(), fantastic.get());
    EXPECT_EQ(starCount(*won), 6);
    game().closeDialog(won);
}

TEST_F(DialogLevelEndTest, AWonGamesSparklesStartOverTheShoutWhereverTheDialogStands)
{
    startGame({player("Ann", 3, 5, 0, 1)});
    // Placed away from the origin before its results start.
    auto* won = tessaly2::kindCast<DialogLevelEndTimeAttack>(game().getDialog(false, "", "DIALOG_LEVELENDTIMEATTACK"));
    ASSERT_NE(won, nullptr);
    won->setRanking({korvane::GameFlow::current()->getCurrentPlayer()});
    // Both offsets are larger than the shout image's 30 by 10, so sparkles placed without the
    // dialog's position would miss the shout's area.
    won->setPosition(37, 21);
    game().openDialog(won);
    // Sparkles are looked for among the dialog's direct children, not in its components, where the
    // stars are found.
    const auto sparkles = [won] {
        std::vector<const korvane::Particle*> found;
        for (const tessaly2::GameNode* node = won->getFirstChild(); node; node = node->getNextSibling()) {
            if (const auto* particle = tessaly2::kindCast<korvane::Particle>(node))
                found.push_back(particle);
        }
        return found;
    };
    // Stepping one frame at a time stops at the first sparkles, so their positions are read close
    // to where they started. The limit of 200 frames keeps a failing test from looping forever.
    for (int n = 0; n < 200 && sparkles().empty(); ++n)
        stage.stage.frames(1);
    ASSERT_FALSE(sparkles().empty());
    const auto* shout = tessaly2::kindCast<tessaly2::Sprite>(won->findComponent("SHOUT"));
    // The shout's position is its centre, so half its size is taken off to get the top left
    // corner.
    const tessaly2::Rect area{shout->getAbsoluteX() - shout->getWidth() / 2,
                              shout->getAbsoluteY() - shout->getHeight() / 2, shout->getWidth(), shout->getHeight()};
    for (const korvane::Particle* particle : sparkles()) {
        EXPECT_TRUE(area.contains({particle->getAbsoluteX(), particle->getAbsoluteY()}))
            << particle->getAbsoluteX() << ", " << particle->getAbsoluteY();
    }
    // The engine runs for 400 ms and a particle lives for 300, so the last sparkle is gone after
    // about 700 ms; 60 frames are 960 ms.
    stage.stage.frames(60);
    EXPECT_TRUE(sparkles().empty()) << "the engine has ended and its sparkles have lived";
}

// Amounts and distance ranges that would divide by zero or reduce by an
// empty range make no stars.
class DialogLevelEndStarTest : public DialogLevelEndTest,
                               public testing::WithParamInterface<std::array<int32_t, 3>> {};

TEST_P(DialogLevelEndStarTest, ABurstWithoutStarsOrWithAnEmptyRangeMakesNone)
{
    const auto [amount, minimum, maximum] = GetParam();
    korvane::s_gameConstants.starMaxAmount = amount;
    startGame({player("Ann", 3, 0, 0, 1)});
    DialogLevelEndTimeAttack* dialog = open();
    auto* banner = tessaly2::kindCast<tessaly2::Sprite>(dialog->findComponent("BANNER"));
    // The distances are set on the open dialog while the amount went into the constants
    // beforehand. launchStars is called directly and no frame has run, so the count does not
    // depend on the results' timing.
    dialog->setStars(banner, 10, {250, 265}, minimum, maximum);
    dialog->launchStars();
    EXPECT_EQ(starCount(*dialog), 0);
}

// The first two cases have a usable range with an amount of 0 or below, the last a usable amount
// with a minimum above the maximum, so each guard is tested by itself.
INSTANTIATE_TEST_SUITE_P(Bursts, DialogLevelEndStarTest,
                         testing::Values(std::array<int32_t, 3>{0, 10, 20}, std::array<int32_t, 3>{-3, 10, 20},
                                         std::array<int32_t, 3>{6, 20, 10}));

// The figures stand above the banner (at 265, its height 10, so the stars
// spread 15 up and down): the stars that fly up stop where their top edge
// meets the lowest figure's bottom, those that fly down go the whole spread.
struct StarRoom {
    int32_t figureBottom; // of the percentage caption; -1 leaves the figures empty at the top
    int32_t highestTop;   // the highest a star's top may go
};

class DialogLevelEndStarRoomTest : public DialogLevelEndTest, public testing::WithParamInterface<StarRoom> {};

TEST_P(DialogLevelEndStarRoomTest, StarsFlyingUpKeepOffTheFiguresAndThoseFlyingDownGoTheWholeSpread)
{
    const StarRoom room = GetParam();
    startGame({player("Ann", 3, 0, 0, 1)});
    auto* dialog = tessaly2::kindCast<DialogLevelEndTimeAttack>(game().getDialog(false, "", "DIALOG_LEVELENDTIMEATTACK"));
    ASSERT_NE(dialog, nullptr);
    if (room.figureBottom >= 0) {
        tessaly2::GameNode* caption = dialog->findComponent("LABEL_PERCENTAGE");
        // With a height of 6 the caption's bottom edge falls exactly on figureBottom: for 256 it
        // covers 250 to 256. It is placed before the dialog opens, so that the room is known when
        // the stars are set up.
        caption->setPosition(96, room.figureBottom - 6);
        tessaly2::kindCast<tessaly2::Sprite>(caption)->setHeight(6);
    }
    dialog->setRanking({korvane::GameFlow::current()->getCurrentPlayer()});
    game().openDialog(dialog);
    // The extremes start far outside the dialog's height, so the first visible star replaces both.
    int32_t highest = 1000, lowest = -1000, seen = 0;
    for (int frame = 0; frame < 400; ++frame) {
        stage.stage.frames(1);
        for (const tessaly2::GameNode* node = dialog->getComponents()->getFirstChild(); node;
             node = node->getNextSibling()) {
            const auto* sprite = tessaly2::kindCast<tessaly2::Sprite>(node);
            // Stars that are still fully transparent are left out, since only places where a star
            // can be seen matter here.
            if (!sprite || node->isRemoved() || sprite->getImage() != star.get() || sprite->getAlpha() == 0)
                continue;
            ++seen;
            // A star is 8 high and its y is its centre, so its edges lie 4 above and 4 below.
            highest = std::min(highest, sprite->getY() - 4);
            lowest = std::max(lowest, sprite->getY() + 4);
        }
    }
    // Without a single visible star the checks below would compare the starting values instead of
    // real positions.
    ASSERT_GT(seen, 0);
    EXPECT_GE(highest, room.highestTop);
    EXPECT_LE(highest, room.highestTop + 4) << "the stars use the room they have";
    // The whole spread would bring the lower edge to 265 + 15 + 4 = 284. Passing 279 is enough to
    // show that the limit for upward stars was not applied downwards as well.
    EXPECT_GT(lowest, 265 + 4 + 10) << "downwards the whole spread";
}

// Unhindered, a star's top climbs from 261 to 265 - 15 - 4 = 246. Figures ending at 256 stop it
// there, after 5 pixels. Figures ending at 265 are already lower than the star's top at the start,
// so it stays at 261 and does not rise at all.
INSTANTIATE_TEST_SUITE_P(Rooms, DialogLevelEndStarRoomTest,
                         testing::Values(StarRoom{256, 256}, StarRoom{265, 261}, StarRoom{-1, 265 - 15 - 4}),
                         [](const testing::TestParamInfo<StarRoom>& info) {
                             // GoogleTest allows no minus sign in a test name, so the case of -1
                             // needs a name of its own.
                             return info.param.figureBottom < 0 ? std::string("NoFiguresInTheWay")
                                                                : "FiguresEndAt" + std::to_string(info.param.figureBottom);
                         });

TEST_F(DialogLevelEndTest, TokensGoNoFurtherThanTheRankingThePlayersAndTheDialogsTokensReach)
{
    startGame({player("Ann", 1, 0, 0), player("Bob", 1, 0, 0)});
    auto* dialog = tessaly2::kindCast<DialogLevelEnd>(game().getDialog(false, "", "DIALOG_LEVELENDSOLITAIRE"));
    ASSERT_NE(dialog, nullptr);
    std::vector<GamePlayer*> ranking;
    std::vector<Ref<GamePlayer>> extra;
    // Six are ranked while the game has two players and the dialog two tokens, so filling by the
    // ranking's length alone would run past both. The Refs in extra own the players, because
    // ranking holds bare pointers.
    for (const char* name : {"Bob", "Ann", "Cy", "Di", "Ed", "Flo"}) {
        extra.push_back(new GamePlayer(name, 1));
        ranking.push_back(extra.back().get());
    }
    dialog->setRanking(ranking);
    dialog->fillPlayerTokens();
    // Without wedges, a copy of the colour's token.
    ASSERT_NE(dialog->getToken(0)->getImage(), nullptr);
    // The pixel in the bottom right corner shows that the copy reaches the full token size and
    // carries colour 1, the one given to the players above.
    EXPECT_EQ(dialog->getToken(0)->getImage()->row32(kTokenH - 1)[kTokenW - 1], tokenImages[1]->row32(0)[0]);
    EXPECT_NE(dialog->getToken(1)->getImage(), nullptr);

    // One ranked player of two: the second token keeps its own picture.
    auto* single = tessaly2::kindCast<DialogLevelEnd>(
        tessaly2::DialogLibrary::instance()->createDialog("DIALOG_LEVELENDSOLITAIRE"));
    // This dialog is never opened, so the Ref is what owns it for the rest of the test.
    Ref<tessaly2::GameNode> held = single;
    single->setRanking({ranking[0]});
    single->fillPlayerTokens();
    EXPECT_NE(single->getToken(0)->getImage(), nullptr);
    EXPECT_EQ(single->getToken(1)->getImage(), nullptr);
}

TEST_F(DialogLevelEndTest, WedgesGoOnTheColourTokenInTheirOrderEachAtItsOwnSize)
{
    // The lookup ignores which wedge is asked for, so both land on one spot and their drawing
    // order becomes visible. The right-hand slot at 99 lies far off the token, so using the wrong
    // side would leave no wedge to find.
    DialogLevelEnd::setWedgeSlotLookup([](int32_t, bool right) { return tessaly2::Point{right ? 99 : 14, 8}; });
    GamePlayer* ann = player("Ann", 1, 0, 0);
    ann->color = 3;
    ann->setWedge(0, true);
    ann->setWedge(4, true);
    startGame({ann});
    auto* dialog = tessaly2::kindCast<DialogLevelEnd>(game().getDialog(false, "", "DIALOG_LEVELENDSOLITAIRE"));
    dialog->setRanking({ann});
    dialog->fillPlayerTokens();
    tessaly2::Surface* picture = dialog->getToken(0)->getImage();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->getWidth(), kTokenW);
    // The slot (14, 8) on the panel, whose token stands at (4, 2): centred on
    // (10, 6) of the token, x 7-12, y 4-7. Wedge 0 lies over wedge 4.
    EXPECT_EQ(picture->row32(5)[9], wedgeImages[0]->row32(0)[0]);
    // Column 13 is the first to the right of the wedge and row 8 the first below it, so a wedge
    // stretched beyond 6 by 4 would show at one of these pixels.
    EXPECT_EQ(picture->row32(5)[13], tokenImages[3]->row32(0)[0]);
    EXPECT_EQ(picture->row32(8)[9], tokenImages[3]->row32(0)[0]);
}

TEST_F(DialogLevelEndTest, APlainLevelEndMayBeLeftOnceItHasFadedInAndEitherWayLeadsToTheAdvertisement)
{
    startGame({player("Ann", 1, 0, 0)});
    DialogLevelEnd* dialog = open<DialogLevelEnd>("DIALOG_LEVELENDSOLITAIRE");
    EXPECT_FALSE(dialog->isContinueAllowed());
    // (5, 5) is outside the continue button, so this checks that a click anywhere leaves the plain
    // level end, but not before the fade is over.
    stage.click(5, 5);
    EXPECT_FALSE(game().isDialogOpen("DIALOG_ADVERT"));
    stage.fadeOver();
    EXPECT_TRUE(dialog->isContinueAllowed());
    stage.click(5, 5);
    EXPECT_TRUE(game().isDialogOpen("DIALOG_ADVERT"));
    EXPECT_TRUE(game().isDialogOpen("DIALOG_LEVELENDSOLITAIRE")) << "beneath the advertisement";
}

TEST_F(DialogLevelEndTest, TheTimeAttackEndTakesNoClickUntilItsContinueButtonHasFadedIn)
{
    startGame({player("Ann", 2, 1, 0)});
    DialogLevelEndTimeAttack* dialog = open();
    // After 960 ms the figures are still at work, so the click lands on the button's place while
    // it is disabled. The 240 further frames bring the total to the 300 the other tests wait.
    stage.stage.frames(60);
    clickContinue();
    EXPECT_FALSE(dialog->getContinueButton()->isEnabled());
    EXPECT_FALSE(game().isDialogOpen("DIALOG_ADVERT"));
    stage.stage.frames(240);
    clickContinue();
    EXPECT_TRUE(game().isDialogOpen("DIALOG_ADVERT"));
}

class DialogLevelEndWithoutAdsTest : public DialogLevelEndTest {
protected:
    // The parameter has to go through the base constructor, since the stage takes its parameters
    // when it is built.
    DialogLevelEndWithoutAdsTest() : DialogLevelEndTest({{"hasDownloadable", "false"}}) {}
};

TEST_F(DialogLevelEndWithoutAdsTest, ContinuingWithoutADownloadGoesToTheTitle)
{
    startGame({player("Ann", 2, 1, 0)});
    open();
    stage.stage.frames(300);
    clickContinue();
    // The scene is compared only after two more frames, which give the change to the title time to
    // take place.
    stage.stage.frames(2);
    EXPECT_FALSE(game().isDialogOpen("DIALOG_ADVERT"));
    EXPECT_EQ(stage.stage.manager->getCurrentScene(), stage.title);
}

TEST_F(DialogLevelEndTest, EachFigureCountsOnlyOnceTheOneBeforeHasArrivedAndTheLastLetsTheButtonIn)
{
    countOneAFrame();
    GamePlayer* ann = player("Ann", 3, 1, 0);
    // Counting one a frame, the usual 3000 points would outlast the loop's 400 frames; 40 + 4 + 3
    // + 75 makes only 122.
    ann->totalScore = 40;
    startGame({ann});
    DialogLevelEndTimeAttack* dialog = open();
    std::vector<std::wstring> seen;
    bool counted = false;
    for (int frame = 0; frame < 400 && !dialog->isContinueAllowed(); ++frame) {
        stage.stage.frame();
        counted = counted || dialog->isCounting();
        std::wstring shown;
        // Joins the figures in the order of the enum, as in "40|4|1|0 %|". Only changes are
        // recorded, so the list is the sequence of states the player sees.
        for (int32_t f = 0; f < DialogLevelEndTimeAttack::kFigureCount; ++f)
            shown += valueText(*dialog, static_cast<DialogLevelEndTimeAttack::Figure>(f)) + L"|";
        if (seen.empty() || seen.back() != shown)
            seen.push_back(shown);
    }
    EXPECT_TRUE(counted);
    EXPECT_TRUE(dialog->isContinueAllowed());
    // The score runs to 40 with the others at 0, then the answers to 4, the
    // right ones to 3 and the share to 75 %.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1].substr(0, 4), L"1|0|");
    // The score is complete when the first answer is counted, and the right answers are still at
    // 0.
    EXPECT_NE(std::find(seen.begin(), seen.end(), L"40|1|0|0 %|"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), L"40|4|1|0 %|"), seen.end());
    EXPECT_EQ(seen.back(), L"40|4|3|75 %|");
}

class DialogAdvertisementTest : public DialogLevelEndTest {
protected:
    // Makes a new dialog on every call, so each check asks the portal afresh and not an answer an
    // earlier dialog has kept.
    DialogAdvertisement* build()
    {
        made.push_back(tessaly2::kindCast<DialogAdvertisement>(
            tessaly2::DialogLibrary::instance()->createDialog("DIALOG_ADVERT")));
        return made.back().get();
    }
    // Holds the dialogs that no screen owns. As a member of the derived class it is destroyed
    // before the stage in the base.
    std::vector<Ref<DialogAdvertisement>> made;
};

TEST_F(DialogAdvertisementTest, OffersTheRestartOncePerContactIntervalThatHasRunOut)
{
    tessaly2::PortalContext& portal = *tessaly2::PortalContext::instance();
    EXPECT_FALSE(build()->offersRestart()) << "no interval";
    portal.setContactInterval(2);
    portal.setIntervalArmed(true);
    EXPECT_FALSE(build()->offersRestart());
    stage.stage.clock.advance(2500);
    EXPECT_TRUE(build()->offersRestart());
    EXPECT_FALSE(build()->offersRestart()) << "within the interval";
    stage.stage.clock.advance(2500);
    // The interval has run out again by now, so the refusal comes from the disarming alone. Arming
    // it again offers the restart without moving the clock, which shows that the refused question
    // did not use the interval up.
    portal.setIntervalArmed(false);
    EXPECT_FALSE(build()->offersRestart()) << "a game has started";
    portal.setIntervalArmed(true);
    EXPECT_TRUE(build()->offersRestart());
}

TEST_F(DialogAdvertisementTest, TheRestartButtonSendsRestartGameAndGoesToTheTitleWhileGoLeavesItOpen)
{
    tessaly2::PortalContext& portal = *tessaly2::PortalContext::instance();
    portal.setContactInterval(1);
    portal.setIntervalArmed(true);
    // The answer is dropped. As in the test above, the portal is asked once before the clock
    // moves, so that the interval has run out by the time the dialog is fetched.
    portal.isIntervalDue();
    stage.stage.clock.advance(1500);
    game().openDialog(game().getDialog(false, "", "DIALOG_ADVERT"));
    // 90 frames are 1440 ms, just past the 1400 at which the test below finds the curtain lifted.
    stage.stage.frames(90);
    stage.click(kAdvertGoX + 20, kAdvertButtonY + 20);
    EXPECT_TRUE(game().isDialogOpen("DIALOG_ADVERT"));
    stage.click(kAdvertOkX + 20, kAdvertButtonY + 20);
    const auto commands = stage.stage.host.commands();
    // Exactly two, in the order of the clicks.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].first, "goAmpliva");
    EXPECT_EQ(commands[1].first, "restartGame");
    stage.stage.frames(2);
    EXPECT_EQ(stage.stage.manager->getCurrentScene(), stage.title);
}

TEST_F(DialogAdvertisementTest, TheCurtainFallsAndLiftsAndTheSlidesChangeEveryThreeSeconds)
{
    DialogAdvertisement* advert = build();
    game().openDialog(advert);
    EXPECT_TRUE(advert->getUseBuffer());
    // After 300 ms the curtain is part of the way down and the dialog itself still invisible.
    stage.stage.frames(3, 100);
    EXPECT_GT(advert->getCurtain()->getAlpha(), 0);
    EXPECT_EQ(advert->getAlpha(), 0) << "the board still shows through";
    stage.stage.frames(4, 100);
    EXPECT_EQ(advert->getCurtain()->getAlpha(), 255);
    stage.stage.frames(7, 100);
    EXPECT_EQ(advert->getCurtain()->getAlpha(), 0);
    EXPECT_EQ(advert->getAlpha(), 255);
    EXPECT_FALSE(advert->getUseBuffer()) << "drawn live";
    // 1400 ms so far; the slides count from the opening.
    const std::pair<int32_t, int32_t> slideAt[] = {{2900, 0}, {3100, 1}, {6100, 2}, {14900, 4}, {15100, 0}};
    int32_t now = 1400;
    for (const auto& [time, slide] : slideAt) {
        // Steps only the time since the last check, for instance (2900 - 1400) / 100 = 15 frames.
        stage.stage.frames((time - now) / 100, 100);
        now = time;
        // The slide is the time divided by 3000, starting again after five: 14900 gives 4 and
        // 15100 gives 0. The times lie 100 ms to either side of a change.
        EXPECT_EQ(advert->getSlides()->getCurrentFrame(), slide) << time;
    }
}

TEST_F(DialogAdvertisementTest, ItsHintsAreQueuedOnceTheCurtainHasFallenAndItShows)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // loadHints takes no path, so the working directory is moved to the test's folder, where the
    // hints file is written.
    std::filesystem::current_path(stage.stage.folder.path());
    std::filesystem::create_directories(stage.stage.folder / "media/properties");
    // Of another scene, so that it stays queued where the test sees it.
    korvane::testing::writeBytes(stage.stage.folder / korvane::HintManager::kHintsFile,
                                 R"(<hints><Vector id="hints"><Hint dialog="DIALOG_ADVERT" scene="SCENE_ELSEWHERE"/>
                                    </Vector></hints>)");
    korvane::HintManager& hints = *korvane::HintManager::instance();
    hints.loadHints();
    auto* advert = tessaly2::kindCast<DialogAdvertisement>(game().getDialog(false, "", "DIALOG_ADVERT"));
    ASSERT_NE(advert, nullptr);
    game().openDialog(advert);
    stage.stage.frames(5, 100);
    EXPECT_LT(advert->getCurtain()->getAlpha(), 255);
    EXPECT_TRUE(hints.getQueue().empty());
    // Full black at 600 ms; the dialog sees the fall over at its next step.
    stage.stage.frames(3, 100);
    EXPECT_GT(advert->getCurtain()->getAlpha(), 0);
    // The queue holds the hint's index in the file, 0 for the only one. It is there while the
    // curtain still covers the dialog in part.
    EXPECT_EQ(hints.getQueue(), (std::vector<int32_t>{0}));
    stage.stage.frames(20, 100);
    EXPECT_EQ(hints.getQueue(), (std::vector<int32_t>{0})) << "once";
    // The working directory belongs to the whole process, so later tests would otherwise start in
    // this test's folder.
    std::filesystem::current_path(previous);
}

} // namespace

namespace {

// The frames are 16 ms and the tick interval 60 ms: a tick on the first
// frame of counting, then every fourth.
TEST_F(DialogLevelEndTest, TheCountingTicksEveryIntervalWhileAFigureCountsAndNeverWhileItWaits)
{
    countOneAFrame();
    GamePlayer* ann = player("Ann", 3, 1, 0, 0);
    ann->totalScore = 40;
    startGame({ann});
    DialogLevelEndTimeAttack* dialog = open();
    std::vector<int32_t> tickFrames;
    int32_t counting = 0;
    for (int frame = 0; frame < 400 && !dialog->isContinueAllowed(); ++frame) {
        // The state is read on both sides of the frame, since a figure may start or finish within
        // it and a tick in that frame is still in order.
        const bool before = dialog->isCounting();
        stage.stage.frame();
        const int32_t ticks = takePlayed()["SOUND_GAME_SCORE"];
        EXPECT_LE(ticks, 1) << frame;
        if (ticks > 0) {
            EXPECT_TRUE(before || dialog->isCounting()) << "a tick while waiting, frame " << frame;
            tickFrames.push_back(frame);
        }
        counting += dialog->isCounting() ? 1 : 0;
    }
    ASSERT_TRUE(dialog->isContinueAllowed());
    // About 40 + 4 + 3 + 75 frames of counting, a tick in every fourth: a
    // figure's start may cost each of the four one tick at most.
    EXPECT_GT(counting, 100);
    // With 122 frames of counting, 122 / 4 gives 30, so at least 26 ticks have to be heard.
    EXPECT_GE(static_cast<int32_t>(tickFrames.size()) + 4, counting / 4);
    for (size_t i = 1; i < tickFrames.size(); ++i)
        EXPECT_GE(tickFrames[i] - tickFrames[i - 1], 4) << i;
}

TEST_F(DialogLevelEndTest, ALostGamePlaysTheGameOverSoundAndNothingAnsweredCountsWithoutATick)
{
    countOneAFrame();
    startGame({player("Ann", 0, 0, 0, 0)});
    DialogLevelEndTimeAttack* dialog = open();
    // All targets are 0, for which StepTicker never reports an arrival, so the dialog has to move
    // on from such a figure without waiting for one.
    stage.stage.frames(300);
    EXPECT_TRUE(dialog->isContinueAllowed());
    const std::map<std::string, int32_t> played = takePlayed();
    EXPECT_EQ(played, (std::map<std::string, int32_t>{{"SOUND_GAME_GAMEOVER", 1}}));
    EXPECT_EQ(valueText(*dialog, DialogLevelEndTimeAttack::Score), L"0");
}

} // namespace

namespace {

TEST_F(DialogLevelEndTest, TheGamesLabelTickersRunTheFiguresUpToTheirTargets)
{
    // countOneAFrame is not called here, so the game's own ticker maker runs, with the LabelTicker
    // definitions above.
    startGame({player("Ann", 29, 20, 1, 1)});
    DialogLevelEndTimeAttack* dialog = open();
    std::set<std::wstring> answered;
    for (int frame = 0; frame < 400 && !dialog->isContinueAllowed(); ++frame) {
        stage.stage.frame();
        // A set keeps one entry per text, however many frames the figure rests on it.
        answered.insert(valueText(*dialog, DialogLevelEndTimeAttack::Answered));
    }
    EXPECT_TRUE(dialog->isContinueAllowed());
    // By threes from 0, the last step cut short: 0, 3, ..., 48, 50.
    EXPECT_EQ(answered.size(), 18u);
    EXPECT_EQ(answered.count(L"50"), 1u);
    EXPECT_EQ(valueText(*dialog, DialogLevelEndTimeAttack::Score), L"29000") << "no separator text here";
}

} // namespace

namespace {

TEST_F(DialogLevelEndTest, TheEndOfAGameOnTheBoardScreenOpensTheLevelEndOfItsModeWithTheRanking)
{
    GamePlayer* ann = player("Ann", 2, 1, 0, 0);
    startGame({ann});
    // The board screen opens the dialog by itself here, unlike in the tests that go through
    // open(), so this covers the choice by game mode and the handing over of the ranking.
    game().showGameOver({ann});
    // The panels and tokens go first.
    for (int frame = 0; frame < 300 && !game().isDialogOpen("DIALOG_LEVELENDTIMEATTACK"); ++frame)
        stage.stage.frame();
    auto* dialog = tessaly2::kindCast<DialogLevelEndTimeAttack>(game().findCachedDialog("DIALOG_LEVELENDTIMEATTACK"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(game().isDialogOpen("DIALOG_LEVELENDTIMEATTACK"));
    ASSERT_EQ(dialog->getRanking().size(), 1u);
    // The very same player object, not a copy of it.
    EXPECT_EQ(dialog->getRanking().front().get(), ann);
    EXPECT_EQ(dialog->getToken(0)->getImage()->getWidth(), kTokenW) << "the ranked player's token";
}

} // namespace
