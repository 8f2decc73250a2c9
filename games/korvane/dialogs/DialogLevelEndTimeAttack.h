#pragma once
// The end of a time-attack game: the banner rises, a shout of praise or
// regret flashes, and four figures of the current player count up one after
// the other (score, questions answered, answered right, the percentage
// right), each ticking and bouncing as it arrives; a won game adds a
// glowing banner, star bursts and sparkles. Then the continue button fades
// in. Showing it counts the game as ended for the portal and hands the score
// to the host. Created as "DialogLevelEndTimeAttack". Game thread only.

#include "dialogs/DialogLevelEnd.h"

#include "graphics/Geometry.h"

#include <array>
#include <cstdint>
#include <string>

namespace tessaly2 {
class Label;
}

namespace korvane {

class DialogLevelEndTimeAttack : public DialogLevelEnd {
    TESSALY2_CLASS_INFO
public:
    // The figures, in the order they count.
    enum Figure : int32_t { Score, Answered, Right, Percentage, kFigureCount };

    static constexpr const char* kSoundSection = "sounds";
    static constexpr const char* kShoutSection = "scenegame";
    // The banner rises from below the dialog to its place.
    static constexpr tessaly2::Point kBannerStart{250, 500};
    static constexpr tessaly2::Point kBannerPlace{250, 265};
    static constexpr int32_t kRiseMs = 300;
    static constexpr int32_t kFigureFadeMs = 300;
    static constexpr int32_t kContinueDelayMs = 500;

    // Makes the node that counts `label` up from 0 to `target`, with
    // `suffix` after the number, and calls arrived(owner, node) in the frame
    // it gets there: by default the label ticker of the definition named
    // `definition` ("SCORETICKER" or "STATTICKER"). The dialog makes it its
    // child and keeps it suspended until the figure's turn. Without a maker,
    // or when it makes nothing, the figure shows its target at once when its
    // turn comes.
    using Arrived = void (*)(tessaly2::GameNode* owner, tessaly2::GameNode* ticker);
    using TickerMaker = tessaly2::GameNode* (*)(const std::string& definition, tessaly2::Label& label,
                                                const std::wstring& suffix, int32_t target,
                                                tessaly2::GameNode* owner, Arrived arrived);
    static void setTickerMaker(TickerMaker maker) { s_tickerMaker = maker; }
    static TickerMaker getTickerMaker() { return s_tickerMaker; }
    // Sparkles of a won game over `spawn` (screen pixels), under `parent`:
    // by default the particle engine "ENDLEVEL_SPARKLES". None without a
    // maker.
    using SparkleMaker = void (*)(tessaly2::GameNode& parent, const tessaly2::Rect& spawn);
    static void setSparkleMaker(SparkleMaker maker) { s_sparkleMaker = maker; }

    explicit DialogLevelEndTimeAttack(tessaly2::Node& data);
    ~DialogLevelEndTimeAttack() override;

    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // The counting tick: every "LEVELEND_SOUND_SCORE_INTERVAL" ms while a
    // figure counts, the first in the first frame of counting.
    void update(int32_t elapsedMs) override;

    // The figure's target: the score; the answers of both sets; the right
    // ones; right x 100 / answered, truncated, 0 without answers.
    static int32_t figureTarget(const GamePlayer& player, Figure figure);
    int32_t getTarget(Figure figure) const { return m_figures[figure].target; }
    tessaly2::Label* getValueLabel(Figure figure) const { return m_figures[figure].value; }
    // Some figure has started and not yet arrived.
    bool isCounting() const;

protected:
    // The whole results sequence, started as the dialog shows; see the
    // header's top.
    void startResults() override;

private:
    struct FigureView {
        tessaly2::Sprite* caption = nullptr;
        tessaly2::Label* value = nullptr;
        tessaly2::GameNode* ticker = nullptr; // a child of the dialog, or null
        const char* tickerDefinition = "";
        std::wstring suffix;
        int32_t target = 0;
        bool started = false;
        bool arrived = false;
    };

    // The figure's value has faded in: it counts, or moves on at once.
    void onShown(Figure figure);
    // The figure has arrived: the next one's turn, and a bounce.
    void onCounted(Figure figure);
    // A ticker's arrival, told to the figure it counts.
    static void onTickerArrived(tessaly2::GameNode* dialog, tessaly2::GameNode* ticker);
    // The next figure's caption and value fade in; after the last, the
    // continue button.
    void startAfter(Figure figure);
    void writeValue(const FigureView& view, int32_t number) const;
    // How far up the stars may fly from the banner and stay below the
    // figures, a star's half height above their lowest edge; at most the
    // spread.
    int32_t starRise(int32_t spread) const;

    std::array<FigureView, kFigureCount> m_figures;
    tessaly2::Sprite* m_shout = nullptr;
    tessaly2::Sprite* m_shoutHighlight = nullptr;
    tessaly2::Sprite* m_banner = nullptr;
    tessaly2::Sprite* m_bannerGlow = nullptr;
    // Carries the opening wait and the result sound; in the component
    // container.
    tessaly2::GameNode* m_sequence = nullptr;
    int32_t m_soundTimer = 0;
    // The panel as the definition has it, before the veil enlarges the dialog.
    tessaly2::Size m_panelSize;

    static TickerMaker s_tickerMaker;
    static SparkleMaker s_sparkleMaker;
};

} // namespace korvane
