/*
 * Runs one question from the card's flight out of the player's square to its flight back. The
 * constructor clears the shared CurrentQuestion and the static clock, so a question must be set,
 * or a saved state loaded, after creation and before showing. From there control passes along
 * modifiers queued on the components: card shown, answers laid out, answering open, evaluation,
 * hiding, disposal. A click, an expired clock or a restored result all meet in onAnswer. The
 * destructor hands the result to the player and moves the deck on, so both wait until the closing
 * animation is over.
 */
#include "dialogs/DialogQuestion.h"

#include "dialogs/DialogBonus.h"
#include "dialogs/DialogQuestionTimeAttack.h"
#include "dialogs/GameScenes.h"
#include "rules/BoardGraph.h"
#include "rules/GameConstants.h"
#include "rules/GameEvents.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/KorvanePlayer.h"
#include "rules/Question.h"
#include "rules/QuestionManager.h"
#include "rules/Random.h"
#include "screens/GameUtilities.h"
#include "screens/LabelTicker.h"
#include "screens/UIBoard.h"
#include "screens/UIBoardPosition.h"
#include "screens/UIWedge.h"

#include "core/ConstantRegistry.h"
#include "core/ResourceManager.h"
#include "core/Saturating.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/FontData.h"
#include "graphics/Surface.h"
#include "scene/DialogLibrary.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/WidgetSound.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierFloatPair.h"
#include "scene/ModifierMoveTo.h"
#include "scene/ModifierNodeAction.h"
#include "scene/ModifierPlaySound.h"
#include "scene/ModifierResize.h"
#include "scene/ModifierWait.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::ModifierFade;
using tessaly2::ModifierFloatPair;
using tessaly2::ModifierMoveTo;
using tessaly2::ModifierNodeAction;
using tessaly2::ModifierPlaySound;
using tessaly2::ModifierWait;
using tessaly2::Point;
using tessaly2::Ref;
using tessaly2::Sprite;

TESSALY2_DEFINE_CLASS_INFO(DialogQuestion, &DialogKorvane::kClassInfo);

// One clock shared by all question dialogs: creating a dialog sets it back, loadState overwrites
// it, and update moves it on while s_timeRunning holds. s_timeOut decides whether running out of
// time ends the question at all.
bool DialogQuestion::s_timeRunning = false;
int32_t DialogQuestion::s_timeInitial = 0;
int32_t DialogQuestion::s_timePassed = 0;
int32_t DialogQuestion::s_timeLeft = 0;
bool DialogQuestion::s_timeOut = false;

namespace {

constexpr int32_t kOpaque = 255;
constexpr int32_t kAnchorCentre = 4;
constexpr int32_t kPressed = 2;
constexpr int32_t kMarkerDelay = 500;
constexpr int32_t kMarkerFade = 500;
constexpr int32_t kWrongHold = 1000;
// Equals what the wrong marker takes in onAnswer: kMarkerDelay 500 + kMarkerFade 500 + kWrongHold
// 1000 = 2000 ms. After a wrong answer the closing step is timed by this value alone, so changing
// one of the four lets the dialog go on before or after its marker is done.
constexpr int32_t kEvaluationHold = 2000;
// The answers start no higher than this, however short the question is.
constexpr int32_t kFirstRowMinY = 155;
// fitLabel shrinks a text as long as its label is this high or higher, in pixels of the dialog.
constexpr int32_t kQuestionFitLimit = 80;
constexpr int32_t kAnswerFitLimit = 50;
constexpr int32_t kLargestFitSize = 11;
constexpr int32_t kSmallestFitSize = 9;

// The sound is a step in a node's queue, so it is heard when the steps before it are through, not
// when this is called.
Modifier* soundAtOnce(const char* id)
{
    return new ModifierPlaySound(id, DialogQuestion::kSoundSection, ModifierPlaySound::Finish::AtOnce);
}

// Null without a resource manager. Callers pass the result through kindCast, so a resource of
// another kind ends up as null too.
tessaly2::Object* resource(const std::string& id, const char* section)
{
    const tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance();
    if (!resources)
        return nullptr;
    Ref<tessaly2::Object> found = resources->getResource(id, section);
    // The section holds the resource; the caller takes its own reference.
    return found.get();
}

// A missing sprite is skipped, since a definition need not have each card or marker.
void setDialogImage(Sprite* sprite, const std::string& id)
{
    if (sprite)
        sprite->setImage(tessaly2::kindCast<tessaly2::Surface>(resource(id, DialogQuestion::kImageSection)));
}

// Empty without a registry; chainBonusText relies on that to fall back to a bare number.
std::wstring displayText(const std::string& key)
{
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    return registry ? registry->getText(key) : std::wstring();
}

// A node of the tree under `root` with that name, depth first; null if none.
GameNode* findNamed(GameNode* root, const std::string& name)
{
    for (GameNode* child = root ? root->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        if (child->getName() == name)
            return child;
        if (GameNode* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// Null when the definition lacks the component or has one of another kind, which is why the
// members filled from here are tested before use.
template <typename Kind>
Kind* component(const tessaly2::Panel& panel, const std::string& name)
{
    return tessaly2::kindCast<Kind>(panel.findComponent(name));
}

// The callable is copied into the modifier because it runs frames later, when the caller's locals
// are gone. Callers capture the dialog by `this`, so the node that carries the step must not
// outlive the dialog.
template <typename Callback>
Modifier* callback(Callback call)
{
    return new tessaly2::ModifierCallback([call](GameNode* target) { call(target); });
}

} // namespace

// Finds the parts that the definition has, clears the question and the clock, and hides the
// answers until layoutAnswers places them.
DialogQuestion::DialogQuestion(tessaly2::Node& data) : DialogKorvane(data)
{
    m_questionLabel = component<tessaly2::Label>(*this, "LABEL_QUESTION");
    m_categoryLabel = component<tessaly2::Label>(*this, "LABEL_CATEGORY");
    m_typeCard = component<Sprite>(*this, "TYPE_BACKGROUND");
    m_categoryCard = component<Sprite>(*this, "CATEGORY_BACKGROUND");
    m_wrongMarker = component<tessaly2::Button>(*this, "BUTTON_WRONG");
    m_rightMarker = component<tessaly2::Button>(*this, "BUTTON_RIGHT");
    m_rightFloater = component<Sprite>(*this, "SPRITE_FLOATER_RIGHT");
    // The width from the definition is kept because layoutAnswers sets it again before each new
    // text, so that every question wraps at the same width.
    if (m_questionLabel)
        m_questionWrapWidth = m_questionLabel->getWidth();
    if (const tessaly2::DialogLibrary* library = tessaly2::DialogLibrary::instance()) {
        // The local reference ends with this block, so the ticker is made a child of the dialog
        // before that; m_scoreTicker is a plain pointer to it. The destructor marks it removed
        // again.
        if (const tessaly2::Ref<LabelTicker> ticker = library->createDialogOfKind<LabelTicker>("SCORETICKER")) {
            m_scoreTicker = ticker.get();
            addChild(m_scoreTicker);
            m_scoreTicker->setRemoved(false);
        }
    }
    setCurrentQuestion(nullptr);
    s_timeRunning = false;
    s_timeInitial = 0;
    s_timePassed = 0;
    s_timeLeft = 0;
    s_timeOut = false;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        const std::string slot = std::to_string(i);
        m_answerButtons[i] = component<tessaly2::Button>(*this, "BUTTON_ANSWER" + slot);
        m_answerLabels[i] = component<tessaly2::Label>(*this, "LABEL_ANSWER" + slot);
        if (m_answerButtons[i]) {
            // Bound once here for the life of the dialog. The slot clicked is found later by
            // comparing button addresses, so a reused dialog needs no new binding.
            bindControl(m_answerButtons[i], this, &DialogQuestion::onAnswerClicked, getInputGroup());
            m_answerButtons[i]->setVisible(false);
        }
        if (m_answerLabels[i]) {
            m_answerWrapWidths[i] = m_answerLabels[i]->getWidth();
            m_answerLabels[i]->setVisible(false);
        }
    }
}

// The end of the dialog is what reports the answer. Without a game flow nothing is reported and
// the deck stays where it is.
DialogQuestion::~DialogQuestion()
{
    if (m_scoreTicker)
        m_scoreTicker->setRemoved(true);
    GameFlow* flow = GameFlow::current();
    if (!flow)
        return;
    // The bonus dialog is told by the name of its definition, because the derived part of the
    // object is already destroyed when this base destructor runs. It ends the game here and
    // neither reports an answer nor moves the deck.
    if (getDefinition().getValue("name")->toString() == DialogBonus::kDefinitionName) {
        flow->post(GameFlowEvent::GAME_END);
        return;
    }
    if (GamePlayer* player = currentPlayer()) {
        // The time goes into the shared question before the answer is handed over, so that
        // answerQuestion runs with the final time in place. The deck moves on after that, while
        // the question is still the current one.
        CurrentQuestion::instance().setShownTime(s_timePassed);
        player->answerQuestion(m_result, m_score);
    }
    advanceDeck();
}

Question* DialogQuestion::currentQuestion()
{
    return CurrentQuestion::instance().getQuestion();
}

void DialogQuestion::setCurrentQuestion(Question* question)
{
    CurrentQuestion::instance().ask(question);
}

// Answers beyond the slots of the dialog are left out, and no question counts as 0, so loops over
// this count stay inside the slot arrays.
int32_t DialogQuestion::shownAnswerCount(const Question* question)
{
    return question ? std::min(question->getAnswerCount(), kSlotCount) : 0;
}

// The first "%d" of the text gives way to the number. For 3, a text "Chain x%d" becomes "Chain
// x3", a text "Chain" without a mark becomes "Chain 3", and a missing text gives "x3".
std::wstring DialogQuestion::chainBonusText(int32_t multiplier)
{
    std::wstring text = displayText("TEXT_QUESTION_CHAINBONUS");
    const std::wstring number = std::to_wstring(multiplier);
    const size_t mark = text.find(L"%d");
    if (mark == std::wstring::npos)
        return text.empty() ? L"x" + number : text + L" " + number;
    return text.replace(mark, 2, number);
}

// The upper bounds belong to their step: 250 gives the first sound, 251 the second. Above 1000 the
// result is an empty string, not null, and the caller tests its first character.
const char* DialogQuestion::scoreSound(int32_t base)
{
    if (base <= 250)
        return "SOUND_QUESTION_BONUS_1";
    if (base <= 500)
        return "SOUND_QUESTION_BONUS_2";
    if (base <= 750)
        return "SOUND_QUESTION_BONUS_3";
    if (base <= 1000)
        return "SOUND_QUESTION_BONUS_4";
    return "";
}

GamePlayer* DialogQuestion::currentPlayer()
{
    const GameFlow* flow = GameFlow::current();
    return flow ? flow->getCurrentPlayer() : nullptr;
}

GameNode* DialogQuestion::wedgePiece()
{
    // From the root layer: the scene's components hang there, not under the
    // scene, and the piece may stand over an open dialog.
    tessaly2::Scene* game = getGameScene();
    return game ? findNamed(game->getRootLayer(), "UIWEDGE") : nullptr;
}

// A visible wedge piece is the sign that this question plays for a wedge; onAnswer picks its
// sounds by it.
bool DialogQuestion::isWedgeQuestion()
{
    const GameNode* wedge = wedgePiece();
    return wedge && wedge->isVisible();
}

void DialogQuestion::playSound(const char* id)
{
    tessaly2::playWidgetSound(id, kSoundSection);
}

// The profile keeps one index for each category, and saveState writes that same index as the place
// of the question on screen. It must therefore not move while the question can still be saved. The
// addition saturates, so a full counter stays at its maximum instead of wrapping to a negative
// index.
void DialogQuestion::advanceDeck()
{
    const Question* question = currentQuestion();
    KorvanePlayer* profile = QuestionManager::currentProfile();
    if (question && profile && isValid(question->getCategory()))
        tessaly2::incrementSaturated(profile->deckIndexes[static_cast<size_t>(toIndex(question->getCategory()))]);
}

// Kept apart from the constructor, so a dialog that does not call it goes without the time bar and
// these floaters. The evaluation then plays the timeout sound directly and skips the score
// display.
void DialogQuestion::findTimeAttackComponents()
{
    m_timeBar = component<Sprite>(*this, "SPRITE_TIMEBAR_FULL");
    m_timeoutFloater = component<Sprite>(*this, "SPRITE_FLOATER_TIMEOUT");
    m_scoreFloater = component<tessaly2::Label>(*this, "LABEL_FLOATER_SCORE");
    m_chainFloater = component<tessaly2::Label>(*this, "LABEL_FLOATER_CHAIN");
}

// Dresses the two cards before the base shows the dialog. Without a player the question set counts
// as 0; without a question the category card keeps the image it has.
void DialogQuestion::show()
{
    const Question* question = currentQuestion();
    if (question)
        setDialogImage(m_categoryCard, "QUESTION_" + std::to_string(toIndex(question->getCategory())));
    const GamePlayer* player = currentPlayer();
    const std::string set = questionSetIdString(QuestionSet{player ? player->questionSet : 0});
    if (auto* label = component<tessaly2::Label>(*this, "LABEL_QUESTIONSET"))
        label->setText(displayText("TEXT_" + set + "CARD"));
    setDialogImage(m_typeCard, "CARD_" + set);
    DialogKorvane::show();
    setSoundEnabled(false);
    playShowAnimation();
}

// Turns the centre of the player's square from screen pixels into the coordinates in which the
// card is placed. With the card at 100,80, absolute 300,200, its parent begins at 200,120, so a
// square centred at 500,400 gives 300,280. Without a board, player or square the card's own place
// comes back and the flight stands still. The card must exist, which both callers check.
Point DialogQuestion::cardStartPoint() const
{
    const Point place{m_categoryCard->getX(), m_categoryCard->getY()};
    const GamePlayer* player = currentPlayer();
    const UIBoard* board = UIBoard::instance();
    const UIBoardPosition* square = board && player ? board->getSquare(player->square) : nullptr;
    if (!square)
        return place;
    const Point centre{board->getAbsoluteX() + square->getCenterX(), board->getAbsoluteY() + square->getCenterY()};
    return {place.x + centre.x - m_categoryCard->getAbsoluteX(), place.y + centre.y - m_categoryCard->getAbsoluteY()};
}

// The card flies in first, the other sprites follow, and onCardShown ends the sequence. Input is
// off from the start, so that no click lands on a dialog still in motion.
void DialogQuestion::playShowAnimation()
{
    if (getUseBuffer())
        setUseBuffer(false);
    getInputGroup().setMembersActive(false);
    setEnabled(false);
    // A restored question was on screen already, so it appears at once. The same way is taken
    // without a card, as the card would carry the sequence.
    if (m_restored || !m_categoryCard) {
        onCardShown();
        return;
    }
    const int32_t fade = s_gameConstants.dialogFadeTime;
    addModifier(new ModifierFade(0, kOpaque, fade));
    // The anchor goes to the centre before the place is read: both ends of the flight must be
    // measured from the same point of the card, and the start is the centre of a square.
    setAnchorInPlace(*m_categoryCard, kAnchorCentre);
    const Point place{m_categoryCard->getX(), m_categoryCard->getY()};
    m_categoryCard->addModifier(new ModifierFloatPair(0.0f, 0.0f, 0.1f, 1.0f, fade));
    m_categoryCard->addModifier(new ModifierMoveTo(cardStartPoint(), place, fade));
    m_categoryCard->addModifier(blocking(new ModifierFade(0, kOpaque, fade)));
    const Question* question = currentQuestion();
    const GamePlayer* player = currentPlayer();
    const BoardPosition* square = player ? player->getPosition() : nullptr;
    // The wedge sound needs a wedge square whose category the player has not won yet. The order of
    // the tests matters: question, player and square are each tested before they are used, and
    // index -1 is ruled out before hasWedge sees it.
    const bool wedge = question && toIndex(question->getCategory()) != -1 && player &&
                       !player->hasWedge(toIndex(question->getCategory())) && square && square->isWedge();
    m_categoryCard->addModifier(soundAtOnce(wedge ? "SOUND_QUESTION_SHOW_WEDGE" : "SOUND_QUESTION_SHOW"));

    // The other sprites stay at alpha 0 while the card flies, then fade in over half the time:
    // with a fade of 300 they wait 300 ms and take 150.
    for (GameNode* child = getComponents()->getFirstChild(); child; child = child->getNextSibling()) {
        auto* sprite = tessaly2::kindCast<Sprite>(child);
        if (!sprite || sprite == m_categoryCard)
            continue;
        sprite->setAlpha(0);
        sprite->addModifier(blocking(new ModifierWait(fade)));
        sprite->addModifier(new ModifierFade(0, kOpaque, static_cast<int32_t>(std::lround(fade * 0.5))));
    }
    // The loop above also gave its fade to the texts and answers, which are sprites too. It is
    // taken back here, leaving them at alpha 0, because layoutAnswers fades them in on its own
    // schedule; otherwise they would show before they are laid out.
    const int32_t shown = shownAnswerCount(question);
    for (int32_t i = 0; i < shown; ++i) {
        if (m_answerButtons[i])
            m_answerButtons[i]->clearModifiers();
        if (m_answerLabels[i])
            m_answerLabels[i]->clearModifiers();
    }
    if (m_categoryLabel)
        m_categoryLabel->clearModifiers();
    if (m_questionLabel)
        m_questionLabel->clearModifiers();
    // A second wait as long as the flight leaves the other sprites time to appear before the
    // answers begin.
    m_categoryCard->addModifier(blocking(new ModifierWait(fade)));
    m_categoryCard->addModifier(callback([this](GameNode*) { onCardShown(); }));
}

// Reached from the end of the animation or directly for a restored question. The direct way runs
// no fade, so the alpha is set here for both.
void DialogQuestion::onCardShown()
{
    onFadeInDone();
    setAlpha(kOpaque);
    showAnswers();
}

void DialogQuestion::showAnswers()
{
    layoutAnswers(!m_restored);
}

// Tries the sizes 11, 10 and 9 in turn until the label is lower than the limit. A label that fits
// after size 10 gets the tag 2, the number of sizes tried; one that fits from the start keeps its
// font and tag. Rendering comes before the next test because the height must be that of the new
// font. After size 9 it stops, even if the text is still too high.
void DialogQuestion::fitLabel(tessaly2::Label& label, int32_t limit)
{
    int32_t size = kLargestFitSize;
    int32_t steps = 0;
    while (label.getHeight() >= limit && size >= kSmallestFitSize) {
        if (auto* font = tessaly2::kindCast<tessaly2::FontData>(resource("FONT_VAG_MASK" + std::to_string(size), "default")))
            label.setFont(font);
        label.render();
        --size;
        ++steps;
    }
    if (steps > 0)
        label.setTag(steps);
}

// Writes the texts, settles which answer goes in which slot, stacks the visible answers below the
// question, and then either shows all at once or queues the fades that lead to startAnswering.
void DialogQuestion::layoutAnswers(bool animate)
{
    const Question* question = currentQuestion();
    const int32_t n = shownAnswerCount(question);
    if (!question || !m_questionLabel)
        return;
    m_questionLabel->setWidth(m_questionWrapWidth);
    m_questionLabel->setText(question->getText());
    fitLabel(*m_questionLabel, kQuestionFitLimit);
    if (m_categoryLabel)
        m_categoryLabel->setText(question->getCategoryName());
    // Slot i shows answer m_answerOrder[i], and answer 0 is the right one. An order that is
    // already there, from a saved state, is kept, so the answers stand where the player saw them.
    // An empty one is filled 0 to n-1 and shuffled; without a random source it stays in that
    // order.
    if (m_answerOrder.empty()) {
        for (int32_t i = 0; i < n; ++i)
            m_answerOrder.push_back(i);
        Random* random = Random::instance();
        for (int32_t k = 1; k < n && random; ++k) {
            // Swaps each place k with one from 0 to k. With four answers and j = 0, 2, 1 the order
            // goes 1,0,2,3, then stays, then becomes 1,3,2,0, so the right answer lands in slot 3.
            // The unsigned casts keep j in range when the random number is negative: -1 % 2 would
            // be -1, an index outside the vector.
            const int32_t j = static_cast<int32_t>(static_cast<uint32_t>(random->nextInt()) % static_cast<uint32_t>(k + 1));
            std::swap(m_answerOrder[static_cast<size_t>(k)], m_answerOrder[static_cast<size_t>(j)]);
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        tessaly2::Label* label = m_answerLabels[i];
        if (!label || !m_answerButtons[i])
            continue;
        label->setWidth(m_answerWrapWidths[i]);
        label->setText(question->getAnswer(m_answerOrder[static_cast<size_t>(i)]));
        fitLabel(*label, kAnswerFitLimit);
        if (m_answerOrder[static_cast<size_t>(i)] == 0)
            m_answerCorrect = i;
    }
    // With the question at 60, 70 high and an offset of 10 the first row would start at 140, so
    // the minimum of 155 applies. The height is read after fitLabel, which may have changed it.
    int32_t y = std::max(m_questionLabel->getY() + m_questionLabel->getHeight() + s_gameConstants.questionOffset,
                         kFirstRowMinY);
    std::vector<int32_t> shownSlots;
    for (int32_t i = 0; i < n; ++i) {
        tessaly2::Label* label = m_answerLabels[i];
        tessaly2::Button* button = m_answerButtons[i];
        if (!label || !button)
            continue;
        // Centred on its bar: a text of two or three lines stays on it.
        label->setY(y + (button->getHeight() - label->getHeight()) / 2);
        button->setY(y);
        label->setVisible(false);
        button->setVisible(false);
        button->setEnabled(false);
        // An answer whose text begins with a dot is not offered: its slot stays hidden and y does
        // not advance, so the next answer closes the gap. Being invisible, it is also passed over
        // by setAnswersEnabled.
        if (!label->getText().starts_with(L".")) {
            label->setAlpha(0);
            button->setAlpha(0);
            label->setVisible(true);
            button->setVisible(true);
            y += button->getHeight() + s_gameConstants.answerOffset;
            shownSlots.push_back(i);
        }
    }
    // Hidden slots get full alpha here too but remain invisible. The alpha was set to 0 above, so
    // without this a restored question would be there and not be seen.
    if (!animate) {
        for (int32_t i = 0; i < n; ++i) {
            if (m_answerButtons[i])
                m_answerButtons[i]->setAlpha(kOpaque);
            if (m_answerLabels[i])
                m_answerLabels[i]->setAlpha(kOpaque);
        }
        m_questionLabel->setAlpha(kOpaque);
        if (m_categoryLabel)
            m_categoryLabel->setAlpha(kOpaque);
        startAnswering();
        return;
    }
    for (Sprite* title : {static_cast<Sprite*>(m_questionLabel), static_cast<Sprite*>(m_categoryLabel)}) {
        if (!title)
            continue;
        title->setAlpha(0);
        title->addModifier(new ModifierFade(0, kOpaque, s_gameConstants.questionFadeTime));
    }
    for (int32_t i : shownSlots) {
        for (Sprite* node : {static_cast<Sprite*>(m_answerButtons[i]), static_cast<Sprite*>(m_answerLabels[i])}) {
            node->setVisible(false);
            // The delay goes by slot number: with 200 ms, slot 0 starts at once and slot 3 after
            // 600. Button and label of a slot get the same steps and appear together.
            node->addModifier(blocking(new ModifierWait(s_gameConstants.answerFadeDelay * i)));
            node->addModifier(new ModifierNodeAction(ModifierNodeAction::Visibility::Show));
            node->addModifier(new ModifierFade(0, kOpaque, s_gameConstants.answerFadeTime));
        }
    }
    // The last visible slot has the longest delay, so its button is the one to wait for. With no
    // visible answer the question's own fade takes its place.
    GameNode* last = shownSlots.empty() ? static_cast<GameNode*>(m_questionLabel)
                                        : static_cast<GameNode*>(m_answerButtons[shownSlots.back()]);
    GameNode* waiter = m_categoryCard ? static_cast<GameNode*>(m_categoryCard) : this;
    waiter->addModifier(new ModifierWait(last));
    waiter->addModifier(callback([this](GameNode*) { startAnswering(); }));
}

// Hidden buttons are left alone, so an answer that is not offered cannot become clickable.
void DialogQuestion::setAnswersEnabled(bool enabled)
{
    const int32_t n = shownAnswerCount(currentQuestion());
    for (int32_t i = 0; i < n; ++i) {
        if (m_answerButtons[i] && m_answerButtons[i]->isVisible())
            m_answerButtons[i]->setEnabled(enabled);
    }
}

// The clock starts here and not when the dialog opens, so the time of the animations is not
// charged to the player.
void DialogQuestion::startAnswering()
{
    setAnswersEnabled(true);
    s_timeRunning = true;
    // The question was already answered when it was saved. Its evaluation is played again from the
    // saved result, which also leads on to the hiding, and no second answer is possible.
    if (m_restored && m_result != QuestionResult::None) {
        onAnswer(m_result);
        setAnswersEnabled(false);
        s_timeRunning = false;
    }
}

// Takes the first click and no more: onAnswer sets m_result, and a result other than None turns
// later clicks away. The slot is compared with m_answerCorrect, not the text or the answer's
// number, since the order is shuffled.
void DialogQuestion::onAnswerClicked(DialogQuestion* dialog, GameNode& button)
{
    if (!dialog || dialog->m_result != QuestionResult::None)
        return;
    const int32_t n = shownAnswerCount(currentQuestion());
    for (int32_t i = 0; i < n; ++i) {
        if (dialog->m_answerButtons[i] == &button)
            dialog->m_answerClicked = i;
    }
    dialog->onAnswer(dialog->m_answerClicked == dialog->m_answerCorrect ? QuestionResult::Right
                                                                        : QuestionResult::Wrong);
    dialog->setAnswersEnabled(false);
}

// The base is updated first, whatever the game's state; the clock stands still without a flow or
// while the flow is paused.
void DialogQuestion::update(int32_t elapsedMs)
{
    DialogKorvane::update(elapsedMs);
    const GameFlow* flow = GameFlow::current();
    if (!flow || flow->getStateMachine()->getCurrentState() == GameFlowState::PAUSED)
        return;
    if (!s_timeRunning)
        return;
    advanceTimer(elapsedMs);
    // Happens once per question, because onAnswer stops the clock and the test above then returns
    // early. Without s_timeOut the time left may run below 0 with no effect.
    if (s_timeOut && s_timeLeft <= 0)
        onAnswer(QuestionResult::TimedOut);
}

void DialogQuestion::advanceTimer(int32_t elapsedMs)
{
    // A restored state can start at any time the file gave.
    s_timePassed = tessaly2::addSaturated(s_timePassed, elapsedMs);
    s_timeLeft = tessaly2::subtractSaturated(s_timeLeft, elapsedMs);
    CurrentQuestion::instance().setShownTime(s_timePassed);
}

// Makes a floater spring up: a 200 x 80 sprite grows from 20 x 8 to 240 x 96 in 300 ms while it
// fades in, then settles at 200 x 80 within 50. The size is read at the call, so the floater must
// be at rest then, or a size from the middle of the growth would become its final one.
void DialogQuestion::popFloater(Sprite& floater)
{
    const int32_t w = floater.getWidth();
    const int32_t h = floater.getHeight();
    const auto scaled = [](int32_t size, double by) { return static_cast<int32_t>(std::lround(size * by)); };
    floater.addModifier(new ModifierWait(kMarkerDelay));
    // Holds the floater back until the wrong marker has finished with its own steps. The same wait
    // stands in the other reactions below, which keeps them in step with the marker.
    if (m_wrongMarker)
        floater.addModifier(new ModifierWait(m_wrongMarker));
    floater.addModifier(new ModifierNodeAction(ModifierNodeAction::Visibility::Show));
    floater.addModifier(new ModifierFade(0, kOpaque, 300));
    floater.addModifier(
        blocking(new tessaly2::ModifierResize(scaled(w, 0.1), scaled(h, 0.1), scaled(w, 1.2), scaled(h, 1.2), 300)));
    floater.addModifier(blocking(new tessaly2::ModifierResize(scaled(w, 1.2), scaled(h, 1.2), w, h, 50)));
}

// The one place where a question is settled, by click, by time or by a restored result. It stops
// the clock and the buttons first, then queues the reaction to the result, and last the step that
// leads to afterAnswer.
void DialogQuestion::onAnswer(int32_t result)
{
    // The bonus dialog's components go back to their places first, because the markers below are
    // put at the positions of the answer buttons.
    if (tessaly2::kindCast<DialogBonus>(this))
        static_cast<DialogBonus*>(this)->restoreComponentPlaces();
    s_timeRunning = false;
    setAnswersEnabled(false);
    m_result = result;
    const bool wedge = isWedgeQuestion();
    const auto fadeQuestion = [this] {
        if (!m_questionLabel)
            return;
        m_questionLabel->addModifier(new ModifierWait(kMarkerDelay));
        if (m_wrongMarker)
            m_questionLabel->addModifier(new ModifierWait(m_wrongMarker));
        m_questionLabel->addModifier(new ModifierFade(kOpaque, 0, 50));
    };
    if (result == QuestionResult::Wrong) {
        // A restored wrong answer may come without a usable slot, then -1; there is no button to
        // mark in that case and the marker with its sound is left out.
        if (m_wrongMarker && m_answerClicked >= 0 && m_answerButtons[m_answerClicked]) {
            const tessaly2::Button* clicked = m_answerButtons[m_answerClicked];
            m_wrongMarker->setPosition(clicked->getX(), clicked->getY());
            m_wrongMarker->addModifier(new ModifierWait(kMarkerDelay));
            m_wrongMarker->setState(kPressed);
            m_wrongMarker->addModifier(new ModifierNodeAction(ModifierNodeAction::Visibility::Show));
            m_wrongMarker->addModifier(blocking(new ModifierFade(0, kOpaque, kMarkerFade)));
            m_wrongMarker->addModifier(soundAtOnce(wedge ? "SOUND_QUESTION_WRONG_WEDGE" : "SOUND_QUESTION_WRONG"));
            m_wrongMarker->addModifier(new ModifierWait(kWrongHold));
        }
        setDialogImage(m_rightMarker, "BUTTON_ANSWER_UNPRESSED");
        // A node made just to carry the second sound, after the marker's steps. The option on the
        // sound takes the node out again when it is done, so none pile up among the components; it
        // is added to the options already set, which setOptions alone would replace.
        auto* sounder = new GameNode();
        getComponents()->addChild(sounder);
        sounder->addModifier(new ModifierWait(kMarkerDelay));
        if (m_wrongMarker)
            sounder->addModifier(new ModifierWait(m_wrongMarker));
        Modifier* sound = new ModifierPlaySound("SOUND_QUESTION_WRONG_CORRECT", kSoundSection,
                                                ModifierPlaySound::Finish::AtOnce);
        sound->setOptions(sound->getOptions() | Modifier::removeTargetWhenDone);
        sounder->addModifier(sound);
    } else if (result == QuestionResult::TimedOut) {
        fadeQuestion();
        if (m_timeoutFloater)
            popFloater(*m_timeoutFloater);
        setDialogImage(m_rightMarker, "BUTTON_ANSWER_UNPRESSED");
        if (m_scoreFloater)
            m_scoreFloater->addModifier(soundAtOnce("SOUND_QUESTION_TIMEOUT"));
        else
            playSound("SOUND_QUESTION_TIMEOUT");
    } else if (result == QuestionResult::Right) {
        setDialogImage(m_rightMarker, "BUTTON_ANSWER_RIGHT");
        fadeQuestion();
        if (m_rightFloater) {
            popFloater(*m_rightFloater);
            m_rightFloater->addModifier(
                soundAtOnce(wedge ? "SOUND_QUESTION_CORRECT_WEDGE" : "SOUND_QUESTION_CORRECT"));
        }
        if (tessaly2::kindCast<DialogQuestionTimeAttack>(this))
            showScoreAndChain();
        if (m_rightMarker && m_answerCorrect >= 0 && m_answerButtons[m_answerCorrect]) {
            const tessaly2::Button* right = m_answerButtons[m_answerCorrect];
            m_rightMarker->setState(kPressed);
            m_rightMarker->setPosition(right->getX(), right->getY());
            m_rightMarker->addModifier(new ModifierWait(kMarkerDelay));
            if (m_wrongMarker)
                m_rightMarker->addModifier(new ModifierWait(m_wrongMarker));
            m_rightMarker->addModifier(new ModifierNodeAction(ModifierNodeAction::Visibility::Show));
            m_rightMarker->addModifier(blocking(new ModifierFade(0, kOpaque, kMarkerFade)));
        }
    }
    // The right marker carries the closing step in all cases, even when it is not shown. After a
    // right answer the hold comes behind its delay and fade, 500 + 500 + 2000 ms; after a wrong or
    // late one its queue has just the hold.
    GameNode* timer = m_rightMarker ? static_cast<GameNode*>(m_rightMarker) : this;
    timer->addModifier(new ModifierWait(kEvaluationHold));
    timer->addModifier(callback([this](GameNode*) { afterAnswer(); }));
}

// Shows the points in two stages: first the base value, then, with a run, the multiplier, which
// flies into the score and turns it into the total. With a score of 1500 and a run of 2 the base
// is 1500 / 3 = 500: "+500" appears, then the chain text with 3, then "+1500".
void DialogQuestion::showScoreAndChain()
{
    if (!m_scoreFloater)
        return;
    const GamePlayer* player = currentPlayer();
    const int32_t run = player ? player->run : 0;
    const int32_t base = m_score / (run + 1);
    const int32_t fade = s_gameConstants.floaterFadeTime;
    const int32_t duration = s_gameConstants.floaterDuration;
    const int32_t location = s_gameConstants.floaterLocation;
    // Both floaters come from the height of the time bar. Without a bar the score's own height is
    // used, and the score appears in place.
    const int32_t barY = m_timeBar ? m_timeBar->getY() : m_scoreFloater->getY();
    m_scoreFloater->clearModifiers();
    const Point score{m_scoreFloater->getX(), m_scoreFloater->getY()};
    m_scoreFloater->setText(L"+" + std::to_wstring(base));
    m_scoreFloater->addModifier(new ModifierWait(kMarkerDelay));
    if (m_wrongMarker)
        m_scoreFloater->addModifier(new ModifierWait(m_wrongMarker));
    m_scoreFloater->addModifier(new ModifierNodeAction(ModifierNodeAction::Visibility::Show));
    m_scoreFloater->addModifier(new ModifierMoveTo({score.x, barY}, score, fade));
    m_scoreFloater->addModifier(blocking(new ModifierFloatPair(0.0f, 0.0f, 0.1f, 1.5f, fade)));
    m_scoreFloater->addModifier(new ModifierFloatPair(0.0f, 0.0f, 1.5f, 1.0f, fade));
    if (const char* sound = scoreSound(base); *sound)
        m_scoreFloater->addModifier(soundAtOnce(sound));
    // With no run the multiplier is 1 and the base is already the total, so the score is left as
    // it stands.
    if (run <= 0 || !m_chainFloater)
        return;
    const Point chain{m_chainFloater->getX(), m_chainFloater->getY()};
    m_chainFloater->setText(chainBonusText(run + 1));
    m_chainFloater->addModifier(new ModifierWait(kMarkerDelay));
    if (m_wrongMarker)
        m_chainFloater->addModifier(new ModifierWait(m_wrongMarker));
    // The extra wait lets the base value arrive and be read before the multiplier shows.
    m_chainFloater->addModifier(new ModifierWait(duration + fade));
    m_chainFloater->addModifier(new ModifierNodeAction(ModifierNodeAction::Visibility::Show));
    m_chainFloater->addModifier(new ModifierMoveTo({chain.x, barY}, chain, 200));
    m_chainFloater->addModifier(blocking(new ModifierFloatPair(0.0f, 0.0f, 0.1f, 1.5f, fade)));
    m_chainFloater->addModifier(new ModifierFloatPair(0.0f, 0.0f, 1.5f, 1.0f, fade));
    m_chainFloater->addModifier(new ModifierWait(duration));
    m_chainFloater->addModifier(new ModifierMoveTo(chain, score, 400, &easeSmoothstep));
    // floaterLocation serves as a time here: the chain text swells and then shrinks to a tenth,
    // each for that long, while the move beside it takes its fixed 400 ms.
    m_chainFloater->addModifier(blocking(new ModifierFloatPair(0.0f, 0.0f, 1.0f, 1.5f, location)));
    m_chainFloater->addModifier(new ModifierFloatPair(0.0f, 0.0f, 1.5f, 0.1f, location));
    m_chainFloater->addModifier(new ModifierWait(100));
    m_chainFloater->addModifier(callback([this](GameNode*) { onChainFloaterArrived(); }));
    m_chainFloater->addModifier(new ModifierWait(100));
    m_chainFloater->addModifier(new ModifierNodeAction(ModifierNodeAction::Visibility::Hide));
}

// Queued by showScoreAndChain, which has returned already if there is no score floater; hence no
// test here. The total replaces the base, swells and settles within 200 ms, stays for the
// evaluation hold and fades.
void DialogQuestion::onChainFloaterArrived()
{
    m_scoreFloater->setText(L"+" + std::to_wstring(m_score));
    m_scoreFloater->addModifier(blocking(new ModifierFloatPair(0.0f, 0.0f, 1.0f, 1.5f, 100)));
    m_scoreFloater->addModifier(blocking(new ModifierFloatPair(0.0f, 0.0f, 1.5f, 1.0f, 100)));
    m_scoreFloater->addModifier(new ModifierWait(kEvaluationHold));
    m_scoreFloater->addModifier(new ModifierFade(kOpaque, 0, s_gameConstants.floaterFadeTime));
}

void DialogQuestion::afterAnswer()
{
    // A wedge missed goes up in smoke before the card flies back.
    auto* wedge = tessaly2::kindCast<UIWedge>(wedgePiece());
    // The wedge runs its steps only when not suspended. Hiding then continues from
    // onWedgeVanished, so this way must return: hiding twice would queue the disposal twice.
    if (m_result != QuestionResult::Right && wedge && wedge->isVisible()) {
        wedge->setSuspended(false);
        wedge->shakeAndVanish(this, &onWedgeVanished);
        return;
    }
    playHideAnimation();
}

void DialogQuestion::onWedgeVanished(GameNode* dialog, GameNode*)
{
    if (auto* question = tessaly2::kindCast<DialogQuestion>(dialog))
        question->playHideAnimation();
}

// The opening in reverse, in two steps of equal length: the other sprites fade while the card
// waits, then the card shrinks and flies back to the square as the dialog fades. With a fade of
// 300 that is 600 ms. Input goes off first, as the dialog is about to be disposed.
void DialogQuestion::playHideAnimation()
{
    const int32_t fade = s_gameConstants.dialogFadeTime;
    if (getUseBuffer())
        setUseBuffer(false);
    getInputGroup().setMembersActive(false);
    setEnabled(false);
    for (GameNode* child = getComponents()->getFirstChild(); child; child = child->getNextSibling()) {
        auto* sprite = tessaly2::kindCast<Sprite>(child);
        // Each sprite fades from the alpha it has. The question text is often at 0 by now, and
        // starting from full would make it flash up again.
        if (sprite && sprite != m_categoryCard)
            sprite->addModifier(new ModifierFade(sprite->getAlpha(), 0, fade));
    }
    addModifier(blocking(new ModifierWait(fade)));
    addModifier(new ModifierFade(kOpaque, 0, fade));
    GameNode* last = this;
    if (m_categoryCard) {
        setAnchorInPlace(*m_categoryCard, kAnchorCentre);
        const Point place{m_categoryCard->getX(), m_categoryCard->getY()};
        m_categoryCard->addModifier(blocking(new ModifierWait(fade)));
        m_categoryCard->addModifier(new ModifierFloatPair(0.0f, 0.0f, 1.0f, 0.1f, fade));
        m_categoryCard->addModifier(new ModifierMoveTo(place, cardStartPoint(), fade));
        m_categoryCard->addModifier(blocking(new ModifierFade(kOpaque, 0, fade)));
        last = m_categoryCard;
    }
    // The disposal leads to the destructor, which reports the answer, so it has to be the last
    // step in the queue.
    last->addModifier(callback([this](GameNode*) { Dialog::dispose(this); }));
}

// Makes the same dialog ready for another question instead of creating a new one. It calls neither
// answerQuestion nor advanceDeck, and it clears the current question, so whoever uses it must have
// dealt with the old answer before and must set the next question after.
void DialogQuestion::resetForNextQuestion()
{
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (m_answerButtons[i])
            m_answerButtons[i]->setVisible(false);
        if (m_answerLabels[i])
            m_answerLabels[i]->setVisible(false);
    }
    for (Sprite* marker : {static_cast<Sprite*>(m_wrongMarker), static_cast<Sprite*>(m_rightMarker), m_rightFloater}) {
        if (marker)
            marker->setVisible(false);
    }
    m_result = QuestionResult::None;
    m_score = 0;
    m_restored = false;
    setCurrentQuestion(nullptr);
    s_timeRunning = false;
    s_timePassed = 0;
    // The full time comes back from s_timeInitial, which is kept from question to question.
    s_timeLeft = s_timeInitial;
    // An empty order is the signal for layoutAnswers to shuffle anew; a leftover one would be used
    // for the next question as it is.
    m_answerOrder.clear();
    m_answerCorrect = -1;
    m_answerClicked = -1;
    if (m_scoreFloater) {
        m_scoreFloater->setText(L"");
        m_scoreFloater->clearModifiers();
        m_scoreFloater->setVisible(false);
    }
    if (m_chainFloater) {
        m_chainFloater->setText(L"");
        m_chainFloater->clearModifiers();
        // The chain text ended its last flight shrunk to a tenth, so its scale is put back along
        // with its alpha; otherwise the next one would start from there.
        m_chainFloater->setAlpha(kOpaque);
        m_chainFloater->setScale(1.0f);
        m_chainFloater->setVisible(false);
    }
}

// The saved state: children by id, typed, the answer order as a vector of
// "Answer" nodes.
void DialogQuestion::saveState(tessaly2::Node& node) const
{
    if (&node == &tessaly2::DUMMY_NODE)
        return;
    using tessaly2::Value;
    const Question* question = currentQuestion();
    const KorvanePlayer* profile = QuestionManager::currentProfile();
    const int32_t category = question ? toIndex(question->getCategory()) : -1;
    // The value saved as "questionId" is the question's place in the deck of its category, not an
    // id of its own; loadState looks it up in the same deck. Without a question the category is -1
    // and the place 0.
    const int32_t position =
        profile && category >= 0 ? profile->deckIndexes[static_cast<size_t>(category)] : 0;
    node.add(new Value("questionId", position));
    node.add(new Value("questionSet", profile ? profile->questionSet : 0));
    node.add(new Value("questionCategory", category));
    node.add(new Value("questionResult", m_result));
    node.add(new Value("timeRunning", std::string(s_timeRunning ? "true" : "false")));
    node.add(new Value("timeInitial", s_timeInitial));
    node.add(new Value("timePassed", s_timePassed));
    node.add(new Value("timeLeft", s_timeLeft));
    node.add(new Value("timeOut", std::string(s_timeOut ? "true" : "false")));
    node.add(new Value("score", m_score));
    // Written for the record: loadState does not read it but finds the right slot from the answer
    // order, so the two cannot disagree.
    node.add(new Value("answerCorrect", m_answerCorrect));
    node.add(new Value("answerClicked", m_answerClicked));
    auto* order = static_cast<tessaly2::Vector*>(node.add(new tessaly2::Vector("answerOrder")));
    for (int32_t id : m_answerOrder) {
        auto* entry = static_cast<tessaly2::Node*>(order->add(new tessaly2::Node("", "Answer")));
        entry->add(new Value("answerId", id, true));
    }
}

// Set, category and place in the deck are checked before anything is changed, so a false return
// leaves the dialog and the shared clock as they were. Single values out of range after that are
// corrected instead of refused.
bool DialogQuestion::loadState(const tessaly2::Node& node)
{
    const auto integer = [&node](const char* id) { return node.getValue(id)->toInt(); };
    const int32_t position = integer("questionId");
    const int32_t set = integer("questionSet");
    const int32_t category = integer("questionCategory");
    QuestionManager* manager = QuestionManager::instance();
    if (!manager || !isValid(QuestionSet{set}) || !isValid(Category{category}))
        return false;
    const auto& deck = manager->getDeck(QuestionSet{set}, Category{category});
    if (position < 0 || position >= static_cast<int32_t>(deck.size()))
        return false;
    Question* question = deck[static_cast<size_t>(position)].get();
    const int32_t n = shownAnswerCount(question);

    std::vector<int32_t> order;
    tessaly2::Abstract* list = node.getChild("answerOrder");
    // A missing or mistyped list reads as an empty one, which for a question with answers fails
    // the test below and leads to a new shuffle.
    const tessaly2::Vector& entries =
        list && list->isVector() ? *static_cast<tessaly2::Vector*>(list) : tessaly2::DUMMY_VECTOR;
    for (const Ref<tessaly2::Abstract>& entry : entries.children())
        order.push_back(tessaly2::asNode(entry.get()).getValue("answerId")->toInt());
    // Only a whole permutation of the shown answers is kept: anything else
    // is laid out afresh.
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    bool permutation = static_cast<int32_t>(sorted.size()) == n;
    // For four answers 2,0,3,1 sorts to 0,1,2,3 and is kept; 2,0,0,1 sorts to 0,0,1,2 and fails at
    // i = 1. Without this, layoutAnswers could ask for an answer that does not exist or show one
    // twice.
    for (int32_t i = 0; permutation && i < n; ++i)
        permutation = sorted[static_cast<size_t>(i)] == i;

    setCurrentQuestion(question);
    const int32_t result = integer("questionResult");
    m_result = result >= QuestionResult::None && result <= QuestionResult::TimedOut ? result : QuestionResult::None;
    s_timeRunning = node.getValue("timeRunning")->toBool();
    // The initial time is brought to 0 or more before it serves as the upper bound for the time
    // left: std::clamp requires a lower bound not above the upper one. A saved 20000 left of 15000
    // becomes 15000.
    s_timeInitial = std::max(integer("timeInitial"), 0);
    s_timePassed = std::max(integer("timePassed"), 0);
    s_timeLeft = std::clamp(integer("timeLeft"), 0, s_timeInitial);
    s_timeOut = node.getValue("timeOut")->toBool();
    m_score = std::max(integer("score"), 0);
    // Makes the show skip its animations and, if a result was saved, makes startAnswering play the
    // evaluation again.
    m_restored = true;
    m_answerOrder.clear();
    m_answerCorrect = -1;
    m_answerClicked = -1;
    // The slot clicked has a meaning only together with the order it was clicked in, so it is kept
    // or dropped with it. The right slot is where answer 0 stands: 1 for the order 2,0,3,1.
    if (permutation) {
        m_answerOrder = order;
        const int32_t clicked = integer("answerClicked");
        m_answerClicked = clicked >= 0 && clicked < n ? clicked : -1;
        const auto right = std::find(order.begin(), order.end(), 0);
        m_answerCorrect = right == order.end() ? -1 : static_cast<int32_t>(right - order.begin());
    }
    return true;
}

} // namespace korvane
