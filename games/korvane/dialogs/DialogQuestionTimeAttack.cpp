/*
 * Turns the time left for an answer into the width of a bar, a warning near the end and the score
 * of a right answer. The constructor puts the limit into s_timeInitial and s_timeLeft, and the
 * other methods work from these two. Nothing here counts the time down: update runs the base's
 * update first and then reads s_timeLeft for the bar and the warning.
 */
#include "dialogs/DialogQuestionTimeAttack.h"

#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"

#include "core/ObjectFactory.h"
#include "graphics/Geometry.h"
#include "scene/ModifierCycle.h"
#include "scene/Sprite.h"

#include <cmath>

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(DialogQuestionTimeAttack, &DialogQuestion::kClassInfo);

namespace {

constexpr int32_t kTickEvery = 1000;
constexpr double kRunningOutRatio = 0.4;

} // namespace

DialogQuestionTimeAttack::DialogQuestionTimeAttack(tessaly2::Node& data) : DialogQuestion(data)
{
    findTimeAttackComponents();
    const GameFlow* flow = GameFlow::current();
    const GameSettings* settings = flow ? flow->getSettings() : nullptr;
    const GamePlayer* player = currentPlayer();
    // Missing settings or a missing player pass -1, for which answerTime gives 0, the case of no
    // time given.
    s_timeInitial = answerTime(settings ? settings->difficulty : -1, player ? player->questionSet : -1);
    s_timeLeft = s_timeInitial;
    s_timeOut = true;
}

tessaly2::Object* DialogQuestionTimeAttack::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogQuestionTimeAttack>(entry);
}

int32_t DialogQuestionTimeAttack::answerTime(int32_t difficulty, int32_t questionSet)
{
    const GameConstants& c = s_gameConstants;
    if (difficulty == 0 && questionSet == 0)
        return c.questionTimeAdultNormal;
    if (difficulty == 1 && questionSet == 0)
        return c.questionTimeAdultHard;
    if (difficulty == 0 && questionSet == 1)
        return c.questionTimeChildNormal;
    if (difficulty == 1 && questionSet == 1)
        return c.questionTimeChildHard;
    return 0;
}

void DialogQuestionTimeAttack::show()
{
    DialogQuestion::show();
    updateTimeBar();
}

void DialogQuestionTimeAttack::updateTimeBar()
{
    if (!m_timeBar)
        return;
    const int32_t width = m_timeBar->getWidth();
    // The bar's x is taken as its centre and its y as its top. A bar 200 wide at x 300 starts at
    // 200; with half the time left, 100 pixels from there stay visible.
    const int32_t left = static_cast<int32_t>(m_timeBar->getX() - width * 0.5);
    // No time given: the question is over before it starts.
    const int32_t shown =
        s_timeInitial > 0 ? static_cast<int32_t>(static_cast<double>(width) * std::max(s_timeLeft, 0) / s_timeInitial)
                          : 0;
    m_timeBar->setClipRect({left, m_timeBar->getY(), shown, m_timeBar->getHeight()});
}

void DialogQuestionTimeAttack::update(int32_t elapsedMs)
{
    DialogQuestion::update(elapsedMs);
    updateTimeBar();
    // Exactly 40 % already counts as running out: 8000 of 20000 ms gives 0.4, which is not greater
    // than the limit.
    const double ratio = s_timeInitial > 0 ? static_cast<double>(s_timeLeft) / s_timeInitial : 0.0;
    if (ratio > kRunningOutRatio || m_result != QuestionResult::None)
        return;
    // The pulse and the tick belong to a question still running.
    if (s_timeInitial <= 0)
        return;
    // A bar that already has a modifier gets no other, or each frame would add one more pulse.
    if (m_timeBar && m_timeBar->getModifiers().empty())
        m_timeBar->addModifier(new tessaly2::ModifierCycle(128, 255, 200, 200, 0, 0, 0));
    // While the game is paused this returns before the accumulator grows, so the tick's rhythm
    // stands still too.
    const GameFlow* flow = GameFlow::current();
    if (!flow || flow->getStateMachine()->getCurrentState() == GameFlowState::PAUSED)
        return;
    // The accumulator starts at 1000, so the first tick sounds in the first frame that gets here.
    // The remainder is kept to hold the pace: at 1008 the tick plays and 8 ms count towards the
    // next.
    if (m_tickAccumulator >= kTickEvery) {
        playSound("SOUND_QUESTION_RUNNINGOUT");
        m_tickAccumulator %= kTickEvery;
    }
    m_tickAccumulator += elapsedMs;
}

void DialogQuestionTimeAttack::onAnswer(int32_t result)
{
    if (result == QuestionResult::Right) {
        const GamePlayer* player = currentPlayer();
        // Worked out before the base handles the answer, so that m_score is already set when it
        // runs. The answer being given counts in the run: a run of 2 passes 3, and a missing
        // player passes 1.
        m_score = computeTimeAttackScore(s_timeInitial, s_timeLeft, (player ? player->run : 0) + 1);
    }
    DialogQuestion::onAnswer(result);
    if (m_timeBar) {
        // The warning ends with the question. Alpha is set back to full rather than left at the
        // pulse's last value.
        m_timeBar->clearModifiers();
        m_timeBar->setAlpha(255);
    }
}

} // namespace korvane
