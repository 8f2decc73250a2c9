#pragma once
// The first dialog of every game: the player picks normal or hard, and once
// the dialog has faded out a time-attack game for the current profile
// player is set up and started, and the question-set dialog opens. Created
// as "DialogGameSetupTimeAttack". Game thread only.

#include "dialogs/DialogKorvane.h"

#include <cstdint>

namespace tessaly2 {
class Button;
}

namespace korvane {

class DialogGameSetupTimeAttack : public DialogKorvane {
    TESSALY2_CLASS_INFO
public:
    static constexpr const char* kQuestionSetDialog = "DIALOG_QUESTIONSET";

    // The base's keys; "BUTTON_NORMAL" and "BUTTON_HARD" bound. The chosen
    // difficulty goes back to none.
    explicit DialogGameSetupTimeAttack(tessaly2::Node& data);
    ~DialogGameSetupTimeAttack() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    void show() override { showAndFadeIn(); }

    // The choice, then the close whose end starts the game.
    static void onNormal(DialogGameSetupTimeAttack* dialog, tessaly2::GameNode& button);
    static void onHard(DialogGameSetupTimeAttack* dialog, tessaly2::GameNode& button);
    // After the fade-out: the dialog disposed, the game flow started with
    // one player named and coloured after the current profile player, and
    // the question-set dialog opened on the current scene. Without a
    // profile player or a game flow nothing follows the dispose.
    static void startGame(tessaly2::GameNode* dialog);

    // -1 from the building of a setup dialog until a choice; 0 normal, 1 hard.
    static int32_t chosenDifficulty() { return s_chosenDifficulty; }

    tessaly2::Button* getNormalButton() const { return m_normalButton; }
    tessaly2::Button* getHardButton() const { return m_hardButton; }

private:
    void choose(int32_t difficulty);

    // Components of the dialog, which owns them; null when missing.
    tessaly2::Button* m_normalButton = nullptr;
    tessaly2::Button* m_hardButton = nullptr;

    static int32_t s_chosenDifficulty;
};

} // namespace korvane
