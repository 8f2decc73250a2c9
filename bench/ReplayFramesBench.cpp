// The whole-game replay as the headless host plays it (the virtual clock,
// seed 7, the game stepped frame by frame while the script's messages go
// in), with the processor time of the game's own thread counted for every
// frame: from the end of one frame's wait to the end of the next frame's
// work, so the waits in between count nothing and the other threads (the
// mixer's, the loader's) do not count. It prints the distribution (median,
// p99, p99.9, max) and the worst frames with what happened in them.
//   korvane-bench-replay-frames [--script FILE] [--seed N] [--runs N] [--worst N] [--all FILE]
//                               [--hashes FILE] [--pictures DIR --at N,N,...]
// The replay draws the same frames in the same order every time, so with
// `--runs` above 1 each frame's figure is its least over the runs: what the
// frame costs, without the moments where other work on the machine slowed
// it down. `--all` writes every frame's figure, one a line, for a closer look.
// To hold a change of the drawing to the same pixels, `--hashes` writes a
// hash of every frame's picture (compare the files of two builds) and
// `--pictures` writes the frames numbered by `--at` as PNG.

#include "HostOptions.h"

#include "platform/Clock.h"
#include "platform/MemoryWindow.h"
#include "platform/PngWriter.h"
#include "platform/Process.h"
#include "platform/WindowMessages.h"
#include "scene/Dialog.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "tessaly2/GameExports.h"
#include "tessaly2/GameHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace platform = tessaly2::platform;
using korvane::host::ScriptedMessage;

namespace {

// The host's parameters as the headless host answers them; commands are
// dropped rather than printed.
class ReplayHost : public tessaly2::GameHost {
public:
    explicit ReplayHost(std::map<std::string, std::string> parameters) : m_parameters(std::move(parameters)) {}
    void sendCommand(const char*, const char*) override {}
    uint32_t getParameter(const char* key, std::string& buffer) override
    {
        const auto found = key ? m_parameters.find(key) : m_parameters.end();
        if (found == m_parameters.end())
            return 0;
        if (buffer.size() == found->second.size())
            buffer.assign(found->second);
        return static_cast<uint32_t>(found->second.size());
    }

private:
    std::map<std::string, std::string> m_parameters;
};

struct FrameRecord {
    uint64_t cpuNs = 0;
    // Of the frame's pixels, when asked for.
    uint64_t hash = 0;
    // How many script messages had gone in before the frame began.
    int32_t messagesIn = 0;
    std::string scene;
    std::string dialogs;
};

// A memory window that reads the game thread's clock where each frame ends.
// frameEnded runs on the game thread while the game holds no lock of its
// own, so the scene can be looked at there.
class TimedWindow : public platform::MemoryWindow {
public:
    TimedWindow(int32_t width, int32_t height) : MemoryWindow(width, height) {}

    // What is done with the pixels of each frame, outside its figure.
    bool hashing = false;
    std::string pictures;
    std::vector<uint32_t> picturesAt;

    void frameEnded() override
    {
        const uint64_t ended = platform::threadCpuTimeNs();
        FrameRecord record;
        // The first frame counts from the game thread's start.
        record.cpuNs = ended - m_resumed;
        record.messagesIn = messagesIn.load();
        describeScene(record);
        keepPixels(record, static_cast<uint32_t>(frames.size() + 1));
        frames.push_back(std::move(record));
        MemoryWindow::frameEnded();
        m_resumed = platform::threadCpuTimeNs();
    }

    // Written by the host thread before it lets a frame go.
    std::atomic<int32_t> messagesIn{0};
    // Game thread only until the game is released.
    std::vector<FrameRecord> frames;

private:
    void keepPixels(FrameRecord& record, uint32_t frame) const
    {
        const bool picture = std::find(picturesAt.begin(), picturesAt.end(), frame) != picturesAt.end();
        if (!hashing && !picture)
            return;
        int32_t width = 0;
        int32_t height = 0;
        const std::vector<uint32_t> pixels = lastFrame(width, height);
        uint64_t hash = 0xcbf29ce484222325u;
        for (const uint32_t pixel : pixels)
            hash = (hash ^ pixel) * 0x100000001b3u;
        record.hash = hash;
        if (picture && !pixels.empty()) {
            const std::string path = pictures + "/frame-" + std::to_string(frame) + ".png";
            if (!platform::writePng(path.c_str(), pixels.data(), width, height, width * 4))
                std::fprintf(stderr, "korvane-bench-replay-frames: cannot write %s\n", path.c_str());
        }
    }

    static void describeScene(FrameRecord& record)
    {
        tessaly2::SceneManager* scenes = tessaly2::SceneManager::instance();
        tessaly2::Scene* scene = scenes ? scenes->getCurrentScene() : nullptr;
        if (!scene)
            return;
        record.scene = scene->getName();
        if (scenes->getTransition())
            record.scene += " (in a transition)";
        for (const auto& dialog : scene->getOpenDialogs()) {
            if (!record.dialogs.empty())
                record.dialogs += ", ";
            record.dialogs += dialog ? dialog->getName() : std::string("?");
        }
    }

    uint64_t m_resumed = 0;
};

// Waits for the game to end frame `frame`; false when the window closed.
bool waitForFrame(platform::MemoryWindow& window, uint32_t frame)
{
    constexpr uint32_t kLongestFrameMs = 60000;
    constexpr uint32_t kStepMs = 50;
    for (uint32_t waited = 0; waited < kLongestFrameMs; waited += kStepMs) {
        if (window.waitForFrameEnd(frame, kStepMs))
            return true;
        if (window.isClosed())
            return false;
    }
    return false;
}

std::string describeMessage(const ScriptedMessage& m)
{
    std::string name;
    switch (m.message) {
    case platform::WM_LBUTTONDOWN: name = "press"; break;
    case platform::WM_LBUTTONUP: name = "release"; break;
    case platform::WM_KEYDOWN: name = "key down"; break;
    case platform::WM_KEYUP: name = "key up"; break;
    case platform::WM_CLOSE: return "close at " + std::to_string(m.atMs) + " ms";
    default: name = "message " + std::to_string(m.message); break;
    }
    return name + " at " + std::to_string(m.atMs) + " ms (" + std::to_string(platform::xFromLParam(m.lParam)) + "," +
           std::to_string(platform::yFromLParam(m.lParam)) + ")";
}

double ms(uint64_t ns) { return static_cast<double>(ns) / 1e6; }

// The nearest-rank percentile of sorted figures.
uint64_t percentile(const std::vector<uint64_t>& sorted, double share)
{
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<size_t>(share * static_cast<double>(sorted.size()) + 0.999999);
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

struct Options {
    std::string script = KORVANE_WHOLE_GAME_SCRIPT;
    std::string seed = "7";
    size_t worst = 5;
    int32_t runs = 1;
    std::string all;
    std::string hashes;
    std::string pictures;
    std::vector<uint32_t> picturesAt;
};

bool parseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (word == "--script")
            options.script = fs::absolute(value).string();
        else if (word == "--seed")
            options.seed = value;
        else if (word == "--worst")
            options.worst = static_cast<size_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (word == "--runs")
            options.runs = std::max(1, std::atoi(value.c_str()));
        else if (word == "--all")
            options.all = fs::absolute(value).string();
        else if (word == "--hashes")
            options.hashes = fs::absolute(value).string();
        else if (word == "--pictures")
            options.pictures = fs::absolute(value).string();
        else if (word == "--at") {
            for (size_t at = 0; at < value.size();) {
                const size_t comma = std::min(value.find(',', at), value.size());
                options.picturesAt.push_back(static_cast<uint32_t>(std::strtoul(value.substr(at, comma - at).c_str(), nullptr, 10)));
                at = comma + 1;
            }
        }
        else
            return false;
    }
    return true;
}

// One replay in a data folder of its own; false when the game did not
// start. `messagesIn` is how many of the script's messages went in.
bool replay(const std::vector<ScriptedMessage>& messages, const Options& options, std::vector<FrameRecord>& frames,
            size_t& messagesIn)
{
    // As the headless host runs: no sound card, a data folder of its own.
    platform::setEnvironmentVariable("SDL_AUDIODRIVER", "dummy");
    const fs::path dataHome = fs::temp_directory_path() /
        ("korvane-replay-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dataHome);
    platform::setEnvironmentVariable("XDG_DATA_HOME", dataHome.string());
    const fs::path previous = fs::current_path();
    fs::current_path(KORVANE_RUN_DIR);

    TimedWindow window(800, 600);
    window.hashing = !options.hashes.empty();
    window.pictures = options.pictures;
    window.picturesAt = options.picturesAt;
    ReplayHost host({{"virtualClock", "on"}, {"seed", options.seed}});
    window.setStepping(true);
    const std::string parameters;
    size_t next = 0;
    auto deliverUntil = [&](uint32_t now) {
        while (next < messages.size() && messages[next].atMs <= now) {
            const ScriptedMessage& m = messages[next++];
            intptr_t result = 0;
            ProcessVantuMsg(m.message, m.wParam, m.lParam, &result);
        }
        window.messagesIn.store(static_cast<int32_t>(next));
    };
    bool started = false;
    if (!CreateVantuGame(&host, &window, &parameters, 800, 600)) {
        std::fprintf(stderr, "korvane-bench-replay-frames: the game did not start\n");
    } else {
        deliverUntil(0);
        if (!StartVantuGame()) {
            std::fprintf(stderr, "korvane-bench-replay-frames: the game thread did not start\n");
        } else {
            started = true;
            for (uint32_t frame = 1; waitForFrame(window, frame); ++frame) {
                deliverUntil(frame * korvane::host::kVirtualFrameMs);
                platform::PostedMessage posted;
                while (window.takePosted(posted)) {
                    intptr_t result = 0;
                    ProcessVantuMsg(posted.message, posted.wParam, posted.lParam, &result);
                }
                window.letFramesGo(frame);
            }
            window.setStepping(false);
        }
        ReleaseVantuGame();
    }
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(dataHome, ignored);
    frames = std::move(window.frames);
    messagesIn = next;
    return started;
}

// The figures that `--all` wrote, in nanoseconds.
bool readFigures(const fs::path& path, std::vector<uint64_t>& figures)
{
    FILE* in = std::fopen(path.c_str(), "r");
    if (!in)
        return false;
    size_t frame = 0;
    double milliseconds = 0.0;
    while (std::fscanf(in, "%zu %lf", &frame, &milliseconds) == 2)
        figures.push_back(static_cast<uint64_t>(milliseconds * 1e6 + 0.5));
    std::fclose(in);
    return !figures.empty();
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path self = fs::absolute(argv[0]);
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: korvane-bench-replay-frames [--script FILE] [--seed N] [--runs N] [--worst N] "
                             "[--all FILE] [--hashes FILE] [--pictures DIR --at N,N,...]\n");
        return 2;
    }
    std::vector<ScriptedMessage> messages;
    std::string error;
    if (!korvane::host::readScript(options.script, messages, error)) {
        std::fprintf(stderr, "korvane-bench-replay-frames: %s\n", error.c_str());
        return 2;
    }

    std::vector<FrameRecord> frames;
    size_t next = 0;
    if (!replay(messages, options, frames, next))
        return 1;
    if (next < messages.size())
        std::fprintf(stderr, "korvane-bench-replay-frames: the window closed before the script's end\n");
    // Each further run is a process of its own: a second game in this one
    // would find memory that the first touched and freed, and the first
    // frames of a game that a player sees are those of a fresh process.
    for (int32_t run = 1; run < options.runs; ++run) {
        const fs::path figures = fs::temp_directory_path() /
            ("korvane-replay-run-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        const std::string command = "'" + self.string() + "' --script '" + options.script + "' --seed '" +
                                    options.seed + "' --worst 0 --all '" + figures.string() + "' >/dev/null";
        std::vector<uint64_t> played;
        if (std::system(command.c_str()) != 0 || !readFigures(figures, played)) {
            std::fprintf(stderr, "korvane-bench-replay-frames: run %d failed\n", run + 1);
            return 1;
        }
        std::error_code ignored;
        fs::remove(figures, ignored);
        if (played.size() != frames.size()) {
            std::fprintf(stderr, "korvane-bench-replay-frames: run %d drew %zu frames, the first %zu\n", run + 1,
                         played.size(), frames.size());
            return 1;
        }
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i].cpuNs = std::min(frames[i].cpuNs, played[i]);
    }
    if (frames.size() < 2) {
        std::fprintf(stderr, "korvane-bench-replay-frames: the game drew %zu frames\n", frames.size());
        return 1;
    }
    if (!options.hashes.empty()) {
        if (FILE* out = std::fopen(options.hashes.c_str(), "w")) {
            for (size_t i = 0; i < frames.size(); ++i)
                std::fprintf(out, "%zu %016llx\n", i + 1, static_cast<unsigned long long>(frames[i].hash));
            std::fclose(out);
        }
    }
    if (!options.all.empty()) {
        if (FILE* out = std::fopen(options.all.c_str(), "w")) {
            for (size_t i = 0; i < frames.size(); ++i)
                std::fprintf(out, "%zu %.6f\n", i + 1, ms(frames[i].cpuNs));
            std::fclose(out);
        }
    }

    // The first frame also holds the start of the game thread, and the
    // loading that the virtual clock finishes before it; it is shown apart.
    std::vector<uint64_t> sorted;
    for (size_t i = 1; i < frames.size(); ++i)
        sorted.push_back(frames[i].cpuNs);
    std::sort(sorted.begin(), sorted.end());
    uint64_t total = 0;
    for (const uint64_t ns : sorted)
        total += ns;
    std::printf("frames: %zu, runs: %d (the first frame, %.3f ms, apart)\n", frames.size(), options.runs, ms(frames[0].cpuNs));
    std::printf("game thread CPU ms a frame: median %.3f  mean %.3f  p99 %.3f  p99.9 %.3f  max %.3f\n",
                ms(percentile(sorted, 0.5)), ms(total) / static_cast<double>(sorted.size()),
                ms(percentile(sorted, 0.99)), ms(percentile(sorted, 0.999)), ms(sorted.back()));
    for (const double limit : {2.0, 4.0, 8.0}) {
        const auto over = std::count_if(sorted.begin(), sorted.end(), [&](uint64_t ns) { return ms(ns) > limit; });
        std::printf("frames over %.0f ms: %td\n", limit, over);
    }

    std::vector<size_t> order;
    for (size_t i = 1; i < frames.size(); ++i)
        order.push_back(i);
    const size_t shown = std::min(options.worst, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                      [&](size_t a, size_t b) { return frames[a].cpuNs > frames[b].cpuNs; });
    std::printf("worst frames:\n");
    for (size_t k = 0; k < shown; ++k) {
        const size_t i = order[k];
        const FrameRecord& record = frames[i];
        const uint32_t frameNumber = static_cast<uint32_t>(i + 1);
        std::string last = "before the first message";
        if (record.messagesIn > 0) {
            const ScriptedMessage& m = messages[static_cast<size_t>(record.messagesIn - 1)];
            last = "message " + std::to_string(record.messagesIn) + " of " + std::to_string(messages.size()) +
                   " last in: " + describeMessage(m);
        }
        std::printf("  %7.3f ms  frame %u (%u ms of the script); %s; scene %s; dialogs: %s\n", ms(record.cpuNs),
                    frameNumber, frameNumber * korvane::host::kVirtualFrameMs, last.c_str(),
                    record.scene.empty() ? "none" : record.scene.c_str(),
                    record.dialogs.empty() ? "none" : record.dialogs.c_str());
    }
    return 0;
}
