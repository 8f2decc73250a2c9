#pragma once
// The headless window of tests is the host's memory window: what the game
// presents, the cursor it sets and the messages it posts are recorded there.

#include "platform/MemoryWindow.h"

namespace korvane::testing {
using HeadlessWindow = tessaly2::platform::MemoryWindow;
}
