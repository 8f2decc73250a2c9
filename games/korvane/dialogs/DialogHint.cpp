/*
 * Lays out, places and answers the hint bubble. The setters come before show, because show stacks
 * the widgets from the sizes and visibility it finds and places the bubble by the arrow corner and
 * the size that results. The constructor looks up the widgets once, and the later code tolerates a
 * missing one. show takes a hold on the game flow that hide lets go, so the two must stay paired.
 * onOk ends the bubble, while onHelp leaves it open.
 */
#include "dialogs/DialogHint.h"

#include "rules/GameConstants.h"
#include "rules/KorvanePlayer.h"
#include "rules/QuestionManager.h"

#include "core/ConstantRegistry.h"
#include "core/ObjectFactory.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/StyleLabel.h"
#include "gui/Switch.h"
#include "gui/WidgetSound.h"
#include "scene/DialogLibrary.h"
#include "scene/Painter.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace korvane {

using tessaly2::GameNode;
using tessaly2::kindCast;
using tessaly2::Sprite;

TESSALY2_DEFINE_CLASS_INFO(DialogHint, &DialogKorvane::kClassInfo);

// Shared by every bubble and null until a setter is installed, which is why onHelp tests it before
// the call.
DialogHint::HelpPageSetter DialogHint::s_helpPageSetter = nullptr;

namespace {

// Without a registry the result is an empty text, so a label goes blank instead of keeping the
// previous hint's words.
std::wstring displayText(const std::string& key)
{
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    return registry ? registry->getText(key) : std::wstring();
}

// A null name stands for a corner without a painter of its own, and setArrow then leaves the frame
// alone.
const char* painterFor(int32_t corner)
{
    switch (corner) {
    case HintArrow::TopLeft:
        return "HINT_PAINTER_TOP_LEFT";
    case HintArrow::TopRight:
        return "HINT_PAINTER_TOP_RIGHT";
    case HintArrow::BottomLeft:
        return "HINT_PAINTER_BOTTOM_LEFT";
    case HintArrow::BottomRight:
        return "HINT_PAINTER_BOTTOM_RIGHT";
    default:
        return nullptr;
    }
}

void moveDown(Sprite* sprite, int32_t dy)
{
    if (sprite)
        sprite->setPosition(sprite->getX(), sprite->getY() + dy);
}

// Puts the node's top at y.
void setTop(Sprite* sprite, int32_t y)
{
    if (sprite)
        moveDown(sprite, y - sprite->getY());
}

// A missing widget counts as height 0, so the sums in show need no tests of their own.
int32_t heightOf(const Sprite* sprite)
{
    return sprite ? sprite->getHeight() : 0;
}

bool isShown(const Sprite* sprite)
{
    return sprite && sprite->isVisible();
}

} // namespace

DialogHint::DialogHint(tessaly2::Node& data) : DialogKorvane(data)
{
    // The handler is empty on purpose: flipping the switch has no effect by itself, and its state
    // is read once, in onOk.
    m_switch = kindCast<tessaly2::Switch>(bind("SWITCH", this, [](DialogHint*, GameNode&) {}));
    m_okButton = kindCast<tessaly2::Button>(bind("BUTTON_OK", this, &onOk));
    m_helpButton = kindCast<tessaly2::Button>(bind("BUTTON_HELP", this, &onHelp));
    m_text = kindCast<tessaly2::StyleLabel>(findComponent("LABEL_TEXT"));
    m_header = kindCast<tessaly2::Label>(findComponent("LABEL_HEADER"));
    m_switchLabel = kindCast<Sprite>(findComponent("LABEL_SHOW_HINT"));
    m_okLabel = kindCast<Sprite>(findComponent("LABEL_OK"));
    m_helpLabel = kindCast<Sprite>(findComponent("LABEL_HELP"));
    // While hidden, the button gets no room in the stack that show builds, and its label is hidden
    // along with it.
    if (m_helpButton) {
        m_helpButton->setVisible(false);
        m_helpButton->setListenerEnabled(false);
    }
    if (m_text)
        m_textWidth = m_text->getWidth();
}

DialogHint::~DialogHint() = default;

tessaly2::Object* DialogHint::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogHint>(entry);
}

void DialogHint::setText(const std::string& textId)
{
    m_textId = textId;
    if (m_text)
        m_text->setText(displayText(textId));
    if (m_header)
        m_header->setText(displayText(textId + "_HDR"));
}

void DialogHint::setArrow(int32_t corner)
{
    // The corner is stored even when no painter is found below, since placeFor works from m_arrow
    // and not from the frame.
    m_arrow = corner;
    const char* name = painterFor(corner);
    const tessaly2::DialogLibrary* library = tessaly2::DialogLibrary::instance();
    tessaly2::Node* definition = name && library ? library->findDefinition(name) : nullptr;
    if (!definition)
        return;
    const tessaly2::Ref<tessaly2::Painter> painter =
        tessaly2::ObjectFactory::createObjectOfKind<tessaly2::Painter>(*definition);
    if (painter)
        setPainter(painter.get());
}

void DialogHint::setTextWidth(int32_t width)
{
    // Measured before the label gets its new width, or the change would come out as 0. Going from
    // 200 to 260 gives 60: the bubble grows by 60 and each component moves right by 30, which
    // keeps it centred. A narrower text gives a negative change and moves them left.
    const int32_t change = width - (m_text ? m_text->getWidth() : m_textWidth);
    m_textWidth = width;
    setWidth(getWidth() + change);
    if (m_text)
        m_text->setWidth(width);
    if (m_header)
        m_header->setWidth(width);
    for (GameNode* child = getComponents()->getFirstChild(); child; child = child->getNextSibling())
        child->setPosition(child->getX() + change / 2, child->getY());
}

void DialogHint::show()
{
    // Each show takes one hold and hideAndResume gives one back.
    holdGameFlow();
    // The labels on the buttons follow them, and the caption its switch.
    const int32_t okLabelOffset = m_okLabel && m_okButton ? m_okLabel->getY() - m_okButton->getY() : 0;
    // Both offsets are taken before anything moves, because afterwards the distance between label
    // and button as defined would be lost.
    const int32_t helpLabelOffset = m_helpLabel && m_helpButton ? m_helpLabel->getY() - m_helpButton->getY() : 0;

    moveDown(m_text, heightOf(m_header));
    // Under the text, each 10 pixels below the last: the switch with its
    // caption, the help button and OK; what is hidden takes no room.
    int32_t next = (m_text ? m_text->getY() + m_text->getHeight() : heightOf(m_header)) + kGap;
    // With the text ending at 100 the switch goes to 110 and its caption to 116. A switch 24 high
    // then puts the next widget at 144, or OK itself when the help button is hidden.
    if (isShown(m_switch)) {
        setTop(m_switch, next);
        setTop(m_switchLabel, next + kCaptionDrop);
        next += heightOf(m_switch) + kGap;
    }
    if (isShown(m_helpButton)) {
        setTop(m_helpButton, next);
        next += heightOf(m_helpButton) + kGap;
    }
    setTop(m_okButton, next);
    // OK is the lowest widget of the stack, so its bottom edge plus the offset gives the height.
    // Without an OK button the height stays as it was.
    if (m_okButton)
        setHeight(m_okButton->getY() + s_gameConstants.hintBottomOffset + m_okButton->getHeight());
    if (m_switchLabel)
        m_switchLabel->setVisible(isShown(m_switch));
    if (m_helpLabel && m_helpButton) {
        m_helpLabel->setVisible(isShown(m_helpButton));
        setTop(m_helpLabel, m_helpButton->getY() + helpLabelOffset);
    }
    if (m_okLabel && m_okButton)
        setTop(m_okLabel, m_okButton->getY() + okLabelOffset);
    if (m_switch)
        m_switch->setChecked(m_defaultOn);

    DialogKorvane::show();
    int32_t x = getX();
    int32_t y = getY();
    // Up to here the position is the point the arrow touches. The size must be final by now, as
    // three of the four corners and the centred case subtract it.
    placeFor(m_arrow, getWidth(), getHeight(), x, y);
    setPosition(x, y);
    tessaly2::playWidgetSound(kShowSound, kSoundSection);
    // The bubble goes without the standard sound.
    setSoundEnabled(false);
    fadeIn();
}

void DialogHint::placeFor(int32_t corner, int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    // For a bubble of 200 by 100 and the point (400, 300), the top right corner gives (200, 300),
    // the bottom right (200, 200), and no arrow centres it at (300, 250).
    switch (corner) {
    case HintArrow::TopLeft:
        break;
    case HintArrow::TopRight:
        x -= width;
        break;
    case HintArrow::BottomLeft:
        y -= height;
        break;
    case HintArrow::BottomRight:
        x -= width;
        y -= height;
        break;
    default:
        x -= width / 2;
        y -= height / 2;
        break;
    }
}

void DialogHint::onOk(DialogHint* dialog, GameNode&)
{
    if (!dialog)
        return;
    // A checked switch means that the hint is not to come back. Without a current profile nothing
    // is recorded, but the bubble still closes.
    const bool switchedOff = dialog->m_switch && dialog->m_switch->isChecked();
    if (switchedOff || dialog->m_showOnce) {
        if (KorvanePlayer* player = QuestionManager::currentProfile())
            player->preferredShowHints[dialog->m_hintIndex] = false;
    }
    // Passing itself without a callback has the bubble disposed once it has faded out.
    dialog->close(dialog);
}

void DialogHint::onHelp(DialogHint* dialog, GameNode&)
{
    const tessaly2::SceneManager* manager = tessaly2::SceneManager::instance();
    tessaly2::Scene* scene = manager ? manager->getCurrentScene() : nullptr;
    tessaly2::Dialog* help = scene ? scene->getDialog(true, "", "DIALOG_HELP") : nullptr;
    if (!help || !dialog)
        return;
    // Set before the opening, since the help dialog's show already works from its page.
    if (s_helpPageSetter)
        s_helpPageSetter(*help, dialog->m_helpPage);
    scene->openDialog(help);
}

} // namespace korvane
