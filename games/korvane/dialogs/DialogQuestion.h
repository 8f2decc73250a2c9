#pragma once
// The question card: it flies in from the current player's square, shows
// the question and up to four answers one after the other, takes a click or
// runs out of time, shows the result with its markers, floaters and sounds,
// and flies back. Only when the disposed card is destroyed does the game
// hear the result. The base of the two question dialogs that the game
// creates ("DialogQuestionTimeAttack" and "DialogBonus"); never created on
// its own. One question is open at a time, so the answer timer is shared.
// Game thread only.

#include "dialogs/DialogKorvane.h"

#include "graphics/Geometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {
class Button;
class Label;
class Sprite;
} // namespace tessaly2

namespace korvane {

class GamePlayer;
class LabelTicker;
class Question;

// How an answer ended.
namespace QuestionResult {
enum : int32_t { None = -1, Right = 0, Wrong = 1, TimedOut = 2 };
}

class DialogQuestion : public DialogKorvane {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kSlotCount = 4;
    static constexpr const char* kSoundSection = "sounds";
    static constexpr const char* kImageSection = "dialogs";

    ~DialogQuestion() override;

    // The answer timer of the open question. The players read the question
    // and its shown time from CurrentQuestion, which this keeps in step.
    static Question* currentQuestion();
    // Asks `question` (null asks none); not owned by the dialog.
    static void setCurrentQuestion(Question* question);
    static bool s_timeRunning;
    static int32_t s_timeInitial;
    static int32_t s_timePassed;
    static int32_t s_timeLeft;
    static bool s_timeOut;

    // The cards filled, then the fly-in (none when restored).
    void show() override;
    // The timer, while the game is not paused.
    void update(int32_t elapsedMs) override;

    // Writes the open question into `node` (children by id); nothing when
    // it is the shared empty node.
    virtual void saveState(tessaly2::Node& node) const;
    // Fills a newly built dialog from a saved state, before it is shown.
    // False, with the dialog left as built, when the state names no
    // question of the decks.
    virtual bool loadState(const tessaly2::Node& node);
    // Evaluates a result (QuestionResult): markers, floaters, sounds, and
    // afterAnswer two or three seconds later.
    virtual void onAnswer(int32_t result);
    // The step after the evaluation: the card flies back.
    virtual void afterAnswer();
    virtual void showAnswers();
    // Fills and places the question and its answers; with animate they fade
    // in one after the other and answering starts after the last.
    virtual void layoutAnswers(bool animate);
    virtual void advanceTimer(int32_t elapsedMs);

    // Bound to the four answer buttons.
    static void onAnswerClicked(DialogQuestion* dialog, tessaly2::GameNode& button);

    int32_t getResult() const { return m_result; }
    int32_t getScore() const { return m_score; }
    int32_t getAnswerCorrect() const { return m_answerCorrect; }
    int32_t getAnswerClicked() const { return m_answerClicked; }
    bool isRestored() const { return m_restored; }
    const std::vector<int32_t>& getAnswerOrder() const { return m_answerOrder; }
    tessaly2::Button* getAnswerButton(int32_t slot) const { return m_answerButtons[slot]; }
    tessaly2::Label* getAnswerLabel(int32_t slot) const { return m_answerLabels[slot]; }
    tessaly2::Label* getQuestionLabel() const { return m_questionLabel; }
    tessaly2::Label* getScoreFloater() const { return m_scoreFloater; }
    tessaly2::Label* getChainFloater() const { return m_chainFloater; }
    tessaly2::Sprite* getTimeBar() const { return m_timeBar; }
    // Made from "SCORETICKER" as the dialog's own child; null without it.
    LabelTicker* getScoreTicker() const { return m_scoreTicker; }

    // The answers of a question that the card shows: its first four.
    static int32_t shownAnswerCount(const Question* question);
    // "TEXT_QUESTION_CHAINBONUS" with its number put in by hand: the text
    // comes from the property files and is never used as a format.
    static std::wstring chainBonusText(int32_t multiplier);
    // The score sound of a base score; empty above 1000.
    static const char* scoreSound(int32_t base);

protected:
    explicit DialogQuestion(tessaly2::Node& data);
    bool countsAsPlay() const override { return true; }

    void setAnswersEnabled(bool enabled);
    void startAnswering();
    void playShowAnimation();
    void playHideAnimation();
    void onCardShown();
    // The current in-game player; null without a game.
    static GamePlayer* currentPlayer();
    // The game scene's wedge piece is on show.
    static bool isWedgeQuestion();
    // The board screen's wedge piece, when there is one.
    static tessaly2::GameNode* wedgePiece();
    // The end of the wedge piece's vanishing: the card flies back.
    static void onWedgeVanished(tessaly2::GameNode* dialog, tessaly2::GameNode* piece);
    static void playSound(const char* id);
    void findTimeAttackComponents();
    // The current profile's deck position for the current question's
    // category moves on, so that the next question of it is the next one.
    static void advanceDeck();
    void resetForNextQuestion();

    int32_t m_answerCorrect = -1;
    int32_t m_answerClicked = -1;
    std::array<tessaly2::Button*, kSlotCount> m_answerButtons{};
    std::array<tessaly2::Label*, kSlotCount> m_answerLabels{};
    tessaly2::Label* m_questionLabel = nullptr;
    tessaly2::Label* m_categoryLabel = nullptr;
    tessaly2::Label* m_scoreFloater = nullptr;
    tessaly2::Label* m_chainFloater = nullptr;
    tessaly2::Button* m_wrongMarker = nullptr;
    tessaly2::Button* m_rightMarker = nullptr;
    tessaly2::Sprite* m_rightFloater = nullptr;
    tessaly2::Sprite* m_timeoutFloater = nullptr;
    tessaly2::Sprite* m_categoryCard = nullptr;
    tessaly2::Sprite* m_typeCard = nullptr;
    tessaly2::Sprite* m_timeBar = nullptr;
    LabelTicker* m_scoreTicker = nullptr; // the dialog's child
    int32_t m_result = QuestionResult::None;
    int32_t m_score = 0;
    bool m_restored = false;
    std::vector<int32_t> m_answerOrder;

private:
    // The widths that the question's and the answers' texts wrap in, as
    // defined: a text that fitted narrower must not narrow the next one.
    int32_t m_questionWrapWidth = 0;
    std::array<int32_t, kSlotCount> m_answerWrapWidths{};

    void popFloater(tessaly2::Sprite& floater);
    void showScoreAndChain();
    void onChainFloaterArrived();
    void fitLabel(tessaly2::Label& label, int32_t limit);
    // The card's own coordinates at which it stands over the current
    // player's square; where it is without a board.
    tessaly2::Point cardStartPoint() const;
};

} // namespace korvane
