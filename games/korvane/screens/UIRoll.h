#pragma once
// The die of the board screen: a panel that invites the current player to
// roll, throws when clicked, rolls the die across to where the face of the
// result is shown, shows the number and, after a pause, hands it to the
// rules. It draws nothing of its own: all it shows are five components of
// its definition ("LABEL_ROLL" a Label, "BUTTON_BACKGROUND" a Button,
// "ANIM_ROLL", "ANIM_ROLL_LOOP" and "SPRITE_DIE_END" sprites), and all its
// timing is modifiers on them. A definition that lacks one of them, or
// gives it as another kind, makes a die that stays hidden and never throws
// (getMissingComponents names them). Registered as "UIRoll"; the game scene
// builds it as its node "UIROLL". Game thread only.
//
// Keys, read after the panel's: "fadetime" (150 ms, every fade),
// "diedelay" (1000 ms, how long the result stays before it is reported),
// "frametimeloop" (20 ms a frame of the idle die), "frametimedie" (10 ms a
// frame of the rolling die; one pass through its frames is the roll).
// Texts "TEXT_CLICK_ROLL" and "TEXT_YOU_ROLLED" (its first "%d" is the
// number); the faces "DIE_END_1".."DIE_END_6" of "scenegame"; the sounds
// "SOUND_GAME_ROLL_SHOW", "SOUND_GAME_THROWDIE", "SOUND_GAME_ROLLDIE".

#include "graphics/Geometry.h"
#include "scene/Panel.h"

#include <cstdint>
#include <string>

namespace tessaly2 {
class Button;
class Label;
class Sprite;
} // namespace tessaly2

namespace korvane {

class UIRoll : public tessaly2::Panel {
    TESSALY2_CLASS_INFO
public:
    // Finds and checks the components, binds the background button into the
    // game scene's ("SCENE_GAME") input when that scene exists, and starts
    // invisible and deaf.
    explicit UIRoll(const tessaly2::Node& data);
    ~UIRoll() override;

    // The factory's creator for "UIRoll".
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // The background fades in, then the invitation and the idle die; the die
    // takes a click once they are in (after 2 x fadetime).
    void show();
    // Throws when the die takes a click; nothing otherwise. The game scene
    // calls it for a click anywhere while the player is to roll.
    void onClick();
    // Throws whatever the state: a number 1-6 from the game's generator,
    // stored as the game's die value, ROLL_START to the current player, the
    // roll. The button's handler; it only hears clicks while the die is ready.
    void throwDie();
    // Deaf; every sprite component stops its animations and fades out from
    // where it is (one already clear only stops).
    void fadeOut();
    // Deaf; every sprite component stops and is clear at once.
    void hideNow();

    bool isClickable() const { return m_clickable; }
    // The number of the last throw; 0 before any.
    int32_t getRolledNumber() const { return m_rolledNumber; }
    int32_t getFadeTime() const { return m_fadeTime; }
    int32_t getDieDelay() const { return m_dieDelay; }
    int32_t getFrameTimeLoop() const { return m_frameTimeLoop; }
    int32_t getFrameTimeDie() const { return m_frameTimeDie; }
    // Empty for a whole die; else the names of the components it lacks.
    const std::string& getMissingComponents() const { return m_missing; }

    tessaly2::Label* getLabelRoll() const { return m_labelRoll; }
    tessaly2::Sprite* getAnimRoll() const { return m_animRoll; }
    tessaly2::Sprite* getAnimRollLoop() const { return m_animRollLoop; }
    tessaly2::Sprite* getSpriteDieEnd() const { return m_spriteDieEnd; }
    tessaly2::Button* getButtonBackground() const { return m_buttonBackground; }

    // The format with its first "%d" replaced by the number; every other
    // character, each other "%" too, stays as it is. The format is data, so
    // it is never handed to a printf.
    static std::wstring formatRolledText(const std::wstring& format, int32_t number);

private:
    bool isComplete() const { return m_missing.empty(); }
    void setInput(bool on);
    void enableClick();
    void playRollAnimation();
    void showResult();
    void onResultShown();

    // Owned by the component container.
    tessaly2::Label* m_labelRoll = nullptr;
    tessaly2::Sprite* m_animRoll = nullptr;
    tessaly2::Sprite* m_animRollLoop = nullptr;
    tessaly2::Sprite* m_spriteDieEnd = nullptr;
    tessaly2::Button* m_buttonBackground = nullptr;
    int32_t m_fadeTime = 150;
    int32_t m_dieDelay = 1000;
    int32_t m_frameTimeLoop = 20;
    int32_t m_frameTimeDie = 10;
    bool m_clickable = false;
    int32_t m_rolledNumber = 0;
    // Where the rolling die starts every throw and goes back to.
    tessaly2::Point m_animRollHome;
    std::string m_missing;
};

} // namespace korvane
