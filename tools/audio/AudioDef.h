#pragma once
// The line format shared by the sound recipes (media/sounds/*.def) and the
// music scores (media/music/*.def): one statement a line, a keyword and then
// words or key=value pairs; '#' starts a comment. The voice keys are the
// same in both; see media/README.md for the list.

#include "Synth.h"

#include <map>
#include <string>
#include <vector>

namespace korvane::audio {

struct DefLine {
    int number = 0;
    std::string keyword;
    std::vector<std::string> words;           // bare words after the keyword
    std::map<std::string, std::string> keys;  // key=value pairs, in any order
};

// Splits the text into lines; false with a message naming the line for a
// key given twice or a pair without a key.
bool readDefLines(const std::string& text, std::vector<DefLine>& lines, std::string& error);

// "12.5" -> 12.5; false for anything that is not wholly a number.
bool parseNumber(const std::string& text, double& value);
// A frequency in Hz or a note name ("A4", "C#5").
bool parseFrequency(const std::string& text, double& hz);
// "a,b,c" -> its parts (an empty text gives none).
std::vector<std::string> splitList(const std::string& text);

// Sets one voice key; false with a message for an unknown key or a value
// out of its range. `isKnown` tells apart an unknown key (for callers that
// have keys of their own) from a bad value.
bool applyVoiceKey(Voice& voice, const std::string& key, const std::string& value, bool& isKnown, std::string& error);

// "line 7: " before a message.
std::string atLine(const DefLine& line, const std::string& message);

} // namespace korvane::audio
