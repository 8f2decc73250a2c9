/*
 * Builds the whole dialog in its constructor and then leaves it to queued modifiers and button
 * handlers. Two modifier queues run side by side, one on the curtain and one on the dialog, and
 * the dialog's queue waits for the curtain's first fade, so the slides appear only under full
 * black. Until that moment the dialog uses its buffer; onCurtainDown switches to live drawing. The
 * restart decision taken in the constructor settles both the handler and the picture of the same
 * button.
 */
#include "dialogs/DialogAdvertisement.h"

#include "dialogs/DialogKorvane.h"
#include "dialogs/GameScenes.h"
#include "rules/HintManager.h"

#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface32.h"
#include "gui/Button.h"
#include "portal/PortalContext.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierWait.h"
#include "scene/Sprite.h"
#include "screens/GameUtilities.h"

namespace korvane {

using tessaly2::GameNode;
using tessaly2::kindCast;
using tessaly2::Modifier;
using tessaly2::Ref;

TESSALY2_DEFINE_CLASS_INFO(DialogAdvertisement, &tessaly2::Dialog::kClassInfo);

namespace {

constexpr int32_t kAlphaChannel = 0;
constexpr int32_t kOpaque = 255;
constexpr int32_t kEndless = -1;

// An opaque picture of the whole screen in one colour.
Ref<tessaly2::Surface> opaqueArea(uint32_t color)
{
    // A surface that can't be created leaves the canvas null too, and the caller gets null.
    Ref<tessaly2::Surface> area = tessaly2::createSurface32(DialogKorvane::kAreaWidth, DialogKorvane::kAreaHeight);
    if (const Ref<tessaly2::Canvas> canvas = area ? area->createCanvas() : nullptr) {
        canvas->setColor(tessaly2::Color(color));
        canvas->clear();
        // The colours passed in, 0x333333 and 0, have a zero top byte, so the alpha channel is
        // written separately to make the picture opaque.
        canvas->writeAll(kAlphaChannel, kOpaque, 0, 0);
    }
    return area;
}

} // namespace

DialogAdvertisement::DialogAdvertisement(tessaly2::Node& data) : Dialog(data)
{
    m_backdrop = opaqueArea(kBackdropColor);
    setBackground(m_backdrop.get());
    requestRedraw();
    setUseBuffer(true);

    tessaly2::PortalContext* portal = tessaly2::PortalContext::instance();
    // Without a portal no restart is offered and the button leads to the title.
    m_offersRestart = portal && portal->isIntervalDue();
    GameNode* back = bind("BUTTON_OK", this, m_offersRestart ? &onRestart : &onTitle);
    bind("BUTTON_GO", this, &onGo);
    // If the restart picture isn't found, the button keeps its own picture but still restarts.
    if (m_offersRestart && back) {
        if (const Ref<tessaly2::Surface> picture = findImage(kRestartImage, kSection))
            kindCast<tessaly2::Sprite>(back)->setImage(picture.get());
    }

    m_slides = kindCast<tessaly2::Sprite>(findComponent("FLIPIMAGES"));
    if (m_slides) {
        m_slides->setFrameLayout(kSlideCount, false);
        m_slides->addModifier(new tessaly2::ModifierFrame(kEndless, kSlideMs));
    }

    const Ref<tessaly2::Surface> black = opaqueArea(0);
    m_curtain = new tessaly2::Sprite(tessaly2::Point{0, 0}, black.get());
    m_curtain->setAlpha(0);
    addChild(m_curtain);
    setAlpha(0);

    // Black falls over the board; at full black the slides are there
    // beneath it, and the curtain lifts.
    Modifier* fall = m_curtain->addModifier(blocking(new tessaly2::ModifierFade(0, kOpaque, kCurtainMs)));
    // The dialog's queue hangs on the curtain's fall: at 600 ms the curtain is at 255, the wait
    // ends, the zero-length fade sets the dialog opaque, and the callback runs.
    addModifier(new tessaly2::ModifierWait(fall));
    // Queued behind the blocking fall, so it starts at 600 ms and the curtain is clear again at
    // about 1200 ms.
    m_curtain->addModifier(blocking(new tessaly2::ModifierFade(kOpaque, 0, kCurtainMs)));
    addModifier(blocking(new tessaly2::ModifierFade(kOpaque, kOpaque, 0)));
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { onCurtainDown(); }));
}

DialogAdvertisement::~DialogAdvertisement() = default;

tessaly2::Object* DialogAdvertisement::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogAdvertisement>(entry);
}

void DialogAdvertisement::onCurtainDown()
{
    if (getUseBuffer()) {
        setUseBuffer(false);
        requestRedraw();
    }
    // Shown as the game's other dialogs are once they have faded in.
    if (HintManager* hints = HintManager::instance())
        hints->onDialogShown(*this);
}

void DialogAdvertisement::onRestart(DialogAdvertisement*, GameNode&)
{
    // The command goes out before the return to the title leaves this dialog.
    sendRestartGameCommand();
    returnToTitle();
}

void DialogAdvertisement::onGo(DialogAdvertisement*, GameNode&)
{
    sendGoAmplivaCommand();
}

void DialogAdvertisement::onTitle(DialogAdvertisement*, GameNode&)
{
    returnToTitle();
}

} // namespace korvane
