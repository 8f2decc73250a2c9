#pragma once
// The geometry of blocks, lines and transformed blits, written once and
// shared by the 32-bit and 16-bit pixel code: each walker finds the pixels
// and hands them to a visitor that does the format's pixel work.

#include "core/Saturating.h"
#include "graphics/Geometry.h"
#include "graphics/Pixel.h"
#include "graphics/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace tessaly2 {

// Bresenham: every point once, end points included; ties (|dx| = |dy|)
// step along x.
template <typename Plot>
void walkLine(Point a, Point b, Plot&& plot)
{
    const auto [x1, y1] = a;
    const auto [x2, y2] = b;
    const int32_t adx = std::abs(x2 - x1);
    const int32_t ady = std::abs(y2 - y1);
    const int32_t sx = x2 >= x1 ? 1 : -1;
    const int32_t sy = y2 >= y1 ? 1 : -1;
    int32_t x = x1;
    int32_t y = y1;
    if (adx < ady) {
        int32_t e = 2 * adx - ady;
        while (y != y2) {
            plot(x, y);
            if (e >= 0) {
                x += sx;
                e -= 2 * ady;
            }
            y += sy;
            e += 2 * adx;
        }
    } else {
        int32_t e = 2 * ady - adx;
        while (x != x2) {
            plot(x, y);
            if (e >= 0) {
                y += sy;
                e -= 2 * adx;
            }
            x += sx;
            e += 2 * ady;
        }
    }
    plot(x, y);
}

// One axis of the anti-aliased line, with a the major and b the minor
// coordinate: a steps by whole pixels from trunc(a1 + 0.5) to
// trunc(a2 + 0.5), b by the slope g from the matching point on the line.
// Calls emit(a, trunc(b), fraction of b, g) for each step whose pixel lies
// inside the surface, row and column 0 excluded.
template <typename Emit>
void walkSmoothAxis(float a1, float b1, float a2, float b2, int32_t aLimit, int32_t bLimit, Emit&& emit)
{
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const float g = (b2 - b1) / (a2 - a1);
    const auto first = static_cast<int32_t>(a1 + 0.5f);
    const auto last = static_cast<int32_t>(a2 + 0.5f);
    float b = b1 + g * (static_cast<float>(first) - a1) + g;
    for (int32_t a = first; a <= last; ++a) {
        const auto ib = static_cast<int32_t>(b);
        const float f = b - static_cast<float>(ib);
        if (a < aLimit && ib < bLimit && a > 0 && ib > 0)
            emit(a, ib, f, g);
        b += g;
    }
}

// The anti-aliased line: two pixels across the minor axis share each step's
// coverage, handed to blend(x, y, alpha). Column 0 and row 0 of the surface
// are never written, nor anything outside it. A line of no length draws
// nothing.
template <typename Blend>
void walkSmoothLine(Size surface, PointF a, PointF b, Blend&& blend)
{
    const int32_t width = surface.w;
    const int32_t height = surface.h;
    const auto [x1, y1] = a;
    const auto [x2, y2] = b;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f && dy == 0.0f)
        return;
    const auto near = [](float f) { return static_cast<int32_t>((1.0f - f) * 255.0f); };
    const auto far = [](float f) { return static_cast<int32_t>(f * 255.0f); };
    if (std::fabs(dx) > std::fabs(dy)) {
        walkSmoothAxis(x1, y1, x2, y2, width, height, [&](int32_t x, int32_t iy, float f, float) {
            blend(x, iy, near(f));
            if (iy + 1 < height)
                blend(x, iy + 1, far(f));
        });
        return;
    }
    walkSmoothAxis(y1, x1, y2, x2, height, width, [&](int32_t y, int32_t ix, float f, float g) {
        // A slope between 0 and 1 shares the step with the pixel to the left.
        if (g > 0.0f && g < 1.0f) {
            if (ix - 1 > 0)
                blend(ix - 1, y, near(f));
            blend(ix, y, far(f));
        } else {
            blend(ix, y, near(f));
            if (ix + 1 < width)
                blend(ix + 1, y, far(f));
        }
    });
}

// The part of a source rectangle that lies on its surface, as half-open
// ranges: every sample of a transformed blit is taken from inside it.
struct SampleArea {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;

    bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
};

inline SampleArea sampleArea(Rect source, Size surface)
{
    const auto clampTo = [](int64_t v, int32_t limit) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, limit)); };
    return {clampTo(source.x, surface.w), clampTo(source.y, surface.h),
            clampTo(int64_t{source.x} + source.w, surface.w), clampTo(int64_t{source.y} + source.h, surface.h)};
}

// Row addresses of a locked surface held by value: y x pitch bytes from the
// first row, so that the loops keep them in registers.
template <typename Pixel>
struct PixelRows {
    uint8_t* base;
    ptrdiff_t pitch;

    PixelRows(void* pixels, int32_t pitchBytes) : base(static_cast<uint8_t*>(pixels)), pitch(pitchBytes) {}
    Pixel* operator[](int32_t y) const { return reinterpret_cast<Pixel*>(base + static_cast<ptrdiff_t>(y) * pitch); }
};

template <typename Pixel>
bool isPixelFormat(const Surface& surface)
{
    return surface.bytesPerPixel() == static_cast<int32_t>(sizeof(Pixel));
}

// plot(pixel) for each pixel of the area, written back; nothing when the
// surface is of another format or cannot be locked.
template <typename Pixel, typename Plot>
void eachPixel(Surface& surface, Rect area, Plot&& plot)
{
    const auto [x, y, w, h] = area;
    if (w <= 0 || h <= 0 || !isPixelFormat<Pixel>(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    for (int32_t j = 0; j < h; ++j) {
        Pixel* row = surface.row<Pixel>(y + j) + x;
        for (int32_t i = 0; i < w; ++i)
            row[i] = plot(row[i]);
    }
}

// row(target row, source row, j) for each row j of the source rectangle
// `from` put at `to` of the target, the rows starting at the block's first
// pixel; nothing when either surface is of another format or cannot be
// locked.
template <typename Pixel, typename Row>
void eachBlockRow(Surface& source, Rect from, Surface& target, Point to, Row&& row)
{
    const auto [sx, sy, w, h] = from;
    const auto [x, y] = to;
    if (w <= 0 || h <= 0 || !isPixelFormat<Pixel>(source) || !isPixelFormat<Pixel>(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source, SurfaceLock::Reading);
    if (!targetLock || !sourceLock)
        return;
    const PixelRows<Pixel> targetRows(target.getPixels(), target.getPitch());
    const PixelRows<const Pixel> sourceRows(source.getPixels(), source.getPitch());
    for (int32_t j = 0; j < h; ++j)
        row(targetRows[y + j] + x, sourceRows[sy + j] + sx, j);
}

// One source position of a transformed blit: the sample (u, v) and the
// 12.20 fixed-point coordinates it came from, for bilinear weights.
struct Sample {
    int32_t u;
    int32_t v;
    uint32_t fixedU;
    uint32_t fixedV;
};

// The walkers below hand over one target row at a time, so that the pixel
// code finds its row addresses once per row and its inner loop holds
// nothing but the stepping and the pixel work. Their fields are copied into
// locals before the loops: a pixel store may alias any 32-bit field read
// through a reference, which would reload it on every pixel.

// One row of a rotated blit: target pixels tx0 <= tx < tx0 + count of row
// ty. U and V start at (fixedU, fixedV) and step by (dC, -dS) per column;
// a pixel is drawn only where (U >> 20, V >> 20) lies in [uLow, uHigh) x
// [vLow, vHigh), the sample area less (sx, sy).
struct RotatedRow {
    int32_t ty;
    int32_t tx0;
    int32_t count;
    uint32_t fixedU;
    uint32_t fixedV;
    uint32_t dC;
    uint32_t dS;
    int32_t sx;
    int32_t sy;
    int32_t uLow;
    int32_t uHigh;
    int32_t vLow;
    int32_t vHigh;
};

// The pixels first <= i < last of a row where low <= (start + i x step) >> 20
// < high, the sum taken as 32-bit hardware forms it. Within a row whose sums
// never leave the 32-bit range they step monotonically, and these pixels
// are one run; false when the sums wrap inside the row.
struct PixelSpan {
    int32_t first = 0;
    int32_t last = 0;
};

inline bool spanWithin(uint32_t start, int64_t step, int32_t count, int32_t low, int32_t high, PixelSpan& span)
{
    const int64_t s0 = static_cast<int32_t>(start);
    const int64_t sEnd = s0 + step * (count - 1);
    if (count <= 0 || sEnd < INT32_MIN || sEnd > INT32_MAX) {
        span = {};
        return count <= 0;
    }
    // U >> 20 >= low is U >= low x 2^20, and U >> 20 < high is U < high x 2^20.
    const int64_t lowEdge = int64_t{low} * 1048576;
    const int64_t highEdge = int64_t{high} * 1048576;
    const auto floorDiv = [](int64_t a, int64_t b) { return a / b - (a % b != 0 && a < 0 ? 1 : 0); };
    int64_t first = 0, last = count;
    if (step == 0) {
        if (s0 < lowEdge || s0 >= highEdge)
            last = 0;
    } else if (step > 0) {
        first = std::max<int64_t>(first, -floorDiv(s0 - lowEdge, step));
        last = std::min<int64_t>(last, -floorDiv(s0 - highEdge, step));
    } else {
        first = std::max<int64_t>(first, floorDiv(s0 - highEdge, -step) + 1);
        last = std::min<int64_t>(last, floorDiv(s0 - lowEdge, -step) + 1);
    }
    span = first < last ? PixelSpan{static_cast<int32_t>(first), static_cast<int32_t>(last)} : PixelSpan{};
    return true;
}

// The pixels of a rotated row whose sample lies in [uLow, uHigh - uInset) x
// [vLow, vHigh - vInset); false when the row's steps wrap and each pixel
// must be tested.
inline bool rotatedSpan(const RotatedRow& row, int32_t uInset, int32_t vInset, PixelSpan& span)
{
    PixelSpan across, down;
    if (!spanWithin(row.fixedU, static_cast<int32_t>(row.dC), row.count, row.uLow, row.uHigh - uInset, across) ||
        !spanWithin(row.fixedV, -int64_t{static_cast<int32_t>(row.dS)}, row.count, row.vLow, row.vHigh - vInset, down))
        return false;
    span = {std::max(across.first, down.first), std::min(across.last, down.last)};
    if (span.first >= span.last)
        span = {};
    return true;
}

// The sample of pixel tx0 + i of a rotated row.
inline Sample sampleAt(const RotatedRow& row, int32_t i)
{
    const uint32_t fu = row.fixedU + static_cast<uint32_t>(i) * row.dC;
    const uint32_t fv = row.fixedV - static_cast<uint32_t>(i) * row.dS;
    return {(static_cast<int32_t>(fu) >> 20) + row.sx, (static_cast<int32_t>(fv) >> 20) + row.sy, fu, fv};
}

// Calls sample(i, Sample) for each pixel first <= i < last of the row, all
// of which sample inside the source rectangle.
template <typename Visit>
inline void forEachSampleIn(const RotatedRow& row, int32_t first, int32_t last, Visit&& sample)
{
    const int32_t sx = row.sx, sy = row.sy;
    const uint32_t dC = row.dC, dS = row.dS;
    const Sample start = sampleAt(row, first);
    uint32_t fu = start.fixedU;
    uint32_t fv = start.fixedV;
    for (int32_t i = first; i < last; ++i, fu += dC, fv -= dS)
        sample(i, Sample{(static_cast<int32_t>(fu) >> 20) + sx, (static_cast<int32_t>(fv) >> 20) + sy, fu, fv});
}

// Calls sample(i, Sample) for each pixel tx0 + i of the row that samples
// inside the source rectangle.
template <typename Visit>
inline void forEachSample(const RotatedRow& row, Visit&& sample)
{
    if (PixelSpan span; rotatedSpan(row, 0, 0, span)) {
        forEachSampleIn(row, span.first, span.last, sample);
        return;
    }
    const int32_t count = row.count, sx = row.sx, sy = row.sy;
    const int32_t uLow = row.uLow, uHigh = row.uHigh, vLow = row.vLow, vHigh = row.vHigh;
    const uint32_t dC = row.dC, dS = row.dS;
    uint32_t fu = row.fixedU;
    uint32_t fv = row.fixedV;
    for (int32_t i = 0; i < count; ++i, fu += dC, fv -= dS) {
        const int32_t iu = static_cast<int32_t>(fu) >> 20;
        const int32_t iv = static_cast<int32_t>(fv) >> 20;
        if (iu >= uLow && iu < uHigh && iv >= vLow && iv < vHigh)
            sample(i, Sample{iu + sx, iv + sy, fu, fv});
    }
}

// Rotated and scaled blit geometry. The point `centre` of the source
// rectangle (which starts at `from`) lands on to + centre and the image
// turns about it; the target box is that of the whole source surface
// turned, clipped. Calls visitRow(RotatedRow) for each row of the box.
// Integer steps wrap as 32-bit hardware arithmetic does.
template <typename VisitRow>
void walkRotated(const SampleArea& area, Point from, Size sourceSize, Rect clip, Point to, Point centre, double angle,
                 double scale, VisitRow&& visitRow)
{
    if (area.isEmpty())
        return;
    const auto [sx, sy] = from;
    const auto [sourceWidth, sourceHeight] = sourceSize;
    const auto [x, y] = to;
    const auto [cx, cy] = centre;
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    const auto c = static_cast<float>(cosA * scale);
    const auto s = static_cast<float>(-sinA * scale);
    const double x0 = double(x) + cx - std::trunc((cx * cosA - cy * sinA) * scale);
    const double y0 = double(y) + cy - std::trunc((cy * cosA + cx * sinA) * scale);

    const auto fx0 = static_cast<float>(x0);
    const auto fy0 = static_cast<float>(y0);
    float minX = 2147483648.0f, minY = 2147483648.0f;
    float maxX = -2147483648.0f, maxY = -2147483648.0f;
    const float corners[4][2] = {{0.0f, 0.0f},
                                 {float(sourceWidth), 0.0f},
                                 {0.0f, float(sourceHeight)},
                                 {float(sourceWidth), float(sourceHeight)}};
    for (const auto& corner : corners) {
        const float px = fx0 + corner[0] * c + corner[1] * s;
        const float py = fy0 + corner[1] * c - corner[0] * s;
        if (px < minX)
            minX = px;
        if (px > maxX)
            maxX = px;
        if (py < minY)
            minY = py;
        if (py > maxY)
            maxY = py;
    }
    const int32_t left = saturateToInt32(std::trunc(minX));
    const int32_t top = saturateToInt32(std::trunc(minY));
    const int32_t boxWidth = saturateToInt32(std::trunc(maxX - minX));
    const int32_t boxHeight = saturateToInt32(std::trunc(maxY - minY));
    const Rect box = Rect{left, top, boxWidth, boxHeight}.intersected(clip);
    if (box.isEmpty())
        return;

    // U >> 20 lies in [-2048, 2048), so bounds clamped to just outside that
    // range test the same as the 64-bit sums u = (U >> 20) + sx would.
    const auto relative = [](int64_t bound) { return static_cast<int32_t>(std::clamp<int64_t>(bound, -2049, 2048)); };
    RotatedRow row{};
    row.tx0 = box.x;
    row.count = box.w;
    row.dC = static_cast<uint32_t>(wrapToInt32(cosA / scale * 1048576.0));
    row.dS = static_cast<uint32_t>(wrapToInt32(sinA / scale * 1048576.0));
    row.sx = sx;
    row.sy = sy;
    row.uLow = relative(int64_t{area.x0} - sx);
    row.uHigh = relative(int64_t{area.x1} - sx);
    row.vLow = relative(int64_t{area.y0} - sy);
    row.vHigh = relative(int64_t{area.y1} - sy);
    const uint32_t ox = static_cast<uint32_t>(box.x) - static_cast<uint32_t>(wrapToInt32(x0));
    const uint32_t oy = static_cast<uint32_t>(box.y) - static_cast<uint32_t>(wrapToInt32(y0));
    row.fixedU = ox * row.dC + oy * row.dS;
    row.fixedV = oy * row.dC - ox * row.dS;
    const int32_t bottom = box.y + box.h;
    for (row.ty = box.y; row.ty < bottom; ++row.ty) {
        visitRow(static_cast<const RotatedRow&>(row));
        row.fixedU += row.dS;
        row.fixedV += row.dC;
    }
}

// One row of a stretched blit: target pixels tx0 <= tx < tx0 + count of row
// ty, all sampled from source row v (fixedV its 12.20 position, taken as
// unsigned). U starts at fixedU and steps by stepX; the column u = U >> 20
// is clamped to [uFirst, uLast].
struct StretchedRow {
    int32_t ty;
    int32_t tx0;
    int32_t count;
    int32_t v;
    uint32_t fixedV;
    uint32_t fixedU;
    uint32_t stepX;
    int32_t uFirst;
    int32_t uLast;
};

// Calls column(i, u, U) for each pixel tx0 + i of the row.
template <typename Visit>
inline void forEachColumn(const StretchedRow& row, Visit&& column)
{
    const int32_t count = row.count, uFirst = row.uFirst, uLast = row.uLast;
    const uint32_t stepX = row.stepX;
    uint32_t fu = row.fixedU;
    for (int32_t i = 0; i < count; ++i, fu += stepX)
        column(i, std::clamp(static_cast<int32_t>(fu) >> 20, uFirst, uLast), fu);
}

// Stretched blit geometry: the source rectangle `from` scaled onto the
// target rectangle `to`, clipped, in 12.20 fixed point. Samples are clamped
// to the source rectangle on its surface, so rounding in the steps can
// never reach past it. Calls visitRow(StretchedRow) for each row.
template <typename VisitRow>
void walkStretched(const SampleArea& area, Rect from, Rect to, Rect clip, VisitRow&& visitRow)
{
    const auto [sx, sy, sw, sh] = from;
    const auto [x, y, w, h] = to;
    if (area.isEmpty() || w <= 0 || h <= 0)
        return;
    const Rect box = to.intersected(clip);
    if (box.isEmpty())
        return;
    const auto stepX = static_cast<uint32_t>(wrapToInt32(std::nearbyint(float(sw) / float(w) * 1048576.0f)));
    const auto stepY = static_cast<uint32_t>(wrapToInt32(std::nearbyint(float(sh) / float(h) * 1048576.0f)));
    StretchedRow row{};
    row.tx0 = box.x;
    row.count = box.w;
    row.stepX = stepX;
    row.uFirst = area.x0;
    row.uLast = area.x1 - 1;
    row.fixedU = static_cast<uint32_t>(
        wrapToInt32(std::trunc(double(int64_t{box.x} - x) * double(static_cast<int32_t>(stepX)) + double(sx) * 1048576.0)));
    uint32_t fv = static_cast<uint32_t>(
        wrapToInt32(std::trunc(double(int64_t{box.y} - y) * double(static_cast<int32_t>(stepY)) + double(sy) * 1048576.0)));
    const auto vFirst = static_cast<uint32_t>(area.y0);
    const auto vLast = static_cast<uint32_t>(area.y1 - 1);
    const int32_t bottom = box.y + box.h;
    for (row.ty = box.y; row.ty < bottom; ++row.ty, fv += stepY) {
        row.v = static_cast<int32_t>(std::clamp<uint32_t>(fv >> 20, vFirst, vLast));
        row.fixedV = fv;
        visitRow(static_cast<const StretchedRow&>(row));
    }
}

} // namespace tessaly2
