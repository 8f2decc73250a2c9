/*
 * Turns close and minimise requests into calls on the window; a null window is ignored, and the
 * answer is 0 throughout.
 */
#include "platform/WindowMessages.h"

#include "tessaly2/HostWindow.h"

namespace tessaly2::platform {

intptr_t defWindowProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t)
{
    if (!window)
        return 0;
    switch (message) {
    case WM_CLOSE:
        window->close();
        break;
    case WM_SYSCOMMAND:
        // With the mask, 0xF023 still matches SC_MINIMIZE, 0xF020.
        if ((wParam & 0xFFF0u) == SC_MINIMIZE)
            window->minimize();
        else if ((wParam & 0xFFF0u) == SC_CLOSE)
            window->close();
        break;
    default:
        break;
    }
    return 0;
}

} // namespace tessaly2::platform
