#pragma once
// A question with a header, a message and a yes and a no button, each
// answer a caller's (argument, callback). The game asks one: whether to end
// the game and go back to the title. Created as "DialogYesNo" from
// "DIALOG_YESNO". Game thread only.

#include "dialogs/DialogKorvane.h"

#include <functional>
#include <string>

namespace tessaly2 {
class Button;
class Label;
class Scene;
} // namespace tessaly2

namespace korvane {

class DialogYesNo : public DialogKorvane {
    TESSALY2_CLASS_INFO
public:
    static constexpr const char* kDefinition = "DIALOG_YESNO";
    // The height of the one line of message the definition is laid out for.
    static constexpr int32_t kLaidOutMessageHeight = 20;
    static constexpr const char* kRestartMessage = "TEXT_DIALOG_RESTART";
    static constexpr const char* kRestartHeader = "TEXT_DIALOG_RESTART_HEADER";

    // callback(argument, clicked button).
    using Answer = std::function<void(tessaly2::GameNode* argument, tessaly2::GameNode& button)>;

    // The base's keys; the components are found by bind.
    explicit DialogYesNo(tessaly2::Node& data);
    ~DialogYesNo() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // A fresh question cached on the scene under the message id, filled with
    // the display texts of the two ids and bound, not yet opened. A question
    // of that message still cached is closed and dropped first, so that the
    // same question asked twice stands once. Null when the definition makes
    // no yes/no dialog.
    static DialogYesNo* open(const std::string& messageId, const std::string& headerId,
                             tessaly2::GameNode* yesArgument, Answer yes, tessaly2::GameNode* noArgument, Answer no,
                             tessaly2::Scene& scene);

    // Fills and lays out the dialog: an argument left null is the dialog, a
    // callback left empty closes it with a fade (closeOnClick). A message
    // taller than one line pushes the buttons down by the extra height, and
    // the dialog grows by the whole message height. Components missing from
    // the definition are skipped. Call it once: the layout adds to the
    // definition's places.
    void bind(const std::wstring& message, const std::wstring& header, tessaly2::GameNode* yesArgument, Answer yes,
              tessaly2::GameNode* noArgument, Answer no);

    void show() override { showAndFadeIn(); }

    // The restart key's question, asked and opened over the game scene:
    // yes ends the game and leaves the board, no takes the question away at
    // once.
    static void askRestart(tessaly2::Scene& gameScene);

    tessaly2::Label* getHeader() const { return m_header; }
    tessaly2::Label* getMessage() const { return m_message; }
    tessaly2::Button* getYesButton() const { return m_yesButton; }
    tessaly2::Button* getNoButton() const { return m_noButton; }

private:
    // Components of the dialog, which owns them; null until bound or when missing.
    tessaly2::Label* m_header = nullptr;
    tessaly2::Label* m_message = nullptr;
    tessaly2::Button* m_yesButton = nullptr;
    tessaly2::Button* m_noButton = nullptr;
};

} // namespace korvane
