#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace tessaly2::platform {

FileLock::~FileLock()
{
    unlock();
}

FileLock::Outcome FileLock::tryLock(const std::string& path)
{
    unlock();
    // Close-on-exec: a program the game starts (the browser opener) would
    // otherwise keep the lock after the game has ended. A link in the
    // file's place is not followed.
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return Outcome::CannotOpen;
    // flock, not fcntl's record locks: those belong to the process, so a
    // second holder in the same process would be granted the lock, and
    // closing any descriptor of the file would let it go.
    int result = 0;
    do {
        result = flock(file, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(file);
        return error == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unsupported;
    }
    m_file = file;
    return Outcome::Taken;
}

void FileLock::unlock()
{
    if (m_file < 0)
        return;
    // Closing the only descriptor lets the lock go.
    ::close(m_file);
    m_file = -1;
}

} // namespace tessaly2::platform
