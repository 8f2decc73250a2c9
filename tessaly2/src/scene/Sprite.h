#pragma once
// The drawable node: one frame of an image, placed by its anchor point,
// optionally clipped (with its subtree), stretched into a display rectangle,
// rotated and scaled about the anchor, with an opacity. Every visible element
// of a scene is one or derives from one. Changes to what it draws raise the
// dirty mark that buffered dialogs read; drawing lowers it. Game thread only.

#include "core/Ref.h"
#include "graphics/Geometry.h"
#include "graphics/Surface.h"
#include "scene/GameNode.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly2 {

// Where the anchor sits in the frame: the nine named places of a 3 x 3 grid,
// row by row, and an explicit point.
namespace SpriteAnchor {
enum : int32_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight, Explicit };
}

// How nextFrame behaves at either end of the frames.
enum class WrapStyle : int32_t { Once, Switch, Loop };

class Sprite : public GameNode {
    TESSALY2_CLASS_INFO
public:
    Sprite() = default;
    // The node's keys, then the sprite's (see the source for their order and
    // how a rebuilt frame layout overrides the frame keys).
    explicit Sprite(const Node& data);
    // Size and vertical frame layout from the image (none allowed).
    Sprite(Point position, Surface* image);
    // No image; the anchor offset follows the size.
    Sprite(Point position, Size size);
    // Its own copies of the rectangles, the same image; shows the source's
    // frame in a vertical layout of its frame count.
    Sprite(const Sprite& other);
    ~Sprite() override;

    // The factory's creator for "Sprite".
    static Object* create(Abstract& entry);

    // Re-place the display rectangle, so that the anchor stays put.
    void setX(int32_t x) override;
    void setY(int32_t y) override;
    void setRemoved(bool removed) override;
    void setVisible(bool visible) override;
    const Rect* getClipRect() const override { return m_clipRect ? &*m_clipRect : nullptr; }

    // The natural size of one frame; recompute a named anchor and re-place
    // the display rectangle. They do not mark the sprite dirty.
    virtual void setWidth(int32_t width);
    virtual void setHeight(int32_t height);
    virtual void setSize(int32_t width, int32_t height);
    // Shows frame n of the layout: the frame rectangle moved n frame steps.
    // Does nothing before a layout exists; n is not checked against the count.
    virtual void setCurrentFrame(int32_t frame);
    // Radians; marks dirty even when unchanged.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return m_rotation; }
    virtual void setScale(float scale) { m_scale = scale; }
    virtual float getScale() const { return m_scale; }
    // Cuts the image (or, without one, the sprite's own size) into `count`
    // equal frames side by side or stacked, and shows frame 0. A negative
    // count keeps the current one; a count below 1 means 1.
    virtual void setFrameLayout(int32_t count, bool horizontal);
    // An empty text removes the tooltip.
    virtual void setTooltip(const std::wstring& tooltip) { m_tooltip = tooltip; }
    // Screen coordinates against the natural frame; rotation, scale, display
    // and clip rectangles are not considered.
    virtual bool hitTest(int32_t x, int32_t y) const;
    virtual Surface* getImage() const { return m_image.get(); }
    virtual Surface* getSurface() const { return m_image.get(); }
    virtual void setImage(Surface* image);
    virtual void setAlpha(int32_t alpha);
    virtual void setColor(int32_t color);

    void setAnchor(int32_t type);
    // The explicit anchor: the point of the frame, from its top-left corner,
    // that sits at the node's position.
    void setAnchorPoint(float x, float y);
    int32_t getAnchor() const { return m_anchorType; }
    PointF getAnchorPoint() const { return m_anchor; }
    // One step by the wrap style and direction (the frame modifier's step).
    void nextFrame();

    // Each is made on first use; marks dirty when made or changed.
    void setFrameRect(Rect rect);
    void setSourceRect(Rect rect);
    // In the parent's coordinates; clips the sprite and its subtree.
    void setClipRect(Rect rect);
    void setDisplayRect(Rect rect);
    // Back to unclipped or to the natural size; marks dirty when one existed.
    void clearClipRect();
    void clearDisplayRect();
    const Rect* getFrameRect() const { return m_frameRect ? &*m_frameRect : nullptr; }
    const Rect* getSourceRect() const { return m_sourceRect ? &*m_sourceRect : nullptr; }
    const Rect* getDisplayRect() const { return m_displayRect ? &*m_displayRect : nullptr; }
    // Shown stretched to this width (or height) with the anchor kept in
    // place; makes the display rectangle when there is none.
    void setDisplayWidth(int32_t width);
    void setDisplayHeight(int32_t height);
    void sizeFromImage();

    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    Size getSize() const { return {m_width, m_height}; }
    int32_t getCurrentFrame() const { return m_currentFrame; }
    int32_t getFrameCount() const { return m_frameCount; }
    // Stored without a new layout; below 1 means 1.
    void setFrameCount(int32_t count);
    Point getFrameStep() const { return m_frameStep; }
    void setFrameStep(Point step) { m_frameStep = step; }
    bool isReverse() const { return m_reverse; }
    void setReverse(bool reverse) { m_reverse = reverse; }
    WrapStyle getWrapStyle() const { return m_wrapStyle; }
    void setWrapStyle(WrapStyle style) { m_wrapStyle = style; }
    int32_t getAlpha() const { return m_alpha; }
    int32_t getColor() const { return m_color; }
    bool isSmooth() const { return m_smooth; }
    void setSmooth(bool smooth) { m_smooth = smooth; }
    const std::wstring& getTooltip() const { return m_tooltip; }
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }

protected:
    // The current frame at (x, y) less the rounded anchor, in the canvas's
    // origin; clears the dirty mark.
    void drawSelf(Canvas& canvas) override;

private:
    void updateAnchorOffset();
    // Stores `rect` in `slot`, marking dirty when it is new or differs.
    void storeRect(std::optional<Rect>& slot, Rect rect);

    int32_t m_currentFrame = 0;
    bool m_dirty = true;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::optional<Rect> m_frameRect;
    std::optional<Rect> m_sourceRect;
    std::optional<Rect> m_clipRect;
    std::optional<Rect> m_displayRect;
    float m_rotation = 0.0f;
    float m_scale = 1.0f;
    int32_t m_frameCount = 1;
    Point m_frameStep;
    bool m_reverse = false;
    WrapStyle m_wrapStyle = WrapStyle::Loop;
    Ref<Surface> m_image;
    int32_t m_alpha = 255;
    int32_t m_color = 0;
    bool m_smooth = false;
    PointF m_anchor;
    int32_t m_anchorType = SpriteAnchor::TopLeft;
    std::wstring m_tooltip;
};

} // namespace tessaly2
