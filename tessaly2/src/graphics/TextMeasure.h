#pragma once
// The exact widths of every stretch of one text in one font, each in
// constant time after one pass over the text: FontData::textWidth with
// exact on walks its characters at every call, and a layout that tries
// every cut of a long line that way grows with the square of its length or
// worse. Holds no reference to the font or the text; the text must outlive
// the measure.

#include "graphics/FontData.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tessaly2 {

class TextMeasure {
public:
    TextMeasure(const FontData& font, std::wstring_view text);

    size_t size() const { return m_glyphBearing.size(); }

    // textWidth(text, start, count, true), the stretch cut at the text's end.
    int32_t width(size_t start, size_t count) const;
    // The width of the stretch with the whole of `tail` (measured in the
    // same font) written after it, as one text.
    int32_t widthFollowedBy(size_t start, size_t count, const TextMeasure& tail) const;
    // The largest count from 1 to `most` whose stretch from `start` is at
    // most `limit` wide; 0 when none is. Widths need not grow with the
    // count (a character without a glyph, a cell wider than its advance), so
    // this is the last fit, not the first miss.
    size_t longestFit(size_t start, size_t most, int32_t limit) const;

private:
    // The width with the last character counted whole, without the pads
    // and without the first character's bearing: the value whose minimum
    // over a range the search below keeps.
    int64_t lastWhole(size_t index) const { return m_advanceBefore[index] + m_lastWhole[index]; }
    int64_t rawWidth(size_t start, size_t count) const;
    size_t rightmostAtMost(size_t node, size_t nodeFirst, size_t nodeEnd, size_t first, size_t end,
                           int64_t limit) const;

    int64_t m_pads = 0;
    // The advances of the characters before each index (one more entry
    // than the text has characters).
    std::vector<int64_t> m_advanceBefore;
    // What a character adds when it is the last: its whole cell + 1.
    std::vector<int64_t> m_lastWhole;
    // What a character takes off when it is the first: its glyph's bearing.
    std::vector<int64_t> m_glyphBearing;
    // A tree of minima of lastWhole over ranges of the text: node 1 is the
    // whole, node k has the children 2k and 2k + 1, the leaves start at
    // m_leaves.
    std::vector<int64_t> m_minima;
    size_t m_leaves = 1;
};

} // namespace tessaly2
