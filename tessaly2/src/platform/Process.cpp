/*
 * Wraps the Linux calls for folders, environment, restart, stop signals and opening web addresses.
 * For a clean stop, catchStopSignals() installs a handler that only records the signal, the
 * program polls stopSignal(), and after its own cleanup passes that value to endBySignal(). The
 * two sides share s_stopSignal, an atomic because a handler may interrupt code at any point.
 */
#include "platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace tessaly2::platform {

std::string executableFolder()
{
    std::vector<char> path(PATH_MAX + 1, '\0');
    // readlink() does not end the text with a zero, so the string is built from the returned
    // length.
    const ssize_t length = readlink("/proc/self/exe", path.data(), PATH_MAX);
    if (length <= 0)
        return {};
    std::string text(path.data(), static_cast<size_t>(length));
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

bool changeFolder(const std::string& folder)
{
    return !folder.empty() && chdir(folder.c_str()) == 0;
}

std::string currentFolder()
{
    std::vector<char> path(PATH_MAX + 1, '\0');
    return getcwd(path.data(), path.size()) ? std::string(path.data()) : std::string();
}

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
std::atomic<int> s_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

void rememberStop(int signal)
{
    int none = 0;
    // Swaps only while the value is still 0, so the first signal is the one kept.
    s_stopSignal.compare_exchange_strong(none, signal);
    // The next one is not caught: a program stuck on its way out still ends.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int stop : kStopSignals)
        sigaction(stop, &plain, nullptr);
}

} // namespace

void catchStopSignals()
{
    for (int signal : kStopSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction caught {};
        caught.sa_handler = rememberStop;
        sigemptyset(&caught.sa_mask);
        // Blocks both signals while the handler runs, so a second one waits until the default
        // actions are back in place and then ends the process.
        for (int other : kStopSignals)
            sigaddset(&caught.sa_mask, other);
        sigaction(signal, &caught, nullptr);
    }
}

int32_t stopSignal()
{
    return s_stopSignal.load();
}

void endBySignal(int32_t signal)
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    // The order matters: the default action must be back and the signal unblocked before raise(),
    // or the handler would catch it again or it would stay pending.
    sigaction(signal, &plain, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    // A signal whose default is not to end the process.
    std::_Exit(128 + signal);
}

bool setEnvironmentVariable(const std::string& name, const std::string& value)
{
    return setenv(name.c_str(), value.c_str(), 1) == 0;
}

void restartSelf(char** argv)
{
    execv("/proc/self/exe", argv);
}

bool openUrl(const std::string& url)
{
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return false;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // xdg-open hands over to the browser and returns; reap it so no zombie stays.
    int status = 0;
    // Blocks the caller until the opener exits, which also gives the exit status that decides the
    // result.
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace tessaly2::platform
