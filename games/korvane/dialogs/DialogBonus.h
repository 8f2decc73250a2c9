#pragma once
// The bonus round: up to five timed questions on one card, each counted for
// the player at once, while every answer is right. The multiplier of the
// scores starts again at 1 and grows with each right answer; the first miss
// or the fifth answer ends the round, and with it the game. Created as
// "DialogBonus" and opened as "DIALOG_BONUS". Game thread only.

#include "dialogs/DialogQuestionTimeAttack.h"

#include <array>

namespace korvane {

class DialogBonus : public DialogQuestionTimeAttack {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kQuestionCount = 5;
    // The definition whose dialog ends the game as it goes.
    static constexpr const char* kDefinitionName = "DIALOG_BONUS";

    // Five categories drawn from the game's generator, and the first
    // question of the current profile's set.
    explicit DialogBonus(tessaly2::Node& data);

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    void show() override;
    void saveState(tessaly2::Node& node) const override;
    // Refuses categories outside 0-5 and reads at most five; the question
    // number is held to 0-4.
    bool loadState(const tessaly2::Node& node) override;
    void afterAnswer() override;
    // Waits for the hint button, unless restored.
    void showAnswers() override;
    void layoutAnswers(bool animate) override;
    virtual void resetTimer();

    // Bound to "BUTTON_BONUSHINT": the hint goes and the first question is
    // laid out.
    static void onBonusHintClicked(DialogBonus* dialog, tessaly2::GameNode& button);
    // The sprites of the definition back at the anchors and places it gives,
    // undoing the card's animations before each evaluation.
    void restoreComponentPlaces();

    int32_t getQuestionNumber() const { return m_questionNumber; }
    const std::array<int32_t, kQuestionCount>& getCategories() const { return m_categories; }

private:
    void askQuestion();

    int32_t m_questionNumber = 0;
    std::array<int32_t, kQuestionCount> m_categories{};
    tessaly2::Sprite* m_numberSprite = nullptr;
    tessaly2::Button* m_hintButton = nullptr;
    tessaly2::Sprite* m_hintSprite = nullptr;
};

} // namespace korvane
