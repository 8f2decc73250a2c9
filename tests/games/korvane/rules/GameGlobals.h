/*
 * Asks the game and each service in turn whether it exists and returns the names of those that do.
 * An empty result means that none is left; with a full set running the list has kGameGlobals
 * names. Returning names instead of a count lets a failed comparison say which object is
 * concerned.
 */
#pragma once
// The process-wide objects that a running game holds, for the start-up and
// teardown tests: which are left.

#include "rules/GameApplication.h"

#include "core/ConstantRegistry.h"
#include "core/FrameTimer.h"
#include "core/InputManager.h"
#include "core/MediaArchive.h"
#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "core/ResourceManager.h"
#include "display/DisplayWindow.h"
#include "portal/PortalContext.h"
#include "rules/HintManager.h"
#include "rules/QuestionManager.h"
#include "rules/Random.h"
#include "scene/DialogLibrary.h"
#include "scene/KeySequenceRecognizer.h"
#include "scene/SceneManager.h"
#include "sound/SoundManager.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace korvane::testing {

// How many a started game holds: the game itself and every service.
inline constexpr size_t kGameGlobals = 17;

// The names of those that exist now.
inline std::vector<std::string> globalsLeft()
{
    using namespace tessaly2;
    // The checks run while the array is built, so the result is a snapshot of the moment of the
    // call. The media archive is asked through exists(), the others by comparing their pointer
    // with null.
    const std::pair<const char*, bool> globals[] = {
        {"game", GameApplication::current() != nullptr},
        {"constant registry", ConstantRegistry::instance() != nullptr},
        {"object factory", ObjectFactory::instance() != nullptr},
        {"media archive", MediaArchive::exists()},
        {"display", DisplayWindow::instance() != nullptr},
        {"input area", InputArea::current() != nullptr},
        {"portal context", PortalContext::instance() != nullptr},
        {"scene manager", SceneManager::instance() != nullptr},
        {"dialog library", DialogLibrary::instance() != nullptr},
        {"random generator", Random::instance() != nullptr},
        {"sound manager", SoundManager::instance() != nullptr},
        {"resource manager", ResourceManager::instance() != nullptr},
        {"frame timer", FrameTimer::instance() != nullptr},
        {"hint manager", HintManager::instance() != nullptr},
        {"question manager", QuestionManager::instance() != nullptr},
        {"key-sequence recognizer", KeySequenceRecognizer::instance() != nullptr},
        {"player profiles", PlayerProfiles::instance() != nullptr},
    };
    // Ties the table to the constant: a row added or taken out without adjusting kGameGlobals
    // stops the build.
    static_assert(std::size(globals) == kGameGlobals);
    std::vector<std::string> left;
    // Names come out in the order of the table, so two results can be compared directly.
    for (const auto& [name, there] : globals) {
        if (there)
            left.push_back(name);
    }
    return left;
}

} // namespace korvane::testing
