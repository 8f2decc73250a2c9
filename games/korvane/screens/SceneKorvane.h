#pragma once
// The game's base scene, what every scene of the game but the title shares:
// three hot keys (restart, pause, sound), the speaker symbol that shows for
// a moment when the sound is switched, the hints of the scene queued when it
// is entered and run every frame, and every button brought back to its
// normal look when the scene is left. Registered as "SceneKorvane"; the
// board screen derives from it. Game thread only, but for onMessage.

#include "core/MessageListenerList.h"
#include "core/Ref.h"
#include "scene/Scene.h"

#include <cstdint>
#include <string>

namespace tessaly2 {
class Dialog;
class Sprite;
} // namespace tessaly2

namespace korvane {

// Brings the buttons of a tree back to their normal look, so that a scene
// entered again does not show a button pressed or hovered that the mouse
// left long ago.
class ButtonResetter : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    explicit ButtonResetter(tessaly2::GameNode* root);

    // The tree it was made for.
    void resetButtons() { resetButtons(m_root.get()); }
    // Every button of the node's subtree goes to its normal state, but those
    // under a suspended or removed node, which keep their look until their
    // subtree runs again.
    static void resetButtons(tessaly2::GameNode* node);

private:
    tessaly2::Ref<tessaly2::GameNode> m_root;
};

class SceneKorvane : public tessaly2::Scene, public tessaly2::MessageListener {
    TESSALY2_CLASS_INFO
public:
    explicit SceneKorvane(const tessaly2::Node& data);
    ~SceneKorvane() override;

    // The factory's creator for "SceneKorvane"; null when memory runs out.
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // The scene's show, then it listens to the window and queues its hints.
    void show() override;
    // Its buttons back to normal, the window let go, then the scene's hide.
    void hide() override;
    // Runs the hint manager, on every scene but the title.
    void update(int32_t elapsedMs) override;
    // The hot keys, each tested on its own; never consumes the character.
    bool onChar(int32_t code) override;
    // Every window message, on the host's thread: nothing here.
    void onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Switches all sound off or on and shows the matching speaker symbol:
    // it fades in over 300 ms, stays until 2500 ms and is gone at 2800 ms. A
    // new switch meanwhile starts it again from invisible.
    void setSoundMuted(bool muted);

    tessaly2::Sprite* getSpeaker() const { return m_speaker.get(); }

    // Whether the typed character is the hot key that the constant names:
    // its first character, and for an ASCII letter either case of it. An
    // empty constant names no key.
    static bool isHotKey(int32_t code, const std::string& constant);
    // The hot key of "GAME_KEY_PAUSE".
    static bool isPauseKey(int32_t code);

    // Opens the pause dialog, or ends the pause when it is open. The pause
    // dialog takes every event while open, so it hands the pause key here.
    void togglePause();

    // What the restart key opens: the question whether to end the game,
    // asked over the board screen. The yes/no dialog supplies it once it
    // exists; until then the restart key opens nothing.
    using RestartQuestion = void (*)(tessaly2::Scene& gameScene);
    static void setRestartQuestion(RestartQuestion question) { s_restartQuestion = question; }

    // What the pause key does to the open pause dialog: the dialog's own
    // end of the pause, which gives the sound back. The pause dialog
    // supplies it; without it the key only disposes the dialog.
    using PauseEnd = void (*)(tessaly2::Dialog& pause);
    static void setPauseEnd(PauseEnd end) { s_pauseEnd = end; }

private:
    tessaly2::Ref<ButtonResetter> m_buttonResetter;
    tessaly2::Ref<tessaly2::Sprite> m_speaker;
    bool m_listening = false;

    static RestartQuestion s_restartQuestion;
    static PauseEnd s_pauseEnd;
};

} // namespace korvane
