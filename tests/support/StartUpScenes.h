#pragma once
// The title and game scenes that start-up makes from the dialog definitions,
// as plain engine scenes, for tests that start a game: start-up fails
// without them. GameFolder is a folder of the test's own that holds them
// and is the current folder for the object's life, since start-up reads
// "media/properties/" from there. Header-only.

#include "FileBytes.h"
#include "ScratchFolder.h"

#include <filesystem>
#include <string_view>

namespace korvane::testing {

inline void writeStartUpScenes(const std::filesystem::path& folder)
{
    writeBytes(folder / "media/properties/dialogs.xml",
               "<definitions><Node id=\"dialogs\">"
               "<Scene id=\"SCENE_TITLE\"/><Scene id=\"SCENE_GAME\"/>"
               "</Node></definitions>");
}

class GameFolder {
public:
    explicit GameFolder(std::string_view tag = "game") : m_folder(tag), m_previous(std::filesystem::current_path())
    {
        writeStartUpScenes(m_folder.path());
        std::filesystem::current_path(m_folder.path());
    }
    ~GameFolder() { std::filesystem::current_path(m_previous); }

    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& path() const { return m_folder.path(); }

private:
    ScratchFolder m_folder;
    std::filesystem::path m_previous;
};

} // namespace korvane::testing
