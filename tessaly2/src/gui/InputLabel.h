#pragma once
// The single-line text field: a sprite (its frame) over a child Label that
// shows the text, a blinking caret sprite and a selection. Typing,
// Backspace and Delete, Home, End and the arrows (Shift extends the
// selection), mouse placement, drag selection, a double-click word, and
// copy, cut and paste through the display's clipboard. The text may be
// limited in characters and in pixels, and leading spaces stripped. Every
// change of the text fires the control's handler. Keys act only while the
// field has the focus; mouse events are never consumed, so they go on to
// the listeners behind it. Game thread only.

#include "core/InputListener.h"
#include "core/Ref.h"
#include "scene/Callback.h"
#include "scene/Sprite.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tessaly2 {

class FontData;
class Label;
class ModifierCycle;

class InputLabel : public Sprite, public InputListener, public Callback {
    TESSALY2_CLASS_INFO
public:
    // Receives the field whose Enter, Escape or Tab was released.
    using KeyHandler = std::function<void(InputLabel& field)>;

    // The sprite's keys, then "width", "height", "maxlength", "text",
    // "cursorx", "cursory", "stripspaces", "maxwidth", the "label"
    // definition (made by the factory; a definition without one, or whose
    // entry makes no Label, gets an empty label without a font), the caret
    // image "cursorimage" from "section", and "durationon" with
    // "durationoff" (which defaults to the first). The initial text is
    // stored as it is, without the limits.
    explicit InputLabel(const Node& data);
    // At (x, y) and of that size, over the given label (an empty one
    // without a font when null), which becomes the last child.
    InputLabel(Point position, Size size, Label* textLabel);
    ~InputLabel() override;

    // The factory's creator for "InputLabel".
    static Object* create(Abstract& entry);

    Callback* getCallback() override { return this; }
    InputListener& getInputListener() override { return *this; }

    // Held keys are acted on only with the focus, and only what a press
    // repeats: Left, Right, Delete.
    bool onKeyDown(int32_t key) override;
    bool onKeyUp(int32_t key) override;
    // 8 is Backspace; any other code is typed when the font has its glyph.
    bool onChar(int32_t code) override;
    bool onMouseMove(int32_t x, int32_t y, uint32_t keyFlags) override;
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick) override;
    bool onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;

    // Losing the focus forgets the held keys and ends a drag; with a caret
    // sprite it hides and stops the caret (gaining shows it) and puts the
    // caret and the selection at the end of the text.
    void setFocus(bool focus);
    bool hasFocus() const { return m_focus; }

    // A new caret sprite of the image, the last child, blinking; none
    // removes the caret.
    void setCaretImage(Surface* image);
    // Milliseconds shown and hidden; below 0 counts as 0. A running blink
    // takes them from its next phase on.
    void setBlinkDurations(int32_t onMs, int32_t offMs);
    void restartCaretBlink();

    // The characters of the selection.
    std::wstring selectedText() const;
    // Whether the text label's font has a glyph for it (the space always
    // counts); without a font nothing is typed.
    bool acceptsChar(wchar_t character) const;
    // Within the maximum length and width, after stripping leading spaces
    // when the field strips them.
    bool fitsLimits(const std::wstring& candidate) const;
    void insertChar(wchar_t character);
    // Replaces the selection by the text at the caret, or changes nothing
    // (but collapses the selection at its start) when the result would
    // break a limit. Characters are inserted as given: the keys filter them.
    void insertText(const std::wstring& text);
    // The text as given, then its leading spaces stripped (when the field
    // strips them, the caret moving back with each) and its end cut to the
    // maximum width. The caret goes to the end or is held to the text, and
    // the selection collapses there. Last, the handler fires when the text
    // changed.
    void applyText(const std::wstring& text, bool caretToEnd);
    // The caret to the index (held to the text); with extend the selection
    // end that the caret stood on follows it, and without extend but with
    // collapse the selection shrinks to the caret.
    void moveCaret(int32_t index, bool extend, bool collapse);
    // The selection, or else the character after the caret.
    void deleteForward();
    // The caret index for a screen x: before the character under it.
    int32_t indexAtX(int32_t screenX) const;
    // The field-relative x of the gap before character `index`.
    int32_t xOfIndex(int32_t index) const;
    // Moves the caret sprite to the caret; drawing does it every frame.
    void placeCaret();

    void setEnterHandler(KeyHandler handler) { m_enterHandler = std::move(handler); }
    void setEscapeHandler(KeyHandler handler) { m_escapeHandler = std::move(handler); }
    void setTabHandler(KeyHandler handler) { m_tabHandler = std::move(handler); }

    const std::wstring& getText() const { return m_text; }
    int32_t getCaret() const { return m_caret; }
    int32_t getSelectionStart() const { return m_selectionStart; }
    int32_t getSelectionEnd() const { return m_selectionEnd; }
    bool hasSelection() const { return m_selectionStart != m_selectionEnd; }
    void setMaxLength(int32_t length) { m_maxLength = length; }
    void setMaxWidth(int32_t width) { m_maxWidth = width; }
    void setStripSpaces(bool strip) { m_stripSpaces = strip; }
    void setCaretOffset(int32_t x, int32_t y)
    {
        m_caretOffsetX = x;
        m_caretOffsetY = y;
    }
    Label* getTextLabel() const { return m_textLabel.get(); }
    Sprite* getCaretSprite() const { return m_caretSprite.get(); }

    // The selection's fill and outline.
    static constexpr uint32_t kSelectionFillColor = 0xFF00FF;
    static constexpr uint32_t kSelectionOutlineColor = 0x000000;
    static constexpr int32_t kSelectionFillAlpha = 128;
    static constexpr int32_t kSelectionOutlineAlpha = 255;

protected:
    // The frame, then the selection under the text; the label and the
    // caret are children and draw over it.
    void drawSelf(Canvas& canvas) override;

private:
    void attachLabel(Label* textLabel);
    FontData* font() const;
    // Exact: the width that the limits measure.
    int32_t exactWidth(const std::wstring& text) const;
    int32_t prefixWidth(int32_t count) const;
    int32_t textLength() const { return static_cast<int32_t>(m_text.size()); }
    int32_t clampIndex(int32_t index) const;
    void collapseSelection() { m_selectionStart = m_selectionEnd = m_caret; }
    // Applies the text without the characters start .. end - 1, the caret
    // where they were.
    void removeRange(int32_t start, int32_t end);
    void backspace();
    void selectWordAt(int32_t index);
    void copySelectionOrAll() const;
    void paste();
    void endEditing(const KeyHandler& handler);

    std::wstring m_text;
    bool m_focus = false;
    bool m_heldLeft = false;
    bool m_heldRight = false;
    bool m_heldDelete = false;
    bool m_dragging = false;
    bool m_wordSelected = false;
    int32_t m_selectionStart = 0;
    int32_t m_selectionEnd = 0;
    int32_t m_maxLength = -1;
    int32_t m_caret = 0;
    int32_t m_caretOffsetX = 0;
    int32_t m_caretOffsetY = 0;
    int32_t m_blinkOnMs = 500;
    int32_t m_blinkOffMs = 500;
    bool m_stripSpaces = false;
    int32_t m_maxWidth = -1;
    KeyHandler m_enterHandler;
    KeyHandler m_escapeHandler;
    KeyHandler m_tabHandler;
    Ref<Label> m_textLabel;
    Ref<Sprite> m_caretSprite;
    Ref<ModifierCycle> m_caretBlink;
};

} // namespace tessaly2
