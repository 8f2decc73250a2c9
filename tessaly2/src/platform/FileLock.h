#pragma once
// An advisory lock on a file, held until it is unlocked or its holder is
// gone: the kernel lets it go on every exit, a crash or a kill included, so
// a lock that no running program holds is simply free to take. Two holders
// conflict even within one process. Callable on any thread; one holder is
// used by one thread at a time.

#include <string>

namespace tessaly2::platform {

class FileLock {
public:
    enum class Outcome {
        Taken,
        HeldElsewhere,
        // The lock file could not be made or opened (a folder that cannot
        // be written, something that is no file in its place).
        CannotOpen,
        // The file system takes no locks.
        Unsupported,
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Makes the file when missing (owner-only) and takes the lock without
    // waiting. A holder that holds a lock already lets it go first.
    Outcome tryLock(const std::string& path);
    void unlock();
    bool isHeld() const { return m_file >= 0; }

private:
    int m_file = -1;
};

} // namespace tessaly2::platform
