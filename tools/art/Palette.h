#pragma once
// The named colours of media/art/palette.def.

#include "ArtCanvas.h"

#include <map>
#include <string>

namespace korvane::art {

class Palette {
public:
    // False with a message naming the line when the file cannot be read.
    bool parseFile(const std::string& path, std::string& error);
    bool has(const std::string& name) const { return m_colors.count(name) != 0; }
    // Black for a name the file does not give; callers check `missing`.
    Rgb operator[](const std::string& name) const;
    // The names asked for that the file lacks, in the order first asked.
    const std::string& missing() const { return m_missing; }

private:
    std::map<std::string, Rgb> m_colors;
    mutable std::string m_missing;
};

} // namespace korvane::art
