#pragma once
// A fresh empty folder under the system's temporary folder for the object's
// life, removed with all it holds afterwards (also when an assertion ends the
// test early). Header-only, so that any test executable can hold one,
// whatever it links.

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace korvane::testing {

class ScratchFolder {
public:
    // The tag goes into the folder's name, so that one left behind by a
    // crashed run tells which test made it.
    explicit ScratchFolder(std::string_view tag = "scratch")
    {
        std::random_device device;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        do {
            m_path = base / ("korvane-" + std::string(tag) + "-" + std::to_string(device()));
        } while (!std::filesystem::create_directory(m_path));
    }

    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // A name inside the folder: `folder / "media" / "board.xml"` as a path,
    // `folder.file("tone.ogg")` as text for the calls that take a string.
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace korvane::testing
