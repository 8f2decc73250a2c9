#pragma once
// Where the game's picture shows in a client area of another size: as large
// as fits with its shape kept, centred, with black bands on the two sides
// where the shapes differ; the smooth scaling that draws it there; and the
// way back from a point of the client area to the picture's coordinates.

#include <cstdint>

namespace tessaly2::platform {

struct FrameRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
};

class WindowFit {
public:
    WindowFit() = default;
    WindowFit(int32_t pictureWidth, int32_t pictureHeight, int32_t clientWidth, int32_t clientHeight);

    // The picture shown pixel for pixel at 0, 0 (also when nothing is known).
    bool identity() const { return m_identity; }
    // The picture's place in the client area; empty when either is empty.
    const FrameRect& shown() const { return m_shown; }
    int32_t clientWidth() const { return m_clientWidth; }
    int32_t clientHeight() const { return m_clientHeight; }

    // A client point in the picture's coordinates: the picture pixel under
    // it. Not clamped: a point in a band lies outside the picture (below 0,
    // or at its width or height and past), where no control of the game is,
    // and a drag that crosses a band goes on without a jump.
    void toPicture(int32_t& x, int32_t& y) const;
    // The client pixels that depend on the picture's pixels in `changed`.
    FrameRect toClient(const FrameRect& changed) const;

    // Draws the client pixels of `area` (clipped to shown()) from the
    // picture (rows of its width), sampling between the four nearest picture
    // pixels, whether the picture is made larger or smaller. `client` is the
    // client area's top-left pixel, rows `clientPitch` bytes apart.
    void scale(const uint32_t* picture, uint32_t* client, int32_t clientPitch, const FrameRect& area) const;
    // Paints the bands black.
    void fillBands(uint32_t* client, int32_t clientPitch) const;

private:
    int32_t m_pictureWidth = 0;
    int32_t m_pictureHeight = 0;
    int32_t m_clientWidth = 0;
    int32_t m_clientHeight = 0;
    FrameRect m_shown;
    bool m_identity = true;
};

// The intersection of two rectangles; empty when they do not meet.
FrameRect intersect(const FrameRect& a, const FrameRect& b);

} // namespace tessaly2::platform
