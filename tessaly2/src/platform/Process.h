#pragma once
// The process and its surroundings: folders and handing addresses to the desktop.

#include <cstdint>
#include <string>

namespace tessaly2::platform {

// The folder of the running executable, without a trailing '/'; empty when unknown.
std::string executableFolder();
bool changeFolder(const std::string& folder);
std::string currentFolder();

// Sets a variable of the process's environment, replacing any earlier value.
// Call it before other threads start.
bool setEnvironmentVariable(const std::string& name, const std::string& value);
// Runs this executable again in place of the process, with `argv` and the
// environment as it is now: for settings the C library and shared libraries
// read only as they load. Returns only when that failed.
void restartSelf(char** argv);

// Ctrl-C (SIGINT) and SIGTERM ask the program to stop instead of ending it
// at once: the first one is kept for stopSignal(), and any later one ends the
// process as usual. Call it before SDL starts, which then leaves out its own
// handlers (they turn the signal into an event that only a window's pump
// reads). A signal ignored when this is called stays ignored.
void catchStopSignals();
// The signal that asked to stop; 0 before one came.
int32_t stopSignal();
// Ends the process the way the signal does when nothing catches it, so that
// whoever started the program (a shell, a service manager) sees it was stopped.
[[noreturn]] void endBySignal(int32_t signal);

// Opens an http or https address with the desktop's opener. The address is
// one argument of its own, never seen by a shell; anything else is refused.
bool openUrl(const std::string& url);

} // namespace tessaly2::platform
