#pragma once
// The panel of one player beside the board: the player's token seen large
// with its six wedge slots and the wedges won, the five lives of a
// time-attack game, the score (time attack) or the answers and the share of
// right ones (solitaire) with a counter that runs to a new score, and a glow
// behind the panel of the player whose turn it is. The game scene makes one
// for each player under "GAMENODE_PLAYER"; players of even index get the
// left-hand layout, the others the right-hand one. It listens to the rules
// itself: the glow follows the turns (with more than one player), and an
// answer of its player updates the texts, the lives and the counter.
//
// Its parts are made from the definitions "UIPLAYER_HIGHLIGHT",
// "UIPLAYER_TOKEN", "UIPLAYER_STAT" (twice: the answers and the score line),
// "SCORETICKER", "UIPLAYER_WEDGE0".."5" and "UIPLAYER_LIFE0".."4"; a part
// whose definition is missing, or of another kind, is left out and the
// panel goes on without it. Images "PLAYERLEFT_WEDGE_COLOR<i>" and
// "<SET>_PLAYERLEFT_TOKEN_COLOR<colour>" ("PLAYERRIGHT" on the right) of
// "dialogs", "PLAYER_<SET>_TIMEATTACK_LIFE" of "scenegame"; texts
// "TEXT_TIMEATTACK_SCORE", "TEXT_SOLITAIRE_ANSWERED",
// "TEXT_SOLITAIRE_PERCENTAGE", "TEXT_GLOBAL_SIGNS_PERCENTAGE"; sounds
// "SOUND_GAME_POSITION_<n>" and "SOUND_GAME_LOOSELIFE". Game thread only.

#include "rules/GameEventHub.h"
#include "screens/NodeCallback.h"

#include "core/Ref.h"
#include "scene/Sprite.h"

#include <array>
#include <cstdint>
#include <string>

namespace tessaly2 {
class Label;
}

namespace korvane {

class GamePlayer;
class LabelTicker;

class UIPlayer : public tessaly2::Sprite, public GameListener, public PlayerListener {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kLifeCount = 5;

    // At (0, 0), no image of its own; the parts made, laid out by the side,
    // and the panel listening on the game event hub.
    explicit UIPlayer(GamePlayer* player);
    ~UIPlayer() override;

    // The pictures and what shows of them from the player's present state.
    void refresh();
    // The counter's new target: the score (time attack) or the percentage
    // (solitaire).
    void updateTicker();
    // Every part fades in over 300 ms (or shows at once); animated in time
    // attack the lives come up one after the other, each with its sound.
    // `done` runs 300 ms after the last life has settled.
    void playAppearAnimation(bool animate, NodeCallback done = {});
    void playAppearAnimation(bool animate, tessaly2::GameNode* argument, NodeCallback::Handler function)
    {
        playAppearAnimation(animate, NodeCallback{argument, function});
    }
    // Every part fades out over 300 ms (or hides at once); `done` runs after 300 ms.
    void playHideAnimation(bool animate, NodeCallback done = {});
    void playHideAnimation(bool animate, tessaly2::GameNode* argument, NodeCallback::Handler function)
    {
        playHideAnimation(animate, NodeCallback{argument, function});
    }

    // While the counter runs, the line shows where it stands.
    void update(int32_t elapsedMs) override;

    // PlayerListener
    void onTurnStarted(const PlayerEventData& event) override;
    void onTurnEnded(const PlayerEventData& event) override;
    void onQuestionAnswered(const PlayerEventData& event) override;
    // The counter has arrived: the line ends on the exact number.
    static void onTickerDone(tessaly2::GameNode* panel, tessaly2::GameNode* ticker);

    GamePlayer* getPlayer() const { return m_player.get(); }
    bool isRightSide() const { return m_right; }
    tessaly2::Sprite* getHighlight() const { return m_highlight; }
    tessaly2::Sprite* getTokenSprite() const { return m_tokenSprite; }
    // Null outside 0-5 and 0-4.
    tessaly2::Sprite* getWedgeSprite(int32_t category) const;
    tessaly2::Sprite* getLifeSprite(int32_t index) const;
    tessaly2::Label* getAnsweredLabel() const { return m_answeredLabel; }
    tessaly2::Label* getScoreLabel() const { return m_scoreLabel; }
    LabelTicker* getScoreTicker() const { return m_scoreTicker; }

    // The player's answers over both question sets, and the right ones among
    // them in whole percent, truncated; 0 without answers.
    static int32_t answeredCount(const GamePlayer& player);
    static int32_t percentage(const GamePlayer& player);

private:
    int32_t gameMode() const;
    bool isOwnTurn() const;
    void highlightOn();
    void highlightOff();
    void showScore(int32_t value);
    void showAnswered(int32_t count);
    void showPercentage(int32_t value);

    tessaly2::Ref<GamePlayer> m_player;
    bool m_right = false;
    // Children of the panel, which own them; null when left out.
    tessaly2::Sprite* m_highlight = nullptr;
    tessaly2::Sprite* m_tokenSprite = nullptr;
    std::array<tessaly2::Sprite*, 6> m_wedgeSprites{};
    std::array<tessaly2::Sprite*, kLifeCount> m_lifeSprites{};
    tessaly2::Label* m_answeredLabel = nullptr;
    tessaly2::Label* m_scoreLabel = nullptr;
    LabelTicker* m_scoreTicker = nullptr;
};

} // namespace korvane
