/*
 * Runs a die throw as a chain of modifiers queued on the die's components. show() fades the parts
 * in and ends by opening the input. A click leads to throwDie(), which draws the number, tells the
 * rules and starts the roll; the roll's last callback calls showResult(), and a callback queued
 * there reports the end through onResultShown(). m_rolledNumber carries the number from the draw
 * to the face and the text. As each step is started from a modifier queue, clearing a part's
 * modifiers also drops the step waiting in it.
 */
#include "screens/UIRoll.h"

#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Value.h"
#include "graphics/Surface.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/Random.h"
#include "scene/Dialog.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierMoveTo.h"
#include "scene/ModifierPlaySound.h"
#include "scene/ModifierWait.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sound/SoundSample.h"

#include <algorithm>
#include <utility>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::ModifierFade;
using tessaly2::ModifierWait;
using tessaly2::Sprite;

TESSALY2_DEFINE_CLASS_INFO(UIRoll, &tessaly2::Panel::kClassInfo);

namespace {

constexpr const char* kImageSection = "scenegame";
constexpr const char* kSoundSection = "sounds";
// Endless passes of a frame animation.
constexpr int32_t kForever = -1;

// An absent key yields the fallback. The constructor passes each field's present value, so the
// defaults stand only in the class's initialisers.
int32_t readKey(const tessaly2::Node& data, const char* key, int32_t fallback)
{
    return data.hasChild(key) ? data.getValue(key)->toBoundedInt() : fallback;
}

// Without a registry the text is empty, and the label simply shows nothing.
std::wstring displayText(const char* id)
{
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    return registry ? registry->getText(id) : std::wstring();
}

// At once, full volume, centred; the sample is held while it starts.
void playSound(const char* id)
{
    if (const tessaly2::Ref<tessaly2::SoundSample> sample = tessaly2::SoundSample::find(id, kSoundSection))
        sample->play(255, 128, false);
}

// A blocking fade holds back what is queued after it on the same node; a non-blocking one runs
// alongside it.
Modifier* fade(int32_t from, int32_t to, int32_t durationMs, bool blocking)
{
    auto* made = new ModifierFade(from, to, durationMs);
    if (blocking)
        made->setOptions(Modifier::blocking);
    return made;
}

// Waits hold back what follows them.
Modifier* waitFor(int32_t durationMs)
{
    // showResult() passes the die delay less the fade time, which falls below zero when the fade
    // is the longer: 100 - 150 gives -50, and the wait becomes 0.
    auto* made = new ModifierWait(std::max(durationMs, 0));
    made->setOptions(Modifier::blocking);
    return made;
}

// Holds a queue until another node is done rather than for a set time; show() uses it to put the
// label and the idle die behind the background's fade.
Modifier* waitFor(GameNode* node)
{
    auto* made = new ModifierWait(node);
    made->setOptions(Modifier::blocking);
    return made;
}

// Null stands for both an absent component and one of another kind. Either way the name joins the
// list, as in "ANIM_ROLL, SPRITE_DIE_END", and a list that isn't empty is what makes isComplete()
// false.
template <typename Kind>
Kind* findKind(const tessaly2::Panel& panel, const char* name, std::string& missing)
{
    Kind* found = tessaly2::kindCast<Kind>(panel.findComponent(name));
    if (!found)
        missing += missing.empty() ? name : std::string(", ") + name;
    return found;
}

} // namespace

tessaly2::Object* UIRoll::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<UIRoll>(entry);
}

UIRoll::UIRoll(const tessaly2::Node& data) : Panel(data)
{
    m_fadeTime = readKey(data, "fadetime", m_fadeTime);
    m_dieDelay = readKey(data, "diedelay", m_dieDelay);
    m_frameTimeLoop = readKey(data, "frametimeloop", m_frameTimeLoop);
    m_frameTimeDie = readKey(data, "frametimedie", m_frameTimeDie);

    m_labelRoll = findKind<tessaly2::Label>(*this, "LABEL_ROLL", m_missing);
    m_animRoll = findKind<Sprite>(*this, "ANIM_ROLL", m_missing);
    m_animRollLoop = findKind<Sprite>(*this, "ANIM_ROLL_LOOP", m_missing);
    m_spriteDieEnd = findKind<Sprite>(*this, "SPRITE_DIE_END", m_missing);
    m_buttonBackground = findKind<tessaly2::Button>(*this, "BUTTON_BACKGROUND", m_missing);
    // Whatever the die has of them starts clear, a die that lacks one too.
    for (Sprite* part : {static_cast<Sprite*>(m_labelRoll), m_animRoll, m_animRollLoop, m_spriteDieEnd,
                         static_cast<Sprite*>(m_buttonBackground)}) {
        if (part)
            part->setAlpha(0);
    }
    // Ahead of the completeness check, so that a die that lacks other parts but has its button is
    // deaf too.
    setInput(false);
    if (!isComplete())
        return;
    // Taken once, before any throw can move the sprite; later throws would find it wherever the
    // last one left it.
    m_animRollHome = {m_animRoll->getX(), m_animRoll->getY()};

    // The button goes straight to throwDie(), past m_clickable, so the listener flag set by
    // setInput() is its only gate. onClick() is the other way in and is gated by m_clickable; the
    // two must be switched together.
    auto handler = [](UIRoll* die, GameNode&) { die->throwDie(); };
    const tessaly2::SceneManager* scenes = tessaly2::SceneManager::instance();
    if (tessaly2::Scene* gameScene = scenes ? scenes->getScene("SCENE_GAME") : nullptr)
        tessaly2::Dialog::bindControl(m_buttonBackground, this, handler, gameScene->getInputGroup());
    else
        m_buttonBackground->setHandler([this, handler](GameNode& source) { handler(this, source); });
}

UIRoll::~UIRoll() = default;

// The button may be null here, since the constructor, fadeOut() and hideNow() call this on an
// incomplete die as well.
void UIRoll::setInput(bool on)
{
    // The listener part's own flag: the button's enabled look stays.
    if (m_buttonBackground)
        m_buttonBackground->setListenerEnabled(on);
}

void UIRoll::show()
{
    if (!isComplete())
        return;
    setInput(false);
    m_clickable = false;
    // A fresh start, so that nothing of an earlier appearance or throw runs on.
    for (Sprite* part : {static_cast<Sprite*>(m_labelRoll), m_animRollLoop, static_cast<Sprite*>(m_buttonBackground)}) {
        part->clearModifiers();
        part->setAlpha(0);
    }
    m_labelRoll->setText(displayText("TEXT_CLICK_ROLL"));
    // Blocking, because the label and the idle die both wait for this button below.
    m_buttonBackground->addModifier(fade(0, 255, m_fadeTime, true));

    // The sound gets a node of its own as its carrier, which the option removes once the modifier
    // is done, so repeated calls don't pile up children.
    tessaly2::Ref<GameNode> sound = new GameNode();
    addChild(sound.get());
    sound->addModifier(new tessaly2::ModifierPlaySound("SOUND_GAME_ROLL_SHOW", kSoundSection,
                                                       tessaly2::ModifierPlaySound::Finish::AtOnce))
        ->setOptions(Modifier::removeTargetWhenDone);

    // The frame animation never ends, so it must not block: the fade queued behind it would never
    // start.
    m_animRollLoop->addModifier(waitFor(m_buttonBackground));
    m_animRollLoop->addModifier(new tessaly2::ModifierFrame(kForever, m_frameTimeLoop));
    m_animRollLoop->addModifier(fade(0, 255, m_fadeTime, false));

    m_labelRoll->addModifier(waitFor(m_buttonBackground));
    m_labelRoll->addModifier(fade(0, 255, m_fadeTime, true));
    // Queued behind the label's blocking fade. With the default 150 ms the background is in at 150
    // and the label at 300, and only then does the die take a click.
    m_labelRoll->addModifier(new tessaly2::ModifierCallback([this](GameNode*) { enableClick(); }));
}

void UIRoll::enableClick()
{
    setInput(true);
    m_clickable = true;
}

void UIRoll::onClick()
{
    if (m_clickable)
        throwDie();
}

void UIRoll::throwDie()
{
    if (!isComplete())
        return;
    // Closed before anything else, so that a second click during the roll can't throw again.
    setInput(false);
    m_clickable = false;
    Random* const random = Random::instance();
    // The cast to unsigned comes before the remainder, which could otherwise be negative. A draw
    // of -1 becomes 4294967295, leaves 3 and gives a 4. Without a generator the draw is 0 and the
    // number 1.
    const auto drawn = random ? static_cast<uint32_t>(random->nextInt()) : 0u;
    m_rolledNumber = static_cast<int32_t>(drawn % 6u) + 1;
    GameFlow* const flow = GameFlow::current();
    // Stored before ROLL_START goes out, so that whatever the event sets off already finds this
    // throw's number.
    if (GameProgress* progress = flow ? flow->getProgress() : nullptr)
        progress->dieValue = m_rolledNumber;
    if (GamePlayer* player = flow ? flow->getCurrentPlayer() : nullptr)
        player->getStateMachine()->handleEvent(PlayerAction::ROLL_START);
    playRollAnimation();
    playSound("SOUND_GAME_THROWDIE");
}

void UIRoll::playRollAnimation()
{
    m_animRollLoop->clearModifiers();
    m_animRollLoop->setAlpha(0);
    // The face is chosen as the roll starts, a 4 taking "DIE_END_4", so that showResult() only has
    // to raise the sprite's alpha.
    if (tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance()) {
        const std::string face = "DIE_END_" + std::to_string(m_rolledNumber);
        const tessaly2::Ref<tessaly2::Object> image = resources->getResource(face, kImageSection);
        m_spriteDieEnd->setImage(tessaly2::kindCast<tessaly2::Surface>(image.get()));
    }
    // One pass through the frames: 25 frames of 10 ms would make 250 ms. The move and the wait
    // below share this length, so the die arrives just as the result is shown.
    const int32_t rollMs = m_frameTimeDie * m_animRoll->getFrameCount();
    m_labelRoll->clearModifiers();
    m_labelRoll->addModifier(fade(255, 0, m_fadeTime, false));

    // Each throw starts the rolling die afresh from its place: an earlier
    // throw's endless frame animation would otherwise run on under this one.
    m_animRoll->clearModifiers();
    m_animRoll->setPosition(m_animRollHome.x, m_animRollHome.y);
    m_animRoll->setCurrentFrame(0);
    m_animRoll->setAlpha(255);
    const tessaly2::Point to{m_spriteDieEnd->getX(), m_spriteDieEnd->getY()};
    // The move and the endless animation run side by side; only the wait blocks, and it alone
    // holds back the callback.
    m_animRoll->addModifier(new tessaly2::ModifierMoveTo(m_animRollHome, to, rollMs));
    m_animRoll->addModifier(new tessaly2::ModifierFrame(kForever, m_frameTimeDie));
    m_animRoll->addModifier(waitFor(rollMs));
    m_animRoll->addModifier(new tessaly2::ModifierCallback([this](GameNode*) { showResult(); }));
}

void UIRoll::showResult()
{
    // The rolling die is done with: still, clear and back in its place.
    m_animRoll->clearModifiers();
    m_animRoll->setPosition(m_animRollHome.x, m_animRollHome.y);
    m_animRoll->setAlpha(0);
    m_spriteDieEnd->setAlpha(255);
    playSound("SOUND_GAME_ROLLDIE");
    m_labelRoll->setText(formatRolledText(displayText("TEXT_YOU_ROLLED"), m_rolledNumber));

    m_labelRoll->clearModifiers();
    // With the defaults the label fades in during the first 150 ms, while the 850 ms wait already
    // runs, and fades out from 850 to 1000. It is gone when the background and the face begin to
    // fade.
    m_labelRoll->addModifier(fade(0, 255, m_fadeTime, false));
    m_labelRoll->addModifier(waitFor(m_dieDelay - m_fadeTime));
    m_labelRoll->addModifier(fade(255, 0, m_fadeTime, false));

    m_buttonBackground->clearModifiers();
    m_buttonBackground->addModifier(waitFor(m_dieDelay));
    m_buttonBackground->addModifier(fade(255, 0, m_fadeTime, false));

    m_spriteDieEnd->clearModifiers();
    m_spriteDieEnd->addModifier(waitFor(m_dieDelay));
    // Stands before the fade, so the rules hear of the result as soon as the delay is over, not
    // after the face has gone.
    m_spriteDieEnd->addModifier(new tessaly2::ModifierCallback([this](GameNode*) { onResultShown(); }));
    m_spriteDieEnd->addModifier(fade(255, 0, m_fadeTime, false));
}

// The event carries no number, because throwDie() has already stored it in the progress. Without a
// game or a current player nothing is reported.
void UIRoll::onResultShown()
{
    const GameFlow* const flow = GameFlow::current();
    if (GamePlayer* player = flow ? flow->getCurrentPlayer() : nullptr)
        player->getStateMachine()->handleEvent(PlayerAction::ROLL_DONE);
}

// Goes through the whole component container rather than the five known parts, so it also works on
// an incomplete die and takes in further sprites of the definition. A throw cut short here doesn't
// reach onResultShown().
void UIRoll::fadeOut()
{
    setInput(false);
    m_clickable = false;
    for (GameNode* node = getComponents() ? getComponents()->getFirstChild() : nullptr; node;
         node = node->getNextSibling()) {
        Sprite* const sprite = tessaly2::kindCast<Sprite>(node);
        if (!sprite)
            continue;
        sprite->clearModifiers();
        // Starting from the present alpha avoids a jump: a part caught at 120 fades from 120, not
        // from 255.
        if (sprite->getAlpha() > 0)
            sprite->addModifier(fade(sprite->getAlpha(), 0, m_fadeTime, false));
    }
}

// Stops the same sprites as fadeOut(), pending callbacks included, but leaves no modifier behind.
void UIRoll::hideNow()
{
    setInput(false);
    m_clickable = false;
    for (GameNode* node = getComponents() ? getComponents()->getFirstChild() : nullptr; node;
         node = node->getNextSibling()) {
        if (Sprite* const sprite = tessaly2::kindCast<Sprite>(node)) {
            sprite->clearModifiers();
            sprite->setAlpha(0);
        }
    }
}

std::wstring UIRoll::formatRolledText(const std::wstring& format, int32_t number)
{
    std::wstring text = format;
    // Only the first match counts: "%d of %d" with 4 becomes "4 of %d". A format without one comes
    // back unchanged.
    const size_t at = text.find(L"%d");
    if (at != std::wstring::npos)
        text.replace(at, 2, std::to_wstring(number));
    return text;
}

} // namespace korvane
