#pragma once
// Points $XDG_DATA_HOME at a scratch folder of the test's own for the
// object's life, so that nothing a test (or a game it starts) saves reaches
// the user's data folder. The engine's folder caches are emptied on both
// ends; the old value comes back and the folder goes afterwards. Header-only:
// it needs the engine core, which only some test executables link.

#include "ScratchFolder.h"
#include "core/Files.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvane::testing {

class TemporaryDataHome {
public:
    TemporaryDataHome()
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("XDG_DATA_HOME", m_folder.path().c_str(), 1);
        tessaly2::resetFolderCachesForTests();
    }

    ~TemporaryDataHome()
    {
        if (m_hadOld)
            setenv("XDG_DATA_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        tessaly2::resetFolderCachesForTests();
    }

    TemporaryDataHome(const TemporaryDataHome&) = delete;
    TemporaryDataHome& operator=(const TemporaryDataHome&) = delete;

    const std::filesystem::path& path() const { return m_folder.path(); }

private:
    ScratchFolder m_folder{"data"};
    std::string m_old;
    bool m_hadOld = false;
};

} // namespace korvane::testing
