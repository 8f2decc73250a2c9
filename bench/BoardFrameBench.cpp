// One whole frame of the board screen as a player sees it mid-game: the
// background, the board, the token on its square, the player's panel and
// the question card with its texts, drawn and presented at
// 800 x 600. The game is started the way the host starts it, on the run
// folder the build makes, and played by clicks to its first question; the
// frame is then drawn again and again without time passing, so every
// iteration draws the same picture. Figures are milliseconds of one core
// per frame, for each stage and for the whole. With KORVANE_BENCH_SCREENSHOT
// set to a path, the measured frame is written there as a PNG.

#include "core/FrameTimer.h"
#include "core/ResourceManager.h"
#include "display/HostedDisplayWindow.h"
#include "platform/Clock.h"
#include "platform/Fsound.h"
#include "platform/MemoryWindow.h"
#include "platform/PngWriter.h"
#include "platform/SoundOutput.h"
#include "platform/WindowMessages.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/KorvanePlayer.h"
#include "rules/PathFinder.h"
#include "rules/QuestionManager.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SceneDrawTask.h"
#include "scene/Sprite.h"
#include "screens/SceneGame.h"
#include "screens/UIBoard.h"
#include "screens/UIRoll.h"
#include "tessaly2/GameExports.h"
#include "tessaly2/GameHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace korvane;
namespace fs = std::filesystem;
namespace platform = tessaly2::platform;

namespace {

constexpr uint32_t kFrameMs = 16;

// Answers no parameter, so the game runs with its defaults, and keeps
// nothing it is sent.
class QuietHost : public tessaly2::GameHost {
public:
    void sendCommand(const char*, const char*) override {}
    uint32_t getParameter(const char*, std::string&) override { return 0; }
};

void frame() { tessaly2::FrameTimer::instance()->run(kFrameMs); }

template <typename Condition>
bool runUntil(Condition condition, int32_t limitMs)
{
    for (int32_t t = 0; t < limitMs; t += static_cast<int32_t>(kFrameMs)) {
        if (condition())
            return true;
        frame();
    }
    return condition();
}

void run(int32_t ms) { runUntil([] { return false; }, ms); }

void click(int32_t x, int32_t y)
{
    const auto at = static_cast<intptr_t>(static_cast<uint32_t>(y) << 16 | (static_cast<uint32_t>(x) & 0xFFFFu));
    intptr_t result = 0;
    ProcessVantuMsg(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at, &result);
    frame();
    ProcessVantuMsg(platform::WM_LBUTTONUP, 0, at, &result);
    frame();
}

// The middle of a component of an open dialog, once it takes input.
bool clickOn(tessaly2::Scene& scene, const char* dialog, const char* component)
{
    run(1000);
    tessaly2::Dialog* open = scene.findCachedDialog(dialog);
    if (!open || !scene.isDialogOpen(dialog))
        return false;
    const auto* sprite = tessaly2::kindCast<tessaly2::Sprite>(open->findComponent(component));
    if (!sprite)
        return false;
    const tessaly2::Rect* area = sprite->getFrameRect();
    click(sprite->getAbsoluteX() + (area ? area->w : sprite->getWidth()) / 2,
          sprite->getAbsoluteY() + (area ? area->h : sprite->getHeight()) / 2);
    return true;
}

// The game from its start to its first question; the scene, or null with
// what went wrong on standard error.
SceneGame* playToFirstQuestion()
{
    auto* display = tessaly2::kindCast<tessaly2::HostedDisplayWindow>(tessaly2::DisplayWindow::instance());
    if (!display)
        return nullptr;
    display->enablePresenting();
    tessaly2::SceneManager& scenes = *tessaly2::SceneManager::instance();
    const uint32_t started = platform::timeGetTime();
    while (!tessaly2::ResourceManager::instance()->isLoadingFinished() && platform::timeGetTime() - started < 60000) {
        frame();
        platform::sleepMs(5);
    }
    // The bubbles of a first start would hold the game at every step.
    if (KorvanePlayer* profile = QuestionManager::currentProfile())
        profile->setShowHints(false);
    click(400, 420);
    auto* scene = tessaly2::kindCast<SceneGame>(scenes.getScene("SCENE_GAME"));
    if (!scene || !runUntil([&] { return scenes.getCurrentScene() == scene; }, 10000))
        return nullptr;
    run(500);
    if (!clickOn(*scene, "DIALOG_GAMESETUPTIMEATTACK", "BUTTON_NORMAL") ||
        !runUntil([&] { return scene->isDialogOpen("DIALOG_QUESTIONSET"); }, 3000) ||
        !clickOn(*scene, "DIALOG_QUESTIONSET", "SWITCH_QUESTIONSET_ADULT") ||
        !clickOn(*scene, "DIALOG_QUESTIONSET", "BUTTON_OK"))
        return nullptr;
    GameFlow* flow = scene->getGameFlow();
    if (!flow || !runUntil([&] { return flow->getCurrentPlayer() != nullptr; }, 3000))
        return nullptr;
    GamePlayer* player = flow->getCurrentPlayer();
    UIRoll& die = *scene->getDie();
    if (!runUntil([&] { return die.isClickable(); }, 12000))
        return nullptr;
    run(300);
    const auto* tray = tessaly2::kindCast<tessaly2::Sprite>(die.findComponent("BUTTON_BACKGROUND"));
    if (!tray)
        return nullptr;
    click(tray->getAbsoluteX() + tray->getWidth() / 2, tray->getAbsoluteY() + tray->getHeight() / 2);
    if (!runUntil([&] { return player->getStateMachine()->getCurrentState() == PlayerState::MOVING; }, 5000))
        return nullptr;
    run(1500);
    const std::vector<int32_t> targets = flow->getPathFinder()->findTargets(player->getPosition(),
                                                                            flow->getProgress()->dieValue);
    if (targets.empty())
        return nullptr;
    const UIBoard& board = *UIBoard::instance();
    const UIBoardPosition& square = *board.getSquare(targets.back());
    click(board.getAbsoluteX() + square.getCenterX(), board.getAbsoluteY() + square.getCenterY());
    if (!runUntil([&] { return scene->isDialogOpen("DIALOG_QUESTION_TIMEATTACK"); }, 8000))
        std::fprintf(stderr, "no question opened: the frame is measured without its card\n");
    // The card's fade-in, so that it stands at full alpha.
    run(1000);
    return scene;
}

// The game and what it runs on, made once for every benchmark of the run.
struct RunningGame {
    RunningGame()
    {
        platform::setSoundOutputOverride(&sound);
        // Profiles and settings go to a folder of the run's own.
        dataHome = fs::temp_directory_path() / ("korvane-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dataHome);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        previous = fs::current_path();
        fs::current_path(KORVANE_RUN_DIR);
        if (CreateVantuGame(&host, &window, &parameters, 800, 600))
            scene = playToFirstQuestion();
        // What is measured, for a person to look at.
        if (const char* path = std::getenv("KORVANE_BENCH_SCREENSHOT"); path && scene) {
            int32_t width = 0;
            int32_t height = 0;
            const std::vector<uint32_t> pixels = window.lastFrame(width, height);
            if (pixels.empty() || !platform::writePng(path, pixels.data(), width, height, width * 4))
                std::fprintf(stderr, "the frame could not be written to %s\n", path);
        }
    }
    ~RunningGame()
    {
        ReleaseVantuGame();
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(dataHome, ignored);
        platform::setSoundOutputOverride(nullptr);
    }

    platform::NullSoundOutput sound;
    QuietHost host;
    platform::MemoryWindow window{800, 600};
    std::string parameters;
    fs::path dataHome;
    fs::path previous;
    SceneGame* scene = nullptr;
};

RunningGame& game()
{
    static RunningGame s_game;
    return s_game;
}

// The stages apart and together: the scene's drawing task with no time
// passing, and the display's present (the device copy and the window's
// frame). The CPU column is the benchmark thread's own time, so the game's
// other threads (the mixer's) do not count.
template <bool kDraw, bool kPresent>
void boardFrame(benchmark::State& state)
{
    SceneGame* scene = game().scene;
    if (!scene) {
        state.SkipWithError("the game did not reach its first question");
        return;
    }
    tessaly2::DisplayWindow& display = *tessaly2::DisplayWindow::instance();
    for (auto _ : state) {
        if (kDraw)
            scene->getDrawTask()->update(0);
        if (kPresent)
            display.present();
    }
}

void BM_BoardFrame_Draw(benchmark::State& state) { boardFrame<true, false>(state); }
void BM_BoardFrame_Present(benchmark::State& state) { boardFrame<false, true>(state); }
void BM_BoardFrame_DrawAndPresent(benchmark::State& state) { boardFrame<true, true>(state); }
BENCHMARK(BM_BoardFrame_Draw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardFrame_Present)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardFrame_DrawAndPresent)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
