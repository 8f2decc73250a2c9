/*
 * Wraps the caller's pixels in an SDL surface, so that SDL's software routines can copy, blend or
 * stretch from one to another. Blend mode and alpha modulation belong to the source surface and
 * stay until changed, so set them before the blit.
 */
#include "platform/SdlBlitter.h"

#include <SDL.h>

namespace tessaly2::platform {

SdlBlitter::SdlBlitter(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, bool hasAlpha)
    : m_surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch,
                                                   hasAlpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888))
{
}

SdlBlitter::~SdlBlitter()
{
    // Frees the surface alone; SDL leaves pixels that were handed in by the caller untouched.
    SDL_FreeSurface(m_surface);
}

void SdlBlitter::setBlending(bool blend)
{
    SDL_SetSurfaceBlendMode(m_surface, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

void SdlBlitter::setAlphaMod(int32_t alpha)
{
    // Keep alpha within the range: the cast takes the low byte, so 256 would become 0.
    SDL_SetSurfaceAlphaMod(m_surface, static_cast<Uint8>(alpha));
}

void SdlBlitter::blit(int32_t sx, int32_t sy, int32_t w, int32_t h, SdlBlitter& target, int32_t x, int32_t y)
{
    // SDL writes the clipped rectangles back.
    SDL_Rect from{sx, sy, w, h};
    SDL_Rect to{x, y, w, h};
    SDL_BlitSurface(m_surface, &from, target.m_surface, &to);
}

void SdlBlitter::blitScaled(int32_t sx, int32_t sy, int32_t w, int32_t h, SdlBlitter& target, int32_t x, int32_t y,
                            int32_t tw, int32_t th)
{
    SDL_Rect from{sx, sy, w, h};
    SDL_Rect to{x, y, tw, th};
    SDL_BlitScaled(m_surface, &from, target.m_surface, &to);
}

} // namespace tessaly2::platform
