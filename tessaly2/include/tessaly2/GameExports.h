#pragma once
// The five functions a game library exports, as the host resolves them.

#include <cstdint>
#include <string>

namespace tessaly2 {
class GameHost;
class HostWindow;
} // namespace tessaly2

extern "C" {
using CreateVantuGameFn = void* (*)(tessaly2::GameHost* host, tessaly2::HostWindow* window,
                                    const std::string* parameterText, int32_t width, int32_t height);
using ProcessVantuMsgFn = bool (*)(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result);
using ReceiveVantuNotificationFn = void (*)(int32_t a, int32_t b);
using ReleaseVantuGameFn = void (*)();
using StartVantuGameFn = bool (*)();
}
