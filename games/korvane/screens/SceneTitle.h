#pragma once
// The title screen, the first scene of the game ("SCENE_TITLE"): a loading
// bar that follows the resource loader while the media load behind it; once
// everything has loaded the start button pulses, the invitation fades in and
// a click anywhere goes to the board screen through a cross-fade. A click
// made while loading is kept and honoured as soon as loading has finished.
// It also shows the link text of the hosting site. Registered as
// "SceneTitle"; a plain engine scene, without the game's hot keys. Game
// thread only.

#include "scene/Scene.h"

#include <cstdint>
#include <string>

namespace tessaly2 {
class Label;
class Sprite;
} // namespace tessaly2

namespace korvane {

class SceneTitle : public tessaly2::Scene {
    TESSALY2_CLASS_INFO
public:
    explicit SceneTitle(const tessaly2::Node& data);

    // The factory's creator for "SceneTitle"; null when memory runs out.
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // The components, then the bar shown empty and the link label's text and
    // colour from the host's "localURL" and "localURLColor".
    void load() override;
    // While loading: the loader woken, the bar grown to the progress, and a
    // sleep of 100 ms that leaves the processor to the loader. Once loading
    // has finished, the finished look (once); then a kept click is honoured.
    void update(int32_t elapsedMs) override;
    // A release anywhere: to the board screen at once when loading has
    // finished, else kept for later. Never consumes the release.
    bool onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;

    // The arrow cursor; makes sure someone plays (a "webplayer" when the
    // profiles hold nobody, saved), then asks for the board screen through
    // a new cross-fade of 1000 ms.
    void goToGame();

    // The bar shows that share of itself: the clip's width is the share of
    // the bar's width. A share that is no number shows nothing; one beyond
    // 0 to 1 is held to it.
    void showProgress(double progress);

    bool isLoaded() const { return m_loaded; }
    bool isStartRequested() const { return m_startRequested; }

    // The link text when the host gives none: the host name of the site
    // that makes the game.
    static constexpr const char* kDefaultLinkText = "www.vantu.example";
    // How long each frame sleeps while loading.
    static constexpr uint32_t kLoadingSleepMs = 100;
    // Frames after loading before the readying for the board screen starts.
    static constexpr int32_t kFramesBeforePreparing = 3;

private:
    void showLoaded();
    // Once loading is done, a frame's piece of what the board screen's first
    // frame would otherwise build: the pooled screen surfaces, then the board.
    void prepareAhead();

    // Components of the scene, which owns them; null until load.
    tessaly2::GameNode* m_startButton = nullptr;
    tessaly2::Sprite* m_loadingBar = nullptr;
    tessaly2::Sprite* m_playText = nullptr;
    tessaly2::Label* m_linkLabel = nullptr;
    bool m_loaded = false;
    bool m_startRequested = false;
    bool m_preparedAhead = false;
    int32_t m_framesLoaded = 0;
};

} // namespace korvane
