/*
 * Reads lines of a name and a #RRGGBB colour into a map, then answers lookups by name. A failed
 * lookup gives black and is noted in m_missing.
 */
#include "Palette.h"

#include <fstream>
#include <sstream>

namespace korvane::art {

bool Palette::parseFile(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The space after the hash matters: a bare hash would cut off the colour value itself.
        const size_t comment = line.find("# ");
        if (comment != std::string::npos)
            line.erase(comment);
        if (!line.empty() && line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string name;
        std::string value;
        std::string extra;
        if (!(words >> name))
            continue;
        if (!(words >> value) || (words >> extra) || value.size() != 7 || value[0] != '#' ||
            value.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
            error = path + ":" + std::to_string(number) + ": expected '<name> #RRGGBB'";
            return false;
        }
        m_colors[name] = parseRgb(value);
    }
    return true;
}

Rgb Palette::operator[](const std::string& name) const
{
    auto found = m_colors.find(name);
    if (found != m_colors.end())
        return found->second;
    // The spaces round each name keep a search for "rim" from matching inside " rimdark ", so both
    // get noted, each once.
    if (m_missing.find(" " + name + " ") == std::string::npos)
        m_missing += " " + name + " ";
    return {};
}

} // namespace korvane::art
