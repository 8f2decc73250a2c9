#include "display/ScreenSurfaces.h"

#include "display/DisplayWindow.h"
#include "graphics/SurfacePool.h"

namespace tessaly2 {

namespace {

// As many as the whole game has in use at once: a transition's two
// pictures, the board screen's backdrop, and the veils and pictures of a
// darkened dialog closing while the next one opens (15 MB at 800 x 600).
constexpr size_t kPooled = 8;

SurfacePool& pool()
{
    static SurfacePool s_pool(kPooled);
    return s_pool;
}

bool isScreenSize(int32_t width, int32_t height)
{
    const DisplayWindow* display = DisplayWindow::instance();
    return display && width == display->getWidth() && height == display->getHeight();
}

} // namespace

Ref<Surface> createScreenSurface32(int32_t width, int32_t height, bool cleared)
{
    if (isScreenSize(width, height))
        return Ref<Surface>(pool().take(width, height, cleared).get());
    return Ref<Surface>(createSurface32(width, height));
}

bool prepareScreenSurface()
{
    const DisplayWindow* display = DisplayWindow::instance();
    return display && pool().prepareOne(display->getWidth(), display->getHeight());
}

void releaseScreenSurfaces()
{
    pool().clear();
}

} // namespace tessaly2
