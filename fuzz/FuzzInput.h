#pragma once
// What the file-based fuzzers share: the input written to a file of this
// process's own, since the loaders read whole files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace korvane::fuzz {

inline const std::string& inputPath(const char* extension)
{
    static const std::string path = [extension] {
        std::random_device device;
        return (std::filesystem::temp_directory_path() /
                ("korvane-fuzz-" + std::to_string(device()) + std::to_string(device()) + extension))
            .string();
    }();
    return path;
}

inline bool writeInput(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Inputs claiming more pixels than this are skipped: such sizes are refused
// or decoded alike, and the memory they take would only slow the search.
constexpr uint64_t kMaxPixels = uint64_t{1} << 22;

} // namespace korvane::fuzz
