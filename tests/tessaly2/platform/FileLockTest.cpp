/*
 * Takes and releases a lock on a file through several holders, in one process and across two, and
 * checks who is refused. A lock has to end with unlock, with the destruction of its holder or with
 * the death of its process. The fixture gives each test its own folder, so the tests cannot block
 * one another.
 */
#include "platform/FileLock.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using tessaly2::platform::FileLock;
namespace fs = std::filesystem;

namespace {

class FileLockTest : public ::testing::Test {
protected:
    std::string lockPath() const { return (m_folder.path() / "players.lock").string(); }
    korvane::testing::ScratchFolder m_folder{"lock"};
};

} // namespace

TEST_F(FileLockTest, OneHolderAtATimeAndTheLockGoesWithItsHolder)
{
    FileLock first;
    ASSERT_EQ(first.tryLock(lockPath()), FileLock::Outcome::Taken);
    EXPECT_TRUE(first.isHeld());
    EXPECT_EQ(fs::status(lockPath()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    {
        // A second holder in the same process is refused as another
        // program would be.
        FileLock second;
        EXPECT_EQ(second.tryLock(lockPath()), FileLock::Outcome::HeldElsewhere);
        EXPECT_FALSE(second.isHeld());
    }
    // Closing any descriptor of a file drops a process's classic POSIX record locks on it, so the
    // refused holder's end is the moment to check the first one.
    EXPECT_TRUE(first.isHeld()) << "a refused holder's close let the lock go";
    FileLock third;
    EXPECT_EQ(third.tryLock(lockPath()), FileLock::Outcome::HeldElsewhere);
    first.unlock();
    EXPECT_EQ(third.tryLock(lockPath()), FileLock::Outcome::Taken);
    {
        // Takes the lock once the third holder gives it up, and never unlocks: only its destructor
        // can free it for the last attempt.
        FileLock scoped;
        third.unlock();
        ASSERT_EQ(scoped.tryLock(lockPath()), FileLock::Outcome::Taken);
    }
    EXPECT_EQ(first.tryLock(lockPath()), FileLock::Outcome::Taken) << "a destroyed holder kept the lock";
}

TEST_F(FileLockTest, AKilledHoldersLockIsTakenOver)
{
    // The child reports through the pipe once it has tried the lock; without that the parent could
    // get there first and take it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileLock held;
        const char answer = held.tryLock(lockPath()) == FileLock::Outcome::Taken ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1)
            _exit(1);
        for (;;)
            pause(); // until killed, the lock held
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 instead
    // of blocking for ever.
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');
    FileLock mine;
    EXPECT_EQ(mine.tryLock(lockPath()), FileLock::Outcome::HeldElsewhere);
    kill(child, SIGKILL);
    int status = 0;
    // kill only sends the signal. Waiting makes sure the process is gone, and its lock with it,
    // before the next attempt.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.tryLock(lockPath()), FileLock::Outcome::Taken);
}

TEST_F(FileLockTest, WhatCannotBeALockFileIsRefused)
{
    FileLock lock;
    // A folder that does not exist, a folder in the file's place, a link.
    EXPECT_EQ(lock.tryLock((m_folder.path() / "missing" / "players.lock").string()), FileLock::Outcome::CannotOpen);
    fs::create_directory(m_folder.path() / "folder");
    EXPECT_EQ(lock.tryLock((m_folder.path() / "folder").string()), FileLock::Outcome::CannotOpen);
    std::ofstream(m_folder.path() / "elsewhere") << "kept";
    // The link leads to an ordinary file that could be opened, so the refusal is due to the link
    // itself.
    fs::create_symlink(m_folder.path() / "elsewhere", lockPath());
    EXPECT_EQ(lock.tryLock(lockPath()), FileLock::Outcome::CannotOpen);
    EXPECT_FALSE(lock.isHeld());
}
