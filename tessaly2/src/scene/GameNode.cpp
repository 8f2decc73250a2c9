#include "scene/GameNode.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"

#include <algorithm>
#include <utility>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(GameNode, &Object::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(GameNodeLayer, &GameNode::kClassInfo);

namespace {

// A list entry read as a list, or the shared empty one for any other kind.
const Vector& listAt(const Node& data, const char* key)
{
    Abstract* entry = data.getChild(key);
    return entry && entry->isVector() ? static_cast<const Vector&>(*entry) : DUMMY_VECTOR;
}

} // namespace

GameNode::GameNode(const Node& data)
{
    if (data.hasChild("name"))
        m_name = data.getValue("name")->toString();
    if (data.hasChild("tag"))
        m_tag = data.getValue("tag")->toInt();
    if (data.hasChild("x"))
        m_x = data.getValue("x")->toBoundedInt();
    if (data.hasChild("y"))
        m_y = data.getValue("y")->toBoundedInt();
    if (data.hasChild("suspended"))
        m_suspended = data.getValue("suspended")->toBool();
    if (data.hasChild("visible"))
        m_visible = data.getValue("visible")->toBool();
    // Only real nodes and modifiers are linked: an element of another kind
    // would otherwise be taken for one.
    for (const Ref<Abstract>& element : listAt(data, "children").children()) {
        if (GameNode* child = ObjectFactory::createObjectOfKind<GameNode>(*element))
            addChild(child);
    }
    for (const Ref<Abstract>& element : listAt(data, "modifiers").children()) {
        if (Modifier* modifier = ObjectFactory::createObjectOfKind<Modifier>(*element))
            addModifier(modifier, true);
    }
}

Object* GameNode::create(Abstract& entry)
{
    return createFromNode<GameNode>(entry);
}

GameNode::GameNode(const GameNode& other) : Object(other), m_x(other.getX()), m_y(other.getY()) {}

GameNode::~GameNode()
{
    if (m_parent) {
        // A node dies when nobody counts it, so the chain's holder is stale:
        // its release comes from zero and destroys nothing. A node that dies
        // while still counted (one not made with new) must not die twice.
        if (refCount() > 0)
            addRef();
        takeFromParent();
    }
    releaseSiblingChain(m_firstChild.get());
    // A modifier that someone else still holds must not point at a dead node.
    for (const Ref<Modifier>& modifier : m_modifiers)
        modifier->m_target = nullptr;
    for (Modifier* modifier : m_killedAnimations)
        modifier->m_target = nullptr;
    clearModifiers();
    clearAnimations();
}

void GameNode::setPosition(int32_t x, int32_t y)
{
    setX(x);
    setY(y);
}

bool GameNode::isSelfOrAncestorOf(const GameNode* node) const
{
    for (const GameNode* up = node; up; up = up->m_parent) {
        if (up == this)
            return true;
    }
    return false;
}

Ref<GameNode> GameNode::takeFromParent()
{
    Ref<GameNode> held;
    if (!m_parent)
        return held;
    Ref<GameNode>* link = &m_parent->m_firstChild;
    while (*link && link->get() != this)
        link = &(*link)->m_nextSibling;
    if (*link) {
        held = std::move(*link);
        *link = std::move(m_nextSibling);
    }
    m_parent = nullptr;
    m_nextSibling = nullptr;
    return held;
}

Ref<GameNode> GameNode::detachFromParent()
{
    setRemoved(false);
    if (m_parent)
        return takeFromParent();
    return Ref<GameNode>(this);
}

void GameNode::addChild(GameNode* child)
{
    if (!child || child->isSelfOrAncestorOf(this))
        return;
    child->setRemoved(false);
    // Moving keeps the chain's reference; a parentless child gains one.
    Ref<GameNode> held = child->m_parent ? child->takeFromParent() : Ref<GameNode>(child);
    child->m_parent = this;
    Ref<GameNode>* link = &m_firstChild;
    while (*link)
        link = &(*link)->m_nextSibling;
    *link = std::move(held);
    child->setRemoved(false);
}

void GameNode::insertBefore(GameNode* sibling)
{
    if (!sibling || !sibling->m_parent || m_nextSibling == sibling || isSelfOrAncestorOf(sibling))
        return;
    setRemoved(false);
    Ref<GameNode> held = m_parent ? takeFromParent() : Ref<GameNode>(this);
    GameNode* const parent = sibling->m_parent;
    m_parent = parent;
    setRemoved(false);
    Ref<GameNode>* link = &parent->m_firstChild;
    while (*link && link->get() != sibling)
        link = &(*link)->m_nextSibling;
    m_nextSibling = std::move(*link);
    *link = std::move(held);
}

void GameNode::releaseSiblingChain(GameNode* first)
{
    if (!first)
        return;
    // A parentless node stands in no chain: the caller's reference goes.
    if (!first->m_parent) {
        first->release();
        return;
    }
    // Cut before `first`; the holder of the cut-off part comes with it.
    Ref<GameNode>* link = &first->m_parent->m_firstChild;
    while (*link && link->get() != first)
        link = &(*link)->m_nextSibling;
    Ref<GameNode> chain = std::move(*link);
    // Reverse in place so the last goes first, without recursion.
    Ref<GameNode> reversed;
    while (chain) {
        Ref<GameNode> next = std::move(chain->m_nextSibling);
        chain->m_nextSibling = std::move(reversed);
        reversed = std::move(chain);
        chain = std::move(next);
    }
    while (reversed) {
        Ref<GameNode> node = std::move(reversed);
        reversed = std::move(node->m_nextSibling);
        node->m_parent = nullptr;
    }
}

void GameNode::draw(Canvas& canvas)
{
    if (!isVisible() || isRemoved())
        return;
    const Rect* const clip = getClipRect();
    Rect inheritedClip;
    if (clip) {
        inheritedClip = *canvas.getClip();
        canvas.setClip(clip->x + canvas.getOriginX(), clip->y + canvas.getOriginY(), clip->w, clip->h);
    }
    drawSelf(canvas);
    if (m_firstChild) {
        const int32_t originX = canvas.getOriginX();
        const int32_t originY = canvas.getOriginY();
        canvas.setOrigin(originX + getX(), originY + getY());
        for (GameNode* child = m_firstChild.get(); child; child = child->getNextSibling())
            child->draw(canvas);
        canvas.setOrigin(originX, originY);
    }
    if (clip)
        canvas.setClip(inheritedClip);
}

int32_t GameNode::getParentOffsetX() const
{
    int32_t offset = 0;
    for (const GameNode* up = m_parent; up; up = up->m_parent)
        offset += up->getX();
    return offset;
}

int32_t GameNode::getParentOffsetY() const
{
    int32_t offset = 0;
    for (const GameNode* up = m_parent; up; up = up->m_parent)
        offset += up->getY();
    return offset;
}

Modifier* GameNode::addModifier(Modifier* modifier, bool append)
{
    if (!modifier)
        return nullptr;
    modifier->setTreeManaged(false);
    if (std::find(m_modifiers.begin(), m_modifiers.end(), modifier) != m_modifiers.end())
        return modifier;
    if (append)
        m_modifiers.push_back(modifier);
    else
        m_modifiers.insert(m_modifiers.begin(), modifier);
    modifier->setTarget(this);
    return modifier;
}

void GameNode::clearModifiers()
{
    // Emptied first: a release may run code that looks at this list.
    std::vector<Ref<Modifier>> released;
    released.swap(m_modifiers);
    for (Ref<Modifier>& modifier : released)
        modifier = nullptr;
}

void GameNode::runModifiers(int32_t elapsedMs)
{
    // A modifier's update may release this node's last other holder; an
    // uncounted node cannot be released, so only a counted one is held.
    Ref<GameNode> keepAlive = refCount() > 0 ? this : nullptr;
    update(elapsedMs);
    size_t index = 0;
    while (index < m_modifiers.size()) {
        Ref<Modifier> modifier = m_modifiers[index];
        modifier->update(elapsedMs);
        // The update may have cleared, extended or reordered the list: find
        // the modifier again. When it has gone, carry on with whatever now
        // stands at its old place.
        if (!findModifier(modifier.get(), index))
            continue;
        if (modifier->isFinished()) {
            if (modifier->hasOption(Modifier::removeTargetWhenDone)) {
                setRemoved(true);
                if (!findModifier(modifier.get(), index))
                    continue;
            }
            const bool dropEarlier = modifier->hasOption(Modifier::dropEarlier);
            const size_t from = dropEarlier ? 0 : index;
            const size_t count = dropEarlier ? index + 1 : 1;
            // Erased before each release, which may run code that looks at the list.
            for (size_t n = 0; n < count; ++n) {
                Ref<Modifier> dropped = std::move(m_modifiers[from]);
                m_modifiers.erase(m_modifiers.begin() + static_cast<std::ptrdiff_t>(from));
                dropped = nullptr;
                if (n + 1 < count && from >= m_modifiers.size())
                    break;
            }
            index = from;
        } else if (modifier->hasOption(Modifier::blocking)) {
            return;
        } else {
            ++index;
        }
    }
}

bool GameNode::findModifier(const Modifier* modifier, size_t& index) const
{
    const auto found = std::find(m_modifiers.begin(), m_modifiers.end(), modifier);
    if (found == m_modifiers.end())
        return false;
    index = static_cast<size_t>(found - m_modifiers.begin());
    return true;
}

bool GameNode::addAnimation(Modifier* modifier)
{
    if (!modifier || std::find(m_animations.begin(), m_animations.end(), modifier) != m_animations.end())
        return false;
    m_animations.push_back(modifier);
    return true;
}

void GameNode::killAnimationsUpTo(Modifier* modifier)
{
    const auto found = std::find(m_animations.begin(), m_animations.end(), modifier);
    if (found == m_animations.end()) {
        for (Modifier* animation : m_animations)
            animation->setDead(true);
        return;
    }
    const auto end = found + 1;
    for (auto it = m_animations.begin(); it != end; ++it) {
        (*it)->setDead(true);
        m_killedAnimations.push_back(*it);
    }
    m_animations.erase(m_animations.begin(), end);
}

void GameNode::clearAnimations()
{
    std::vector<Modifier*> leaving;
    leaving.swap(m_animations);
    for (Modifier* modifier : leaving) {
        modifier->m_target = nullptr;
        modifier->removeFromTree();
    }
}

void GameNode::forgetAnimation(Modifier* modifier)
{
    const auto found = std::find(m_animations.begin(), m_animations.end(), modifier);
    if (found != m_animations.end())
        m_animations.erase(found);
    std::erase(m_killedAnimations, modifier);
}

} // namespace tessaly2
