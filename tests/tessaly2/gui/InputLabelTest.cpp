/*
 * Exercises the one-line text field: typing, deleting, selecting, the clipboard, the focus, the
 * caret, drawing and building from definition nodes. Edits are written as short scripts, which the
 * fixture turns into key and character calls on the field; a table then gives the text, caret,
 * selection, clipboard and handler calls expected. Mouse tests rely on the synthetic font's fixed
 * widths, so that an x position can be worked out to a character. The modifier keys and the
 * clipboard live outside the field, in the input manager and the headless window, and the fixture
 * sets both up and clears the keys.
 */
#include "HeadlessWindow.h"
#include "PresetResource.h"
#include "SurfaceFixtures.h"
#include "SyntheticFont.h"
#include "core/InputManager.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "display/HostedDisplayWindow.h"
#include "graphics/Canvas.h"
#include "gui/GuiClasses.h"
#include "gui/InputLabel.h"
#include "gui/Label.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korvane::testing::makeSurface32;
using korvane::testing::makeSyntheticFont;
using korvane::testing::pixel32;
using korvane::testing::PresetResource;
using tessaly2::FontData;
using tessaly2::InputLabel;
using tessaly2::InputManager;
using tessaly2::Label;
using tessaly2::Node;
using tessaly2::Point;
using tessaly2::Ref;
using tessaly2::Size;
using tessaly2::Value;
using namespace tessaly2::platform;
namespace TextWrap = tessaly2::TextWrap;

namespace {

// Letters 10 wide, the full stop 4, the space 5, no side pad; top pad 2.
const Ref<FontData>& font()
{
    static const Ref<FontData> s_font = makeSyntheticFont();
    return s_font;
}

// Field at (100, 50), 200 x 20, its label at its origin; the display
// window's clipboard is the headless window's.
class InputLabelTest : public testing::Test {
protected:
    InputLabelTest()
    {
        tessaly2::HostedDisplayWindow::createInstance(&window, 640, 480);
        field = new InputLabel(Point{100, 50}, Size{200, 20}, new Label(0, 0, font().get(), TextWrap::None));
        field->setHandler([this](tessaly2::GameNode&) { ++fires; });
    }
    ~InputLabelTest() override
    {
        tessaly2::DisplayWindow::destroy();
        // The modifier keys are static state of the input manager. A test can end with Shift held,
        // and without this the next one would start with it down.
        InputManager::setKeyState(VK_SHIFT, false);
        InputManager::setKeyState(VK_CONTROL, false);
    }

    // Typed characters go to onChar; <Name> presses and releases a key, "S-"
    // holding Shift and "C-" holding Control meanwhile; <U+hhhh> sends that
    // character code.
    void run(const std::string& script)
    {
        // A bracketed name is cut out whole and i is set on its closing bracket, so that the loop
        // goes on behind it. The name S-Left, for example, is split into Shift as the modifier and
        // Left as the key.
        for (size_t i = 0; i < script.size(); ++i) {
            if (script[i] != '<') {
                // Through unsigned char, so that a character past 127 arrives as a positive code.
                field->onChar(static_cast<unsigned char>(script[i]));
                continue;
            }
            const size_t close = script.find('>', i);
            std::string name = script.substr(i + 1, close - i - 1);
            i = close;
            if (name.rfind("U+", 0) == 0) {
                field->onChar(std::stoi(name.substr(2), nullptr, 16));
                continue;
            }
            uint32_t modifier = 0;
            if (name.rfind("S-", 0) == 0 || name.rfind("C-", 0) == 0) {
                modifier = name[0] == 'S' ? VK_SHIFT : VK_CONTROL;
                name = name.substr(2);
            }
            // Backspace reaches the field as a character, code 8, and not as a key.
            if (name == "BS") {
                field->onChar(8);
                continue;
            }
            const int32_t key = keyNamed(name);
            // A failure here leaves run only; the test that called it goes on.
            ASSERT_NE(key, 0) << name;
            if (modifier)
                InputManager::setKeyState(modifier, true);
            // The field gets no modifier along with the key, so the state has to be set before the
            // press and stay set until the release.
            field->onKeyDown(key);
            field->onKeyUp(key);
            if (modifier)
                InputManager::setKeyState(modifier, false);
        }
    }

    // Names match exactly, and the small letters stand for the capital key codes. 0 means an
    // unknown name, which run reports as a failure.
    static int32_t keyNamed(const std::string& name)
    {
        const std::vector<std::pair<std::string, uint32_t>> keys = {
            {"Home", VK_HOME}, {"End", VK_END}, {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Del", VK_DELETE},
            {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE}, {"Tab", VK_TAB}, {"c", 'C'}, {"x", 'X'}, {"v", 'V'}};
        for (const auto& [known, key] : keys) {
            if (known == name)
                return static_cast<int32_t>(key);
        }
        return 0;
    }

    void click(int32_t x, bool doubleClick = false)
    {
        field->onLeftButtonDown(x, 55, 0, doubleClick);
        field->onLeftButtonUp(x, 55, 0);
    }

    korvane::testing::HeadlessWindow window{640, 480};
    Ref<InputLabel> field;
    int fires = 0;
};

// A limit of -1 means none. The clipboard is given before and after, since copying and cutting
// change it while pasting must leave it alone. The fires are the handler's calls during the
// script, one for each edit that changes the text.
struct EditCase {
    const char* title;
    int32_t maxLength;
    int32_t maxWidth;
    bool stripSpaces;
    const wchar_t* initial; // typed in before, caret at its end
    const char* clipboard;
    const char* script;
    const wchar_t* text;
    int32_t caret;
    const wchar_t* selected;
    const char* clipboardAfter;
    int fires;
};

class InputLabelEditTest : public InputLabelTest, public testing::WithParamInterface<EditCase> {};

TEST_P(InputLabelEditTest, EditsTheTextAsTheScriptTypes)
{
    const EditCase& c = GetParam();
    field->setMaxLength(c.maxLength);
    field->setMaxWidth(c.maxWidth);
    field->setStripSpaces(c.stripSpaces);
    field->setFocus(true);
    field->applyText(c.initial, true);
    window.setClipboardText(c.clipboard);
    // Reset after the initial text, so that only the script's edits are counted.
    fires = 0;

    run(c.script);

    EXPECT_EQ(field->getText(), c.text);
    EXPECT_EQ(field->getTextLabel()->getText(), c.text);
    EXPECT_EQ(field->getCaret(), c.caret);
    EXPECT_EQ(field->selectedText(), c.selected);
    EXPECT_EQ(window.getClipboardText(), c.clipboardAfter);
    EXPECT_EQ(fires, c.fires);
}

// With 50 allowed and letters 10 wide, abc plus de is exactly 50 and goes in, while abc plus defg
// is 70 and leaves the text as it was. In the first case a and c put the caret at 2, Left moves it
// to 1, and b lands between them with the caret at 2 again: three changes, as a move counts for
// none. Replacing a selection counts once, not as a deletion and an insertion. The titles become
// the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputLabelEditTest,
    testing::Values(
        EditCase{"typesAtTheCaret", -1, -1, false, L"", "", "ac<Left>b", L"abc", 2, L"", "", 3},
        EditCase{"backspaceTakesTheCharacterBeforeTheCaret", -1, -1, false, L"abc", "", "<Left><BS>", L"ac", 1, L"",
                 "", 1},
        EditCase{"theMaximumLengthRefusesASixthCharacter", 5, -1, false, L"abcde", "", "f", L"abcde", 5, L"", "", 0},
        EditCase{"theMaximumLengthCountsAfterTheSelectionGoes", 5, -1, false, L"abcde", "", "<S-Left>f", L"abcdf",
                 5, L"", "", 1},
        EditCase{"aSpaceTypedIntoAnEmptyStrippingFieldLeavesItEmpty", -1, -1, true, L"", "", " ", L"", 0, L"", "",
                 0},
        EditCase{"strippingTakesTheSpacesThatDeletingBringsToTheFront", -1, -1, true, L"a b", "", "<Home><Del>",
                 L"b", 0, L"", "", 1},
        EditCase{"aPastePastTheMaximumWidthIsRefusedWhole", -1, 50, false, L"abc", "defg", "<C-v>", L"abc", 3, L"",
                 "defg", 0},
        EditCase{"aPasteWithinTheMaximumWidthGoesIn", -1, 50, false, L"abc", "de", "<Home><C-v>", L"deabc", 2, L"",
                 "de", 1},
        EditCase{"aPasteLeavesOutWhatTheFontLacks", -1, -1, false, L"", "a\tb\xE9\n", "<C-v>", L"ab", 2, L"",
                 "a\tb\xE9\n", 1},
        EditCase{"aPasteReplacesTheSelection", -1, -1, false, L"hello", "p", "<S-Left><S-Left><C-v>", L"help", 4,
                 L"", "p", 1},
        EditCase{"controlXWithNothingSelectedCutsTheWholeText", -1, -1, false, L"hello", "", "<C-x>", L"", 0, L"",
                 "hello", 1},
        EditCase{"controlXCutsTheSelection", -1, -1, false, L"hello", "", "<S-Left><S-Left><C-x>", L"hel", 3, L"",
                 "lo", 1},
        EditCase{"controlCCopiesTheWholeTextWithNothingSelected", -1, -1, false, L"hello", "", "<C-c>", L"hello", 5,
                 L"", "hello", 0},
        EditCase{"shiftHomeFromTheEndSelectsTheWholeWord", -1, -1, false, L"hello", "", "<S-Home>", L"hello", 0,
                 L"hello", "", 0},
        EditCase{"shiftEndAfterShiftHomeLeavesNothingSelected", -1, -1, false, L"hello", "", "<S-Home><S-End>",
                 L"hello", 5, L"", "", 0},
        EditCase{"homeWithoutShiftDropsTheSelection", -1, -1, false, L"hello", "", "<S-Left><Home>", L"hello", 0,
                 L"", "", 0},
        EditCase{"typingReplacesTheSelection", -1, -1, false, L"hello", "", "<S-Home>j", L"j", 1, L"", "", 1},
        EditCase{"backspaceAtTheStartDoesNothing", -1, -1, false, L"abc", "", "<Home><BS>", L"abc", 0, L"", "", 0},
        EditCase{"deleteAtTheEndDoesNothing", -1, -1, false, L"abc", "", "<Del>", L"abc", 3, L"", "", 0},
        EditCase{"deleteRemovesASelectionReachingTheEnd", -1, -1, false, L"abc", "", "<S-Left><S-Left><Del>", L"a",
                 1, L"", "", 1},
        // The code's low byte is 'A', which the font has.
        EditCase{"aCodeBeyondTheFontIsRefusedWhole", -1, -1, false, L"", "", "<U+0141><U+0100>", L"", 0, L"", "", 0},
        EditCase{"controlCharactersAreNotTyped", -1, -1, false, L"a", "", "<U+000D><U+0009><U+001B>", L"a", 1, L"",
                 "", 0}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.title); });

// The field has no focus when Delete is let go and declines the release. Once the focus is back,
// the next key must type its character and do nothing else: bcd becomes kbcd, where a Delete still
// in force would take a letter too.
TEST_F(InputLabelTest, AKeyHeldWhenTheFocusLeftActsNoMore)
{
    field->setFocus(true);
    field->applyText(L"abcd", false);
    EXPECT_TRUE(field->onKeyDown(VK_DELETE));
    EXPECT_EQ(field->getText(), L"bcd");

    // The release reaches whatever has the focus now, not this field.
    field->onLeftButtonDown(10, 10, 0, false);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(field->onKeyUp(VK_DELETE));
    EXPECT_FALSE(field->onKeyDown('K'));
    EXPECT_FALSE(field->onChar('k'));
    EXPECT_EQ(field->getText(), L"bcd");

    click(105);
    EXPECT_TRUE(field->onKeyDown('K'));
    EXPECT_TRUE(field->onChar('k'));
    EXPECT_EQ(field->getText(), L"kbcd");
}

// Two presses without a release move the caret from 4 to 2. After the release the arrow is
// forgotten, so the next press, here of Shift, doesn't move the caret again.
TEST_F(InputLabelTest, HoldingAnArrowRepeatsItWithEveryPress)
{
    field->setFocus(true);
    field->applyText(L"abcd", true);
    field->onKeyDown(VK_LEFT);
    field->onKeyDown(VK_LEFT);
    EXPECT_EQ(field->getCaret(), 2);
    field->onKeyUp(VK_LEFT);
    field->onKeyDown(VK_SHIFT);
    EXPECT_EQ(field->getCaret(), 2);
}

// No handler is set for Enter here, so only escape and tab are recorded. Leaving the field is no
// edit: the text stays and the change handler isn't called.
TEST_F(InputLabelTest, EnterEscapeAndTabDropTheFocusAndCallTheirOwnHandler)
{
    std::vector<std::string> calls;
    field->setEscapeHandler([&](InputLabel&) { calls.push_back("escape"); });
    field->setTabHandler([&](InputLabel&) { calls.push_back("tab"); });
    field->applyText(L"name", true);
    fires = 0;
    for (const char* script : {"<Enter>", "<Esc>", "<Tab>"}) {
        field->setFocus(true);
        run(script);
        EXPECT_FALSE(field->hasFocus()) << script;
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"escape", "tab"}));
    EXPECT_EQ(field->getText(), L"name");
    EXPECT_EQ(fires, 0);
}

struct WordCase {
    int32_t x;
    const wchar_t* word;
};

class InputLabelWordTest : public InputLabelTest, public testing::WithParamInterface<WordCase> {};

// 'one two.': o n e at 100..130, the space to 135, t w o to 165, the full
// stop to 169; past the end is the last word, the space between is none.
TEST_P(InputLabelWordTest, ADoubleClickSelectsTheWordWithoutWhatEndsIt)
{
    field->applyText(L"one two.", false);
    // The first click brings the focus and places the caret; the second, flagged as a double
    // click, selects the word.
    click(GetParam().x);
    click(GetParam().x, true);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), GetParam().word);
    EXPECT_EQ(field->getCaret(), field->getSelectionEnd());

    // A later press places the caret again.
    click(115);
    // 115 lies on n, the character at index 1, so the caret goes before it and the selection is
    // gone.
    EXPECT_EQ(field->selectedText(), L"");
    EXPECT_EQ(field->getCaret(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputLabelWordTest,
                         testing::Values(WordCase{105, L"one"}, WordCase{140, L"two"}, WordCase{167, L"two"},
                                         WordCase{250, L"two"}, WordCase{132, L""}));

// The press at 115 fixes one end of the selection at index 1. 139 lies on t, which starts at 135,
// so the moving end is at 4 and the characters 1 to 3 are selected. The pointer's y of 80 is below
// the field and doesn't end the drag. The mouse methods return false although they act on the
// event.
TEST_F(InputLabelTest, APressAndDragSelectsFromThePressToThePointer)
{
    field->applyText(L"one two.", false);
    EXPECT_FALSE(field->onLeftButtonDown(115, 55, 0, false));
    EXPECT_FALSE(field->onMouseMove(139, 80, 0));
    EXPECT_FALSE(field->onLeftButtonUp(139, 80, 0));
    EXPECT_TRUE(field->hasFocus()) << "a drag keeps the focus wherever it ends";
    EXPECT_EQ(field->selectedText(), L"ne ");

    // The fixed end stays at 1, while the press at 160, on the o that starts at 155, moves the
    // other end to 6. Shift stays down until the fixture's destructor lifts it.
    InputManager::setKeyState(VK_SHIFT, true);
    click(160);
    EXPECT_EQ(field->selectedText(), L"ne tw") << "Shift extends the selection to the press";
}

// The same press outside is made twice, first without a caret image and then with one. The caret
// index stays at 0 the first time and goes to 5, the end of hello, the second time.
TEST_F(InputLabelTest, APressOutsideDropsTheFocusAndWithACaretPutsTheCaretAtTheEnd)
{
    field->applyText(L"hello", false);
    click(100);
    EXPECT_TRUE(field->hasFocus());
    field->onLeftButtonDown(400, 55, 0, false);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->getCaret(), 0) << "without a caret the caret stays";

    field->setCaretImage(makeSurface32(2, 12, 0xFF000000u).get());
    tessaly2::Sprite* caret = field->getCaretSprite();
    ASSERT_NE(caret, nullptr);
    EXPECT_FALSE(caret->isVisible());
    click(100);
    EXPECT_TRUE(caret->isVisible());
    EXPECT_FALSE(caret->isSuspended());
    field->onLeftButtonDown(400, 55, 0, false);
    EXPECT_EQ(field->getCaret(), 5);
    EXPECT_FALSE(caret->isVisible());
    EXPECT_TRUE(caret->isSuspended()) << "the blink stops";
}

TEST_F(InputLabelTest, TheCaretSitsBeforeTheCaretCharacterAndBlinksByItsDurations)
{
    field->setCaretImage(makeSurface32(2, 12, 0xFF000000u).get());
    field->setBlinkDurations(300, 100);
    field->setFocus(true);
    run("ab<Left>");
    field->placeCaret();
    tessaly2::Sprite* caret = field->getCaretSprite();
    // The caret index is 1, whose character starts at 10, and the sprite stands one pixel to the
    // left of that.
    EXPECT_EQ(caret->getX(), 9);
    EXPECT_EQ(caret->getY(), 2) << "the label's top pad";

    // With 300 on and 100 off, the caret is shown after 100, 200 and 300, hidden after 400 and
    // shown again after 500 and 600, so the cycle starts over after 400.
    std::vector<int32_t> alphas;
    for (int frame = 0; frame < 6; ++frame) {
        caret->runModifiers(100);
        alphas.push_back(caret->getAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int32_t>{255, 255, 255, 0, 255, 255}));

    // A new image replaces the caret in the tree too.
    field->setCaretImage(makeSurface32(1, 12, 0xFF000000u).get());
    // The label and the new caret make 2. The caret pointer taken above belongs to the replaced
    // sprite and must not be used from here on.
    int32_t children = 0;
    for (tessaly2::GameNode* child = field->getFirstChild(); child; child = child->getNextSibling())
        ++children;
    EXPECT_EQ(children, 2);
    field->setCaretImage(nullptr);
    EXPECT_EQ(field->getFirstChild()->getNextSibling(), nullptr);
}

TEST_F(InputLabelTest, DrawsTheSelectionUnderTheText)
{
    field->setPosition(10, 10);
    field->applyText(L"ab", true);
    field->setFocus(true);
    run("<S-Left>");
    Ref<tessaly2::MemorySurface32> screen = makeSurface32(100, 50, 0xFFFFFFFFu);
    Ref<tessaly2::Canvas> canvas = screen->createCanvas();
    field->draw(*canvas);

    // The selection 'b' spans x 20..29 on the screen and, from the label's
    // top less the top pad, 13 rows from 8 (the label's 15 less the pad);
    // its outline is a pixel round it.
    // Its glyph's cell covers x 20..28 and y 8..19.
    for (const Point at : {Point{29, 15}, Point{25, 20}}) {
        // Both points are in the selection but off the glyph's cell. Red and blue stay full while
        // green drops from 255 to about 127, which is a half-transparent magenta over white; 2 is
        // allowed for rounding.
        const uint32_t fill = pixel32(*screen, at.x, at.y);
        EXPECT_EQ(fill & 0xFF00FFu, 0xFF00FFu) << at.x << "," << at.y;
        EXPECT_NEAR(static_cast<int>((fill >> 8) & 0xFF), 127, 2) << "half the white under it";
    }
    EXPECT_EQ(pixel32(*screen, 25, 12) & 0xFFFFFFu, 0u) << "the text over it";
    // One point on each side: left of column 20, right of 29, above row 8 and below row 20, the
    // last of the 13.
    for (const Point at : {Point{19, 10}, Point{30, 10}, Point{25, 7}, Point{25, 21}})
        EXPECT_EQ(pixel32(*screen, at.x, at.y) & 0xFFFFFFu, 0u) << "the outline at " << at.x << "," << at.y;
    EXPECT_EQ(pixel32(*screen, 31, 10), 0xFFFFFFFFu) << "outside";
    EXPECT_EQ(pixel32(*screen, 20, 22), 0xFFFFFFFFu) << "outside";
}

// The section "ui" holds the font and a caret image.
class InputLabelDataTest : public testing::Test {
protected:
    // The section and the widget classes have to be registered before a definition is built: the
    // definitions name their font and image by section, and the factory makes an object by its
    // type name.
    InputLabelDataTest()
    {
        tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
        Ref<Node> entry = new Node("", "Section");
        entry->add(new Value("name", "ui", true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        section->addResource("FONT", new PresetResource(font().get()));
        section->addResource("CARET", new PresetResource(caretImage.get()));
        manager->addSection(section.get());
        tessaly2::registerGuiClasses();
    }
    ~InputLabelDataTest() override { tessaly2::ResourceManager::destroy(); }

    static Ref<Node> definition(const char* type, std::initializer_list<std::pair<const char*, const char*>> keys,
                                const char* id = "")
    {
        Ref<Node> data = new Node(id, type);
        for (const auto& [key, value] : keys)
            data->add(new Value(key, value, true));
        return data;
    }

    Ref<tessaly2::MemorySurface32> caretImage = makeSurface32(2, 12, 0xFF000000u);
};

TEST_F(InputLabelDataTest, BuildsItsLabelAndCaretFromTheDefinition)
{
    Ref<Node> data = definition("InputLabel", {{"x", "20"}, {"width", "120"}, {"height", "18"}, {"maxlength", "3"},
                                               {"text", "long"}, {"cursorimage", "CARET"},
                                               {"section", "ui"}, {"durationon", "250"}});
    data->add(definition("Label", {{"font", "FONT"}, {"section", "ui"}, {"x", "4"}}, "label").get());
    Ref<InputLabel> field = tessaly2::ObjectFactory::createObjectOfKind<InputLabel>(*data);
    ASSERT_TRUE(field);

    EXPECT_EQ(field->getSize(), (Size{120, 18}));
    EXPECT_EQ(field->getText(), L"long") << "the initial text is not held to the limits";
    EXPECT_EQ(field->getTextLabel()->getText(), L"long");
    EXPECT_EQ(field->getTextLabel()->getX(), 4);
    ASSERT_NE(field->getCaretSprite(), nullptr);
    EXPECT_EQ(field->getCaretSprite()->getImage(), caretImage.get());
    EXPECT_EQ(field->getCaretSprite()->getNextSibling(), nullptr) << "the caret is the last child";
    EXPECT_EQ(field->getTextLabel()->getNextSibling(), field->getCaretSprite());

    // The initial four characters already pass the maximum of 3, so typing is refused, but
    // deleting still works. Two backspaces leave lo, and x then fits as the third character. That
    // they took the last letters shows that the caret started at the end.
    field->setFocus(true);
    field->onChar('x');
    EXPECT_EQ(field->getText(), L"long") << "past the maximum length";
    field->onChar(8);
    field->onChar(8);
    field->onChar('x');
    EXPECT_EQ(field->getText(), L"lox");
    EXPECT_EQ(field->getCaret(), 3);
}

TEST_F(InputLabelDataTest, WithoutALabelDefinitionTheFieldHasAnEmptyOneAndTakesNoCharacters)
{
    Ref<InputLabel> field = tessaly2::ObjectFactory::createObjectOfKind<InputLabel>(
        *definition("InputLabel", {{"width", "120"}, {"text", "abc"}}));
    ASSERT_TRUE(field);
    ASSERT_NE(field->getTextLabel(), nullptr);
    EXPECT_EQ(field->getTextLabel()->getText(), L"abc");
    field->setFocus(true);
    // Index 3 is the end of abc, so the backspace has c to take. The x before it is refused, while
    // deleting still works.
    field->moveCaret(3, false, true);
    field->onChar('x');
    field->onChar(8);
    EXPECT_EQ(field->getText(), L"ab");
    EXPECT_EQ(field->indexAtX(500), 2);
}

} // namespace
