/*
 * An editable text field that keeps the text, the caret and the selection itself and shows the
 * text through a child label. Keys and characters act only while it has the focus, which a press
 * inside gives and a press outside takes away. Insertions go through insertText and deletions
 * through removeRange; both pass an edited copy to applyText, which sets the text, updates the
 * label, corrects the caret and reports a change. moveCaret handles the caret and the selection
 * without touching the text, and the caret sprite is placed at each draw.
 */
#include "gui/InputLabel.h"

#include "core/Color.h"
#include "core/InputManager.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/TextConvert.h"
#include "core/Value.h"
#include "display/DisplayWindow.h"
#include "graphics/Canvas.h"
#include "graphics/FontData.h"
#include "gui/Label.h"
#include "platform/WindowMessages.h"
#include "scene/ModifierCycle.h"

#include <algorithm>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(InputLabel, &Sprite::kClassInfo, &InputListener::kClassInfo, &Callback::kClassInfo);

namespace {

using platform::VK_CONTROL;
using platform::VK_DELETE;
using platform::VK_END;
using platform::VK_ESCAPE;
using platform::VK_HOME;
using platform::VK_LEFT;
using platform::VK_RETURN;
using platform::VK_RIGHT;
using platform::VK_SHIFT;
using platform::VK_TAB;

constexpr int32_t kBackspace = 8;
constexpr wchar_t kSpace = L' ';
// The letter keys of copy, cut and paste.
constexpr int32_t kKeyC = 'C';
constexpr int32_t kKeyV = 'V';
constexpr int32_t kKeyX = 'X';

bool shiftHeld()
{
    return InputManager::isKeyDown(VK_SHIFT);
}

bool controlHeld()
{
    return InputManager::isKeyDown(VK_CONTROL);
}

} // namespace

InputLabel::InputLabel(const Node& data) : Sprite(data)
{
    if (data.hasChild("width"))
        setWidth(data.getValue("width")->toBoundedInt());
    if (data.hasChild("height"))
        setHeight(data.getValue("height")->toBoundedInt());
    if (data.hasChild("maxlength"))
        m_maxLength = data.getValue("maxlength")->toBoundedInt();
    if (data.hasChild("text"))
        m_text = data.getValue("text")->getText();
    if (data.hasChild("cursorx"))
        m_caretOffsetX = data.getValue("cursorx")->toBoundedInt();
    if (data.hasChild("cursory"))
        m_caretOffsetY = data.getValue("cursory")->toBoundedInt();
    if (data.hasChild("stripspaces"))
        m_stripSpaces = data.getValue("stripspaces")->toBool();
    if (data.hasChild("maxwidth"))
        m_maxWidth = data.getValue("maxwidth")->toBoundedInt();
    Abstract* const labelEntry = data.getChild("label");
    // The text has to be read by now, because attachLabel writes m_text into the label. It goes
    // there as it is, without the steps of applyText, and no change is reported.
    attachLabel(labelEntry ? ObjectFactory::createObjectOfKind<Label>(*labelEntry) : nullptr);
    if (data.hasChild("cursorimage")) {
        const std::string section = data.getValue("section")->toString();
        if (ResourceManager* resources = ResourceManager::instance())
            setCaretImage(
                kindCast<Surface>(resources->getResource(data.getValue("cursorimage")->toString(), section).get()));
    }
    // A caret made above already blinks, and setBlinkDurations passes the new times on to it. An
    // on time of 400 without an off time gives 400 for both.
    if (data.hasChild("durationon")) {
        const int32_t on = data.getValue("durationon")->toBoundedInt();
        setBlinkDurations(on, data.hasChild("durationoff") ? data.getValue("durationoff")->toBoundedInt() : on);
    }
}

InputLabel::InputLabel(Point position, Size size, Label* textLabel) : Sprite(position, size)
{
    attachLabel(textLabel);
}

InputLabel::~InputLabel() = default;

Object* InputLabel::create(Abstract& entry)
{
    return createFromNode<InputLabel>(entry);
}

void InputLabel::attachLabel(Label* textLabel)
{
    // Without a label of its own the field still works, over one that
    // shows nothing.
    m_textLabel = textLabel ? textLabel : new Label(0, 0, nullptr, TextWrap::None);
    m_textLabel->setText(m_text);
    addChild(m_textLabel.get());
}

FontData* InputLabel::font() const
{
    return m_textLabel->getFont();
}

// The measure for the width limit. Without a font each text measures 0, so the limit then stops
// nothing.
int32_t InputLabel::exactWidth(const std::wstring& text) const
{
    const FontData* f = font();
    return f ? f->textWidth(text, 0, static_cast<int32_t>(text.size()), true) : 0;
}

// The measure for placing the caret and the selection and for finding the character under the
// pointer; those users take the font's side pad off again.
int32_t InputLabel::prefixWidth(int32_t count) const
{
    const FontData* f = font();
    return f ? f->textWidth(m_text, 0, count, false) : 0;
}

// The text's length is itself a valid index, the place behind the last character: a text of 5
// characters has the places 0 to 5.
int32_t InputLabel::clampIndex(int32_t index) const
{
    return std::clamp(index, 0, textLength());
}

// --- Keys ---

bool InputLabel::onKeyDown(int32_t key)
{
    if (!m_focus)
        return false;
    switch (key) {
    case VK_LEFT:
        m_heldLeft = true;
        break;
    case VK_RIGHT:
        m_heldRight = true;
        break;
    case VK_DELETE:
        m_heldDelete = true;
        break;
    default:
        break;
    }
    // The clipboard is reached through the display window, so without one these keys do nothing
    // here.
    if (controlHeld() && DisplayWindow::instance()) {
        if (key == kKeyC) {
            copySelectionOrAll();
        } else if (key == kKeyX) {
            if (!hasSelection()) {
                // With nothing selected the whole text is cut. Selecting it first lets the copy
                // and the removal work on the same range.
                m_selectionStart = 0;
                m_selectionEnd = textLength();
            }
            copySelectionOrAll();
            // Inserting nothing over the selection removes it. This can run the change handler,
            // which may take the focus away, so the focus is tested again before the held keys
            // act.
            insertText(std::wstring());
        } else if (key == kKeyV) {
            paste();
        }
    }
    // The window repeats a held key's press, so each press acts once for
    // every key still held: holding Left walks the caret.
    if (m_focus) {
        if (m_heldLeft || m_heldRight) {
            // With both arrows held the moves run in turn, so a caret at 3 goes to 2 and back to
            // 3. A held arrow also keeps Delete from acting.
            if (m_heldLeft)
                moveCaret(m_caret - 1, shiftHeld(), true);
            if (m_heldRight)
                moveCaret(m_caret + 1, shiftHeld(), true);
        } else if (m_heldDelete) {
            deleteForward();
        }
    }
    return true;
}

bool InputLabel::onKeyUp(int32_t key)
{
    if (!m_focus)
        return false;
    switch (key) {
    case VK_LEFT:
        m_heldLeft = false;
        return true;
    case VK_RIGHT:
        m_heldRight = false;
        return true;
    case VK_DELETE:
        m_heldDelete = false;
        return true;
    case VK_HOME:
        moveCaret(0, shiftHeld(), true);
        return true;
    case VK_END:
        moveCaret(textLength(), shiftHeld(), true);
        return true;
    case VK_RETURN:
        endEditing(m_enterHandler);
        return true;
    case VK_ESCAPE:
        endEditing(m_escapeHandler);
        return true;
    case VK_TAB:
        endEditing(m_tabHandler);
        return true;
    // The press has done the work; the release counts as handled only while Control is still down.
    case kKeyC:
    case kKeyV:
    case kKeyX:
        return controlHeld();
    default:
        return false;
    }
}

bool InputLabel::onChar(int32_t code)
{
    if (!m_focus)
        return false;
    // Backspace is handled as a character, Delete as a key in onKeyDown. Other control codes go on
    // to insertChar, which drops any character that the font has no glyph for.
    if (code == kBackspace)
        backspace();
    else
        insertChar(static_cast<wchar_t>(code));
    return true;
}

void InputLabel::endEditing(const KeyHandler& handler)
{
    // Given up before the handler runs, so that a handler that returns the focus to this field is
    // not overruled afterwards.
    setFocus(false);
    if (handler) {
        // A copy: the handler may set another.
        const KeyHandler call = handler;
        call(*this);
    }
}

void InputLabel::copySelectionOrAll() const
{
    if (DisplayWindow* display = DisplayWindow::instance())
        display->copyToClipboard(toNarrowString(hasSelection() ? selectedText() : m_text));
}

void InputLabel::paste()
{
    DisplayWindow* display = DisplayWindow::instance();
    if (!display)
        return;
    // Pasted characters pass the same test as typed ones.
    std::wstring accepted;
    for (const wchar_t character : toWideString(display->pasteFromClipboard())) {
        if (acceptsChar(character))
            accepted += character;
    }
    // Goes in as one piece: if the result breaks a limit, none of the pasted text is inserted.
    insertText(accepted);
}

// --- Mouse ---

bool InputLabel::onMouseMove(int32_t x, int32_t y, uint32_t keyFlags)
{
    (void)y;
    (void)keyFlags;
    // The caret follows the pointer and takes one end of the selection with it, while the other
    // end stays where it was.
    if (m_focus && m_dragging)
        moveCaret(indexAtX(x), true, false);
    return false;
}

bool InputLabel::onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick)
{
    (void)keyFlags;
    if (!hitTest(x, y)) {
        setFocus(false);
        return false;
    }
    setFocus(true);
    if (doubleClick) {
        // No drag is started, so moving the mouse before the release leaves the selected word as
        // it is.
        selectWordAt(indexAtX(x));
    } else {
        // A new press ends what a double click selected, so that its
        // release places the caret again.
        m_wordSelected = false;
        m_dragging = true;
        moveCaret(indexAtX(x), shiftHeld(), true);
    }
    return false;
}

bool InputLabel::onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags)
{
    (void)keyFlags;
    // After a plain press the caret is already in place, so the release only ends the drag. After
    // a double click there is no drag, and m_wordSelected keeps the release from stretching the
    // selected word.
    if (m_focus && !m_dragging) {
        if (!m_wordSelected)
            moveCaret(indexAtX(x), true, false);
        if (!hitTest(x, y))
            setFocus(false);
    }
    m_dragging = false;
    return false;
}

void InputLabel::selectWordAt(int32_t index)
{
    m_wordSelected = true;
    // Handled apart, because the clamp below would otherwise get an upper bound of -1, under its
    // lower bound of 0.
    if (m_text.empty()) {
        m_caret = 0;
        collapseSelection();
        return;
    }
    // Past the end of the text the pointer is on its last character.
    const size_t at = static_cast<size_t>(std::clamp(index, 0, textLength() - 1));
    // In "one two, six" with the pointer on index 5, the space found is at 3, so the word starts
    // at 4; the comma at 7 ends it, and "two" is selected.
    const size_t space = m_text.rfind(kSpace, at);
    const int32_t start = space == std::wstring::npos ? 0 : static_cast<int32_t>(space) + 1;
    // The word alone: the space, full stop or comma that ends it stays out.
    const size_t stop = m_text.find_first_of(L" .,", at);
    const int32_t end = stop == std::wstring::npos ? textLength() : static_cast<int32_t>(stop);
    m_selectionStart = start;
    // With the pointer on a space, the stop is that space and lies one before the start: at index
    // 3 of the same text, start is 4 and end 3. The larger value makes this an empty selection at
    // 4 instead of a reversed one.
    m_selectionEnd = std::max(start, end);
    m_caret = m_selectionEnd;
}

// --- Focus and caret ---

void InputLabel::setFocus(bool focus)
{
    m_focus = focus;
    if (!focus) {
        // A key let go while another field had the focus never reaches
        // this one: what was held is forgotten here.
        m_heldLeft = m_heldRight = m_heldDelete = false;
        m_dragging = false;
    }
    if (!m_caretSprite)
        return;
    m_caretSprite->setSuspended(!focus);
    m_caretSprite->setVisible(focus);
    // A field that gets the focus back without a mouse press thus has its caret behind the last
    // character.
    if (!focus) {
        m_caret = textLength();
        collapseSelection();
    }
}

void InputLabel::setCaretImage(Surface* image)
{
    // The old sprite is a child of the field, so dropping the references alone would not take it
    // out of the scene. A null image leaves the field without a caret.
    if (m_caretSprite) {
        m_caretSprite->clearModifiers();
        m_caretSprite->detachFromParent();
    }
    m_caretBlink = nullptr;
    m_caretSprite = nullptr;
    if (!image)
        return;
    m_caretSprite = new Sprite(Point{0, 0}, image);
    addChild(m_caretSprite.get());
    restartCaretBlink();
}

void InputLabel::setBlinkDurations(int32_t onMs, int32_t offMs)
{
    // Negative times count as 0. A running blink gets the new times without being started again.
    m_blinkOnMs = std::max(onMs, 0);
    m_blinkOffMs = std::max(offMs, 0);
    if (m_caretBlink)
        m_caretBlink->setHoldTimes(m_blinkOnMs, m_blinkOffMs);
}

void InputLabel::restartCaretBlink()
{
    if (!m_caretSprite)
        return;
    // Cleared first, so that a restart does not leave two cycles working on the same sprite.
    m_caretSprite->clearModifiers();
    m_caretBlink = new ModifierCycle(0, 255, 0, 0, m_blinkOnMs, m_blinkOffMs, -1);
    m_caretSprite->addModifier(m_caretBlink.get());
    // Applies the present focus to the sprite again, so that a caret made for a field without the
    // focus is hidden and suspended.
    setFocus(m_focus);
}

void InputLabel::placeCaret()
{
    if (!m_caretSprite || !m_focus)
        return;
    const FontData* f = font();
    const int32_t sidePad = f ? f->getSidePad() : 0;
    const int32_t topPad = f ? f->getTopPad() : 0;
    // With no offset or anchor, a label at 10, a prefix 33 wide and a side pad of 2, the caret
    // stands at 10 + 33 - 2 - 1 = 40.
    m_caretSprite->setPosition(m_caretOffsetX + m_textLabel->getX() + prefixWidth(m_caret) - sidePad - 1 -
                                   static_cast<int32_t>(m_textLabel->getAnchorPoint().x),
                               m_textLabel->getY() + topPad + m_caretOffsetY);
}

// --- Editing ---

std::wstring InputLabel::selectedText() const
{
    const int32_t start = clampIndex(m_selectionStart);
    const int32_t end = clampIndex(m_selectionEnd);
    return start < end ? m_text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)) : std::wstring();
}

bool InputLabel::acceptsChar(wchar_t character) const
{
    // Without a font no character is accepted, so nothing can be typed or pasted.
    const FontData* f = font();
    return f && f->hasGlyph(character);
}

bool InputLabel::fitsLimits(const std::wstring& candidate) const
{
    // Leading spaces that applyText will strip do not count: with a limit of 5 characters, two
    // spaces and "hello" still fit. A limit of 0 or less means none.
    const std::wstring text = m_stripSpaces ? trimLeadingChar(candidate, kSpace) : candidate;
    if (m_maxLength > 0 && text.size() > static_cast<size_t>(m_maxLength))
        return false;
    return m_maxWidth <= 0 || exactWidth(text) <= m_maxWidth;
}

void InputLabel::insertChar(wchar_t character)
{
    if (acceptsChar(character))
        insertText(std::wstring(1, character));
}

void InputLabel::insertText(const std::wstring& text)
{
    std::wstring edited = m_text;
    if (hasSelection()) {
        const int32_t start = clampIndex(std::min(m_selectionStart, m_selectionEnd));
        const int32_t end = clampIndex(std::max(m_selectionStart, m_selectionEnd));
        edited.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
        // The caret moves to the gap, so that the new text lands where the selection was.
        m_caret = start;
        collapseSelection();
    }
    const size_t at = static_cast<size_t>(std::clamp(m_caret, 0, static_cast<int32_t>(edited.size())));
    edited.insert(at, text);
    // Only the copy was edited, so a refusal leaves m_text whole, including what was selected; the
    // selection itself is dropped.
    if (!fitsLimits(edited)) {
        collapseSelection();
        return;
    }
    // Past the insertion before the text is applied, so that what applying
    // takes off (stripped spaces) moves the caret back with it.
    m_caret = static_cast<int32_t>(at + text.size());
    applyText(edited, false);
}

void InputLabel::applyText(const std::wstring& text, bool caretToEnd)
{
    const std::wstring before = m_text;
    m_text = text;
    if (m_stripSpaces) {
        while (!m_text.empty() && m_text.front() == kSpace) {
            m_text.erase(0, 1);
            // Each space taken off moves the rest one place left, and the caret with it. Pasting
            // two spaces and "ab" into an empty field puts the caret at 4, and stripping brings it
            // to 2, still behind the b.
            m_caret = std::max(m_caret - 1, 0);
        }
    }
    // Takes characters off the end until the rest fits. Text from insertText has passed the same
    // test and loses none.
    if (m_maxWidth > 0) {
        while (!m_text.empty() && exactWidth(m_text) > m_maxWidth)
            m_text.pop_back();
    }
    m_textLabel->setText(m_text);
    // Clamped again, since characters cut off the end may have left the caret past it.
    m_caret = caretToEnd ? textLength() : clampIndex(m_caret);
    collapseSelection();
    // Last: the handler may change the field.
    if (m_text != before)
        invoke(*this);
}

void InputLabel::moveCaret(int32_t index, bool extend, bool collapse)
{
    const int32_t old = m_caret;
    m_caret = clampIndex(index);
    if (extend) {
        // The end on which the caret stood moves and the other stays. The direction matters when
        // both ends are equal: from an empty selection at 3, a move to 5 gives 3 to 5, and a move
        // to 1 gives 1 to 3.
        if (old == m_selectionStart && m_caret < old)
            m_selectionStart = m_caret;
        else if (old == m_selectionEnd && m_caret > old)
            m_selectionEnd = m_caret;
        else if (old == m_selectionStart)
            m_selectionStart = m_caret;
        else
            m_selectionEnd = m_caret;
        // The caret has crossed the fixed end: with 2 to 5 selected and the caret at 2, a move to
        // 7 first gives 7 to 5, which is put in order as 5 to 7.
        if (m_selectionStart > m_selectionEnd)
            std::swap(m_selectionStart, m_selectionEnd);
    } else if (collapse) {
        collapseSelection();
    }
}

void InputLabel::removeRange(int32_t start, int32_t end)
{
    start = clampIndex(start);
    end = clampIndex(end);
    std::wstring edited = m_text;
    // A reversed range removes nothing, and applyText then finds the text unchanged and reports no
    // change.
    edited.erase(static_cast<size_t>(start), static_cast<size_t>(std::max(end - start, 0)));
    m_caret = start;
    applyText(edited, false);
}

void InputLabel::deleteForward()
{
    if (hasSelection())
        removeRange(m_selectionStart, m_selectionEnd);
    else if (m_caret < textLength())
        removeRange(m_caret, m_caret + 1);
}

void InputLabel::backspace()
{
    // A selection is removed whole. Otherwise a caret at 3 removes the character at index 2 and
    // ends at 2; at 0 nothing happens.
    if (hasSelection())
        removeRange(m_selectionStart, m_selectionEnd);
    else if (m_caret > 0)
        removeRange(m_caret - 1, m_caret);
}

// --- Positions and drawing ---

int32_t InputLabel::xOfIndex(int32_t index) const
{
    // Relative to the field; drawSelf adds the field's own position.
    const FontData* f = font();
    return prefixWidth(index) - (f ? f->getSidePad() : 0) + m_textLabel->getX();
}

int32_t InputLabel::indexAtX(int32_t screenX) const
{
    const int32_t fieldX = getAbsoluteX();
    // Everything left of the field counts as the start of the text.
    if (m_text.empty() || screenX < fieldX)
        return 0;
    const FontData* f = font();
    const int32_t sidePad = f ? f->getSidePad() : 0;
    const int32_t offset = screenX - fieldX - m_textLabel->getX();
    if (offset >= prefixWidth(textLength()) - sidePad)
        return textLength();
    // Finds the character under the pointer, not the nearest gap. If the prefixes less the pad end
    // at 10, 20 and 30, an offset of 14 is first passed at i = 2 and gives index 1, the left side
    // of the second character.
    for (int32_t i = 1; i <= textLength(); ++i) {
        if (prefixWidth(i) - sidePad > offset)
            return i - 1;
    }
    return textLength();
}

void InputLabel::drawSelf(Canvas& canvas)
{
    Sprite::drawSelf(canvas);
    if (hasSelection()) {
        const FontData* f = font();
        const int32_t topPad = f ? f->getTopPad() : 0;
        const int32_t a = xOfIndex(std::min(m_selectionStart, m_selectionEnd));
        const int32_t b = xOfIndex(std::max(m_selectionStart, m_selectionEnd));
        const int32_t x = getX() + m_caretOffsetX + a;
        const int32_t y = m_caretOffsetY - topPad + m_textLabel->getY() + getY();
        const int32_t w = b - a;
        const int32_t h = m_textLabel->getHeight() - topPad;
        // Kept and put back below, so that the selection's colour and alpha do not reach what is
        // drawn next.
        const Color color = canvas.getColor();
        const int32_t alpha = canvas.getAlpha();
        canvas.setColor(Color(kSelectionFillColor));
        canvas.setAlpha(kSelectionFillAlpha);
        canvas.fillRect(x, y, w, h);
        canvas.setColor(Color(kSelectionOutlineColor));
        canvas.setAlpha(kSelectionOutlineAlpha);
        // One pixel outside the fill on each side: a fill at 20 that is 10 wide gets an outline at
        // 19 that is 12 wide.
        canvas.drawRect(x - 1, y - 1, w + 2, h + 2);
        canvas.setColor(color);
        canvas.setAlpha(alpha);
    }
    // Done at each draw, so the methods that edit the text or move the caret need only set
    // m_caret.
    placeCaret();
}

} // namespace tessaly2
