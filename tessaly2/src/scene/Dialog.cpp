#include "scene/Dialog.h"

#include "core/InputManager.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "display/ScreenSurfaces.h"
#include "graphics/MemorySurface32.h"
#include "graphics/Surface.h"
#include "scene/DialogLibrary.h"
#include "scene/DialogOwner.h"
#include "scene/Painter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Dialog, &Panel::kClassInfo, &InputListener::kClassInfo);

void DialogDisposer::operator()(GameNode* node) const
{
    Dialog* dialog = kindCast<Dialog>(node);
    if (!dialog || !dialog->getOwner())
        return;
    DialogOwner* owner = dialog->getOwner();
    if (owner->findCachedDialog(dialog->getName()) != dialog)
        return;
    // Copied and unlinked first: forgetting it may release the dialog.
    const std::string name = dialog->getName();
    owner->closeDialog(dialog);
    dialog->setOwner(nullptr);
    owner->forgetCachedDialog(name);
}

Dialog::Dialog()
{
    initInputGroup();
    m_askedWidth = getWidth();
    m_askedHeight = getHeight();
}

Dialog::Dialog(const Node& data) : Panel(data)
{
    initInputGroup();
    readKeys(data);
}

Dialog::~Dialog() = default;

Object* Dialog::create(Abstract& entry)
{
    return createFromNode<Dialog>(entry);
}

void Dialog::initInputGroup()
{
    m_inputGroup.add(this, false);
    m_inputGroup.setSingleListener(this);
    m_inputGroup.setMembersActive(false);
}

void Dialog::readKeys(const Node& data)
{
    // The sprite keys' size is what was asked until a key asks another, so a
    // painter set without "minwidth" or a background fits that size.
    m_askedWidth = getWidth();
    m_askedHeight = getHeight();
    if (data.hasChild("movable"))
        m_movable = data.getValue("movable")->toBool();
    if (data.hasChild("usebuffer"))
        setUseBuffer(data.getValue("usebuffer")->toBool());
    if (data.hasChild("autoenlarge"))
        setAutoEnlarge(data.getValue("autoenlarge")->toBool());
    if (data.hasChild("autocenter"))
        m_autoCenter = data.getValue("autocenter")->toBool();

    Abstract* definition = data.getChild("painter");
    if (!definition || !definition->isNode()) {
        definition = nullptr;
        // A name without a definition leaves the dialog without a painter.
        const DialogLibrary* library = DialogLibrary::instance();
        if (data.hasChild("painterid") && library)
            definition = library->findDefinition(data.getValue("painterid")->toString());
    }
    if (definition) {
        if (m_autoEnlarge && data.hasChild("minwidth"))
            setWidth(data.getValue("minwidth")->toBoundedInt());
        if (m_autoEnlarge && data.hasChild("minheight"))
            setHeight(data.getValue("minheight")->toBoundedInt());
        // Null for an element of another kind, which is thus ignored.
        setPainter(ObjectFactory::createObjectOfKind<Painter>(*definition));
    }

    if (data.hasChild("background")) {
        const std::string section = data.hasChild("section") ? data.getValue("section")->toString() : std::string();
        const ResourceManager* resources = ResourceManager::instance();
        Ref<Object> found =
            resources ? resources->getResource(data.getValue("background")->toString(), section) : nullptr;
        if (Surface* background = kindCast<Surface>(found.get())) {
            setBackground(background);
            setWidth(background->getWidth());
            setHeight(background->getHeight());
        }
    }
}

void Dialog::setWidth(int32_t width)
{
    if (m_takingImage) {
        Sprite::setWidth(width);
        return;
    }
    m_askedWidth = width;
    Sprite::setWidth(m_autoEnlarge && m_painter ? m_painter->adjustWidth(width) : width);
    requestRedraw();
}

void Dialog::setHeight(int32_t height)
{
    if (m_takingImage) {
        Sprite::setHeight(height);
        return;
    }
    m_askedHeight = height;
    Sprite::setHeight(m_autoEnlarge && m_painter ? m_painter->adjustHeight(height) : height);
    requestRedraw();
}

void Dialog::addComponent(GameNode* node)
{
    Panel::addComponent(node);
    requestRedraw();
}

void Dialog::removeComponent(GameNode* node)
{
    Panel::removeComponent(node);
    requestRedraw();
}

void Dialog::show()
{
    if (m_autoCenter) {
        if (const InputArea* display = InputArea::current())
            setPosition((display->getInputWidth() - getWidth()) / 2, (display->getInputHeight() - getHeight()) / 2);
    }
    m_open = true;
    m_inputGroup.setMembersActive(true);
    requestRedraw();
}

void Dialog::hide()
{
    m_open = false;
    m_inputGroup.setMembersActive(false);
    // A drag cut short by closing must not carry over to the next opening.
    m_dragState = DragState::Idle;
}

GameNode* Dialog::bindCallback(GameNode* node, void* owner, Callback::Handler handler, InputHandlerGroup& group)
{
    Callback* callback = Callback::of(node);
    if (!callback)
        return nullptr;
    callback->bind(owner, std::move(handler), group);
    return node;
}

void Dialog::setPainter(Painter* painter)
{
    if (painter == m_painter.get())
        return;
    m_painter = painter;
    if (m_painter)
        m_painter->setPaintNeeded(true);
    else
        requestRedraw();
    // Through the dialog's setters, so that the new painter's adjustment applies.
    Sprite::setSize(m_askedWidth, m_askedHeight);
    setDirty(true);
}

void Dialog::setBackground(Surface* background)
{
    if (background == m_background.get())
        return;
    m_background = background;
    requestRedraw();
}

void Dialog::setUseBuffer(bool useBuffer)
{
    if (useBuffer == m_useBuffer)
        return;
    m_useBuffer = useBuffer;
    getComponents()->setVisible(!useBuffer);
    requestRedraw();
}

void Dialog::setAutoEnlarge(bool autoEnlarge)
{
    if (autoEnlarge == m_autoEnlarge)
        return;
    m_autoEnlarge = autoEnlarge;
    Sprite::setSize(m_askedWidth, m_askedHeight);
}

void Dialog::requestRedraw()
{
    if (m_redraw)
        return;
    m_redraw = true;
    setDirty(true);
}

void Dialog::drawSelf(Canvas& canvas)
{
    if (m_useBuffer && hasDirtyComponent())
        requestRedraw();
    if (m_redraw || (m_painter && m_painter->isPaintNeeded()))
        renderBuffer();
    Sprite::drawSelf(canvas);
}

void Dialog::renderBuffer()
{
    paintBackground();
    // Without a background the dialog has no image of its own.
    if (!m_background || !m_redraw)
        return;
    const Ref<Surface> image = copyBackground();
    if (!image)
        return;
    // Sprite::setImage takes the natural size from the copy and keeps the
    // display rectangle's size; neither is a size asked of the dialog.
    m_takingImage = true;
    setImage(image.get());
    m_takingImage = false;
    m_bufferCanvas = image->createCanvas();
    if (m_useBuffer && m_bufferCanvas) {
        drawComponentsIntoBuffer();
        clearComponentMarks();
    }
    image->setModified(true);
    m_redraw = false;
}

void Dialog::paintBackground()
{
    if (!m_painter)
        return;
    const int32_t width = getWidth();
    const int32_t height = getHeight();
    if (!m_background || m_background->getWidth() != width || m_background->getHeight() != height) {
        m_background = createScreenSurface32(width, height);
        m_painter->setPaintNeeded(true);
    }
    if (m_background && m_painter->isPaintNeeded()) {
        Ref<Canvas> canvas = m_background->createCanvas();
        m_painter->paint(*canvas);
        m_redraw = true;
    }
}

Ref<Surface> Dialog::copyBackground()
{
    Surface& background = *m_background;
    SurfaceLock lock(background);
    if (!lock || background.bytesPerPixel() != 4)
        return nullptr;
    // The picture the dialog shows is drawn again in place while it is
    // still the one made here and nobody else holds it (this one, the
    // sprite's image and the buffer's canvas are the dialog's own links):
    // a new one a redraw would allocate and clear a whole picture, and a
    // buffered dialog redraws whenever a component changes.
    Ref<Surface> image = m_picture;
    const int32_t ownLinks = 3 + (m_bufferCanvas && m_bufferCanvas->getSurface() == image.get() ? 1 : 0);
    if (!image || image.get() != getImage() || image->refCount() != ownLinks ||
        image->getWidth() != background.getWidth() || image->getHeight() != background.getHeight()) {
        // Every pixel is copied over it, so it need not be cleared first.
        image = createScreenSurface32(background.getWidth(), background.getHeight(), !background.getPixels());
        if (!image)
            return nullptr;
        m_picture = image;
    } else {
        setDirty(true);
    }
    image->setFrameCount(background.getFrameCount());
    image->setPerPixelAlpha(background.hasPerPixelAlpha());
    if (background.getPixels()) {
        const size_t rowBytes = static_cast<size_t>(background.getWidth()) * 4;
        for (int32_t y = 0; y < background.getHeight(); ++y)
            std::memcpy(image->row32(y), background.row32(y), rowBytes);
    }
    return image;
}

void Dialog::drawComponentsIntoBuffer()
{
    Canvas& canvas = *m_bufferCanvas;
    GameNode* container = getComponents();
    // Where the tree drawing would put the components, relative to the image.
    const PointF anchor = getAnchorPoint();
    canvas.setOrigin(roundToInt(anchor.x) + container->getX(), roundToInt(anchor.y) + container->getY());
    for (GameNode* child = container->getFirstChild(); child; child = child->getNextSibling())
        child->draw(canvas);
    canvas.setOrigin(0, 0);
}

namespace {

// Every node below the container, depth first, without the descendants of a
// nested dialog (which keeps its own image), each passed to `visit` until it
// returns true.
template <typename Visit>
bool walkComponents(GameNode* container, const Visit& visit)
{
    std::vector<GameNode*> pending;
    for (GameNode* child = container->getFirstChild(); child; child = child->getNextSibling())
        pending.push_back(child);
    while (!pending.empty()) {
        GameNode* node = pending.back();
        pending.pop_back();
        if (visit(node))
            return true;
        if (kindCast<Dialog>(node))
            continue;
        for (GameNode* child = node->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
    }
    return false;
}

} // namespace

bool Dialog::hasDirtyComponent() const
{
    // Hidden and removed sprites count too: hiding or removing one changes
    // the image as much as changing one. Their marks are cleared with the
    // others when the image is rebuilt, so they cost one redraw, not one a frame.
    return walkComponents(getComponents(), [](GameNode* node) {
        const Sprite* sprite = kindCast<Sprite>(node);
        return sprite && sprite->isDirty();
    });
}

void Dialog::clearComponentMarks()
{
    walkComponents(getComponents(), [](GameNode* node) {
        if (Sprite* sprite = kindCast<Sprite>(node))
            sprite->setDirty(false);
        return false;
    });
}

bool Dialog::onLeftButtonDown(int32_t x, int32_t y, uint32_t, bool)
{
    if (!m_open || !hitTest(x, y))
        return false;
    if (m_movable) {
        m_pressX = m_lastX = x;
        m_pressY = m_lastY = y;
        m_dragState = DragState::Pressed;
    }
    return true;
}

bool Dialog::onMouseMove(int32_t x, int32_t y, uint32_t)
{
    if (m_dragState == DragState::Pressed &&
        (std::abs(x - m_pressX) > kDragThreshold || std::abs(y - m_pressY) > kDragThreshold)) {
        // The controls get nothing while the dialog moves under them; the
        // dialog, the group's single listener, still gets the moves.
        m_inputGroup.setMembersActive(false);
        m_dragState = DragState::Dragging;
    }
    if (m_dragState == DragState::Dragging) {
        setX(getX() + x - m_lastX);
        setY(getY() + y - m_lastY);
        m_lastX = x;
        m_lastY = y;
    }
    return false;
}

bool Dialog::onLeftButtonUp(int32_t x, int32_t y, uint32_t)
{
    switch (m_dragState) {
    case DragState::Pressed:
        m_dragState = DragState::Idle;
        return hitTest(x, y);
    case DragState::Dragging:
        m_inputGroup.setMembersActive(true);
        m_dragState = DragState::Idle;
        return true;
    case DragState::Idle:
        break;
    }
    return false;
}

} // namespace tessaly2
