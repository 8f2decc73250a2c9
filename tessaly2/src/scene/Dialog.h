#pragma once
// The window of the GUI: a panel with a frame painted by a painter or a
// background image, an optional buffer into which its components are drawn
// only when one of them changed, centring when shown, dragging with the
// mouse, and the input group through which it and its bound controls take
// events. Every scene and every dialog of the game is one. Game thread only.

#include "core/InputHandlerGroup.h"
#include "core/InputListener.h"
#include "core/Ref.h"
#include "scene/Callback.h"
#include "scene/Panel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace tessaly2 {

class Canvas;
class DialogOwner;
class Painter;
class Surface;

// Closes a dialog in the scene that caches it and drops it from that cache,
// but only while the cache holds this very dialog under its name: a question
// dialog is built anew for each question, and the old one, still fading out,
// must not take the new one with it. Two call shapes, so that the one name
// serves as a modifier's callback (the target) and as a control's handler
// (the owner given at binding, then the clicked control). A null node, one
// that is no dialog, or a dialog without owner is left alone. The dialog may
// be released by the call.
class DialogDisposer {
public:
    void operator()(GameNode* dialog) const;
    void operator()(GameNode* dialog, GameNode& source) const
    {
        (void)source;
        (*this)(dialog);
    }
};

class Dialog : public Panel, public InputListener {
    TESSALY2_CLASS_INFO
public:
    // What a control's event calls when bound with an owner.
    template <typename Owner>
    using OwnerHandler = std::function<void(Owner* owner, GameNode& source)>;

    static constexpr DialogDisposer dispose{};

    Dialog();
    // The panel's keys, then "movable", "usebuffer", "autoenlarge",
    // "autocenter", the painter ("painter" inline, else the top-level
    // definition "painterid" names), "minwidth" and "minheight", "background"
    // with "section"; see the source for how they combine.
    explicit Dialog(const Node& data);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    ~Dialog() override;

    // The factory's creator for "Dialog".
    static Object* create(Abstract& entry);

    // The asked size; with autoenlarge and a painter the natural size is the
    // painter's adjustment of it. Asks a redraw.
    void setWidth(int32_t width) override;
    void setHeight(int32_t height) override;
    void addComponent(GameNode* node) override;
    void removeComponent(GameNode* node) override;

    // Opened: centred on the display (the current input area) with
    // autocenter, member dispatch on, a redraw asked.
    virtual void show();
    // Closed: member dispatch off and any drag ended.
    virtual void hide();
    // Between show and hide. A dialog that is not open takes no event,
    // although it is its group's single listener.
    bool isOpen() const { return m_open; }

    // Binds the named component (Panel::findComponent) to call
    // handler(owner, control) and puts its input part at the front of the
    // group, by default the dialog's own. Returns the control, or null when
    // no component has the name or it is no control.
    template <typename Owner>
    GameNode* bind(const std::string& name, Owner* owner, std::type_identity_t<OwnerHandler<Owner>> handler)
    {
        return bind(name, owner, std::move(handler), m_inputGroup);
    }
    template <typename Owner>
    GameNode* bind(const std::string& name, Owner* owner, std::type_identity_t<OwnerHandler<Owner>> handler,
                   InputHandlerGroup& group)
    {
        return bindControl(findComponent(name), owner, std::move(handler), group);
    }
    // The same for a node in hand; any node that is no control is left alone.
    template <typename Owner>
    static GameNode* bindControl(GameNode* control, Owner* owner, std::type_identity_t<OwnerHandler<Owner>> handler,
                                 InputHandlerGroup& group)
    {
        Callback::Handler bound;
        if (handler)
            bound = [handler = std::move(handler)](void* boundOwner, GameNode& source) {
                handler(static_cast<Owner*>(boundOwner), source);
            };
        return bindCallback(control, owner, std::move(bound), group);
    }

    // Holds one reference; the new painter is marked to paint and the asked
    // size applied again. The same painter again changes nothing.
    void setPainter(Painter* painter);
    Painter* getPainter() const { return m_painter.get(); }
    // What the painter paints, or the dialog's image without one.
    void setBackground(Surface* background);
    Surface* getBackground() const { return m_background.get(); }
    // Rebuilds the dialog's image from the background (painted first when
    // the painter is marked or the size changed) and, with usebuffer, draws
    // the components into it; clears the redraw request.
    void renderBuffer();
    // Only the first half of that: the background painted when the painter
    // is marked or the size changed, which then requests a redraw.
    void paintBackground();
    // Sets the redraw request and, when it was clear, the dirty mark.
    void requestRedraw();
    bool isRedrawRequested() const { return m_redraw; }
    // A sprite among the components, at any depth but not inside a nested
    // dialog, whose dirty mark is set, shown or not: hiding one changes the
    // image as much as changing it.
    bool hasDirtyComponent() const;

    // Hides the component container from the tree drawing while set, since
    // the components are then drawn into the image.
    void setUseBuffer(bool useBuffer);
    bool getUseBuffer() const { return m_useBuffer; }
    void setAutoEnlarge(bool autoEnlarge);
    bool getAutoEnlarge() const { return m_autoEnlarge; }
    void setAutoCenter(bool autoCenter) { m_autoCenter = autoCenter; }
    bool getAutoCenter() const { return m_autoCenter; }
    void setMovable(bool movable) { m_movable = movable; }
    bool isMovable() const { return m_movable; }
    int32_t getAskedWidth() const { return m_askedWidth; }
    int32_t getAskedHeight() const { return m_askedHeight; }

    // Its members are the bound controls' input parts, then the dialog. The
    // dialog is also the single listener, so that while member dispatch is
    // off (hidden, or being dragged) the drag still sees its moves and release.
    InputHandlerGroup& getInputGroup() { return m_inputGroup; }
    // The scene that caches the dialog, which sets and clears it; not owned.
    DialogOwner* getOwner() const { return m_owner; }
    void setOwner(DialogOwner* owner) { m_owner = owner; }

    // Dragging; window coordinates. A press inside is taken once the
    // controls in front have declined it; a move never is.
    bool onMouseMove(int32_t x, int32_t y, uint32_t keyFlags) override;
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick) override;
    bool onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;

    // A press moves the dialog once the pointer is more than this far from
    // the press on either axis, so that a shaky click stays a click.
    static constexpr int32_t kDragThreshold = 3;
    enum class DragState { Idle, Pressed, Dragging };
    DragState getDragState() const { return m_dragState; }

protected:
    // Rebuilds the image when asked (or when a buffered component changed),
    // then draws it as a sprite.
    void drawSelf(Canvas& canvas) override;

private:
    // The untyped end of bindControl: the node's Callback, when it is a
    // control, takes owner and handler and joins the group.
    static GameNode* bindCallback(GameNode* control, void* owner, Callback::Handler handler, InputHandlerGroup& group);
    void initInputGroup();
    void readKeys(const Node& data);
    // The background's pixels in the picture the dialog shows; null when
    // the background is not 32-bit or memory runs out.
    Ref<Surface> copyBackground();
    void drawComponentsIntoBuffer();
    void clearComponentMarks();

    Ref<Canvas> m_bufferCanvas;
    Ref<Surface> m_background;
    // The last picture copyBackground made, drawn into again while it is shown.
    Ref<Surface> m_picture;
    Ref<Painter> m_painter;
    bool m_useBuffer = false;
    bool m_movable = false;
    bool m_autoEnlarge = true;
    bool m_autoCenter = false;
    bool m_redraw = false;
    bool m_open = false;
    // Set while the rebuilt image sets the natural size, which is no request.
    bool m_takingImage = false;
    DragState m_dragState = DragState::Idle;
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
    int32_t m_pressX = 0;
    int32_t m_pressY = 0;
    int32_t m_askedWidth = -1;
    int32_t m_askedHeight = -1;
    InputHandlerGroup m_inputGroup;
    DialogOwner* m_owner = nullptr; // not owned: the owner's cache holds the dialog
};

} // namespace tessaly2
