#pragma once
// A sprite that holds named components (buttons, labels, sprites, nested
// panels) under a plain container node, its own last child, and finds them
// again by name. The base of dialogs and scenes. The components draw as the
// panel's descendants, after the panel and its other children, placed
// relative to the panel. Game thread only.

#include "core/Ref.h"
#include "scene/Sprite.h"

#include <string>

namespace tessaly2 {

class Vector;

class Panel : public Sprite {
    TESSALY2_CLASS_INFO
public:
    // Empty: no image and no components yet.
    Panel();
    // The sprite's keys, then the container, then one component for each
    // element of "components" that the factory makes into a node.
    explicit Panel(const Node& data);
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;
    ~Panel() override;

    // The factory's creator for "Panel".
    static Object* create(Abstract& entry);

    // The first component of that exact name, depth first in child order:
    // a component marked removed is still found by its own name, but a
    // removed panel is not searched, nor is any component that is not a panel.
    virtual GameNode* findComponent(const std::string& name) const;
    // Moves the node from wherever it stands to the end of the components and
    // clears its removal mark.
    virtual void addComponent(GameNode* node);
    // Marks it removed; the scene's removal pass unlinks and releases it.
    virtual void removeComponent(GameNode* node);
    // Gives every sprite among the components, at any depth, the panel's clip
    // rectangle; nothing without one.
    virtual void applyClipToComponents();

    // Each element that the factory makes into a node becomes a component
    // through addComponent; a null result or one that is not a node is skipped.
    void createComponents(const Vector& elements);
    GameNode* getComponents() const { return m_components.get(); }

protected:
    // For a kind that overrides addComponent: the constructor runs Panel's
    // own, so such a kind creates its components itself, once built.
    enum class Components { Create, Defer };
    Panel(const Node& data, Components components);

private:
    void makeContainer();

    // Also held by the panel's child chain; kept here so that it can be found
    // among children read from data.
    Ref<GameNode> m_components;
};

} // namespace tessaly2
