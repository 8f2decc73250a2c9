#pragma once
// Whole files as bytes, for tests that make or inspect files on disk.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvane::testing {

// Empty when the file cannot be read.
inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Makes the folders on the way.
inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace korvane::testing
