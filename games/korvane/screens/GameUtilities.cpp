#include "screens/GameUtilities.h"

#include <cstdio>
#include <cstdlib>

namespace korvane {

std::string colorToText(int32_t color)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%x", static_cast<unsigned int>(color));
    return text;
}

int32_t textToColor(const std::string& text)
{
    if (!text.empty() && text[0] == '#') {
        unsigned int value = 0;
        return std::sscanf(text.c_str(), "#%x", &value) == 1 ? static_cast<int32_t>(value) : 0;
    }
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace korvane
