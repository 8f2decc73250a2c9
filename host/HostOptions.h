#pragma once
// The host's command line and its input scripts.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::host {

struct ScriptedMessage {
    uint32_t atMs = 0; // since the game started
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

struct HostOptions {
    bool headless = false;
    bool help = false;
    // Headless only: the game's clock moves by one frame time a frame and the
    // host steps the game frame by frame, so that a script replays exactly.
    bool virtualClock = false;
    uint32_t frames = 120;
    // The window's client area; the game's picture is fitted to it.
    int32_t width = 800;
    int32_t height = 600;
    std::string screenshot;
    std::string scriptPath;
    std::string library;
    std::string dataFolder;
    std::map<std::string, std::string> parameters;
};

// False with a message in `error` when the arguments are wrong.
bool parseOptions(const std::vector<std::string>& arguments, HostOptions& options, std::string& error);

// One message a line: TIME MESSAGE [WPARAM [LPARAM]]. MESSAGE is a WM_ name
// or a number; WPARAM a number, a VK_ or MK_ name, or such names joined by
// '|'; LPARAM a number or "x,y". '#' starts a comment. Sorted by time.
bool parseScript(const std::string& text, std::vector<ScriptedMessage>& out, std::string& error);

// The size the game draws its screens at, whatever the window's size.
constexpr int32_t kPictureWidth = 800;
constexpr int32_t kPictureHeight = 600;

// The frame time of the game's 60 frames a second, as its frame timer
// rounds it: on the virtual clock a script's times fall on the frames it
// counts off in these steps.
constexpr uint32_t kVirtualFrameMs = 16;

// The longest a headless run may take, in milliseconds, so that it ends even
// when the game presents nothing: three times what the frames take at full
// speed, and past the script's last message.
uint64_t headlessTimeLimitMs(uint32_t frames, uint32_t lastScriptMs);

// Reads and parses the script file at `path`. Only a regular file (or a link
// to one) is read: a folder, a device or a pipe is refused with a reason.
bool readScript(const std::string& path, std::vector<ScriptedMessage>& out, std::string& error);

// Text fit for a terminal: bytes outside printable ASCII, and '\', shown as
// escapes (\x1B, \\), and at most `limit` bytes of the text shown.
std::string printable(std::string_view text, size_t limit = 80);

const char* usage();

} // namespace korvane::host
