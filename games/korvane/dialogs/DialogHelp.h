#pragma once
// The game's help: picture pages ("HELP_CONTENT_" and the page number, in
// the section "dialogs") with previous, next and OK buttons, each change of
// page a fade of the picture out and the next one in. It holds no game
// flow: the dialog that opens it does. Created as "DialogHelp" from
// "DIALOG_HELP". Game thread only.

#include "dialogs/DialogKorvane.h"

#include <cstdint>

namespace tessaly2 {
class Button;
class Sprite;
} // namespace tessaly2

namespace korvane {

class DialogHelp : public DialogKorvane {
    TESSALY2_CLASS_INFO
public:
    static constexpr const char* kDefinition = "DIALOG_HELP";
    static constexpr const char* kPagePrefix = "HELP_CONTENT_";
    static constexpr const char* kImageSection = "dialogs";

    // The base's keys; "SPRITE_CONTENT" found, "BUTTON_OK" (closeOnClick),
    // "BUTTON_PREV" and "BUTTON_NEXT" bound. Page 0.
    explicit DialogHelp(tessaly2::Node& data);
    ~DialogHelp() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // Shows and fades in; one fade time after the fade-in the picture of the
    // page fades in. A page set from outside the pages is brought into
    // them, so that the player never sees an empty page.
    void show() override;

    // Puts the picture of the page in place, fades it in, and enables next
    // and previous where there is a page to go to. A page without a picture
    // shows none.
    void loadPage();

    // Next drops a page change still running and fades to the next page;
    // previous lets it finish and then fades to the one before.
    static void onNext(DialogHelp* dialog, tessaly2::GameNode& button);
    static void onPrevious(DialogHelp* dialog, tessaly2::GameNode& button);

    // The page shown, from 0; set before opening to start elsewhere.
    int32_t getPage() const { return m_page; }
    void setPage(int32_t page) { m_page = page; }
    // "DIALOGHELP_NUM_PAGES".
    static int32_t pageCount();

    tessaly2::Sprite* getContent() const { return m_content; }
    tessaly2::Button* getOkButton() const { return m_okButton; }
    tessaly2::Button* getPreviousButton() const { return m_previousButton; }
    tessaly2::Button* getNextButton() const { return m_nextButton; }

private:
    // The picture fades out, then the page in m_page loads.
    void fadeToPage();
    void updateNextButton();
    void updatePreviousButton();

    // Components of the dialog, which owns them; null when missing.
    tessaly2::Sprite* m_content = nullptr;
    tessaly2::Button* m_okButton = nullptr;
    tessaly2::Button* m_previousButton = nullptr;
    tessaly2::Button* m_nextButton = nullptr;
    int32_t m_page = 0;
};

} // namespace korvane
