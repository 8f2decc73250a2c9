// The five functions the host calls. Nothing throws across them.

#include "rules/GameApplication.h"
#include "rules/GameClasses.h"

#include "display/DisplayWindow.h"
#include "tessaly2/GameExports.h"

#include <new>

using korvane::GameApplication;

// C linkage keeps the plain names the host looks up, and default visibility exports them even when
// the library is built with hidden symbols.
#define KORVANE_EXPORT extern "C" __attribute__((visibility("default")))

KORVANE_EXPORT void* CreateVantuGame(tessaly2::GameHost* host, tessaly2::HostWindow* window,
                                     const std::string* parameterText, int32_t width, int32_t height)
{
    // One game at a time: a second call returns null and leaves the running game alone.
    if (GameApplication::current())
        return nullptr;
    GameApplication* game = new (std::nothrow) GameApplication();
    if (!game)
        return nullptr;
    // Set before init, so that code run by init can already find the game through current(). The
    // reference added next is given back on failure here, or else by ReleaseVantuGame.
    GameApplication::setCurrent(game);
    game->addRef();
    bool started = false;
    try {
        // The creators outlive every game; registering again changes nothing.
        korvane::registerAllClasses();
        started = game->init(host, window, parameterText ? *parameterText : std::string(), width, height);
    } catch (...) {
        started = false;
    }
    // A false from init and an exception end in the same cleanup, after which another game can be
    // created.
    if (!started) {
        game->release();
        GameApplication::setCurrent(nullptr);
        return nullptr;
    }
    return game;
}

KORVANE_EXPORT bool StartVantuGame()
{
    GameApplication* game = GameApplication::current();
    return game && game->startThread();
}

KORVANE_EXPORT bool ProcessVantuMsg(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result)
{
    intptr_t answer = 0;
    try {
        if (tessaly2::DisplayWindow* display = tessaly2::DisplayWindow::instance())
            answer = display->windowProc(display->getHwnd(), message, wParam, lParam);
    } catch (...) {
        answer = 0;
    }
    if (result)
        *result = answer;
    // Tells only whether the answer is non-zero, so a message answered with 0 looks the same as
    // one without a display.
    return answer != 0;
}

KORVANE_EXPORT void ReceiveVantuNotification(int32_t a, int32_t b)
{
    if (GameApplication* game = GameApplication::current())
        game->onNotification(a, b);
}

KORVANE_EXPORT void ReleaseVantuGame()
{
    GameApplication* game = GameApplication::current();
    if (!game)
        return;
    try {
        // The thread stops first, since the release may delete the game it works on.
        game->stopThread();
        game->release();
    } catch (...) {
    }
    // Outside the try, so that even after an exception CreateVantuGame no longer finds a current
    // game.
    GameApplication::setCurrent(nullptr);
}
