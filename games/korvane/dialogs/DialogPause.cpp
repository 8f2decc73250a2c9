#include "dialogs/DialogPause.h"

#include "rules/GameConstants.h"
#include "screens/GameUtilities.h"
#include "screens/SceneKorvane.h"

#include "core/ObjectFactory.h"
#include "gui/WidgetSound.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierWait.h"
#include "scene/Sprite.h"
#include "sound/SoundManager.h"

#include <functional>
#include <optional>
#include <utility>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::kindCast;
using tessaly2::Modifier;
using tessaly2::SoundManager;
using tessaly2::StreamData;

TESSALY2_DEFINE_CLASS_INFO(DialogPause, &DialogKorvane::kClassInfo);

namespace {

SoundManager* soundManager()
{
    return tessaly2::soundAvailable ? SoundManager::instance() : nullptr;
}

// The stream that a fade of the music acts on: the incoming one while a
// cross-fade runs, else the current one; none without music.
tessaly2::Ref<StreamData> fadedStream(const SoundManager& sound)
{
    if (!sound.getCurrent())
        return nullptr;
    return sound.isCrossFading() ? sound.getNext() : sound.getCurrent();
}

void fadeMusic(float target)
{
    SoundManager* sound = soundManager();
    const tessaly2::Ref<StreamData> stream = sound ? fadedStream(*sound) : nullptr;
    if (!stream)
        return;
    sound->startFade(stream.get(), sound->getCurrent()->fade, target, DialogPause::kMusicFadeMs);
}

void blockingFade(GameNode& node, int32_t from, int32_t to)
{
    node.addModifier(blocking(new tessaly2::ModifierFade(from, to, s_gameConstants.dialogFadeTime)));
}

} // namespace

DialogPause::DialogPause(tessaly2::Node& data) : DialogKorvane(data)
{
    m_background = kindCast<tessaly2::Sprite>(findComponent(kBackground));
    setSoundEnabled(false);
}

DialogPause::~DialogPause() = default;

tessaly2::Object* DialogPause::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogPause>(entry);
}

void DialogPause::show()
{
    holdGameFlow();
    DialogKorvane::show();
    tessaly2::playWidgetSound(kPauseSound, kSoundSection);
    // Given back on resume: a player's sound switched off stays off, and
    // music below full level (the game's own) returns to that level.
    if (const SoundManager* sound = soundManager()) {
        m_wasMuted = sound->isMuted();
        if (const tessaly2::Ref<StreamData> stream = fadedStream(*sound))
            m_musicLevel = stream->target;
    }
    fadeMusic(0.0f);
    // The screen covers everything: until it takes clicks itself, nothing
    // beneath it (a menu, the board) takes them either.
    getInputGroup().setExclusive(true);
    setEnabled(false);
    getInputGroup().setMembersActive(false);
    getInputGroup().setSingleListener(&m_pauseKeyWhileShowing);
    fadeScreen(0, 255, kInputDelayMs, [this] { onShown(); });
}

void DialogPause::fadeScreen(std::optional<int32_t> from, int32_t to, int32_t waitMs, std::function<void()> then)
{
    GameNode* components = getComponents();
    for (GameNode* child = components ? components->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        auto* sprite = kindCast<tessaly2::Sprite>(child);
        if (!sprite)
            continue;
        sprite->clearModifiers();
        const int32_t start = from.value_or(sprite->getAlpha());
        sprite->setAlpha(start);
        blockingFade(*sprite, start, to);
    }
    // The background carries the sequence; the dialog itself when it lacks one.
    GameNode* carrier = m_background ? static_cast<GameNode*>(m_background) : this;
    if (waitMs > 0)
        carrier->addModifier(new tessaly2::ModifierWait(waitMs));
    // The carrier is the dialog or a component of it: it cannot outlive it.
    carrier->addModifier(new tessaly2::ModifierCallback([then = std::move(then)](GameNode*) { then(); }));
}

void DialogPause::onShown()
{
    if (SoundManager* sound = soundManager())
        sound->setMuted(true);
    onFadeInDone();
}

bool DialogPause::onLeftButtonUp(int32_t, int32_t, uint32_t)
{
    resume();
    return true;
}

bool DialogPause::onChar(int32_t code)
{
    if (!SceneKorvane::isPauseKey(code))
        return false;
    if (auto* scene = dynamic_cast<SceneKorvane*>(getOwner()))
        scene->togglePause();
    else
        resume();
    return true;
}

void DialogPause::resume()
{
    if (m_resuming)
        return;
    m_resuming = true;
    // A cross-fade still running goes on to its end: cutting it short would
    // stop both streams, and the board would stay silent for the rest of
    // the game.
    fadeMusic(m_musicLevel);
    // The mute as it was, before the sound of the resumption, which is then
    // heard whenever the sound is on.
    if (SoundManager* sound = soundManager())
        sound->setMuted(m_wasMuted);
    tessaly2::playWidgetSound(kResumeSound, kSoundSection);
    // A show sequence still running is dropped with the dialog's own steps.
    clearModifiers();
    setEnabled(false);
    getInputGroup().setMembersActive(false);
    getInputGroup().setSingleListener(this);
    fadeScreen(std::nullopt, 0, 0, [this] { dispose(this); });
}

} // namespace korvane
