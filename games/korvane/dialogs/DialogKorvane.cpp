/*
 * Runs the opening, fading, closing and darkening that the game's dialogs share. A fade is a pair
 * of modifiers, a blocking fade and then a callback, so fadeIn and close return at once and the
 * rest happens when the callback is reached. m_fadeSteps remembers that pair so that a new show,
 * fadeIn or close can withdraw it. m_closing and m_bufferedForFade record what an interrupted fade
 * has left to undo. Input is taken away when a fade starts and comes back through onFadeInDone.
 */
#include "dialogs/DialogKorvane.h"

#include "dialogs/GameScenes.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/HintManager.h"

#include "core/Color.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "display/ScreenSurfaces.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface32.h"
#include "graphics/Surface.h"
#include "gui/WidgetSound.h"
#include "portal/PortalContext.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <algorithm>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::Ref;

TESSALY2_DEFINE_CLASS_INFO(DialogKorvane, &tessaly2::Dialog::kClassInfo);

namespace {

constexpr int32_t kOpaque = 255;
constexpr int32_t kAlphaChannel = 0;

bool keyIsSet(const tessaly2::Node& data, const char* key)
{
    return data.getValue(key)->toBool();
}

} // namespace

DialogKorvane::DialogKorvane(tessaly2::Node& data)
    : Dialog(data), m_centreInArea(keyIsSet(data, "autocenter")), m_darken(keyIsSet(data, "dodarkenbackground")),
      m_definition(&data)
{
}

DialogKorvane::~DialogKorvane() = default;

tessaly2::Object* DialogKorvane::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogKorvane>(entry);
}

void DialogKorvane::show()
{
    // Comes first, so that no callback of an earlier fade can fire on the dialog now being shown.
    cancelFade();
    if (m_closing) {
        // Reopened while fading out: the closing's callback would dispose
        // the dialog just shown.
        m_closing = false;
        // The closing was cut short, so the buffer it switched on has to be switched off here.
        if (m_bufferedForFade) {
            m_bufferedForFade = false;
            setUseBuffer(false);
        }
        setAlpha(kOpaque);
        setEnabled(true);
        getInputGroup().setSingleListener(this);
    }
    Dialog::show();
    // A dialog of 400 by 300 lands at (200, 150). This must precede the darkening, which hands the
    // position over to the components. A dialog already darkened is 800 by 600 and so stays at (0,
    // 0) when shown again.
    if (m_centreInArea)
        setPosition((kAreaWidth - getWidth()) / 2, (kAreaHeight - getHeight()) / 2);
    if (m_soundEnabled)
        tessaly2::playWidgetSound(kShowSound, kSoundSection);
    if (m_darken)
        darkenBackground();
    // The period stops only if the scene already lists this dialog as open, because coversBoard
    // looks for it there.
    if (coversBoard()) {
        if (tessaly2::PortalContext* portal = tessaly2::PortalContext::instance())
            portal->getPlayTimer().stopPlayPeriod();
    }
}

void DialogKorvane::hide()
{
    Dialog::hide();
    // Still on the scene's open dialogs: the scene takes it off after this.
    if (coversBoard()) {
        if (tessaly2::PortalContext* portal = tessaly2::PortalContext::instance())
            portal->getPlayTimer().startPlayPeriod();
    }
}

bool DialogKorvane::onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags)
{
    return Dialog::onLeftButtonUp(x, y, keyFlags) || covers(x, y);
}

void DialogKorvane::hideAndResume()
{
    // The qualified name matters: a subclass's hide may itself call this method, as DialogHint's
    // does, and a virtual call would recurse without end.
    DialogKorvane::hide();
    if (GameFlow* flow = GameFlow::current())
        flow->endPause();
}

void DialogKorvane::holdGameFlow()
{
    if (GameFlow* flow = GameFlow::current())
        flow->beginPause();
}

void DialogKorvane::showAndFadeIn()
{
    // Qualified for the same reason as in hideAndResume: subclasses call this from their own show.
    DialogKorvane::show();
    fadeIn();
}

bool DialogKorvane::coversBoard() const
{
    const tessaly2::SceneManager* manager = tessaly2::SceneManager::instance();
    const tessaly2::Scene* game = getGameScene();
    if (!manager || !game || manager->getCurrentScene() != game || countsAsPlay())
        return false;
    // A second dialog opened over the first makes the count 2, so neither its show nor its hide
    // touches the timer. The period stays stopped until the first one goes.
    const auto& open = game->getOpenDialogs();
    return open.size() == 1 && open.front().get() == this;
}

void DialogKorvane::bufferForFade()
{
    // A dialog that uses a buffer anyway keeps it: the flag stays unset, and the end of the fade
    // leaves the buffer on.
    if (getUseBuffer())
        return;
    setUseBuffer(true);
    m_bufferedForFade = true;
}

void DialogKorvane::takeNoInput()
{
    // With its members off only the dialog itself is offered events, and
    // its own part is off too: nothing of it reacts.
    getInputGroup().setMembersActive(false);
    setEnabled(false);
}

void DialogKorvane::cancelFade()
{
    if (m_fadeSteps.empty())
        return;
    // The whole list is cleared and the others are added back in their old order. The references
    // in kept hold them alive in between.
    std::vector<Ref<Modifier>> kept;
    for (const Ref<Modifier>& modifier : getModifiers()) {
        if (std::find(m_fadeSteps.begin(), m_fadeSteps.end(), modifier) == m_fadeSteps.end())
            kept.push_back(modifier);
    }
    m_fadeSteps.clear();
    clearModifiers();
    for (const Ref<Modifier>& modifier : kept)
        addModifier(modifier.get());
}

void DialogKorvane::appendFadeStep(Modifier* step, bool blocking)
{
    // The reference is taken before the step is handed over, so the step stays valid for the lines
    // below and for a later cancelFade.
    const Ref<Modifier> held(step);
    // Added to the options the step already has. A blocking fade holds back the callback queued
    // behind it until the fade has ended.
    if (blocking)
        step->setOptions(step->getOptions() | Modifier::blocking);
    addModifier(step);
    m_fadeSteps.push_back(held);
}

void DialogKorvane::fadeIn()
{
    cancelFade();
    bufferForFade();
    takeNoInput();
    // The dialog itself is disabled during the fade, so the shield stands in for it and swallows
    // clicks that land on it.
    getInputGroup().setSingleListener(&m_fadeInShield);
    setAlpha(0);
    appendFadeStep(new tessaly2::ModifierFade(0, kOpaque, s_gameConstants.dialogFadeTime), true);
    appendFadeStep(new tessaly2::ModifierCallback([](GameNode* target) {
                       if (auto* dialog = tessaly2::kindCast<DialogKorvane>(target))
                           dialog->onFadeInDone();
                   }),
                   false);
}

void DialogKorvane::onFadeInDone()
{
    // Not set for a dialog that appears without fadeIn or has a buffer of its own, whose buffer is
    // then left alone.
    if (m_bufferedForFade) {
        m_bufferedForFade = false;
        setUseBuffer(false);
    }
    getInputGroup().setSingleListener(this);
    getInputGroup().setMembersActive(true);
    setEnabled(true);
    // Told last, when the dialog and its controls already take input.
    if (HintManager* hints = HintManager::instance())
        hints->onDialogShown(*this);
}

void DialogKorvane::close(GameNode* argument, CloseCallback callback)
{
    // A fade-in still running gives way, from the opacity it has reached.
    const int32_t from = getAlpha();
    // Also withdraws the callback of an earlier close still fading, so closing twice does not run
    // both callbacks. Interrupted at opacity 100, a fade-in turns into a fade from 100 to 0 over
    // the full fade time.
    cancelFade();
    // Lets show recognise a reopening during the fade-out and undo it.
    m_closing = true;
    bufferForFade();
    takeNoInput();
    getInputGroup().setSingleListener(this);
    appendFadeStep(new tessaly2::ModifierFade(from, 0, s_gameConstants.dialogFadeTime), true);
    // Without an argument only the fade is queued, and the dialog is left transparent and without
    // input.
    if (argument) {
        appendFadeStep(new tessaly2::ModifierCallback([argument, callback = std::move(callback)](GameNode*) {
                           if (callback)
                               callback(argument);
                           else
                               Dialog::dispose(argument);
                       }),
                       false);
    }
    if (m_soundEnabled)
        tessaly2::playWidgetSound(kHideSound, kSoundSection);
}

void DialogKorvane::closeOnClick(DialogKorvane* dialog, GameNode& source)
{
    (void)source;
    if (dialog)
        dialog->close(dialog);
}

void DialogKorvane::darkenBackground()
{
    if (m_darkened)
        return;
    // Made first: without memory for it the dialog stays as it was.
    // Not cleared here: renderDarkenedBackground clears it first.
    const Ref<tessaly2::Surface> veil = tessaly2::createScreenSurface32(kAreaWidth, kAreaHeight, false);
    if (!veil)
        return;
    m_darkened = true;
    // Only the painted frame is wanted of it: the picture is made once, over the veil.
    paintBackground();
    setMovable(false);
    // The painted frame or the background image, without the components:
    // they are drawn over the veil again, so nothing of them goes stale.
    m_keptBackground = getBackground();
    // The painter goes after its picture has been kept, as it would otherwise paint the frame
    // again for the enlarged dialog.
    setPainter(nullptr);
    GameNode* components = getComponents();
    // Must come before the position is reset. With the dialog at (200, 150) and its components at
    // (0, 0), the components end at (200, 150) and nothing appears to move.
    components->setPosition(components->getX() + getX(), components->getY() + getY());
    setPosition(0, 0);
    setBackground(veil.get());
    setWidth(kAreaWidth);
    setHeight(kAreaHeight);
    renderDarkenedBackground();
}

void DialogKorvane::renderDarkenedBackground()
{
    tessaly2::Surface* veil = getBackground();
    const Ref<tessaly2::Canvas> canvas = veil ? veil->createCanvas() : nullptr;
    if (!canvas)
        return;
    // A new surface has undefined content, so it is cleared to black before the veil's opacity is
    // written over its whole area.
    canvas->setColor(tessaly2::Color(0));
    canvas->clear();
    canvas->writeAll(kAlphaChannel, s_gameConstants.dialogBackgroundAlpha, 0, 0);
    if (tessaly2::Surface* panel = m_keptBackground.get()) {
        const GameNode* components = getComponents();
        const int32_t x = components->getX();
        const int32_t y = components->getY();
        canvas->prepareSource(panel);
        canvas->drawImage(panel, x, y);
        // Raises the opacity to the panel's wherever that is higher. Over a veil of 128, a panel
        // pixel of 255 becomes 255, and a fully transparent one leaves 128.
        canvas->maxChannel(panel, kAlphaChannel, x, y);
    }
    requestRedraw();
    renderBuffer();
}

} // namespace korvane
