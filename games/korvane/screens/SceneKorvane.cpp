/*
 * Ties a scene to the window while it is shown: show registers it as a message listener, and hide
 * or the destructor takes it off again. Typed characters reach onChar, which compares them with
 * key names from the constant registry and goes on to togglePause, setSoundMuted or the restart
 * callback. The two callbacks are static, so one setting serves every scene, and both start as
 * null. One speaker sprite is made per scene and reused at each sound switch.
 */
#include "screens/SceneKorvane.h"

#include "core/ConstantRegistry.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "display/DisplayWindow.h"
#include "gui/Button.h"
#include "portal/PortalContext.h"
#include "rules/GameConstants.h"
#include "rules/HintManager.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierWait.h"
#include "scene/SceneManager.h"
#include "scene/Sprite.h"
#include "sound/SoundManager.h"


namespace korvane {

using namespace tessaly2;

TESSALY2_DEFINE_CLASS_INFO(ButtonResetter, &Object::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(SceneKorvane, &Scene::kClassInfo);

SceneKorvane::RestartQuestion SceneKorvane::s_restartQuestion = nullptr;
SceneKorvane::PauseEnd SceneKorvane::s_pauseEnd = nullptr;

namespace {

constexpr int32_t kSpeakerFadeMs = 300;
// From the switch to the start of the fade-out.
constexpr int32_t kSpeakerShownMs = 2500;

MessageListenerList* windowListeners()
{
    DisplayWindow* display = DisplayWindow::instance();
    return display ? display->getMessageListeners() : nullptr;
}

// Without a registry the text is empty, which isHotKey refuses, so the hot keys go dead instead of
// matching something by chance.
std::string constantText(const char* key)
{
    const ConstantRegistry* registry = ConstantRegistry::instance();
    return registry ? registry->getString(key) : std::string();
}

bool isAsciiLetter(int32_t code)
{
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

int32_t asciiLower(int32_t code)
{
    return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
}

} // namespace

ButtonResetter::ButtonResetter(GameNode* root) : m_root(root)
{
}

// Depth first, the node before its children. Only children are tested for being suspended or
// removed, so the node passed in is handled even when it is suspended itself.
void ButtonResetter::resetButtons(GameNode* node)
{
    if (!node)
        return;
    if (Button* button = kindCast<Button>(node))
        button->setState(ButtonState::Normal);
    for (GameNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        if (!child->isSuspended() && !child->isRemoved())
            resetButtons(child);
    }
}

SceneKorvane::SceneKorvane(const Node& data) : Scene(data)
{
    m_buttonResetter = new ButtonResetter(getRootLayer());
    m_speaker = new Sprite(Point{0, 0}, nullptr);
    // Made invisible and not yet attached to the scene; setSoundMuted does both the attaching and
    // the fading in.
    m_speaker->setAlpha(0);
    m_speaker->setPosition(s_gameConstants.speakerX, s_gameConstants.speakerY);
}

SceneKorvane::~SceneKorvane()
{
    // A scene let go while current must not be called by the window again.
    if (m_listening) {
        if (MessageListenerList* listeners = windowListeners())
            listeners->remove(this);
    }
    m_buttonResetter = nullptr;
    m_speaker = nullptr;
}

Object* SceneKorvane::create(Abstract& entry)
{
    return tessaly2::createFromNode<SceneKorvane>(entry);
}

void SceneKorvane::show()
{
    Scene::show();
    if (MessageListenerList* listeners = windowListeners()) {
        listeners->add(this);
        // Set only when a list was there to join, so that hide and the destructor take off only
        // what was added here.
        m_listening = true;
    }
    if (HintManager* hints = HintManager::instance())
        hints->onSceneEntered(*this);
}

void SceneKorvane::hide()
{
    m_buttonResetter->resetButtons();
    if (m_listening) {
        if (MessageListenerList* listeners = windowListeners())
            listeners->remove(this);
        m_listening = false;
    }
    Scene::hide();
}

void SceneKorvane::update(int32_t elapsedMs)
{
    // Hints wait while the title is the current scene.
    const SceneManager* manager = SceneManager::instance();
    if (manager && manager->getCurrentScene() == manager->getScene("SCENE_TITLE"))
        return;
    if (HintManager* hints = HintManager::instance())
        hints->update(elapsedMs);
}

bool SceneKorvane::isHotKey(int32_t code, const std::string& constant)
{
    if (constant.empty())
        return false;
    // Through unsigned char a byte above 127 stays positive: where char is signed, 0xE9 would
    // otherwise be -23 and never equal the typed code 233.
    const int32_t key = static_cast<unsigned char>(constant.front());
    if (code == key)
        return true;
    // With the constant "Pause" the key is 80; a typed 'p', 112, fails the exact test above, but
    // both lower to 112 and match.
    return isAsciiLetter(code) && isAsciiLetter(key) && asciiLower(code) == asciiLower(key);
}

bool SceneKorvane::isPauseKey(int32_t code)
{
    return isHotKey(code, constantText("GAME_KEY_PAUSE"));
}

bool SceneKorvane::onChar(int32_t code)
{
    if (isHotKey(code, constantText("GAME_KEY_RESTART")) && s_restartQuestion) {
        const SceneManager* manager = SceneManager::instance();
        // The question is put to the board scene, whichever scene received the key.
        if (Scene* game = manager ? manager->getScene("SCENE_GAME") : nullptr)
            s_restartQuestion(*game);
    }
    if (isPauseKey(code))
        togglePause();
    if (isHotKey(code, constantText("GAME_KEY_SOUND"))) {
        const SoundManager* sound = SoundManager::instance();
        // Asks for the opposite of the manager's present state; with no manager the request is
        // always to mute.
        setSoundMuted(!(sound && sound->isMuted()));
    }
    return false;
}

void SceneKorvane::onMessage(uint32_t, uintptr_t, intptr_t)
{
}

void SceneKorvane::togglePause()
{
    if (isDialogOpen("DIALOG_PAUSE")) {
        // The callback needs the dialog itself, so one that the cache does not find is disposed by
        // name, as it is when no callback is set.
        if (Dialog* pause = findCachedDialog("DIALOG_PAUSE"); pause && s_pauseEnd)
            s_pauseEnd(*pause);
        else
            disposeDialog("DIALOG_PAUSE");
        return;
    }
    // Nothing opens while the pause dialog has no definition.
    openDialog(getDialog(false, "", "DIALOG_PAUSE"));
}

void SceneKorvane::setSoundMuted(bool muted)
{
    SoundManager* sound = SoundManager::instance();
    if (sound)
        sound->setMuted(muted);
    // The usage report tells whether the sound was on: what the manager took.
    if (PortalContext* portal = PortalContext::instance())
        portal->getPlayTimer().setSoundMuted(sound && sound->isMuted());
    // Drawn above everything attached before it.
    getRootLayer()->addChild(m_speaker.get());
    m_speaker->setRemoved(false);
    if (const ResourceManager* resources = ResourceManager::instance()) {
        Ref<Object> image = resources->getResource(muted ? "SPEAKER_OFF" : "SPEAKER_ON", "default");
        // A resource that is missing or no Surface clears the image, while without a resource
        // manager the previous one stays.
        m_speaker->setImage(kindCast<Surface>(image.get()));
    }
    // Drops what is left of an earlier switch, whose fades would otherwise compete with the new
    // ones for the alpha.
    m_speaker->clearModifiers();
    m_speaker->addModifier(new ModifierFade(0, 255, kSpeakerFadeMs));
    // The wait runs alongside the fade-in, not after it: full alpha lasts from 300 to 2500 ms, and
    // the last fade ends at 2800 ms.
    m_speaker->addModifier(new ModifierWait(kSpeakerShownMs));
    m_speaker->addModifier(new ModifierFade(255, 0, kSpeakerFadeMs));
}

} // namespace korvane
