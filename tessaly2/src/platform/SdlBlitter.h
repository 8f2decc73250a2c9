#pragma once
// SDL's own software blitter over pixel memory the caller keeps: the
// renderer benchmark's second yardstick beside its own loops. Nothing in the
// engine or the game draws with it.

#include <cstdint>

struct SDL_Surface;

namespace tessaly2::platform {

// A surface of 0xAARRGGBB pixels, rows `pitch` bytes apart, that SDL blits
// from and to; the caller keeps the memory for the surface's life. Without
// alpha the alpha byte is padding, as SDL's RGB888 has it.
class SdlBlitter {
public:
    SdlBlitter(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, bool hasAlpha);
    ~SdlBlitter();
    SdlBlitter(const SdlBlitter&) = delete;
    SdlBlitter& operator=(const SdlBlitter&) = delete;

    bool isValid() const { return m_surface != nullptr; }
    // As a source: blended by its alpha and the modulation, or copied.
    void setBlending(bool blend);
    // The source's alpha modulation, 0-255.
    void setAlphaMod(int32_t alpha);
    // A w x h block from (sx, sy) to (x, y) of the target, clipped to it.
    void blit(int32_t sx, int32_t sy, int32_t w, int32_t h, SdlBlitter& target, int32_t x, int32_t y);
    // The block stretched to tw x th at (x, y), nearest pixel.
    void blitScaled(int32_t sx, int32_t sy, int32_t w, int32_t h, SdlBlitter& target, int32_t x, int32_t y,
                    int32_t tw, int32_t th);

private:
    SDL_Surface* m_surface;
};

} // namespace tessaly2::platform
