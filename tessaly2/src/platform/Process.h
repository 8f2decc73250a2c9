#pragma once
// The process and its surroundings: folders and handing addresses to the desktop.

#include <string>

namespace tessaly2::platform {

// The folder of the running executable, without a trailing '/'; empty when unknown.
std::string executableFolder();
bool changeFolder(const std::string& folder);
std::string currentFolder();

// Sets a variable of the process's environment, replacing any earlier value.
// Call it before other threads start.
bool setEnvironmentVariable(const std::string& name, const std::string& value);

// Opens an http or https address with the desktop's opener. The address is
// one argument of its own, never seen by a shell; anything else is refused.
bool openUrl(const std::string& url);

} // namespace tessaly2::platform
