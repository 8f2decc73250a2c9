#pragma once
// One byte channel of a 32-bit ARGB surface seen as an 8-bit plane of the
// same size (0 alpha, 1 red, 2 green, 3 blue). Positions outside the
// surface are ignored (reads give 0), and a view of any other channel
// reads 0 and writes nothing. Single reads and writes do not lock: on a
// device surface the caller brackets them with lock and unlock.

#include "core/Object.h"
#include "core/Ref.h"
#include "graphics/Geometry.h"

#include <cstdint>

namespace tessaly2 {

class Surface;

class ChannelView : public Object {
public:
    ChannelView(Surface* surface, int32_t channel);
    ~ChannelView() override;

    virtual void fill(int32_t value);
    virtual void setValue(int32_t x, int32_t y, int32_t value);
    virtual int32_t getValue(int32_t x, int32_t y) const;
    virtual void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value);
    // Each value of the source rectangle to (x + i - sx, y + j - sy).
    virtual void copyFrom(const ChannelView& source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                          int32_t sh);
    virtual void copyFrom(const ChannelView& source, int32_t x, int32_t y);
    // As copyFrom, keeping the larger of the two values.
    virtual void maxFrom(const ChannelView& source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                         int32_t sh);
    virtual void maxFrom(const ChannelView& source, int32_t x, int32_t y);

    Surface* getSurface() const { return m_surface.get(); }
    int32_t getChannel() const { return m_channel; }
    const Rect& getBounds() const { return m_bounds; }

private:
    bool usable(int32_t x, int32_t y) const;
    template <typename Merge>
    void mergeFrom(const ChannelView& source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                   Merge&& merge);

    Ref<Surface> m_surface;
    Rect m_bounds;
    int32_t m_channel;
};

} // namespace tessaly2
