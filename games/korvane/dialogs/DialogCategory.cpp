/*
 * Turns a click on one of six buttons, or a saved choice, into a category that stays readable
 * after the dialog is gone. Both ways meet in choose, which stores the category in a static, marks
 * this dialog as answered and closes it; the destructor then sends the event. The constructor
 * clears the static, so loadState has to run after it and before show.
 */
#include "dialogs/DialogCategory.h"

#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/Question.h"

#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "gui/Label.h"

#include <string>

namespace korvane {

using tessaly2::GameNode;

TESSALY2_DEFINE_CLASS_INFO(DialogCategory, &DialogKorvane::kClassInfo);

int32_t DialogCategory::s_chosenCategory = -1;

namespace {

bool isCategory(int32_t category)
{
    return category >= 0 && category < DialogCategory::kCategoryCount;
}

} // namespace

DialogCategory::DialogCategory(tessaly2::Node& data) : DialogKorvane(data)
{
    for (int32_t category = 0; category < kCategoryCount; ++category) {
        bind(kButtonPrefix + std::to_string(category), this, &onCategory);
        // The names live once, in the constants, for the cards and here.
        if (auto* label = tessaly2::kindCast<tessaly2::Label>(findComponent(kLabelPrefix + std::to_string(category)))) {
            // A temporary question, made only to look up the category's display name.
            Question named;
            named.setCategory(Category{category});
            label->setText(named.getCategoryName());
        }
    }
    s_chosenCategory = -1;
}

DialogCategory::~DialogCategory()
{
    // Tests this dialog's own flag and not the static: a saved choice that was loaded but never
    // shown fills the static without being an answer.
    if (!m_chosen)
        return;
    const GameFlow* flow = GameFlow::current();
    if (GamePlayer* player = flow ? flow->getCurrentPlayer() : nullptr)
        player->getStateMachine()->handleEvent(PlayerAction::CATEGORY_DONE);
}

tessaly2::Object* DialogCategory::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogCategory>(entry);
}

void DialogCategory::show()
{
    DialogKorvane::show();
    fadeIn();
    if (isCategory(s_chosenCategory))
        choose(s_chosenCategory);
}

void DialogCategory::onCategory(DialogCategory* dialog, GameNode& button)
{
    const std::string& name = button.getName();
    // The character becomes a number by its distance from '0': '3' gives 3, while 'K' gives 27 and
    // is rejected below. An empty name is caught first, because it has no last character to read.
    const int32_t category = name.empty() ? -1 : name.back() - '0';
    if (dialog && isCategory(category))
        dialog->choose(category);
}

void DialogCategory::choose(int32_t category)
{
    s_chosenCategory = category;
    m_chosen = true;
    close(this);
}

void DialogCategory::saveState(tessaly2::Node& node) const
{
    if (&node == &tessaly2::DUMMY_NODE)
        return;
    node.add(new tessaly2::Value(kStateKey, s_chosenCategory));
}

void DialogCategory::loadState(const tessaly2::Node& node)
{
    const int32_t category = node.hasChild(kStateKey) ? node.getValue(kStateKey)->toInt() : -1;
    s_chosenCategory = isCategory(category) ? category : -1;
}

} // namespace korvane
