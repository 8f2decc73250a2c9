#pragma once
// The question dialog of every ordinary question: a time limit by the
// game's difficulty and the player's question set, a time bar that shrinks
// with it and pulses with a tick once 40 % is left, and the score of a right
// answer by the time left and the player's run. Created as
// "DialogQuestionTimeAttack". Game thread only.

#include "dialogs/DialogQuestion.h"

namespace korvane {

class DialogQuestionTimeAttack : public DialogQuestion {
    TESSALY2_CLASS_INFO
public:
    explicit DialogQuestionTimeAttack(tessaly2::Node& data);

    // The factory's creator; null when memory runs out.
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    void show() override;
    void update(int32_t elapsedMs) override;
    void onAnswer(int32_t result) override;

    // The bar clipped to the share of the time left; no time given shows
    // an empty bar.
    void updateTimeBar();

    // The answer time of (difficulty, question set); 0 outside 0 and 1.
    static int32_t answerTime(int32_t difficulty, int32_t questionSet);

private:
    int32_t m_tickAccumulator = 1000;
};

} // namespace korvane
