#pragma once
// The choice of the category on the hub, for a player who lacks the wedges
// to be asked by the board's wheel: six buttons, "BUTTON_CATEGORY0" to
// "BUTTON_CATEGORY5", the digit the category, each named by the label of
// the same digit, "LABEL_CATEGORY0" to "LABEL_CATEGORY5". The choice is kept for the
// board screen to ask the question of, and the player moves on to it only
// when the dialog, faded out and disposed, is destroyed. Created as
// "DialogCategory" from "DIALOG_CATEGORY". Game thread only.

#include "dialogs/DialogKorvane.h"

#include <cstdint>

namespace korvane {

class DialogCategory : public DialogKorvane {
    TESSALY2_CLASS_INFO
public:
    static constexpr const char* kDefinition = "DIALOG_CATEGORY";
    static constexpr const char* kButtonPrefix = "BUTTON_CATEGORY";
    static constexpr const char* kLabelPrefix = "LABEL_CATEGORY";
    static constexpr const char* kStateKey = "categoryType";
    static constexpr int32_t kCategoryCount = 6;

    // The base's keys; the six buttons bound and their labels given the
    // categories' display names ("GLOBAL_CATEGORY_NAMES"). The chosen
    // category goes back to none.
    explicit DialogCategory(tessaly2::Node& data);
    // A dialog in which a category was chosen tells the current player of
    // the game flow that the choice is done. One dropped unanswered (the
    // board screen left meanwhile) tells nothing: there is no category to
    // ask about.
    ~DialogCategory() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // Shows and fades in; a dialog given a saved choice closes again at once
    // with it.
    void show() override;

    // The category of the button's last character; a name that ends in no
    // digit of a category chooses nothing.
    static void onCategory(DialogCategory* dialog, tessaly2::GameNode& button);

    // The chosen category as "categoryType"; nothing into DUMMY_NODE.
    virtual void saveState(tessaly2::Node& node) const;
    // The saved choice, read before the dialog is shown: none without
    // "categoryType" or with a number outside 0 to 5, which no button has.
    virtual void loadState(const tessaly2::Node& node);

    // 0 to 5; -1 from the building of a category dialog until a choice.
    static int32_t chosenCategory() { return s_chosenCategory; }

private:
    void choose(int32_t category);

    bool m_chosen = false;

    static int32_t s_chosenCategory;
};

} // namespace korvane
