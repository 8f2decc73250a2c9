/*
 * Matches typed characters and mouse codes against registered sequences and calls back the one
 * that completes. The listener's handlers feed append(), which grows one shared buffer and runs
 * processInput(). That either collects the argument of a sequence already matched (m_pending) or
 * trims the buffer until it can still grow into a sequence. fire() then checks that the sequence's
 * owner is on the current scene, calls back and plays the feedback sound.
 */
#include "scene/KeySequenceRecognizer.h"

#include "core/FrameTimer.h"
#include "core/ResourceManager.h"
#include "display/DisplayWindow.h"
#include "platform/Clock.h"
#include "scene/Dialog.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sound/SoundSample.h"

#include <algorithm>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(KeySequenceRecognizer, &InputManager::kClassInfo);

KeySequenceRecognizer::KeySequenceRecognizer()
{
    m_group.add(&m_listener, false);
    addHandlerGroup(&m_group);
    if (DisplayWindow* display = DisplayWindow::instance())
        display->getMessageListeners()->add(this);
    if (FrameTimer* timer = FrameTimer::instance())
        timer->add(this);
}

KeySequenceRecognizer::~KeySequenceRecognizer()
{
    if (DisplayWindow* display = DisplayWindow::instance())
        display->getMessageListeners()->remove(this);
    withdraw(this);
}

KeySequenceRecognizer* KeySequenceRecognizer::create()
{
    destroy();
    return install(new KeySequenceRecognizer());
}

void KeySequenceRecognizer::addSequence(const std::string& codes, Callback callback, void* userData,
                                        int32_t argumentLength, Dialog* owner)
{
    // Adding the same codes again replaces the earlier entry, its owner included.
    if (!codes.empty())
        m_sequences[codes] = Entry{callback, userData, argumentLength, owner};
}

void KeySequenceRecognizer::removeCallbacks(const Dialog* owner)
{
    std::erase_if(m_sequences, [owner](const auto& sequence) { return sequence.second.owner == owner; });
    // m_pending is a copy, so erasing the map entry does not cancel it; the part of its argument
    // collected so far goes too.
    if (m_pending && m_pending->owner == owner) {
        m_pending.reset();
        m_buffer.clear();
    }
}

void KeySequenceRecognizer::setSoundFeedback(bool on, SoundSample* success, SoundSample* failure)
{
    m_soundFeedback = on;
    m_successSound = success;
    m_failureSound = failure;
}

bool KeySequenceRecognizer::Listener::onChar(int32_t code)
{
    // Only the low byte is kept: 0x141 and 0x41 append the same code.
    m_owner.append(static_cast<char>(code & 0xFF));
    return false;
}

bool KeySequenceRecognizer::Listener::onMouseMove(int32_t, int32_t, uint32_t)
{
    // A run of moves counts as one code for as long as that code ends the buffer.
    if (m_owner.m_trackMouseMoves && (m_owner.m_buffer.empty() || m_owner.m_buffer.back() != kMouseMove))
        m_owner.append(kMouseMove);
    return false;
}

bool KeySequenceRecognizer::Listener::onLeftButtonUp(int32_t, int32_t, uint32_t)
{
    m_owner.append(kLeftButton);
    return false;
}

bool KeySequenceRecognizer::Listener::onMiddleButtonUp(int32_t, int32_t, uint32_t)
{
    m_owner.append(kMiddleButton);
    return false;
}

bool KeySequenceRecognizer::Listener::onRightButtonUp(int32_t, int32_t, uint32_t)
{
    m_owner.append(kRightButton);
    return false;
}

void KeySequenceRecognizer::append(char code)
{
    m_buffer.push_back(code);
    processInput();
}

void KeySequenceRecognizer::processInput()
{
    if (m_pending) {
        if (m_buffer.size() < static_cast<size_t>(m_pending->argumentLength))
            return;
        // Copied before the reset, which would destroy the entry that fire() reads. With an
        // argument length of 2, the first code waits and the second fires.
        const Entry entry = *m_pending;
        m_pending.reset();
        fire(entry);
        return;
    }
    // Drops codes from the front until the rest can still begin a sequence. With "aab" registered,
    // typing "aaab" gives "aaa", which is cut to "aa", and the b then completes it.
    while (!m_buffer.empty() && !tryMatch())
        m_buffer.erase(0, 1);
}

bool KeySequenceRecognizer::tryMatch()
{
    // An exact match wins over a longer sequence: with "ab" and "abc" registered, a buffer of "ab"
    // fires at once and is cleared.
    const auto found = m_sequences.find(m_buffer);
    if (found != m_sequences.end()) {
        if (found->second.argumentLength > 0) {
            m_pending = found->second;
            m_buffer.clear();
        } else {
            // A copy: the callback may change the sequences.
            const Entry entry = found->second;
            fire(entry);
        }
    }
    // After a match the buffer is empty, and every sequence begins with it.
    return std::any_of(m_sequences.begin(), m_sequences.end(), [this](const auto& sequence) {
        return sequence.first.size() > m_buffer.size() && sequence.first.starts_with(m_buffer);
    });
}

void KeySequenceRecognizer::fire(const Entry& entry)
{
    const SceneManager* manager = SceneManager::instance();
    Scene* const scene = manager ? manager->getCurrentScene() : nullptr;
    GameNode* target = scene;
    // The target stays the current scene unless the owner is a dialog open on it. An owner that is
    // neither leaves owner and target different, so the callback is skipped below and the failure
    // sound is asked for.
    if (scene && entry.owner && !kindCast<Scene>(entry.owner) && entry.owner->isOpen()) {
        const auto& open = scene->getOpenDialogs();
        if (std::any_of(open.begin(), open.end(), [&](const Ref<Dialog>& dialog) { return dialog.get() == entry.owner; }))
            target = entry.owner;
    }
    // Taken out before the callback runs, so that matching starts afresh. "go" with an argument
    // length of 2, typed as "go42", passes "42"; a sequence without an argument passes its own
    // codes.
    const std::string argument = m_buffer;
    m_buffer.clear();
    if (entry.owner && entry.owner != target) {
        playFeedback(false);
        return;
    }
    if (entry.callback)
        entry.callback(target, entry.userData, argument);
    playFeedback(true);
}

void KeySequenceRecognizer::playFeedback(bool success)
{
    if (!m_soundFeedback)
        return;
    SoundSample* sound = success ? m_successSound : m_failureSound;
    if (sound) {
        sound->play(255, 128, false);
        return;
    }
    // A failure without its own sound stays silent; a success falls back to a sound from the
    // resources.
    if (!success)
        return;
    ResourceManager* resources = ResourceManager::instance();
    if (!resources)
        return;
    // A bounded wait: the sound is not worth a frozen game.
    resources->requestSection("default");
    for (uint32_t waited = 0; waited < kFeedbackWaitLimitMs && resources->isLoading(); waited += kFeedbackWaitStepMs)
        platform::sleepMs(kFeedbackWaitStepMs);
    // Looked up even when the wait ran out; a result of another kind plays nothing.
    const Ref<Object> loaded = resources->getResource("SOUND_VANTU", "default");
    if (auto* sample = kindCast<SoundSample>(loaded.get()))
        sample->play(255, 128, false);
}

} // namespace tessaly2
