#pragma once
// The five functions a game library exports: declared once here for the game
// that defines them and the tests that call them; the host resolves them by
// name through the pointer types derived from these declarations.

#include <cstdint>
#include <string>

namespace tessaly2 {
class GameHost;
class HostWindow;
} // namespace tessaly2

extern "C" {
void* CreateVantuGame(tessaly2::GameHost* host, tessaly2::HostWindow* window, const std::string* parameterText,
                      int32_t width, int32_t height);
bool ProcessVantuMsg(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result);
void ReceiveVantuNotification(int32_t a, int32_t b);
void ReleaseVantuGame();
bool StartVantuGame();
}

using CreateVantuGameFn = decltype(&CreateVantuGame);
using ProcessVantuMsgFn = decltype(&ProcessVantuMsg);
using ReceiveVantuNotificationFn = decltype(&ReceiveVantuNotification);
using ReleaseVantuGameFn = decltype(&ReleaseVantuGame);
using StartVantuGameFn = decltype(&StartVantuGame);
