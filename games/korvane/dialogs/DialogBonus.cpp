/*
 * Runs up to five questions through one dialog that is reused instead of rebuilt. The constructor
 * draws all categories in advance, and m_questionNumber selects the one askQuestion uses. In a new
 * round the answers wait for the hint button; a restored round lays them out directly. After each
 * evaluation afterAnswer either prepares the next question on the same card or hands over to
 * DialogQuestion to finish. The question number and the categories belong together, so saveState
 * writes both and loadState replaces both or neither.
 */
#include "dialogs/DialogBonus.h"
#include "dialogs/GameScenes.h"

#include "rules/GamePlayer.h"
#include "rules/KorvanePlayer.h"
#include "rules/Question.h"
#include "rules/QuestionManager.h"
#include "rules/Random.h"
#include "screens/GameUtilities.h"
#include "screens/LabelTicker.h"
#include "screens/SceneGame.h"
#include "screens/UIPlayer.h"

#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/Surface.h"
#include "gui/Button.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierWait.h"

#include <algorithm>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Modifier;

TESSALY2_DEFINE_CLASS_INFO(DialogBonus, &DialogQuestionTimeAttack::kClassInfo);

namespace {

constexpr int32_t kHintFade = 300;
// The position of a name is the anchor number handed to setAnchorInPlace, "topleft" being 0 and
// "center" 4, so the order must not change.
constexpr const char* const kAnchorNames[] = {"topleft", "top",        "topright", "left",       "center",
                                              "right",   "bottomleft", "bottom",   "bottomright"};

// Changes nothing without a sprite or a resource manager. The local reference holds the image
// while the sprite is given it.
void setDialogImage(tessaly2::Sprite* sprite, const std::string& id)
{
    const tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance();
    if (!sprite || !resources)
        return;
    tessaly2::Ref<tessaly2::Object> image = resources->getResource(id, DialogQuestion::kImageSection);
    sprite->setImage(tessaly2::kindCast<tessaly2::Surface>(image.get()));
}

// Falls back to set 0 when there is no current profile.
QuestionSet profileSet()
{
    const KorvanePlayer* profile = QuestionManager::currentProfile();
    return QuestionSet{profile ? profile->questionSet : 0};
}

} // namespace

DialogBonus::DialogBonus(tessaly2::Node& data) : DialogQuestionTimeAttack(data)
{
    m_numberSprite = tessaly2::kindCast<tessaly2::Sprite>(findComponent("SPRITE_NUMBER"));
    m_hintSprite = tessaly2::kindCast<tessaly2::Sprite>(findComponent("SPRITE_BONUSHINT"));
    m_hintButton = tessaly2::kindCast<tessaly2::Button>(findComponent("BUTTON_BONUSHINT"));
    if (m_hintButton)
        bindControl(m_hintButton, this, &DialogBonus::onBonusHintClicked, getInputGroup());
    Random* random = Random::instance();
    // The cast to unsigned comes before the remainder, because a negative number would give a
    // negative category: with six categories, -1 becomes 4294967295 and yields 3. The draws are
    // independent, so a category can come up more than once. Without a generator all are 0.
    for (int32_t& category : m_categories)
        category = random ? static_cast<int32_t>(static_cast<uint32_t>(random->nextInt()) % kCategoryCount) : 0;
    // Must follow the draw, since it reads the category of question 0.
    askQuestion();
}

tessaly2::Object* DialogBonus::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogBonus>(entry);
}

void DialogBonus::askQuestion()
{
    QuestionManager* manager = QuestionManager::instance();
    // The clamp keeps the index inside the five categories whatever the question number is.
    const Category category{m_categories[static_cast<size_t>(std::clamp(m_questionNumber, 0, kQuestionCount - 1))]};
    setCurrentQuestion(manager ? manager->getQuestion(profileSet(), category) : nullptr);
}

void DialogBonus::show()
{
    // Calls DialogQuestion directly, passing over the immediate base class; saveState, loadState,
    // layoutAnswers and afterAnswer do the same.
    DialogQuestion::show();
    updateTimeBar();
    if (GamePlayer* player = currentPlayer())
        player->run = 0;
}

void DialogBonus::showAnswers()
{
    // In a new round nothing is laid out here; onBonusHintClicked does it once the player has
    // dismissed the hint.
    if (!m_restored)
        return;
    if (m_hintSprite)
        m_hintSprite->setVisible(false);
    if (m_hintButton) {
        m_hintButton->setVisible(false);
        m_hintButton->setEnabled(false);
    }
    // A restored card appears as it stood, without the fades a click would bring.
    layoutAnswers(false);
}

void DialogBonus::onBonusHintClicked(DialogBonus* dialog, GameNode& button)
{
    (void)button;
    // The button is disabled by the first click, so further clicks during the fade end here and
    // the answers are laid out once.
    if (!dialog || !dialog->m_hintButton || !dialog->m_hintButton->isEnabled())
        return;
    for (tessaly2::Sprite* hint : {dialog->m_hintSprite, static_cast<tessaly2::Sprite*>(dialog->m_hintButton)}) {
        if (hint)
            hint->addModifier(new tessaly2::ModifierFade(255, 0, kHintFade));
    }
    dialog->m_hintButton->setEnabled(false);
    // The blocking wait lasts as long as the hint's fade, 300 ms, and holds back the callback
    // queued after it, so the answers don't appear over a visible hint.
    dialog->addModifier(blocking(new tessaly2::ModifierWait(kHintFade)));
    dialog->addModifier(new tessaly2::ModifierCallback([dialog](GameNode*) { dialog->layoutAnswers(true); }));
}

void DialogBonus::layoutAnswers(bool animate)
{
    // The pictures are found by number: category 3 shows "QUESTION_3", and the first question
    // shows "BONUS_NR_0" because the question number counts from zero. Without a question the
    // category card keeps its picture.
    if (const Question* question = currentQuestion())
        setDialogImage(m_categoryCard, "QUESTION_" + std::to_string(toIndex(question->getCategory())));
    setDialogImage(m_numberSprite, "BONUS_NR_" + std::to_string(m_questionNumber));
    if (animate && m_numberSprite)
        m_numberSprite->addModifier(new tessaly2::ModifierFade(0, 255, kHintFade));
    DialogQuestion::layoutAnswers(animate);
}

void DialogBonus::restoreComponentPlaces()
{
    tessaly2::Abstract* list = getDefinition().getChild("components");
    if (!list || !list->isVector())
        return;
    // Entries whose component isn't found or isn't a sprite are passed over.
    for (const tessaly2::Ref<tessaly2::Abstract>& entry : static_cast<tessaly2::Vector*>(list)->children()) {
        const tessaly2::Node& definition = tessaly2::asNode(entry.get());
        auto* sprite = tessaly2::kindCast<tessaly2::Sprite>(findComponent(definition.getValue("name")->toString()));
        if (!sprite)
            continue;
        // No anchor in the definition means the top left corner, number 0; a name that isn't in
        // the list gives a negative choice and leaves the anchor alone.
        if (!definition.hasChild("anchorpoint")) {
            setAnchorInPlace(*sprite, 0);
        } else {
            const int32_t anchor = definition.getChoice("anchorpoint", kAnchorNames);
            if (anchor >= 0)
                setAnchorInPlace(*sprite, anchor);
        }
        // The place is set after the anchor, so the definition's coordinates have the last word. A
        // coordinate the definition doesn't give stays as it is.
        if (definition.hasChild("x"))
            sprite->setX(definition.getValue("x")->toBoundedInt());
        if (definition.hasChild("y"))
            sprite->setY(definition.getValue("y")->toBoundedInt());
    }
}

void DialogBonus::afterAnswer()
{
    // Counted before the test below: the fourth right answer makes it 4 and the question at index
    // 4 follows, while the fifth makes it 5 and ends the round.
    ++m_questionNumber;
    if (GamePlayer* player = currentPlayer()) {
        // The score is recorded before the panel's ticker is updated, since the ticker runs to the
        // recorded score.
        player->recordBonusAnswer(m_score, m_result);
        // The panel's counter runs to the new score.
        auto* scene = tessaly2::kindCast<SceneGame>(getGameScene());
        if (UIPlayer* panel = scene ? scene->getPlayerPanel(player->getName()) : nullptr)
            panel->updateTicker();
    }
    advanceDeck();
    if (m_questionNumber < kQuestionCount && m_result == QuestionResult::Right) {
        // The order matters: the timer and score go back first, then the new question becomes
        // current, and only then can layoutAnswers read its category.
        resetTimer();
        askQuestion();
        layoutAnswers(true);
        return;
    }
    DialogQuestion::afterAnswer();
}

void DialogBonus::resetTimer()
{
    resetForNextQuestion();
    // Back to nothing at once, without running.
    if (m_scoreTicker && m_scoreTicker->getLabel())
        m_scoreTicker->setValue(0);
}

void DialogBonus::saveState(tessaly2::Node& node) const
{
    DialogQuestion::saveState(node);
    // DUMMY_NODE is a shared object, so nothing of this dialog may be added to it.
    if (&node == &tessaly2::DUMMY_NODE)
        return;
    node.add(new tessaly2::Value("questionNum", m_questionNumber));
    auto* list = static_cast<tessaly2::Vector*>(node.add(new tessaly2::Vector("questionCategoryList")));
    for (int32_t category : m_categories) {
        auto* entry = static_cast<tessaly2::Node*>(list->add(new tessaly2::Node("", "Category")));
        entry->add(new tessaly2::Value("categoryId", category, true));
    }
}

bool DialogBonus::loadState(const tessaly2::Node& node)
{
    // Works on a copy and commits it only after every category has passed and the base has loaded,
    // so a refused state leaves the categories and the question number as they were. A list
    // shorter than five replaces only its first places; the others keep the constructor's draw.
    std::array<int32_t, kQuestionCount> categories = m_categories;
    tessaly2::Abstract* list = node.getChild("questionCategoryList");
    if (list && list->isVector()) {
        const auto& entries = static_cast<tessaly2::Vector*>(list)->children();
        // A bonus round has five questions: entries past them are no part of it.
        if (entries.size() > static_cast<size_t>(kQuestionCount))
            return false;
        for (size_t k = 0; k < entries.size(); ++k) {
            const int32_t category = tessaly2::asNode(entries[k].get()).getValue("categoryId")->toInt();
            if (!isValid(Category{category}))
                return false;
            categories[k] = category;
        }
    }
    if (!DialogQuestion::loadState(node))
        return false;
    m_categories = categories;
    // Keeps the number a valid index: a saved 7 becomes 4, and -2 becomes 0.
    m_questionNumber = std::clamp(node.getValue("questionNum")->toInt(), 0, kQuestionCount - 1);
    return true;
}

} // namespace korvane
