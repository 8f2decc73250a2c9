#pragma once
// The dialog that closes a game: the ranked players' tokens with the wedges
// they won, the star bursts of a won game, and a click that leaves the game
// for the advertisement or the title once continuing is allowed. Created as
// "DialogLevelEnd"; the time-attack form runs the results and allows
// continuing (DialogLevelEndTimeAttack). Game thread only.
//
// The game scene builds it from its cache, hands it the ranking
// (takeRanking) and opens it.

#include "dialogs/DialogKorvane.h"

#include "core/Ref.h"
#include "graphics/Geometry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tessaly2 {
class Button;
class Sprite;
} // namespace tessaly2

namespace korvane {

class GamePlayer;

// A short squash and stretch about a point just up and left of the centre:
// three blocking 50 ms resizes, wider, taller, back.
void squashAndStretch(tessaly2::Sprite& sprite);

class DialogLevelEnd : public DialogKorvane {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kTokenCount = 4;
    static constexpr const char* kTokenImage = "ADULT_PLAYERLEFT_TOKEN_COLOR";
    static constexpr const char* kWedgeImage = "PLAYERLEFT_WEDGE_COLOR";
    static constexpr const char* kImageSection = "dialogs";
    static constexpr const char* kStarSection = "scenegame";

    // Where a won wedge's centre sits: by default the wedge slot of the
    // left-hand player panel (getWedgeSlotPosition), taken relative to the
    // panel's token ("UIPLAYER_TOKEN"), so that the wedges lie on this
    // token as they do there. Without one the tokens show no wedges.
    using WedgeSlotLookup = tessaly2::Point (*)(int32_t category, bool right);
    static void setWedgeSlotLookup(WedgeSlotLookup lookup) { s_wedgeSlot = lookup; }
    static WedgeSlotLookup getWedgeSlotLookup() { return s_wedgeSlot; }

    explicit DialogLevelEnd(tessaly2::Node& data);
    ~DialogLevelEnd() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // The base's show and fade-in, the music faded to silence, then the
    // results (startResults).
    void show() override;

    // The final ranking, best first, as the game-over event gives it; the
    // dialog keeps its own references.
    void setRanking(const std::vector<GamePlayer*>& ranking);
    // The game scene's hand-over of the ranking to the dialog it made for
    // the end of the game; a dialog of another kind takes nothing.
    static void takeRanking(tessaly2::Dialog& dialog, const std::vector<GamePlayer*>& ranking);
    const std::vector<tessaly2::Ref<GamePlayer>>& getRanking() const { return m_ranking; }

    // Each ranked player's token sprite gets the colour token with the won
    // wedges on it, in the order 4, 3, 2, 0, 1, 5. Only as many as there are
    // tokens, ranked players and players in the game.
    void fillPlayerTokens();
    // From now on a click anywhere, or on the continue button, continues.
    void enableContinue();
    bool isContinueAllowed() const { return m_continueAllowed; }

    // Continues once that is allowed. Takes a press that lands on the
    // dialog, so that nothing beneath sees it, and never starts a drag.
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick) override;
    // The button sound, then the advertisement over this dialog when the
    // host shows ads and a download exists, else the title.
    static void onContinue(DialogLevelEnd* dialog, tessaly2::GameNode& source);

    // The stars of a burst fly from `origin` beneath `source`, up to
    // `spread` pixels up or down and between `minDistance` and
    // `maxDistance` sideways. A null source means no stars.
    void setStars(tessaly2::GameNode* source, int32_t spread, tessaly2::Point origin, int32_t minDistance,
                  int32_t maxDistance);
    // The stars that fly up go no further up than `rise` pixels, so that
    // they keep off what stands above the origin; a negative rise (as
    // built) lets them go as far as the spread.
    void setStarRise(int32_t rise) { m_starRise = rise; }
    // One burst of "STAR_MAX_AMOUNT" stars, which arms the next. None when
    // there is no source, no positive amount or line duration, or the
    // distance range is empty.
    void launchStars();

    tessaly2::Sprite* getToken(int32_t index) const { return m_tokens[static_cast<size_t>(index)]; }
    tessaly2::Button* getContinueButton() const { return m_continueButton; }

protected:
    // The ranked tokens, and continuing allowed once the dialog has faded
    // in; the time-attack form counts its results first.
    virtual void startResults();

private:
    // The token picture of one player; null without the colour image.
    tessaly2::Ref<tessaly2::Surface> makeTokenImage(const GamePlayer& player) const;

    std::array<tessaly2::Sprite*, kTokenCount> m_tokens{};
    std::vector<tessaly2::Ref<GamePlayer>> m_ranking;
    bool m_continueAllowed = false;
    tessaly2::Button* m_continueButton = nullptr;
    // Carries the wait between two bursts; a child of the dialog.
    tessaly2::GameNode* m_starTimer = nullptr;
    tessaly2::GameNode* m_starSource = nullptr;
    int32_t m_starSpread = 0;
    int32_t m_starRise = -1;
    tessaly2::Point m_starOrigin;
    int32_t m_starMinDistance = 0;
    int32_t m_starMaxDistance = 0;

    static WedgeSlotLookup s_wedgeSlot;
};

} // namespace korvane
