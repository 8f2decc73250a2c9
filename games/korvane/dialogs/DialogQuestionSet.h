#pragma once
// Every player of the game chooses the adult or the child question set: one
// panel a player, stacked, each with its two switches as a radio group, and
// an OK button enabled only once every player has chosen. Opened after the
// setup, where OK starts the game's presentation, and from the menu.
// Created as "DialogQuestionSet". Game thread only.

#include "dialogs/DialogKorvane.h"

#include <cstdint>
#include <vector>

namespace tessaly2 {
class Abstract;
class Button;
class Panel;
class Switch;
} // namespace tessaly2

namespace korvane {

class GamePlayer;

class DialogQuestionSet : public DialogKorvane {
    TESSALY2_CLASS_INFO
public:
    static constexpr const char* kPanelDefinition = "PANEL_QUESTIONSET";
    static constexpr const char* kAdultSwitch = "SWITCH_QUESTIONSET_ADULT";
    static constexpr const char* kChildSwitch = "SWITCH_QUESTIONSET_CHILD";
    // Optional in the panel: shows the name of the panel's player.
    static constexpr const char* kPlayerLabel = "LABEL_QUESTIONSET_PLAYER";
    // Optional: a label over the OK button, which moves with it.
    static constexpr const char* kOkLabel = "LABEL_OK";
    // Between the last panel and OK, and below OK.
    static constexpr int32_t kOkGap = 20;
    static constexpr int32_t kBottomMargin = 60;

    // The base's keys, then a panel of the child definition
    // "PANEL_QUESTIONSET" for each player of the current game flow, below
    // one another, their switches showing each player's set; "BUTTON_OK"
    // below the last panel and the dialog's height to match. Without a game
    // flow or players OK stays where the definition put it.
    explicit DialogQuestionSet(tessaly2::Node& data);
    // The panels belong to the components, not to the list.
    ~DialogQuestionSet() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    void show() override { showAndFadeIn(); }

    // A switch changed by the player: the player of its panel (the switch's
    // tag) takes its set, and the profile of the same name too, so that the
    // questions drawn for the profile come from the set chosen.
    static void onSwitch(DialogQuestionSet* dialog, tessaly2::GameNode& source);
    // Opened by the setup: the game scene's presentation starts. From the
    // menu: every player's token and panel are shown anew. Then the close.
    static void onOk(DialogQuestionSet* dialog, tessaly2::GameNode& source);
    // Enabled exactly when every player has a question set.
    void updateOkButton();

    // True when built; the menu clears it, the setup sets it.
    void setOpenedBySetup(bool bySetup) { m_openedBySetup = bySetup; }
    bool isOpenedBySetup() const { return m_openedBySetup; }
    tessaly2::Button* getOkButton() const { return m_okButton; }
    const std::vector<tessaly2::Panel*>& getPanels() const { return m_panels; }

private:
    void addPanel(tessaly2::Abstract& definition, int32_t index, const GamePlayer& player);
    tessaly2::Switch* bindSwitch(tessaly2::Panel& panel, const char* name, int32_t index, bool checked);

    bool m_openedBySetup = true;
    // Components of the dialog, which owns them.
    tessaly2::Button* m_okButton = nullptr;
    std::vector<tessaly2::Panel*> m_panels;
};

} // namespace korvane
