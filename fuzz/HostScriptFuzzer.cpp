// The headless host's input script, parsed as the host reads it.

#include "HostOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<korvane::host::ScriptedMessage> messages;
    std::string error;
    korvane::host::parseScript(text, messages, error);
    return 0;
}
