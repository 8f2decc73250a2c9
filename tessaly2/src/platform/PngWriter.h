#pragma once

#include <cstdint>
#include <string>

namespace tessaly2::platform {

// Writes 0xAARRGGBB pixels (rows `pitch` bytes apart) as an RGBA PNG, whole
// to a temporary name and then renamed into place. False on any failure.
bool writePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);

} // namespace tessaly2::platform
