/*
 * Builds the container node, fills it from the "components" list, and searches or clips what
 * stands under it. Every constructor makes the container before components are created, because
 * the other methods use m_components without a null check. Adding, removing and clipping leave the
 * panel dirty.
 */
#include "scene/Panel.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Vector.h"

#include <vector>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Panel, &Sprite::kClassInfo);

Panel::Panel()
{
    makeContainer();
}

Panel::Panel(const Node& data) : Panel(data, Components::Create) {}

Panel::Panel(const Node& data, Components components) : Sprite(data)
{
    makeContainer();
    if (components == Components::Create) {
        Abstract* list = data.getChild("components");
        if (list && list->isVector())
            createComponents(static_cast<const Vector&>(*list));
    }
}

Panel::~Panel() = default;

Object* Panel::create(Abstract& entry)
{
    return createFromNode<Panel>(entry);
}

void Panel::makeContainer()
{
    m_components = new GameNode;
    addChild(m_components.get());
    m_components->setRemoved(false);
}

void Panel::createComponents(const Vector& elements)
{
    for (const Ref<Abstract>& element : elements.children()) {
        if (GameNode* node = ObjectFactory::createObjectOfKind<GameNode>(*element)) {
            // The container's chain takes the reference.
            Ref<GameNode> made(node);
            addComponent(node);
        }
    }
}

GameNode* Panel::findComponent(const std::string& name) const
{
    for (GameNode* child = m_components->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getName() == name)
            return child;
        if (child->isRemoved())
            continue;
        // A nested panel is searched completely before its next sibling: with children A, a panel
        // holding "ok", and then a sibling "ok", the one inside A is returned.
        if (const Panel* panel = kindCast<Panel>(child)) {
            if (GameNode* found = panel->findComponent(name))
                return found;
        }
    }
    return nullptr;
}

void Panel::addComponent(GameNode* node)
{
    if (!node)
        return;
    // Moves it with its chain's reference; refuses the panel and its ancestors.
    m_components->addChild(node);
    setDirty(true);
}

void Panel::removeComponent(GameNode* node)
{
    if (!node)
        return;
    // The node stays linked here, so a caller walking the children can remove one without breaking
    // the walk.
    node->setRemoved(true);
    setDirty(true);
}

void Panel::applyClipToComponents()
{
    const Rect* clip = getClipRect();
    if (!clip)
        return;
    // Copied so that the rectangle stays the same whatever the setClipRect calls below do.
    const Rect rect = *clip;
    // An explicit stack: component trees come from data and may be deep.
    std::vector<GameNode*> pending;
    for (GameNode* child = m_components->getFirstChild(); child; child = child->getNextSibling())
        pending.push_back(child);
    while (!pending.empty()) {
        GameNode* node = pending.back();
        pending.pop_back();
        if (Sprite* sprite = kindCast<Sprite>(node))
            sprite->setClipRect(rect);
        // Children are pushed even when the node is no sprite, so sprites below a plain node are
        // reached too. The stack visits last children first, which is harmless as each sprite gets
        // the same rectangle.
        for (GameNode* child = node->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
    }
    setDirty(true);
}

} // namespace tessaly2
