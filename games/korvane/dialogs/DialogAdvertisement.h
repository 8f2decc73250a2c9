#pragma once
// The end of a game when the host shows ads and a download exists: a black
// curtain falls over the board and lifts on slides about the game's full
// version, which change every few seconds, with a button that asks the host
// to show the full version and one back to the title. Once the portal's
// contact interval has run out since the last such offer, the second button
// asks the host to restart the game instead. Not a game dialog: no sounds,
// fades or play-time rule of its own. Created as "DialogAdvertisement" and
// opened as "DIALOG_ADVERT". Game thread only.

#include "core/Ref.h"
#include "scene/Dialog.h"

#include <cstdint>

namespace tessaly2 {
class Sprite;
class Surface;
} // namespace tessaly2

namespace korvane {

class DialogAdvertisement : public tessaly2::Dialog {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kSlideCount = 5;
    static constexpr int32_t kSlideMs = 3000;
    static constexpr int32_t kCurtainMs = 600;
    static constexpr uint32_t kBackdropColor = 0x333333u;
    static constexpr const char* kSection = "advert";
    static constexpr const char* kRestartImage = "BUTTON_RESTART";

    // The restart offer is decided here, once: every game end builds the
    // dialog anew.
    explicit DialogAdvertisement(tessaly2::Node& data);
    ~DialogAdvertisement() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // At full black: the components are drawn live from now on, and the
    // hint manager hears that the dialog is shown.
    void onCurtainDown();
    // "restartGame" to the host, then the title.
    static void onRestart(DialogAdvertisement* dialog, tessaly2::GameNode& source);
    // "goAmpliva" to the host; the dialog stays.
    static void onGo(DialogAdvertisement* dialog, tessaly2::GameNode& source);
    static void onTitle(DialogAdvertisement* dialog, tessaly2::GameNode& source);

    bool offersRestart() const { return m_offersRestart; }
    tessaly2::Sprite* getCurtain() const { return m_curtain; }
    tessaly2::Sprite* getSlides() const { return m_slides; }

private:
    tessaly2::Sprite* m_slides = nullptr;
    tessaly2::Sprite* m_curtain = nullptr;
    tessaly2::Ref<tessaly2::Surface> m_backdrop;
    bool m_offersRestart = false;
};

} // namespace korvane
