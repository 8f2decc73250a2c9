#pragma once
// The menu over the board ("DIALOG_MENU"): back to the game, the help pages,
// the question sets, a new game after a yes or no, the full edition, and two
// on/off switches, one for the sound and one for the hints. While it is open
// the game stands still and the time does not count as play. Created as
// "DialogMenu". Game thread only.

#include "dialogs/DialogKorvane.h"

namespace tessaly2 {
class Abstract;
class Button;
} // namespace tessaly2

namespace korvane {

class DialogMenu : public DialogKorvane {
    TESSALY2_CLASS_INFO
public:
    static constexpr const char* kSoundOn = "BUTTON_SOUND_ON";
    static constexpr const char* kSoundOff = "BUTTON_SOUND_OFF";
    static constexpr const char* kHintsOn = "BUTTON_HINTS_ON";
    static constexpr const char* kHintsOff = "BUTTON_HINTS_OFF";

    // The base's keys; the buttons that the definition has are bound, those
    // it lacks are not.
    explicit DialogMenu(tessaly2::Node& data);
    ~DialogMenu() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // Holds the game flow, shows the two switches as things stand, stops the
    // play period whatever lies below, then fades in.
    void show() override;
    void hide() override { hideAndResume(); }

    // With a source (a click) the sound is switched first; then the button
    // that switches it on shows while it is off, the other while it is on.
    static void updateSoundButtons(DialogMenu* dialog, tessaly2::GameNode* source);
    // The same for the current profile player's hints.
    static void updateHintButtons(DialogMenu* dialog, tessaly2::GameNode* source);

    tessaly2::Button* getSoundOnButton() const { return m_soundOn; }
    tessaly2::Button* getSoundOffButton() const { return m_soundOff; }
    tessaly2::Button* getHintsOnButton() const { return m_hintsOn; }
    tessaly2::Button* getHintsOffButton() const { return m_hintsOff; }

private:
    static void onAmpliva(DialogMenu* dialog, tessaly2::GameNode& source);
    static void onHelp(DialogMenu* dialog, tessaly2::GameNode& source);
    static void onQuestionSet(DialogMenu* dialog, tessaly2::GameNode& source);
    // The restart question, whose yes ends the game.
    static void onNewGame(DialogMenu* dialog, tessaly2::GameNode& source);

    // Components of the dialog, which owns them.
    tessaly2::Button* m_soundOn = nullptr;
    tessaly2::Button* m_soundOff = nullptr;
    tessaly2::Button* m_hintsOn = nullptr;
    tessaly2::Button* m_hintsOff = nullptr;
};

} // namespace korvane
