#pragma once
// The host's side of the boundary: the game reads host parameters and hands
// commands back through it. The host implements it; it must answer on any thread.

#include <cstdint>
#include <string>

namespace tessaly2 {

class GameHost {
public:
    // Hands a named text and its value to the host.
    virtual void sendCommand(const char* name, const char* value) = 0;
    // Returns the length of the parameter's value (0 when unknown or empty),
    // whatever the buffer's size; when the buffer has exactly that length the
    // value is written into it.
    virtual uint32_t getParameter(const char* key, std::string& buffer) = 0;

protected:
    ~GameHost() = default;
};

} // namespace tessaly2
