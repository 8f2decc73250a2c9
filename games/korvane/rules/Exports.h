#pragma once
// The five functions the game library exports (Exports.cpp), declared for
// the tests that call them directly; the host resolves them through the
// types of tessaly2/GameExports.h.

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
