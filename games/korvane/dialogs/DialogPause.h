#pragma once
// The pause screen of the board ("DIALOG_PAUSE"): while it is open the game
// stands still, the music fades away and all sound is muted; a click anywhere
// once it has faded in, or the pause key, ends the pause, and the sound and
// the music come back as they were before it. Created as "DialogPause".
// Game thread only.

#include "dialogs/DialogKorvane.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tessaly2 {
class Abstract;
class Sprite;
} // namespace tessaly2

namespace korvane {

class DialogPause : public DialogKorvane {
    TESSALY2_CLASS_INFO
public:
    static constexpr const char* kBackground = "SPRITE_BACKGROUND";
    static constexpr const char* kPauseSound = "SOUND_PAUSE";
    static constexpr const char* kResumeSound = "SOUND_UNPAUSE";
    static constexpr const char* kSoundSection = "sounds";
    // After the fade-in, before a click counts.
    static constexpr int32_t kInputDelayMs = 100;
    // Every music fade of the pause takes this long, from any level.
    static constexpr int32_t kMusicFadeMs = 200;

    // The base's keys; without the base's own sounds, the pause having its own.
    explicit DialogPause(tessaly2::Node& data);
    ~DialogPause() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // Holds the game flow, keeps the sound's state, fades the music out and
    // the screen in; the sound is muted and clicks count once the fade-in
    // and a short wait are over.
    void show() override;
    void hide() override { hideAndResume(); }

    // Any release of the left button, wherever, ends the pause.
    bool onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;
    // The screen takes every event before the scene beneath it, so it hands
    // the pause key to its scene's toggle (or, without such a scene, plays
    // on itself); from its opening on, before it takes clicks too. Other
    // characters go nowhere while the game is paused.
    bool onChar(int32_t code) override;
    // The music back to its level and the mute as it was, then the screen
    // fades out and the dialog is disposed, which lets the game go on. A
    // second call while that runs does nothing.
    void resume();
    bool isResuming() const { return m_resuming; }

    // The pieces that fade: the background, which carries the sequence, and
    // the sprites over it. Null without "SPRITE_BACKGROUND".
    tessaly2::Sprite* getBackground() const { return m_background; }

private:
    void onShown();
    // Fades every sprite of the screen from `from` (each its own alpha
    // without) to `to`; after that and a wait of `waitMs`, `then`.
    void fadeScreen(std::optional<int32_t> from, int32_t to, int32_t waitMs, std::function<void()> then);

    // Offered the events while the screen fades in and takes no clicks:
    // only the pause key counts then.
    class PauseKeyWhileShowing : public tessaly2::InputListener {
    public:
        explicit PauseKeyWhileShowing(DialogPause& owner) : m_owner(owner) {}
        bool onChar(int32_t code) override { return m_owner.onChar(code); }

    private:
        DialogPause& m_owner;
    };
    PauseKeyWhileShowing m_pauseKeyWhileShowing{*this};

    tessaly2::Sprite* m_background = nullptr; // a component, owned by the dialog
    bool m_resuming = false;
    // What the pause found, and gives back.
    bool m_wasMuted = false;
    float m_musicLevel = 1.0f;
};

} // namespace korvane
