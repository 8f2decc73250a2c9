#pragma once
// The hint bubble ("DIALOG_HINT"): a header, a marked-up text, a switch
// that keeps the hint from coming back, an OK button and, for a hint with a
// help page, a help button, in a frame whose arrow corner points at what the
// hint is about. The hint manager fills it through HintDialog and opens it;
// while it is open the game stands still. Created as "DialogHint". Game
// thread only.

#include "dialogs/DialogKorvane.h"
#include "rules/HintDialog.h"

#include <cstdint>
#include <string>

namespace tessaly2 {
class Abstract;
class Button;
class Label;
class Sprite;
class StyleLabel;
class Switch;
} // namespace tessaly2

namespace korvane {

class DialogHint : public DialogKorvane, public HintDialog {
    TESSALY2_CLASS_INFO
public:
    static constexpr const char* kShowSound = "SOUND_HINT_SHOW";
    static constexpr const char* kSoundSection = "sounds";
    // Between the text, the switch, the help button and OK, stacked.
    static constexpr int32_t kGap = 10;
    // From the switch's top to its caption's.
    static constexpr int32_t kCaptionDrop = 6;

    // The base's keys; "SWITCH", "BUTTON_OK", "BUTTON_HELP" (hidden until a
    // hint has a help page), "LABEL_TEXT", "LABEL_HEADER" and
    // "LABEL_SHOW_HINT", the switch's caption. Optional "LABEL_OK" and
    // "LABEL_HELP" lie on the two buttons and go where they go.
    explicit DialogHint(tessaly2::Node& data);
    ~DialogHint() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // HintDialog
    void setBlocking(bool blocking) override { m_blocking = blocking; }
    void setShowOnce(bool showOnce) override { m_showOnce = showOnce; }
    void setDefaultOn(bool defaultOn) override { m_defaultOn = defaultOn; }
    void setHelpId(int32_t helpId) override { m_helpPage = helpId; }
    // The bubble grows or shrinks by the change of the text's width, and
    // every component moves by half of it, so that the definition should
    // place them by their centres.
    void setTextWidth(int32_t width) override;
    // 0, 2, 6 or 8 installs the painter of that corner; anything else, or a
    // painter that cannot be built, keeps the present one.
    void setArrow(int32_t corner) override;
    // The header is the text of the id followed by "_HDR".
    void setText(const std::string& textId) override;
    void setHintIndex(int32_t index) override { m_hintIndex = index; }

    // Holds the game flow; stacks the text, the switch and the buttons below
    // the header (leaving out what is hidden) and sizes the bubble to them;
    // then places it so that its arrow corner touches its position, and
    // fades in with a sound of its own.
    void show() override;
    void hide() override { hideAndResume(); }

    // The hint switched off for the current profile player when the switch
    // says so or the hint shows once; then the bubble closes.
    static void onOk(DialogHint* dialog, tessaly2::GameNode& source);
    // The help pages, at the hint's page, over the bubble, which stays.
    static void onHelp(DialogHint* dialog, tessaly2::GameNode& source);

    // How the help dialog takes the page it opens at: its class installs
    // it. Until then the help button opens the help at its first page.
    using HelpPageSetter = void (*)(tessaly2::Dialog& help, int32_t page);
    static void setHelpPageSetter(HelpPageSetter setter) { s_helpPageSetter = setter; }

    // Where the top-left corner goes for the arrow corner, from the point
    // the arrow touches and the bubble's size.
    static void placeFor(int32_t corner, int32_t width, int32_t height, int32_t& x, int32_t& y);

    int32_t getArrow() const { return m_arrow; }
    const std::string& getTextId() const { return m_textId; }
    int32_t getHintIndex() const { return m_hintIndex; }
    int32_t getHelpPage() const { return m_helpPage; }
    int32_t getTextWidth() const { return m_textWidth; }
    bool isShowOnce() const { return m_showOnce; }
    bool isBlocking() const { return m_blocking; }
    tessaly2::Switch* getSwitch() const { return m_switch; }
    tessaly2::Button* getOkButton() const { return m_okButton; }
    tessaly2::Button* getHelpButton() const { return m_helpButton; }

private:
    // Components of the dialog, which owns them; any may be missing.
    tessaly2::Switch* m_switch = nullptr;
    tessaly2::Button* m_okButton = nullptr;
    tessaly2::Button* m_helpButton = nullptr;
    tessaly2::StyleLabel* m_text = nullptr;
    tessaly2::Label* m_header = nullptr;
    tessaly2::Sprite* m_switchLabel = nullptr;
    tessaly2::Sprite* m_okLabel = nullptr;
    tessaly2::Sprite* m_helpLabel = nullptr;

    std::string m_textId;
    int32_t m_arrow = HintArrow::None;
    int32_t m_hintIndex = 0;
    int32_t m_helpPage = -1;
    int32_t m_textWidth = 0;
    bool m_showOnce = false;
    bool m_defaultOn = true;
    bool m_blocking = true;

    static HelpPageSetter s_helpPageSetter;
};

} // namespace korvane
