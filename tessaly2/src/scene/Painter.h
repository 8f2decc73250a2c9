#pragma once
// Paints the frame of a dialog from up to nine images: four corners, four
// edges and a centre. A dialog holds one, asks it which sizes the frame fits
// whole and lets it paint the dialog's background surface when the painter
// or the size changed, not every frame. Kinds derive from it in the folders
// above and register their element names there. Game thread only.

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
    // The image indexes of the frame's parts.
    enum Part : size_t {
        topLeft,
        top,
        topRight,
        left,
        centre,
        right,
        bottomLeft,
        bottom,
        bottomRight,
    };

    Painter() = default;
    // Reads "section", the resource section of the images, and "images", a
    // list whose entries name the image resources by index; an empty name,
    // or an entry that is not a value, leaves its index without an image.
    explicit Painter(const Node& data);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Paints the frame over the whole of the canvas's surface, then clears
    // the needs-paint mark.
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
    int32_t imageWidth(size_t index);
    int32_t imageHeight(size_t index);

    // Raised when the painter is attached or its dialog's size changed.
    bool needsPaint() const { return m_needsPaint; }
    void setNeedsPaint(bool needsPaint) { m_needsPaint = needsPaint; }
    const std::string& getSection() const { return m_section; }
    const std::vector<std::string>& getImageNames() const { return m_imageNames; }

protected:
    virtual void paintFrame(Canvas& canvas) = 0;

private:
    bool m_needsPaint = true;
    bool m_imagesLoaded = false;
    std::string m_section;
    std::vector<std::string> m_imageNames;
    std::vector<Ref<Surface>> m_images;
};

} // namespace tessaly2
