/*
 * Each player's choice lives in the player's questionSet, where 0 is the adult set, 1 the child
 * set and -1 no choice yet; the dialog keeps no copy. The constructor builds a panel for each
 * player and then places OK and sizes the dialog from the last panel. After that onSwitch writes a
 * choice into the player, and updateOkButton reads all the players again. A player's index in the
 * flow's list ties this together: it sets the panel's row and is the tag and group id of its
 * switches.
 */
#include "dialogs/DialogQuestionSet.h"

#include "dialogs/GameScenes.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/KorvanePlayer.h"
#include "screens/SceneGame.h"
#include "screens/UIPlayer.h"
#include "screens/UIToken.h"

#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "core/TextConvert.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/Switch.h"
#include "scene/Panel.h"

namespace korvane {

using tessaly2::GameNode;
using tessaly2::kindCast;

TESSALY2_DEFINE_CLASS_INFO(DialogQuestionSet, &DialogKorvane::kClassInfo);

namespace {

// Looked up again at each use, so the dialog holds no pointer to a list that belongs to the flow.
// Null without a current flow.
PlayerList* currentPlayers()
{
    const GameFlow* flow = GameFlow::current();
    return flow ? flow->getPlayers() : nullptr;
}

} // namespace

DialogQuestionSet::DialogQuestionSet(tessaly2::Node& data) : DialogKorvane(data)
{
    m_okButton = kindCast<tessaly2::Button>(bind("BUTTON_OK", this, &onOk));
    tessaly2::Abstract* panelDefinition = data.getChild(kPanelDefinition);
    if (const PlayerList* players = currentPlayers(); players && panelDefinition) {
        for (int32_t i = 0; i < players->count(); ++i)
            addPanel(*panelDefinition, i, *players->get(i));
    }
    // OK goes below the bottom edge of the last panel. With that panel at y 200 and 80 high, okY
    // is 300, and an OK button 40 high makes the dialog 300 + 60 + 40 = 400 high.
    if (m_okButton && !m_panels.empty()) {
        const tessaly2::Panel& last = *m_panels.back();
        const int32_t okY = last.getY() + kOkGap + last.getHeight();
        // The label moves by the distance OK is about to move, so this has to come before OK's own
        // setPosition; afterwards the difference would be zero and the label would stay behind.
        if (GameNode* label = findComponent(kOkLabel))
            label->setPosition(label->getX(), label->getY() + okY - m_okButton->getY());
        m_okButton->setPosition(m_okButton->getX(), okY);
        setHeight(okY + kBottomMargin + m_okButton->getHeight());
    }
    updateOkButton();
}

DialogQuestionSet::~DialogQuestionSet() = default;

tessaly2::Object* DialogQuestionSet::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogQuestionSet>(entry);
}

void DialogQuestionSet::addPanel(tessaly2::Abstract& definition, int32_t index, const GamePlayer& player)
{
    auto* panel = tessaly2::ObjectFactory::createObjectOfKind<tessaly2::Panel>(definition);
    if (!panel)
        return;
    // The definition's y is the place of the first panel. With y 100 and height 80, index 2 lands
    // at 260.
    panel->setPosition(panel->getX(), panel->getY() + panel->getHeight() * index);
    addComponent(panel);
    m_panels.push_back(panel);
    // A player whose set is still -1 matches neither test, so both switches start unchecked.
    bindSwitch(*panel, kAdultSwitch, index, player.questionSet == 0);
    bindSwitch(*panel, kChildSwitch, index, player.questionSet == 1);
    if (auto* name = kindCast<tessaly2::Label>(panel->findComponent(kPlayerLabel)))
        name->setText(tessaly2::toWideString(player.getName()));
}

tessaly2::Switch* DialogQuestionSet::bindSwitch(tessaly2::Panel& panel, const char* name, int32_t index, bool checked)
{
    auto* control = kindCast<tessaly2::Switch>(panel.findComponent(name));
    if (!control)
        return nullptr;
    bindControl(control, this, &onSwitch, getInputGroup());
    // onSwitch reads this tag to find the player. The same index as group id makes a separate
    // radio group of each panel, so one player's choice leaves the others' switches alone.
    control->setTag(index);
    // The group first: checking a switch unchecks the others of its group.
    control->setGroupId(index);
    control->setChecked(checked);
    return control;
}

void DialogQuestionSet::onSwitch(DialogQuestionSet* dialog, GameNode& source)
{
    const int32_t index = source.getTag();
    PlayerList* players = currentPlayers();
    GamePlayer* player = players ? players->get(index) : nullptr;
    if (!player || index >= static_cast<int32_t>(dialog->m_panels.size()))
        return;
    // The set follows from which switch sent the event, compared by address: the panel's adult
    // switch gives 0, any other source 1.
    const int32_t set = &source == dialog->m_panels[static_cast<size_t>(index)]->findComponent(kAdultSwitch) ? 0 : 1;
    player->questionSet = set;
    const tessaly2::PlayerProfiles* profiles = tessaly2::PlayerProfiles::instance();
    // Just the current profile is looked at, and it changes only when its name is that of the
    // player who chose; a choice made for another player leaves it as it was.
    if (auto* profile = profiles ? kindCast<KorvanePlayer>(profiles->getCurrentPlayer()) : nullptr;
        profile && profile->getName() == player->getName())
        profile->questionSet = set;
    dialog->updateOkButton();
}

void DialogQuestionSet::updateOkButton()
{
    if (!m_okButton)
        return;
    // Stays true without a flow or with an empty list, so OK is then enabled.
    bool everyoneChose = true;
    if (const PlayerList* players = currentPlayers()) {
        for (const auto& player : players->players())
            everyoneChose = everyoneChose && player->questionSet != -1;
    }
    m_okButton->setEnabled(everyoneChose);
}

void DialogQuestionSet::onOk(DialogQuestionSet* dialog, GameNode&)
{
    auto* scene = kindCast<SceneGame>(getGameScene());
    // The two ways of opening part here: after the setup only the intro is started, while from the
    // menu the views already on the board are redrawn. Without a game scene both are skipped and
    // the dialog just closes.
    if (dialog->m_openedBySetup) {
        if (scene)
            scene->playIntro();
    } else if (const PlayerList* players = scene ? currentPlayers() : nullptr) {
        // From the menu: the tokens and panels take the colours of the sets
        // chosen.
        for (const auto& player : players->players()) {
            if (UIToken* token = scene->getToken(player->getName()))
                token->updateImage();
            if (UIPlayer* panel = scene->getPlayerPanel(player->getName()))
                panel->refresh();
        }
    }
    dialog->close(dialog);
}

} // namespace korvane
