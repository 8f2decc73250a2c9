/*
 * Tests what the game's dialogs have in common: centring, fading, sounds, closing, darkening,
 * their hold on the play time and on the board's input. The fixture builds the sound, resource,
 * portal and scene managers anew for each test, over a scratch folder and a clock moved by hand.
 * The tests open dialogs by id, run frames one at a time and watch alpha, modifiers, sound events
 * and play time; a click takes effect in the frame after it. The last test does without the
 * fixture and opens the game's own dialogs over a board on a DialogStage.
 */
#include "dialogs/DialogKorvane.h"

#include "DialogStage.h"
#include "FakeClock.h"
#include "FileBytes.h"
#include "NullSoundCard.h"
#include "PresetResource.h"
#include "ScratchFolder.h"
#include "SoundFixtures.h"
#include "SurfaceFixtures.h"
#include "core/InputManager.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "dialogs/DialogClasses.h"
#include "dialogs/DialogLevelEnd.h"
#include "dialogs/DialogYesNo.h"
#include "gui/Button.h"
#include "gui/GuiClasses.h"
#include "platform/SoundOutput.h"
#include "platform/WindowMessages.h"
#include "portal/PortalContext.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/GameConstants.h"
#include "rules/HintManager.h"
#include "scene/DialogLibrary.h"
#include "scene/Scene.h"
#include "scene/SceneClasses.h"
#include "scene/SceneManager.h"
#include "sound/SoundManager.h"
#include "sound/SoundSample.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using korvane::DialogKorvane;
using korvane::testing::pixel32;
using tessaly2::GameNode;
using tessaly2::Node;
using tessaly2::Ref;
using tessaly2::Scene;
using tessaly2::SceneManager;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kFadeTime = 100;
constexpr int32_t kVeilAlpha = 140;
// A fade of 100 takes about 7 such frames, well within the 20 that the fade loops below allow.
constexpr int32_t kFrame = 16;
// Must equal the centercolor in kDialogs, since the darkening test looks for this colour in the
// picture.
constexpr uint32_t kPanelColor = 0xFF3366CCu;
constexpr uint32_t kButtonColor = 0xFF20C040u;

// A game dialog as the game's own are made: an "OK" button at (20, 20) of
// 40 x 20, bound by the dialog, and the show that fades in.
class ButtonDialog : public DialogKorvane {
public:
    explicit ButtonDialog(Node& data) : DialogKorvane(data)
    {
        Ref<tessaly2::MemorySurface32> image = korvane::testing::makeSurface32(40, 80, kButtonColor);
        image->setFrameCount(tessaly2::Button::kFrameCount);
        auto* button = new tessaly2::Button();
        button->setName("OK");
        button->setImage(image.get());
        button->setPosition(20, 20);
        addComponent(button);
        // The lambda captures nothing; the dialog comes back as its first argument. The click is
        // counted before closing starts, so a dialog that closes itself still shows it in clicks.
        bind("OK", this, [](ButtonDialog* dialog, GameNode& source) {
            ++dialog->clicks;
            if (dialog->closesOnClick)
                closeOnClick(dialog, source);
        });
    }
    void show() override { showAndFadeIn(); }

    int clicks = 0;
    bool closesOnClick = false;
};

// Answering a question is playing.
class QuestionDialog : public DialogKorvane {
public:
    using DialogKorvane::DialogKorvane;

protected:
    // Such a dialog lets the play period run on when it shows, and a dialog opened over it does
    // not stop the period either.
    bool countsAsPlay() const override { return true; }
};

// Each element's name picks the class the ObjectFactory builds, so the two classes above must be
// registered under these names. DIALOG_PANEL and DIALOG_DARK differ in the darkening alone, which
// lets their pictures be compared pixel by pixel.
const char* const kDialogs = R"(<Definitions><Node id="dialogs">
  <ButtonDialog id="DIALOG_BUTTON" x="100" y="100" width="200" height="100"/>
  <DialogKorvane id="DIALOG_MENU" width="200" height="100"/>
  <DialogKorvane id="DIALOG_HELP" width="200" height="100"/>
  <QuestionDialog id="DIALOG_QUESTION" width="200" height="100"/>
  <ButtonDialog id="DIALOG_PANEL" x="120" y="90" width="200" height="100" movable="true">
    <DialogPainter id="painter" centercolor="#FF3366CC"/>
  </ButtonDialog>
  <ButtonDialog id="DIALOG_DARK" x="120" y="90" width="200" height="100" movable="true" dodarkenbackground="true">
    <DialogPainter id="painter" centercolor="#FF3366CC"/>
  </ButtonDialog>
</Node></Definitions>)";

// The display of a window larger than the screen's layout, so that the
// engine's own centring in it would put a dialog elsewhere.
class Display : public tessaly2::InputArea {
public:
    Display() { setCurrent(this); }
    ~Display() { setCurrent(nullptr); }
    bool hasInputFocus() const override { return true; }
    bool getInputCursor(int32_t&, int32_t&) const override { return false; }
    // Centring in this window would put a dialog 200 wide at (1024 - 200) / 2 = 412, where the 800
    // of the layout gives 300.
    int32_t getInputWidth() const override { return 1024; }
    int32_t getInputHeight() const override { return 768; }
};

void ignoreCommand(const std::string&, const std::string&) {}

class DialogKorvaneTest : public ::testing::Test {
protected:
    static constexpr const char* kSounds[] = {DialogKorvane::kShowSound, DialogKorvane::kHideSound};

    // Runs once for all tests of the suite, before the first SetUp, so the creators are there when
    // a definition is first turned into an object.
    static void SetUpTestSuite()
    {
        tessaly2::registerEngineClasses();
        tessaly2::registerSceneClasses();
        tessaly2::registerGuiClasses();
        korvane::registerDialogClasses();
        tessaly2::ObjectFactory::registerCreator("ButtonDialog", &tessaly2::createFromNode<ButtonDialog>);
        tessaly2::ObjectFactory::registerCreator("QuestionDialog", &tessaly2::createFromNode<QuestionDialog>);
    }

    void SetUp() override
    {
        korvane::s_gameConstants.dialogFadeTime = kFadeTime;
        korvane::s_gameConstants.dialogBackgroundAlpha = kVeilAlpha;
        korvane::testing::writeBytes(m_folder / "dialogs.xml", kDialogs);
        tessaly2::DialogLibrary::create(m_folder.file("dialogs.xml"));
        tessaly2::PortalContext::create("nl", "NL", "NORMAL", "", false, false, "game", "skin", "set", "visit", "",
                                        "", "", "", "/servlet/DataGathering", "/servlet/GameInfo", ignoreCommand,
                                        m_clock.now());

        tessaly2::SoundManager::create(44100, 32);
        // Without sound no sample would start, and the checks on takePlayed would fail for a
        // reason that has nothing to do with dialogs.
        ASSERT_TRUE(tessaly2::soundAvailable);
        Ref<Node> entry = new Node("", "Section");
        // The dialogs ask for their sounds by section and id, so the section has to bear this very
        // name.
        entry->add(new tessaly2::Value("name", std::string(DialogKorvane::kSoundSection), true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        tessaly2::ResourceManager::create()->addSection(section.get());
        for (const char* id : kSounds) {
            const std::string path = m_folder.file(id);
            // Each id has its own file, because a sound event is told apart by the path it came
            // from; 441 samples at 44100 a second last 10 ms.
            ASSERT_TRUE(korvane::testing::writeBytes(
                path, korvane::testing::wavBytes(std::vector<int16_t>(441, 8000), 1, 44100)));
            Ref<tessaly2::SoundSample> sample = new tessaly2::SoundSample;
            ASSERT_EQ(tessaly2::SoundSample::load(sample.get(), path, tessaly2::kStorageFile,
                                                  tessaly2::kSoundSampleMode),
                      0);
            section->addResource(id, new korvane::testing::PresetResource(sample.get()));
        }
        startScenes();
    }

    void TearDown() override
    {
        // Managers go in the reverse order of their creation, the scenes first, since their
        // dialogs use the others.
        SceneManager::destroy();
        tessaly2::ResourceManager::destroy();
        tessaly2::SoundManager::destroy();
        tessaly2::PortalContext::destroy();
        tessaly2::DialogLibrary::destroy();
    }

    // A new scene manager with the game and title scenes, the game's current.
    void startScenes()
    {
        // A test may call this again between cases, which drops the scenes with the dialogs still
        // open in them. Both scenes are plain Scenes and differ only in the name they are
        // registered under.
        SceneManager::destroy();
        SceneManager& manager = *SceneManager::create();
        m_game = new Scene();
        m_title = new Scene();
        manager.registerScene("SCENE_GAME", m_game.get());
        manager.registerScene("SCENE_TITLE", m_title.get());
        enter(*m_game);
    }

    static void enter(Scene& scene)
    {
        SceneManager::instance()->requestScene(&scene);
        frame();
    }

    static void frame() { SceneManager::instance()->update(kFrame); }

    template <typename Kind = DialogKorvane>
    static Kind& open(Scene& scene, const char* name)
    {
        // Gives the cached dialog if the scene still has one of this name, and builds it from the
        // definition otherwise. A test that needs a fresh one has to dispose of the old one first.
        tessaly2::Dialog* dialog = scene.getDialog(true, "", name);
        EXPECT_NE(tessaly2::kindCast<Kind>(dialog), nullptr) << name;
        scene.openDialog(dialog);
        return *static_cast<Kind*>(dialog);
    }

    // A press and a release there, dispatched by the next frame.
    void click(Scene& scene, int32_t x, int32_t y)
    {
        using namespace tessaly2::platform;
        scene.getInputManager()->onMessage(WM_LBUTTONDOWN, MK_LBUTTON, makeLParam(x, y));
        scene.getInputManager()->onMessage(WM_LBUTTONUP, 0, makeLParam(x, y));
    }

    // Frames until the dialog's fade steps have all run.
    static void finishFade(DialogKorvane& dialog)
    {
        // The limit turns a fade that never ends into a failure instead of a hang. A dialog
        // without a fade has no modifiers and returns at once, without a frame.
        for (int i = 0; i < 20 && !dialog.getModifiers().empty(); ++i)
            frame();
        ASSERT_TRUE(dialog.getModifiers().empty());
    }

    // The ids of the sounds started since the last call, in order.
    std::vector<std::string> takePlayed()
    {
        std::vector<std::string> played;
        for (const tessaly2::platform::SoundEvent& event : m_card.output().events()) {
            for (const char* id : kSounds)
                if (event.kind == tessaly2::platform::SoundEventKind::Start && event.source == m_folder.file(id))
                    played.push_back(id);
        }
        // Cleared so that the next call reports only what started after this one; one test calls
        // it just to drop the show sound.
        m_card.output().clearEvents();
        return played;
    }

    // Runs on m_clock, which the portal context was given, so play time moves only by what a test
    // advances.
    static tessaly2::PlayTimer& playTimer() { return tessaly2::PortalContext::instance()->getPlayTimer(); }

    korvane::testing::ScratchFolder m_folder{"dialog-korvane"};
    korvane::testing::FakeClock m_clock;
    korvane::testing::NullSoundCard m_card;
    Ref<Scene> m_game;
    Ref<Scene> m_title;
};

} // namespace

TEST_F(DialogKorvaneTest, AutocenterOfAnyTextButFalseCentresOnTheScreensLayoutWhateverTheDisplay)
{
    struct Case {
        const char* autocenter; // null: no such key
        int32_t width;
        int32_t x, y;
    };
    // The layout is 800 x 600: (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250. The width of 803
    // gives -3 / 2 = -1, where rounding down would give -2. Even the text "no" centres the dialog.
    const Case cases[] = {
        {nullptr, 200, 30, 40},
        {"false", 200, 30, 40},
        {"", 200, 30, 40},
        {"true", 200, 300, 250},
        {"1", 200, 300, 250},
        {"no", 200, 300, 250},
        {"true", 803, -1, 250}, // rounded toward zero
    };
    const Display display; // the engine's own centring would use its window
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.autocenter ? c.autocenter : "(none)") << ", width " << c.width);
        Ref<Node> data = new Node("", "DialogKorvane");
        const auto set = [&data](const char* key, const std::string& text) {
            data->add(new tessaly2::Value(key, text, true));
        };
        set("x", "30");
        set("y", "40");
        set("width", std::to_string(c.width));
        set("height", "100");
        if (c.autocenter)
            set("autocenter", c.autocenter);
        Ref<DialogKorvane> dialog = tessaly2::ObjectFactory::createObjectOfKind<DialogKorvane>(*data);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(&dialog->getDefinition(), data.get());
        // Called without a scene, so the place can only come from the dialog's own show and not
        // from an opening scene.
        dialog->show();
        EXPECT_EQ(dialog->getX(), c.x);
        EXPECT_EQ(dialog->getY(), c.y);
    }
}

TEST_F(DialogKorvaneTest, ClicksDuringTheFadeInDoNothingAndWorkFromTheFrameAfterIt)
{
    const fs::path previous = fs::current_path();
    // HintManager looks for its file from the working folder, so the folder is changed and the
    // file written before the manager is created.
    fs::current_path(m_folder.path());
    fs::create_directories(m_folder / "media/properties");
    korvane::testing::writeBytes(m_folder / korvane::HintManager::kHintsFile,
                                 R"(<hints><Vector id="hints"><Hint dialog="DIALOG_BUTTON"/></Vector></hints>)");
    korvane::HintManager& hints = *korvane::HintManager::create();

    auto& dialog = open<ButtonDialog>(*m_game, "DIALOG_BUTTON");
    EXPECT_EQ(takePlayed(), (std::vector<std::string>{DialogKorvane::kShowSound}));
    EXPECT_EQ(dialog.getAlpha(), 0);
    bool fadedBefore = false;
    for (int i = 0; i < 20 && !fadedBefore; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i << ", alpha " << dialog.getAlpha());
        // Taken before the frame, because that state decides over the click: the frame in which
        // the fade ends still swallows its click, and the one after it takes the next. The loop
        // stops after that frame, so a total of 1 also shows that no earlier click was kept for
        // later.
        fadedBefore = dialog.getModifiers().empty();
        click(*m_game, 130, 130); // on the button
        frame();
        EXPECT_EQ(dialog.clicks, fadedBefore ? 1 : 0);
        const bool faded = dialog.getModifiers().empty();
        EXPECT_EQ(hints.getQueue().size(), faded ? 1u : 0u) << "the dialog's hint is queued once it has faded in";
        EXPECT_EQ(dialog.getUseBuffer(), !faded) << "the button fades with the dialog, then the tree draws it";
    }
    EXPECT_TRUE(fadedBefore);
    EXPECT_EQ(dialog.getAlpha(), 255);

    // Manager and working folder are both shared by the whole process, so neither may stay behind
    // for the next test.
    korvane::HintManager::destroy();
    fs::current_path(previous);
}

TEST_F(DialogKorvaneTest, CloseFadesOutWithTheHideSoundAtOnceThenCallsBackOrDisposes)
{
    enum class Argument { Self, Other, None };
    struct Case {
        const char* name;
        Argument argument;
        bool callback;
    };
    const Case cases[] = {
        {"itself, no callback: disposed", Argument::Self, false},
        {"a callback: called with the argument", Argument::Other, true},
        {"no argument: nothing after the fade", Argument::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& dialog = open<ButtonDialog>(*m_game, "DIALOG_BUTTON");
        // Keeps the object alive when the scene disposes of it, since its alpha and clicks are
        // read after that.
        const Ref<ButtonDialog> kept(&dialog);
        finishFade(dialog);
        takePlayed();

        GameNode* argument = nullptr;
        if (c.argument == Argument::Self)
            argument = &dialog;
        else if (c.argument == Argument::Other)
            argument = m_title.get();
        std::vector<GameNode*> called;
        DialogKorvane::CloseCallback callback;
        if (c.callback)
            callback = [&called](GameNode* given) { called.push_back(given); };
        dialog.close(argument, callback);
        frame();
        EXPECT_EQ(takePlayed(), (std::vector<std::string>{DialogKorvane::kHideSound})) << "at once";
        EXPECT_GT(dialog.getAlpha(), 0) << "still fading out";
        // The click is queued here and dispatched by the first frame of finishFade, in the middle
        // of the fade-out.
        click(*m_game, 130, 130);
        finishFade(dialog);
        EXPECT_EQ(dialog.clicks, 0) << "no input while fading out";
        EXPECT_EQ(dialog.getAlpha(), 0);
        // Only the first case ends in disposal. After the others the dialog is faded to nothing
        // but still open and cached, so its further fate is up to the callback or the caller.
        const bool disposed = c.argument == Argument::Self;
        EXPECT_EQ(called, c.argument == Argument::Other ? std::vector<GameNode*>{m_title.get()}
                                                        : std::vector<GameNode*>{});
        EXPECT_EQ(m_game->isDialogOpen("DIALOG_BUTTON"), !disposed);
        EXPECT_EQ(m_game->findCachedDialog("DIALOG_BUTTON"), disposed ? nullptr : &dialog);
        // Needed after the cases that leave the dialog open, or the next open would get the used
        // one from the cache.
        m_game->disposeDialog("DIALOG_BUTTON");
        frame();
    }

    // The standard close of a button: the dialog disposes of itself.
    auto& dialog = open<ButtonDialog>(*m_game, "DIALOG_BUTTON");
    dialog.closesOnClick = true;
    // Also keeps the old address taken: were the object freed, the new dialog could be built in
    // the same place and the last comparison would fail.
    const Ref<ButtonDialog> kept(&dialog);
    finishFade(dialog);
    click(*m_game, 130, 130);
    frame();
    finishFade(dialog);
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(m_game->findCachedDialog("DIALOG_BUTTON"), nullptr);
    EXPECT_NE(m_game->getDialog(true, "", "DIALOG_BUTTON"), &dialog) << "the next request builds a new one";
}

TEST_F(DialogKorvaneTest, ADialogReopenedWhileFadingOutIsNotDisposedByThatClosing)
{
    for (const char* name : {"DIALOG_BUTTON", "DIALOG_MENU"}) { // with and without a fade-in of its own
        SCOPED_TRACE(name);
        DialogKorvane& dialog = open(*m_game, name);
        finishFade(dialog);
        // Given itself, the dialog would be disposed of at the end of this fade; reopening has to
        // cancel that.
        dialog.close(&dialog);
        frame();
        ASSERT_GT(dialog.getAlpha(), 0);
        DialogKorvane& again = open(*m_game, name);
        ASSERT_EQ(&again, &dialog) << "the cached one";
        finishFade(again);
        // One frame more, so that a disposal left over from the first closing would have its
        // chance to happen.
        frame();
        EXPECT_TRUE(m_game->isDialogOpen(name));
        EXPECT_EQ(again.getAlpha(), 255);
        EXPECT_TRUE(again.isEnabled());
        EXPECT_TRUE(again.getInputGroup().areMembersActive()) << "its input is back";
    }
}

TEST_F(DialogKorvaneTest, TheDarkenedDialogIsAVeilOverTheAreaWithItsPanelAndButtonWhereTheyWere)
{
    // What a player sees of the dialog alone over a white screen.
    const auto picture = [](DialogKorvane& dialog) {
        Ref<tessaly2::MemorySurface32> screen = korvane::testing::makeSurface32(800, 600, 0xFFFFFFFFu);
        Ref<tessaly2::Canvas> canvas = screen->createCanvas();
        dialog.draw(*canvas);
        return screen;
    };
    auto& plain = open<ButtonDialog>(*m_game, "DIALOG_PANEL");
    finishFade(plain);
    const tessaly2::GameNode* plainButton = plain.findComponent("OK");
    const Ref<tessaly2::MemorySurface32> plainScreen = picture(plain);
    // Closed and not disposed of, because plainButton still points into it.
    m_game->closeDialog(&plain);

    // Darkening moves the dialog from (120, 90) to (0, 0) and its button by as much the other way,
    // from (20, 20) to (140, 110). The second opening takes the cached dialog, where doing so
    // again would put the button at (260, 200).
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(testing::Message() << "opening " << opening);
        auto& dark = open<ButtonDialog>(*m_game, "DIALOG_DARK");
        finishFade(dark);
        EXPECT_TRUE(dark.isDarkened());
        EXPECT_EQ(dark.getX(), 0);
        EXPECT_EQ(dark.getY(), 0);
        const tessaly2::GameNode* button = dark.findComponent("OK");
        EXPECT_EQ(button->getAbsoluteX(), plainButton->getAbsoluteX());
        EXPECT_EQ(button->getAbsoluteY(), plainButton->getAbsoluteY());

        const Ref<tessaly2::MemorySurface32> screen = picture(dark);
        struct Spot {
            const char* what;
            int32_t x, y;
        };
        // Both pictures are read at the same places: (145, 115) is (5, 5) inside the button and
        // (300, 170) is bare panel to its right. Alpha is masked off, as only the visible colour
        // counts.
        for (const Spot& spot : {Spot{"button", 145, 115}, Spot{"panel", 300, 170}}) {
            SCOPED_TRACE(spot.what);
            EXPECT_EQ(pixel32(*screen, spot.x, spot.y) & 0xFFFFFFu, pixel32(*plainScreen, spot.x, spot.y) & 0xFFFFFFu);
        }
        // Guards the comparison above, which would also pass if both pictures lacked the button
        // and the panel in the same way.
        EXPECT_EQ(pixel32(*plainScreen, 145, 115) & 0xFFFFFFu, kButtonColor & 0xFFFFFFu);
        EXPECT_EQ(pixel32(*plainScreen, 300, 170) & 0xFFFFFFu, kPanelColor & 0xFFFFFFu);
        // One veil of 140: white becomes 255 x (255 - 140) / 255 grey.
        for (const auto& [x, y] : {std::pair{10, 10}, std::pair{799, 599}, std::pair{119, 150}}) {
            SCOPED_TRACE(testing::Message() << "veil at " << x << ", " << y);
            const uint32_t seen = pixel32(*screen, x, y);
            EXPECT_NEAR(static_cast<int>(seen & 0xFF), 115, 1);
            EXPECT_EQ((seen >> 16) & 0xFF, seen & 0xFF);
        }

        // Pressed on its panel and moved: it stays.
        dark.onLeftButtonDown(300, 170, tessaly2::platform::MK_LBUTTON, false);
        dark.onMouseMove(340, 200, tessaly2::platform::MK_LBUTTON);
        dark.onLeftButtonUp(340, 200, 0);
        EXPECT_EQ(dark.getX(), 0);
        EXPECT_EQ(button->getAbsoluteX(), plainButton->getAbsoluteX());
        m_game->closeDialog(&dark);
    }
}

TEST_F(DialogKorvaneTest, OnlyADialogAloneOverTheBoardThatIsNoQuestionStopsThePlayPeriodAndRestartsIt)
{
    struct Case {
        const char* name;
        bool onTitle;         // opened on the title scene, then current
        bool questionBelow;   // a question dialog open under it
        const char* dialog;
        bool holds;           // stops the period on show and restarts it on hide
    };
    const Case cases[] = {
        {"the menu over the board", false, false, "DIALOG_MENU", true},
        {"a question", false, false, "DIALOG_QUESTION", false},
        {"the menu over a question", false, true, "DIALOG_MENU", false},
        {"a dialog on the title scene", true, false, "DIALOG_MENU", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startScenes();
        Scene& scene = c.onTitle ? *m_title : *m_game;
        if (c.onTitle)
            enter(scene);
        if (c.questionBelow)
            open(scene, "DIALOG_QUESTION");
        playTimer().stopPlayPeriod();
        // Play time counts only periods that have ended, so it is read with none running. A dialog
        // that stops the period adds its 1000; under any other the period still runs and the
        // difference stays 0.
        const int64_t before = playTimer().getPlayTimeMs();
        playTimer().startPlayPeriod();
        m_clock.advance(1000);
        DialogKorvane& dialog = open(scene, c.dialog);
        EXPECT_EQ(playTimer().getPlayTimeMs() - before, c.holds ? 1000 : 0) << "show";

        // Ends the period that still runs in the cases that do not hold it, so that all start the
        // second half with none running.
        playTimer().stopPlayPeriod();
        const int64_t shown = playTimer().getPlayTimeMs();
        // This time passes with the dialog open and must not count. Closing restarts the period
        // for a holder, so only the 500 after it are added; 1500 would mean that it ran all along.
        m_clock.advance(1000);
        scene.closeDialog(&dialog);
        m_clock.advance(500);
        playTimer().stopPlayPeriod();
        EXPECT_EQ(playTimer().getPlayTimeMs() - shown, c.holds ? 500 : 0) << "hide";
    }
}

namespace {

// The game's dialogs that stop play on the board, darkened over the whole
// screen as the game defines them; the pause covers it by its size.
const char* const kBoardDialogs = R"(
<LabelTicker id="SCORETICKER" type="value" add="700" interval="16"/>
<LabelTicker id="STATTICKER" type="value" add="3" interval="16" dot="false"/>
<DialogMenu id="DIALOG_MENU" width="300" height="200" autocenter="true" dodarkenbackground="true">
  <Vector id="components">
    <Button name="BUTTON_RESUME" image="BUTTON" section="testdialogs" x="0" y="0"/>
    <Button name="BUTTON_NEW" image="BUTTON" section="testdialogs" x="50" y="0"/>
    <Button name="BUTTON_SOUND_ON" image="BUTTON" section="testdialogs" x="0" y="50"/>
    <Button name="BUTTON_SOUND_OFF" image="BUTTON" section="testdialogs" x="0" y="50"/>
    <Button name="BUTTON_HINTS_ON" image="BUTTON" section="testdialogs" x="50" y="50"/>
    <Button name="BUTTON_HINTS_OFF" image="BUTTON" section="testdialogs" x="50" y="50"/>
  </Vector>
</DialogMenu>
<DialogPause id="DIALOG_PAUSE" width="800" height="600">
  <Vector id="components"><Sprite name="SPRITE_BACKGROUND"/></Vector>
</DialogPause>
<DialogYesNo id="DIALOG_YESNO" width="200" height="100" autocenter="true" dodarkenbackground="true">
  <Vector id="components">
    <Label name="HEADER"/><Label name="MESSAGE"/>
    <Button name="BUTTON_YES" image="BUTTON" section="testdialogs" x="0" y="50"/>
    <Button name="BUTTON_NO" image="BUTTON" section="testdialogs" x="100" y="50"/>
  </Vector>
</DialogYesNo>
<DialogHelp id="DIALOG_HELP" width="300" height="200" autocenter="true" dodarkenbackground="true">
  <Vector id="components">
    <Sprite name="SPRITE_CONTENT" alpha="0"/>
    <Button name="BUTTON_PREV" image="BUTTON" section="testdialogs" x="0" y="150"/>
    <Button name="BUTTON_OK" image="BUTTON" section="testdialogs" x="100" y="150"/>
    <Button name="BUTTON_NEXT" image="BUTTON" section="testdialogs" x="200" y="150"/>
  </Vector>
</DialogHelp>
<DialogCategory id="DIALOG_CATEGORY" width="300" height="60" autocenter="true" dodarkenbackground="true">
  <Vector id="components">
    <Button name="BUTTON_CATEGORY0" image="BUTTON" section="testdialogs" x="0" y="0"/>
    <Button name="BUTTON_CATEGORY1" image="BUTTON" section="testdialogs" x="50" y="0"/>
  </Vector>
</DialogCategory>
<DialogLevelEnd id="DIALOG_LEVELENDSOLITAIRE" width="300" height="260" autocenter="true" dodarkenbackground="true">
  <Vector id="components">
    <Sprite name="TOKEN0"/>
    <Button name="BUTTON_CLICKTOCONTINUE" image="BUTTON" section="testdialogs" x="10" y="200"/>
  </Vector>
</DialogLevelEnd>
<DialogLevelEndTimeAttack id="DIALOG_LEVELENDTIMEATTACK" width="300" height="260" autocenter="true"
                          dodarkenbackground="true">
  <Vector id="components">
    <Sprite name="SHOUT" alpha="0"/>
    <Label name="LABEL_SCORE_VALUE" alpha="0"/><Label name="LABEL_ANSWERED_VALUE" alpha="0"/>
    <Label name="LABEL_ANSWEREDRIGHT_VALUE" alpha="0"/><Label name="LABEL_PERCENTAGE_VALUE" alpha="0"/>
    <Sprite name="TOKEN0" alpha="0"/>
    <Button name="BUTTON_CLICKTOCONTINUE" image="BUTTON" section="testdialogs" x="10" y="200" alpha="0"/>
  </Vector>
</DialogLevelEndTimeAttack>)";

// Sees every button event that reaches the board screen's own controls.
class BoardProbe : public tessaly2::InputListener {
public:
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t, bool) override
    {
        // Written with its place, so that a failure shows which event came through. The probe
        // answers false to leave the event unclaimed for the controls after it.
        seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    bool onLeftButtonUp(int32_t x, int32_t y, uint32_t) override
    {
        seen.push_back("up " + std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    std::vector<std::string> seen;
};

} // namespace

TEST(DialogKorvane, AClickOnABoardControlUnderAGameDialogReachesNothingOfTheBoardWhileItFadesInOrIsShown)
{
    using korvane::testing::DialogStage;
    using Open = tessaly2::Dialog* (*)(korvane::SceneGame&);
    struct Case {
        const char* name;
        bool game;  // over a game whose player waits to roll
        Open open;
        // Board controls stand under each point: the pause button under the
        // first, the menu button under the second.
        std::pair<int32_t, int32_t> points[2];
    };
    // Static, so that the lambdas in the cases can call it without a capture; with one they would
    // not convert to the plain function pointer of Open. The ranking is handed over before the
    // dialog opens, with the current player alone in it.
    static const auto ranked = [](korvane::SceneGame& scene, const char* name) {
        tessaly2::Dialog* dialog = scene.getDialog(false, "", name);
        korvane::DialogLevelEnd::takeRanking(*dialog, {korvane::GameFlow::current()->getCurrentPlayer()});
        scene.openDialog(dialog);
        return dialog;
    };
    const std::pair<int32_t, int32_t> corners[2] = {{720, 560}, {770, 560}};
    const Case cases[] = {
        {"yes/no", true,
         [](korvane::SceneGame& scene) -> tessaly2::Dialog* {
             korvane::DialogYesNo* dialog = korvane::DialogYesNo::open("TEXT_ASK", "TEXT_ASK", nullptr, {}, nullptr, {}, scene);
             scene.openDialog(dialog);
             return dialog;
         },
         {corners[0], corners[1]}},
        {"menu", true,
         [](korvane::SceneGame& scene) -> tessaly2::Dialog* {
             // Opened the way a click on the menu button does it. The update of 0 carries the
             // request out without letting time pass, so the fade-in has not moved on.
             korvane::SceneGame::onMenuClicked(&scene, scene);
             scene.update(0);
             return scene.findCachedDialog("DIALOG_MENU");
         },
         {corners[0], corners[1]}},
        {"pause", true,
         [](korvane::SceneGame& scene) -> tessaly2::Dialog* {
             korvane::SceneGame::onPauseClicked(&scene, scene);
             scene.update(0);
             return scene.findCachedDialog("DIALOG_PAUSE");
         },
         {corners[0], corners[1]}},
        {"help", true,
         [](korvane::SceneGame& scene) -> tessaly2::Dialog* {
             tessaly2::Dialog* dialog = scene.getDialog(false, "", "DIALOG_HELP");
             scene.openDialog(dialog);
             return dialog;
         },
         {corners[0], corners[1]}},
        {"category", true,
         [](korvane::SceneGame& scene) -> tessaly2::Dialog* {
             korvane::GameFlow::current()->getCurrentPlayer()->getStateMachine()->enterState(
                 korvane::PlayerState::CHOOSE_CATEGORY);
             tessaly2::Dialog* dialog = scene.getDialog(false, "", "DIALOG_CATEGORY");
             scene.openDialog(dialog);
             return dialog;
         },
         {corners[0], corners[1]}},
        {"setup", false,
         [](korvane::SceneGame& scene) -> tessaly2::Dialog* {
             tessaly2::Dialog* dialog = scene.getDialog(false, "", "DIALOG_GAMESETUPTIMEATTACK");
             scene.openDialog(dialog);
             return dialog;
         },
         {{170, 170}, {270, 170}}}, // beside and below its two buttons
        {"question set", false,
         [](korvane::SceneGame& scene) -> tessaly2::Dialog* {
             tessaly2::Dialog* dialog = scene.getDialog(false, "", "DIALOG_QUESTIONSET");
             scene.openDialog(dialog);
             return dialog;
         },
         {{300, 60}, {320, 220}}}, // above its panel and beside its OK
        {"level end", true,
         [](korvane::SceneGame& scene) { return ranked(scene, "DIALOG_LEVELENDSOLITAIRE"); },
         {corners[0], corners[1]}},
        {"time-attack level end", true,
         [](korvane::SceneGame& scene) { return ranked(scene, "DIALOG_LEVELENDTIMEATTACK"); },
         {corners[0], corners[1]}},
    };
    // Each click on a board of its own: a click on a shown level end ends
    // it, and the next would fall on its fade-out.
    for (const Case& c : cases) {
        for (const bool shown : {false, true}) {
            for (const auto& [x, y] : c.points) {
                SCOPED_TRACE(testing::Message() << c.name << (shown ? ", shown" : ", fading in") << ", at " << x
                                                << ", " << y);
                DialogStage stage(kBoardDialogs);
                korvane::SceneGame& scene = *stage.game;
                stage.closeSetup();
                stage.stage.frame();
                if (c.game) {
                    stage.startTimeAttack();
                    // The event is posted and given a few frames to bring the player to WAIT_ROLL,
                    // which is asserted below.
                    korvane::GameFlow::current()->post(korvane::GameFlowEvent::BEGIN);
                    stage.stage.frames(3);
                }
                const korvane::GamePlayer* player = c.game ? korvane::GameFlow::current()->getCurrentPlayer() : nullptr;
                if (player) {
                    ASSERT_EQ(player->getStateMachine()->getCurrentState(), korvane::PlayerState::WAIT_ROLL)
                        << "a click anywhere on the board would throw the die";
                }
                int32_t i = 0;
                for (const char* control : {"BUTTON_PAUSE", "BUTTON_MENU"}) {
                    const auto [controlX, controlY] = c.points[i++];
                    // The point lies 10 inside the control in both directions, so a click that got
                    // through would press it.
                    scene.findComponent(control)->setPosition(controlX - 10, controlY - 10);
                }
                BoardProbe probe;
                // Joins the input group before the dialog opens, like the board's own controls, so
                // whatever shuts those off has to shut off the probe as well.
                scene.getInputGroup().add(&probe, true);

                tessaly2::Dialog* dialog = c.open(scene);
                ASSERT_NE(dialog, nullptr);
                const Ref<tessaly2::Dialog> kept(dialog);
                // Read after opening, because opening may itself have changed the state, as the
                // category case does.
                const int32_t state = player ? player->getStateMachine()->getCurrentState() : 0;
                if (shown) {
                    stage.fadeOver();
                    stage.fadeOver(); // the pause's wait for input too
                    ASSERT_TRUE(dialog->isListenerEnabled());
                } else {
                    // In this half the dialog takes no input itself, so the click cannot simply
                    // have been used up by it.
                    ASSERT_FALSE(dialog->isListenerEnabled());
                }
                stage.click(x, y);
                stage.stage.frame();
                EXPECT_EQ(probe.seen, std::vector<std::string>{});
                // A click may have closed the dialog under test, and then this loop has nothing to
                // check; any other open dialog means that a board button was pressed.
                for (const Ref<tessaly2::Dialog>& open : scene.getOpenDialogs())
                    EXPECT_EQ(open.get(), dialog) << "the board's " << open->getName() << " opened";
                if (player) {
                    EXPECT_EQ(player->getStateMachine()->getCurrentState(), state) << "the die or a square took it";
                }
                // The probe is a local declared after the stage and is destroyed before it, so it
                // must leave the group first.
                scene.getInputGroup().remove(&probe);
            }
        }
    }
}
