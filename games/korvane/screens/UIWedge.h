#pragma once
// The wedge piece ("UIWedge", the game scene's node "UIWEDGE"): shown beside
// the question card when the question can win the current player a wedge.
// It fades in with sparkles, and then either spirals into the middle of the
// board and flies into the player's panel (a right answer), or shakes,
// shrinks and goes up in a puff of smoke (a wrong one). Each animation ends
// by calling back its caller, handler(owner, piece), once both are given.
// While it sparkles it throws sparkles round itself at random intervals.
//
// Its image is "WEDGE_COLOR<category>" of "scenegame"; the sounds
// "SOUND_WEDGE_MOVEMIDDLE", "SOUND_WEDGE_MOVETOKEN", "SOUND_WEDGE_SHAKE" and
// "SOUND_WEDGE_VANISH" of "sounds"; the puff "SMOKEPUFF" of "dialogs" (9
// frames stacked). Game thread only.

#include "screens/NodeCallback.h"

#include "graphics/Geometry.h"
#include "scene/Sprite.h"

#include <cstdint>

namespace korvane {

class UIWedge : public tessaly2::Sprite {
    TESSALY2_CLASS_INFO
public:
    // The sprite's keys; invisible.
    explicit UIWedge(const tessaly2::Node& data);
    ~UIWedge() override;

    // The factory's creator for "UIWedge"; null when memory runs out.
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    void setCategory(int32_t category);
    int32_t getCategory() const { return m_category; }

    // Whole and upright at ("WEDGE_X", "WEDGE_Y"). Animated, it waits as long
    // as a dialog's fade-in, then fades in over 800 ms while it sparkles;
    // else the call comes at the next frame.
    void show(tessaly2::GameNode* owner, NodeCallback::Handler handler, bool animate);
    // Spirals from its place into the middle of the board (400, the board's
    // anchor y) in 1500 ms, growing to 130 % and sparkling.
    void moveToMiddle(tessaly2::GameNode* owner, NodeCallback::Handler handler);
    // After 250 ms flies in 500 ms into the slot of its category on the
    // current player's panel, turning to the slot's angle and shrinking to
    // 40 %, and hides. Without a panel it turns and shrinks where it is.
    void moveIntoToken(tessaly2::GameNode* owner, NodeCallback::Handler handler);
    // Shakes for 900 ms, shrinks to nothing in 75 ms, plays the puff, and
    // hides 500 ms after it.
    void shakeAndVanish(tessaly2::GameNode* owner, NodeCallback::Handler handler);

    // Stops at once, wherever it is: no animation runs on, nothing it left
    // under itself stays, and no caller is called back (the game scene's end
    // of a game, whose dialogs are gone).
    void stop();

    // The sparkles.
    void update(int32_t elapsedMs) override;

    bool isSparkling() const { return m_sparkling; }
    int32_t getSparkleSpread() const { return m_sparkleSpread; }
    int32_t getSparkleMinInterval() const { return m_sparkleMinInterval; }
    int32_t getSparkleIntervalRange() const { return m_sparkleIntervalRange; }

    // The end rotation of a flight into the panel of the player with that
    // index in the game: the slot's angle of the category, the other way
    // round for even indexes.
    static float endRotation(int32_t category, int32_t playerIndex);

private:
    void startSparkling();
    void finish();
    void finishHidden();
    void finishVanished();
    void placeForQuestion();
    // The current player's panel slot of the piece's category, in screen
    // coordinates; false when there is none.
    bool findSlot(tessaly2::Point& slot) const;

    NodeCallback m_done;
    int32_t m_category = -1;
    bool m_sparkling = false;
    int32_t m_sparkleSpread = 0;
    int32_t m_sparkleCountdown = 0;
    int32_t m_sparkleMinInterval = 0;
    int32_t m_sparkleIntervalRange = 0;
};

// The place of wedge slot `index` on a player panel, from the constant list
// "WEDGES_POSITIONS_RIGHT" or "WEDGES_POSITIONS_LEFT"; (0, 0) for an index
// past the list or an entry without its numbers.
tessaly2::Point getWedgeSlotPosition(int32_t index, bool right);

} // namespace korvane
