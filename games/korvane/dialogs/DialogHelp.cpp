#include "dialogs/DialogHelp.h"

#include "rules/GameConstants.h"

#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "graphics/Surface.h"
#include "gui/Button.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierWait.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <string>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Ref;

TESSALY2_DEFINE_CLASS_INFO(DialogHelp, &DialogKorvane::kClassInfo);

namespace {

constexpr int32_t kOpaque = 255;

tessaly2::Modifier* blockingFade(int32_t from, int32_t to)
{
    tessaly2::Modifier* fade = new tessaly2::ModifierFade(from, to, s_gameConstants.dialogFadeTime);
    fade->setOptions(fade->getOptions() | tessaly2::Modifier::blocking);
    return fade;
}

// The picture's steps reach the dialog through the tree rather than a
// pointer of their own, which could outlive it.
tessaly2::Modifier* loadPageStep()
{
    return new tessaly2::ModifierCallback([](GameNode* content) {
        for (GameNode* node = content; node; node = node->getParent()) {
            if (auto* dialog = tessaly2::kindCast<DialogHelp>(node)) {
                dialog->loadPage();
                return;
            }
        }
    });
}

} // namespace

DialogHelp::DialogHelp(tessaly2::Node& data) : DialogKorvane(data)
{
    m_content = tessaly2::kindCast<tessaly2::Sprite>(findComponent("SPRITE_CONTENT"));
    DialogKorvane* base = this;
    m_okButton = tessaly2::kindCast<tessaly2::Button>(bind("BUTTON_OK", base, &closeOnClick));
    m_previousButton = tessaly2::kindCast<tessaly2::Button>(bind("BUTTON_PREV", this, &onPrevious));
    m_nextButton = tessaly2::kindCast<tessaly2::Button>(bind("BUTTON_NEXT", this, &onNext));
}

DialogHelp::~DialogHelp() = default;

tessaly2::Object* DialogHelp::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogHelp>(entry);
}

int32_t DialogHelp::pageCount()
{
    return s_gameConstants.helpPageCount;
}

void DialogHelp::show()
{
    m_page = std::clamp(m_page, 0, std::max(pageCount() - 1, 0));
    // Until the first picture is in, the buttons already follow the page:
    // a click on previous then must not go before the first.
    updateNextButton();
    updatePreviousButton();
    DialogKorvane::show();
    fadeIn();
    // The first picture comes one fade time after the dialog's own fade-in.
    // Its wait runs on the picture, not on the dialog, so that a close
    // meanwhile is not held back by it.
    if (!m_content)
        return;
    m_content->clearModifiers();
    m_content->setAlpha(0);
    m_content->addModifier(new tessaly2::ModifierWait(2 * s_gameConstants.dialogFadeTime));
    m_content->addModifier(loadPageStep());
}

void DialogHelp::loadPage()
{
    if (m_content) {
        Ref<tessaly2::Object> picture;
        if (const tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance())
            picture = resources->getResource(kPagePrefix + std::to_string(m_page), kImageSection);
        m_content->setImage(tessaly2::kindCast<tessaly2::Surface>(picture.get()));
        m_content->addModifier(blockingFade(m_content->getAlpha(), kOpaque));
    }
    updateNextButton();
    updatePreviousButton();
}

void DialogHelp::onNext(DialogHelp* dialog, GameNode&)
{
    ++dialog->m_page;
    if (dialog->m_content)
        dialog->m_content->clearModifiers();
    dialog->fadeToPage();
    dialog->updateNextButton();
}

void DialogHelp::onPrevious(DialogHelp* dialog, GameNode&)
{
    --dialog->m_page;
    dialog->fadeToPage();
    dialog->updatePreviousButton();
}

void DialogHelp::fadeToPage()
{
    if (!m_content) {
        loadPage();
        return;
    }
    m_content->addModifier(blockingFade(kOpaque, 0));
    m_content->addModifier(loadPageStep());
}

void DialogHelp::updateNextButton()
{
    if (m_nextButton)
        m_nextButton->setEnabled(m_page < pageCount() - 1);
}

void DialogHelp::updatePreviousButton()
{
    if (m_previousButton)
        m_previousButton->setEnabled(m_page > 0);
}

} // namespace korvane
