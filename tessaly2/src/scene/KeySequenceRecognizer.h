#pragma once
// Watches everything the player types and clicks, apart from the scenes'
// own input, and recognises registered sequences of codes: a character is
// its code cut to 8 bits, a released left, right or middle button 0xFF,
// 0xFE or 0xFD, a mouse move 0xFC (only while moves are tracked, and never
// twice in a row). A recognised sequence, followed by a fixed number of
// further codes as its argument when it asks for one, calls back in the
// context of the scene or open dialog that owns it, with optional sound
// feedback. The buffer keeps the longest tail of the input that can still
// become a sequence. Input is never consumed.
//
// One for the whole game (KeySequenceRecognizer::create, after the frame
// timer and the display, which it joins as a task and a message listener).
// Window messages arrive on the host's thread and are only queued there;
// everything else runs on the game thread.

#include "core/InputHandlerGroup.h"
#include "core/InputListener.h"
#include "core/InputManager.h"
#include "core/Service.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tessaly2 {

class Dialog;
class GameNode;
class SoundSample;

class KeySequenceRecognizer : public InputManager, public Service<KeySequenceRecognizer> {
    TESSALY2_CLASS_INFO
public:
    // target: the current scene, or the owning dialog when it is open on
    // it; argument: the codes read after the sequence, else the sequence.
    using Callback = void (*)(GameNode* target, void* userData, const std::string& argument);

    static constexpr char kLeftButton = static_cast<char>(0xFF);
    static constexpr char kRightButton = static_cast<char>(0xFE);
    static constexpr char kMiddleButton = static_cast<char>(0xFD);
    static constexpr char kMouseMove = static_cast<char>(0xFC);

    // Joins the current display's message listeners and the frame timer's
    // tasks, when they exist.
    KeySequenceRecognizer();
    ~KeySequenceRecognizer() override;

    // Makes the process-wide recognizer, replacing an earlier one. Host
    // thread, at start-up.
    static KeySequenceRecognizer* create();
    using Service::destroy;

    // Registers (or replaces) a sequence. With an argument length above 0,
    // that many further codes are read before the callback runs. An owner
    // (a scene or dialog) restricts the callback to the time it is the
    // target; null runs it anywhere. An empty sequence is never recognised.
    void addSequence(const std::string& codes, Callback callback, void* userData, int32_t argumentLength,
                     Dialog* owner);
    // Every sequence of that owner goes; owners call it when they are let go.
    void removeCallbacks(const Dialog* owner);

    void setTrackMouseMoves(bool track) { m_trackMouseMoves = track; }
    // The sounds are not owned: they must outlive the recognizer. Without a
    // success sound a recognised sequence plays "SOUND_VANTU" of "default".
    void setSoundFeedback(bool on, SoundSample* success, SoundSample* failure);

    const std::string& getBuffer() const { return m_buffer; }
    bool isReadingArgument() const { return m_pending.has_value(); }

    // The longest the default feedback sound waits for its section to load:
    // the game thread stands still meanwhile, so a slow loader costs the
    // sound rather than the frame rate.
    static constexpr uint32_t kFeedbackWaitLimitMs = 200;
    static constexpr uint32_t kFeedbackWaitStepMs = 20;

private:
    struct Entry {
        Callback callback = nullptr;
        void* userData = nullptr;
        int32_t argumentLength = 0;
        Dialog* owner = nullptr; // not owned: it removes its entries when it goes
    };

    // The recognizer's own listener: appends the codes and never consumes.
    class Listener : public InputListener {
    public:
        explicit Listener(KeySequenceRecognizer& owner) : m_owner(owner) {}
        bool onChar(int32_t code) override;
        bool onMouseMove(int32_t x, int32_t y, uint32_t keyFlags) override;
        bool onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;
        bool onMiddleButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;
        bool onRightButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;

    private:
        KeySequenceRecognizer& m_owner;
    };

    void append(char code);
    void processInput();
    bool tryMatch();
    void fire(const Entry& entry);
    void playFeedback(bool success);

    Listener m_listener{*this};
    InputHandlerGroup m_group;
    std::map<std::string, Entry> m_sequences;
    std::string m_buffer;
    bool m_trackMouseMoves = false;
    bool m_soundFeedback = false;
    SoundSample* m_successSound = nullptr; // not owned
    SoundSample* m_failureSound = nullptr; // not owned
    // The entry whose argument is being read, a copy; removing its owner's
    // sequences drops it too.
    std::optional<Entry> m_pending;
};

} // namespace tessaly2
