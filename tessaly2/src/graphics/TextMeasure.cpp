#include "graphics/TextMeasure.h"

#include <algorithm>
#include <climits>

namespace tessaly2 {

namespace {

constexpr size_t kNone = SIZE_MAX;

int32_t clampToInt(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

TextMeasure::TextMeasure(const FontData& font, std::wstring_view text)
{
    // The sums of FontData::textWidth, character by character, in 64 bits
    // as there: the metrics come from a file.
    const int64_t spacing = font.getCharSpacing();
    const int64_t space = int64_t{font.getSpaceWidth()} + spacing;
    m_pads = 2 * int64_t{font.getSidePad()};
    m_advanceBefore.reserve(text.size() + 1);
    m_lastWhole.reserve(text.size());
    m_glyphBearing.reserve(text.size());
    int64_t before = 0;
    for (const wchar_t c : text) {
        m_advanceBefore.push_back(before);
        if (c == L' ') {
            m_lastWhole.push_back(space);
            m_glyphBearing.push_back(0);
            before += space;
        } else if (const FontData::Glyph* g = font.findGlyph(c)) {
            m_lastWhole.push_back(int64_t{std::max(g->w, g->width)} + 1 + spacing);
            m_glyphBearing.push_back(g->offsetX);
            before += int64_t{g->width} + spacing;
        } else {
            // Neither drawn nor advanced, and no spacing after it either.
            m_lastWhole.push_back(0);
            m_glyphBearing.push_back(0);
        }
    }
    m_advanceBefore.push_back(before);

    while (m_leaves < text.size())
        m_leaves *= 2;
    m_minima.assign(2 * m_leaves, INT64_MAX);
    for (size_t i = 0; i < text.size(); ++i)
        m_minima[m_leaves + i] = lastWhole(i);
    for (size_t node = m_leaves - 1; node > 0; --node)
        m_minima[node] = std::min(m_minima[2 * node], m_minima[2 * node + 1]);
}

int64_t TextMeasure::rawWidth(size_t start, size_t count) const
{
    const size_t end = std::min(start + std::min(count, size()), size());
    if (start >= end)
        return m_pads;
    return lastWhole(end - 1) - m_advanceBefore[start] - m_glyphBearing[start] + m_pads;
}

int32_t TextMeasure::width(size_t start, size_t count) const
{
    return clampToInt(rawWidth(start, count));
}

int32_t TextMeasure::widthFollowedBy(size_t start, size_t count, const TextMeasure& tail) const
{
    const size_t end = std::min(start + std::min(count, size()), size());
    if (tail.size() == 0)
        return width(start, count);
    if (start >= end)
        return tail.width(0, tail.size());
    // Every character of the stretch now has one after it: none counts its
    // whole cell, and the tail's first is no first.
    return clampToInt(m_advanceBefore[end] - m_advanceBefore[start] - m_glyphBearing[start] +
                      tail.lastWhole(tail.size() - 1) + m_pads);
}

size_t TextMeasure::longestFit(size_t start, size_t most, int32_t limit) const
{
    if (start >= size())
        return 0;
    most = std::min(most, size() - start);
    if (most == 0)
        return 0;
    // A width clamped to the largest int fits a limit of the largest int.
    if (limit == INT32_MAX)
        return most;
    // width(start, count) <= limit is lastWhole(start + count - 1) <= bound.
    const int64_t bound = int64_t{limit} + m_advanceBefore[start] + m_glyphBearing[start] - m_pads;
    const size_t found = rightmostAtMost(1, 0, m_leaves, start, start + most, bound);
    return found == kNone ? 0 : found - start + 1;
}

size_t TextMeasure::rightmostAtMost(size_t node, size_t nodeFirst, size_t nodeEnd, size_t first, size_t end,
                                    int64_t limit) const
{
    if (nodeEnd <= first || nodeFirst >= end || m_minima[node] > limit)
        return kNone;
    if (nodeEnd - nodeFirst == 1)
        return nodeFirst;
    const size_t middle = nodeFirst + (nodeEnd - nodeFirst) / 2;
    const size_t right = rightmostAtMost(2 * node + 1, middle, nodeEnd, first, end, limit);
    return right != kNone ? right : rightmostAtMost(2 * node, nodeFirst, middle, first, end, limit);
}

} // namespace tessaly2
