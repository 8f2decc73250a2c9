#pragma once
// Paints the frame of a dialog from up to nine images: four corners, four
// edges and a centre. A dialog holds one, asks it which sizes the frame fits
// whole and lets it paint the dialog's background surface when the painter
// or the size changed, not every frame. `DialogPainter` is the kind the
// engine offers; the game's own painters derive from it. Game thread only.

#include "core/Object.h"
#include "core/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {

class Canvas;
class Node;
class Surface;

class Painter : public Object {
    TESSALY2_CLASS_INFO
public:
    // The image indexes of the frame's parts, as the "images" list orders them.
    static constexpr size_t kTopLeft = 0;
    static constexpr size_t kTop = 1;
    static constexpr size_t kTopRight = 2;
    static constexpr size_t kLeft = 3;
    static constexpr size_t kCentre = 4;
    static constexpr size_t kRight = 5;
    static constexpr size_t kBottomLeft = 6;
    static constexpr size_t kBottom = 7;
    static constexpr size_t kBottomRight = 8;

    Painter() = default;
    // Reads "section", the resource section of the images, and "images", a
    // list whose entries name the image resources by index; an empty name,
    // or an entry that is not a value, leaves its index without an image.
    explicit Painter(const Node& data);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Paints the frame over the whole of the canvas's surface, then clears
    // the paint-needed mark.
    void paint(Canvas& canvas);
    // The size that the frame fits with whole edge tiles, at least the one
    // asked for; a dialog takes it as its own.
    virtual int32_t adjustWidth(int32_t width) = 0;
    virtual int32_t adjustHeight(int32_t height) = 0;
    // The image at the index, or null: beyond the names, an empty name, or a
    // resource that is missing or no image. All are looked up on the first
    // call, so they come from the resources loaded by then.
    virtual Surface* getImage(size_t index);
    // Its size; a missing image counts as 0 by 0.
    int32_t getImageWidth(size_t index);
    int32_t getImageHeight(size_t index);

    // Raised when the painter is attached or its dialog's size changed.
    bool isPaintNeeded() const { return m_paintNeeded; }
    void setPaintNeeded(bool needed) { m_paintNeeded = needed; }
    const std::string& getSection() const { return m_section; }
    const std::vector<std::string>& getImageNames() const { return m_imageNames; }

protected:
    // What a kind paints; paint clears the mark around it.
    virtual void paintFrame(Canvas& canvas) = 0;

private:
    bool m_paintNeeded = true;
    bool m_imagesLoaded = false;
    std::string m_section;
    std::vector<std::string> m_imageNames;
    std::vector<Ref<Surface>> m_images;
};

} // namespace tessaly2
