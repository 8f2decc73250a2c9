/*
 * Holds the image names and section read from a node and turns them into surfaces the first time
 * an image or its size is asked for. The paint-needed mark starts raised and drops after each
 * paint, while a derived kind does the actual painting in paintFrame.
 */
#include "scene/Painter.h"

#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/Canvas.h"
#include "graphics/Surface.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Painter, &Object::kClassInfo);

Painter::Painter(const Node& data)
{
    if (data.hasChild("section"))
        m_section = data.getValue("section")->toString();
    const Abstract* images = data.getChild("images");
    if (!images || !images->isVector())
        return;
    for (const Ref<Abstract>& entry : static_cast<const Vector&>(*images).children())
        m_imageNames.push_back(entry->isValue() ? static_cast<const Value&>(*entry).toString() : std::string());
}

void Painter::paint(Canvas& canvas)
{
    paintFrame(canvas);
    m_paintNeeded = false;
}

Surface* Painter::getImage(size_t index)
{
    if (!m_imagesLoaded) {
        // Set before the lookup, so it runs once: an image not found now stays null for this
        // painter.
        m_imagesLoaded = true;
        m_images.resize(m_imageNames.size());
        if (ResourceManager* resources = ResourceManager::instance()) {
            for (size_t n = 0; n < m_imageNames.size(); ++n) {
                if (!m_imageNames[n].empty())
                    m_images[n] = kindCast<Surface>(resources->getResource(m_imageNames[n], m_section).get());
            }
        }
    }
    return index < m_images.size() ? m_images[index].get() : nullptr;
}

int32_t Painter::getImageWidth(size_t index)
{
    // Goes through the virtual getImage, so a kind that overrides it gets sizes that match its own
    // images.
    const Surface* image = getImage(index);
    return image ? image->getWidth() : 0;
}

int32_t Painter::getImageHeight(size_t index)
{
    const Surface* image = getImage(index);
    return image ? image->getHeight() : 0;
}

} // namespace tessaly2
