/*
 * Turns the host's command line and its script text into plain structs, reporting the first
 * mistake as a sentence in `error`. parseOptions fills a HostOptions; readScript vets and loads a
 * file, then hands its text to parseScript, which builds a list of messages sorted by time. Both
 * parsers rest on parseNumber, which accepts a word only when it is a number from start to end.
 * User text passes through printable before it enters an error message, so control bytes in it
 * cannot reach the terminal.
 */
#include "HostOptions.h"

#include "platform/WindowMessages.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace korvane::host {

using namespace tessaly2::platform;

namespace {

// Built on the first call and kept afterwards. Lookup is exact, including case; a message not
// listed here can still be scripted by its number.
const std::map<std::string, uint32_t>& messageNames()
{
    static const std::map<std::string, uint32_t> names = {
        {"WM_MOVE", WM_MOVE}, {"WM_SIZE", WM_SIZE}, {"WM_SETFOCUS", WM_SETFOCUS}, {"WM_KILLFOCUS", WM_KILLFOCUS},
        {"WM_PAINT", WM_PAINT}, {"WM_CLOSE", WM_CLOSE}, {"WM_KEYDOWN", WM_KEYDOWN}, {"WM_KEYUP", WM_KEYUP},
        {"WM_CHAR", WM_CHAR}, {"WM_SYSKEYDOWN", WM_SYSKEYDOWN}, {"WM_SYSKEYUP", WM_SYSKEYUP},
        {"WM_SYSCOMMAND", WM_SYSCOMMAND}, {"WM_MOUSEMOVE", WM_MOUSEMOVE}, {"WM_LBUTTONDOWN", WM_LBUTTONDOWN},
        {"WM_LBUTTONUP", WM_LBUTTONUP}, {"WM_LBUTTONDBLCLK", WM_LBUTTONDBLCLK}, {"WM_RBUTTONDOWN", WM_RBUTTONDOWN},
        {"WM_RBUTTONUP", WM_RBUTTONUP}, {"WM_MOUSEWHEEL", WM_MOUSEWHEEL}, {"WM_CAPTURECHANGED", WM_CAPTURECHANGED},
    };
    return names;
}

const std::map<std::string, uint32_t>& parameterNames()
{
    static const std::map<std::string, uint32_t> names = {
        {"MK_LBUTTON", MK_LBUTTON}, {"MK_RBUTTON", MK_RBUTTON}, {"MK_SHIFT", MK_SHIFT},
        {"MK_CONTROL", MK_CONTROL}, {"MK_MBUTTON", MK_MBUTTON}, {"VK_BACK", VK_BACK}, {"VK_TAB", VK_TAB},
        {"VK_RETURN", VK_RETURN}, {"VK_SHIFT", VK_SHIFT}, {"VK_CONTROL", VK_CONTROL}, {"VK_MENU", VK_MENU},
        {"VK_PAUSE", VK_PAUSE}, {"VK_ESCAPE", VK_ESCAPE}, {"VK_SPACE", VK_SPACE}, {"VK_LEFT", VK_LEFT},
        {"VK_UP", VK_UP}, {"VK_RIGHT", VK_RIGHT}, {"VK_DOWN", VK_DOWN}, {"VK_DELETE", VK_DELETE},
        {"VK_F1", VK_F1}, {"SC_MINIMIZE", SC_MINIMIZE},
    };
    return names;
}

// Accepts decimal or, after 0x, hexadecimal, and takes its range and sign rules from T: "-5" is
// read for a signed T and refused for an unsigned one. On false, `out` may already have changed:
// "12ab" stores 12 and then fails because the end was not reached.
template <typename T>
bool parseNumber(const std::string& text, T& out)
{
    int base = 10;
    std::string_view digits = text;
    // The length test leaves a bare "0x" to the decimal path, which stops at the 'x' and so fails.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), out, base);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

// A name missing from the table falls through to parseNumber, which refuses it unless it is
// numeric. WM_MOUSEMOVE and 0x200 give the same result.
bool parseMessage(const std::string& word, uint32_t& out)
{
    const auto found = messageNames().find(word);
    if (found != messageNames().end()) {
        out = found->second;
        return true;
    }
    return parseNumber(word, out);
}

// ORs together the values of the parts between '|' signs, so MK_LBUTTON|MK_SHIFT gives 1 | 4 = 5.
// An empty part, as in "A||B", is not a number and fails the word.
bool parseWParam(const std::string& word, uintptr_t& out)
{
    out = 0;
    std::stringstream parts(word);
    std::string part;
    while (std::getline(parts, part, '|')) {
        const auto found = parameterNames().find(part);
        uintptr_t value = 0;
        // Digits are left out so that "5" means the number 5 and not the code of the character
        // '5', which is 0x35.
        if (found != parameterNames().end())
            value = found->second;
        else if (part.size() == 1 && part[0] >= ' ' && part[0] <= '~' && !(part[0] >= '0' && part[0] <= '9'))
            value = static_cast<unsigned char>(part[0]); // a printable character stands for its code
        else if (!parseNumber(part, value))
            return false;
        out |= value;
    }
    return true;
}

// With a comma the word is a pair of signed 32-bit numbers, so "-5,20" is accepted. The second
// half runs to the end of the word, which makes "1,2,3" fail on "2,3".
bool parseLParam(const std::string& word, intptr_t& out)
{
    const size_t comma = word.find(',');
    if (comma == std::string::npos)
        return parseNumber(word, out);
    int32_t x = 0, y = 0;
    if (!parseNumber(word.substr(0, comma), x) || !parseNumber(word.substr(comma + 1), y))
        return false;
    out = makeLParam(x, y);
    return true;
}

} // namespace

// The limit counts bytes of the input, not of the result: an escaped byte takes up to four
// characters, and the dots come on top.
std::string printable(std::string_view text, size_t limit)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        // Unsigned, so that bytes from 0x80 up give a digit index of 0 to 15 below instead of a
        // negative one. Byte 0x1B splits into 1 and 11 and is shown as \x1B.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= ' ' && byte <= '~') {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    }
    if (text.size() > limit)
        out += "...";
    return out;
}

// The defaults quoted in this text repeat the initial values in HostOptions; change both together.
const char* usage()
{
    return "usage: korvane [options]\n"
           "  --headless           run with a memory window and no sound card\n"
           "  --frames N           headless: stop after N frames (default 120)\n"
           "  --virtual-clock      headless: frame by frame on a clock of the frames' own, the same run every time\n"
           "  --screenshot FILE    write the last frame as PNG on exit\n"
           "  --script FILE        timed window messages to send (TIME MESSAGE [WPARAM [LPARAM]])\n"
           "  --param NAME=VALUE   a host parameter for the game (repeatable)\n"
           "  --size WxH           size of the window's client area (default 800x600), which the game's\n"
           "                       800x600 picture fills as far as its shape allows\n"
           "  --data DIR           folder with media.dat (default: the program's folder)\n"
           "  --library FILE       the game library (default: libkorvane.so beside the program)\n";
}

// Both sides are widened to 64 bits before the arithmetic, so a huge frame count cannot wrap. With
// 120 frames the first side is 6000 ms; a script ending at 9000 ms raises the limit to 9100.
uint64_t headlessTimeLimitMs(uint32_t frames, uint32_t lastScriptMs)
{
    return std::max(uint64_t{frames} * 50, uint64_t{lastScriptMs} + 100);
}

// Stops at the first error, leaving in `options` whatever was set before it. --help does not end
// the loop, so a wrong option after it still fails. When an option is repeated, its last value
// stands.
bool parseOptions(const std::vector<std::string>& arguments, HostOptions& options, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read the
        // value as an option of its own.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = printable(argument) + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--virtual-clock") {
            options.virtualClock = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--frames") {
            if (!value(text))
                return false;
            // frames is unsigned, so a minus sign or a number beyond 32 bits already fails in
            // parseNumber; only zero needs its own test.
            if (!parseNumber(text, options.frames) || options.frames == 0) {
                error = "--frames needs a positive whole number, not '" + printable(text) + "'";
                return false;
            }
        } else if (argument == "--size") {
            if (!value(text))
                return false;
            // Splits at the first 'x': "800x600" gives 800 and 600. A hexadecimal width cannot be
            // written, since "0x320x600" splits into "0" and "320x600".
            const size_t x = text.find('x');
            if (x == std::string::npos || !parseNumber(text.substr(0, x), options.width) ||
                !parseNumber(text.substr(x + 1), options.height) || options.width <= 0 || options.height <= 0 ||
                options.width > 8192 || options.height > 8192) {
                error = "--size needs WIDTHxHEIGHT, not '" + printable(text) + "'";
                return false;
            }
        } else if (argument == "--screenshot") {
            if (!value(options.screenshot))
                return false;
        } else if (argument == "--script") {
            if (!value(options.scriptPath))
                return false;
        } else if (argument == "--library") {
            if (!value(options.library))
                return false;
        } else if (argument == "--data") {
            if (!value(options.dataFolder))
                return false;
        } else if (argument == "--param") {
            if (!value(text))
                return false;
            // Splits at the first '=', so "a=b=c" sets a to "b=c". "a=" is allowed and stores an
            // empty value, while an empty name is refused.
            const size_t equals = text.find('=');
            if (equals == std::string::npos || equals == 0) {
                error = "--param needs NAME=VALUE, not '" + printable(text) + "'";
                return false;
            }
            options.parameters[text.substr(0, equals)] = text.substr(equals + 1);
        } else {
            error = "unknown option '" + printable(argument) + "'";
            return false;
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (options.virtualClock && !options.headless) {
        error = "--virtual-clock needs --headless";
        return false;
    }
    return true;
}

// Reads line by line and stops at the first bad one; `out` then still holds the messages before
// it, unsorted, so use it only after true.
bool parseScript(const std::string& text, std::vector<ScriptedMessage>& out, std::string& error)
{
    out.clear();
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so that the number in an error
        // matches the line in the file.
        ++number;
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::stringstream words(line);
        std::vector<std::string> word;
        // Splitting on white space also drops the carriage return of a file with Windows line
        // ends, which is opened in binary mode.
        for (std::string w; words >> w;)
            word.push_back(w);
        if (word.empty())
            continue;
        ScriptedMessage message;
        // The word count is tested first, which protects the indexing after it. Parameters left
        // out keep their initial 0.
        const bool ok = word.size() >= 2 && word.size() <= 4 && parseNumber(word[0], message.atMs) &&
                        parseMessage(word[1], message.message) &&
                        (word.size() < 3 || parseWParam(word[2], message.wParam)) &&
                        (word.size() < 4 || parseLParam(word[3], message.lParam));
        if (!ok) {
            error = "script line " + std::to_string(number) + ": cannot read '" + printable(line) + "'";
            return false;
        }
        out.push_back(message);
    }
    // Messages with equal times must stay in file order, for example a key press before its
    // release; a plain sort would not promise that.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptedMessage& a, const ScriptedMessage& b) { return a.atMs < b.atMs; });
    return true;
}

bool readScript(const std::string& path, std::vector<ScriptedMessage>& out, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    // Follows links, so a link is judged by its target. The type is checked before the file is
    // opened because opening a pipe can block until something writes to it.
    const fs::file_status status = fs::status(path, failed);
    const std::string shown = printable(path, 256);
    if (status.type() == fs::file_type::directory) {
        error = "the script " + shown + " is a folder, not a file";
        return false;
    }
    // A missing file passes this test and is reported below, when opening it fails.
    if (fs::exists(status) && status.type() != fs::file_type::regular) {
        error = "the script " + shown + " is not a regular file";
        return false;
    }
    // Far more than any script of timed messages; a larger file is no script.
    constexpr uintmax_t kLargestScript = 16u << 20;
    const uintmax_t size = fs::file_size(path, failed);
    // On failure file_size returns the largest uintmax_t, so `failed` has to be tested before the
    // size. A file of exactly 16777216 bytes is still accepted.
    if (!failed && size > kLargestScript) {
        error = "the script " + shown + " is larger than 16 MB";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the script " + shown;
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return parseScript(text, out, error);
}

} // namespace korvane::host
