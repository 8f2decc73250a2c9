/*
 * Plays the results of a time-attack game as a chain of timed steps: the banner rises, the shout
 * appears, then four figures count up one after another and the continue button comes last.
 * startResults() queues all of it in advance, and suspended nodes act as gates, because their
 * modifiers wait until they are released. For each figure onShown() starts a ticker or writes the
 * number directly, onCounted() marks it as arrived, and startAfter() opens the gate of the next
 * one. The m_figures entries carry this state, and update() reads them to sound a tick while a
 * number is running.
 */
#include "dialogs/DialogLevelEndTimeAttack.h"

#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "screens/GameUtilities.h"
#include "screens/LabelTicker.h"
#include "screens/ModifierEaseMove.h"
#include "screens/ParticleEngine.h"

#include "core/ConstantRegistry.h"
#include "core/ObjectFactory.h"
#include "core/TextConvert.h"
#include "graphics/Surface.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "portal/PortalContext.h"
#include "scene/DialogLibrary.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierCycle.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierPlaySound.h"
#include "scene/ModifierWait.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/Sprite.h"
#include "sound/SoundSample.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::kindCast;
using tessaly2::Modifier;
using tessaly2::ModifierFade;
using tessaly2::ModifierWait;
using tessaly2::Ref;
using tessaly2::Sprite;

TESSALY2_DEFINE_CLASS_INFO(DialogLevelEndTimeAttack, &DialogLevelEnd::kClassInfo);

namespace {

// A label ticker of the named definition on the dialog's own value label,
// which stays where it stands in the dialog.
GameNode* makeLabelTicker(const std::string& definition, tessaly2::Label& label, const std::wstring& suffix,
                          int32_t target, GameNode* owner, DialogLevelEndTimeAttack::Arrived arrived)
{
    // The ticker comes back unattached: startResults() suspends it and adds it to the dialog. A
    // null result is allowed, and onShown() then writes the number without counting.
    const tessaly2::DialogLibrary* library = tessaly2::DialogLibrary::instance();
    LabelTicker* ticker = library ? library->createDialogOfKind<LabelTicker>(definition) : nullptr;
    if (!ticker)
        return nullptr;
    ticker->setLabel(&label);
    ticker->setChanged(true);
    ticker->setSuffix(suffix);
    ticker->setValue(0);
    ticker->setTarget(target);
    // The owner is handed back as the first argument of the arrival callback, which is how the
    // static onTickerArrived() finds its dialog.
    ticker->finished = NodeCallback{owner, arrived};
    return ticker;
}

void makeSparkles(GameNode& parent, const tessaly2::Rect& spawn)
{
    const tessaly2::SceneManager* manager = tessaly2::SceneManager::instance();
    const tessaly2::Scene* scene = manager ? manager->getCurrentScene() : nullptr;
    // The parent holds the engine.
    ParticleEngine::create("ENDLEVEL_SPARKLES", &parent, &spawn, nullptr, scene ? scene->getAnimationTree() : nullptr);
}

} // namespace

// Both makers are tested for null before use: with no ticker maker the figures appear with their
// final number, and with no sparkle maker there are no sparkles.
DialogLevelEndTimeAttack::TickerMaker DialogLevelEndTimeAttack::s_tickerMaker = &makeLabelTicker;
DialogLevelEndTimeAttack::SparkleMaker DialogLevelEndTimeAttack::s_sparkleMaker = &makeSparkles;

namespace {

constexpr int32_t kOpaque = 255;
constexpr int32_t kGlowLow = 128;
constexpr int32_t kEndless = 0;
constexpr int32_t kGlowRampMs = 300;
constexpr int32_t kFlashHoldMs = 350;
constexpr int32_t kFlashFadeMs = 750;
constexpr double kStarSpreadOfBanner = 1.5;

struct FigureNames {
    const char* caption;
    const char* value;
    const char* ticker;
};
// The rows must stand in the order of the Figure enumeration, since the constructor uses one index
// for this table and for m_figures. Three figures share a ticker definition, so its name does not
// identify a figure.
constexpr FigureNames kFigureNames[] = {
    {"LABEL_SCORE", "LABEL_SCORE_VALUE", "SCORETICKER"},
    {"LABEL_ANSWERED", "LABEL_ANSWERED_VALUE", "STATTICKER"},
    {"LABEL_ANSWEREDRIGHT", "LABEL_ANSWEREDRIGHT_VALUE", "STATTICKER"},
    {"LABEL_PERCENTAGE", "LABEL_PERCENTAGE_VALUE", "STATTICKER"},
};

// Adapts a callable without arguments to the modifier's signature. The callable is copied into the
// modifier, so it may capture this or plain values but not references to locals.
template <typename Call>
Modifier* callback(Call call)
{
    return new tessaly2::ModifierCallback([call](GameNode*) { call(); });
}

void showImage(Sprite* sprite, const char* id)
{
    // A missing picture leaves the definition's.
    if (!sprite)
        return;
    if (const Ref<tessaly2::Surface> picture = findImage(id, DialogLevelEndTimeAttack::kShoutSection))
        sprite->setImage(picture.get());
}

void playSound(const char* id)
{
    const Ref<tessaly2::SoundSample> sample = tessaly2::SoundSample::find(id, DialogLevelEndTimeAttack::kSoundSection);
    if (sample)
        sample->play(255, 128, false);
}

std::wstring displayText(const char* key)
{
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    return registry ? registry->getText(key) : std::wstring();
}

int32_t sum(const std::array<int32_t, 2>& counts)
{
    return counts[0] + counts[1];
}

} // namespace

// The sound timer starts at a full interval, so the first frame of counting sounds at once instead
// of one interval late.
DialogLevelEndTimeAttack::DialogLevelEndTimeAttack(tessaly2::Node& data)
    : DialogLevelEnd(data), m_soundTimer(s_gameConstants.levelEndSoundScoreInterval)
{
    m_shout = kindCast<Sprite>(findComponent("SHOUT"));
    m_shoutHighlight = kindCast<Sprite>(findComponent("SHOUTHIGHLIGHT"));
    m_banner = kindCast<Sprite>(findComponent("BANNER"));
    m_bannerGlow = kindCast<Sprite>(findComponent("BANNER_GLOW"));
    for (int32_t i = 0; i < kFigureCount; ++i) {
        FigureView& view = m_figures[static_cast<size_t>(i)];
        view.caption = kindCast<Sprite>(findComponent(kFigureNames[i].caption));
        view.value = kindCast<tessaly2::Label>(findComponent(kFigureNames[i].value));
        view.tickerDefinition = kFigureNames[i].ticker;
    }
    // Has to come before the zeros are written, so that the percentage carries its sign from the
    // start.
    m_figures[Percentage].suffix = L" " + displayText("TEXT_GLOBAL_SIGNS_PERCENTAGE");
    for (const FigureView& view : m_figures)
        writeValue(view, 0);
    m_sequence = new GameNode();
    getComponents()->addChild(m_sequence);
    m_panelSize = {getWidth(), getHeight()};
}

DialogLevelEndTimeAttack::~DialogLevelEndTimeAttack()
{
    // The tickers hold this dialog as their callback owner and one of its labels as their target,
    // so they are marked for removal with it.
    for (const FigureView& view : m_figures) {
        if (view.ticker)
            view.ticker->setRemoved(true);
    }
    m_sequence->setRemoved(true);
}

tessaly2::Object* DialogLevelEndTimeAttack::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogLevelEndTimeAttack>(entry);
}

int32_t DialogLevelEndTimeAttack::figureTarget(const GamePlayer& player, Figure figure)
{
    // Questions that ran out of time count as answered. With 5 right, 2 wrong and 1 timed out,
    // answered is 8 and the percentage is 500 / 8, cut to 62.
    const int32_t right = sum(player.rightCount);
    const int32_t answered = right + sum(player.wrongCount) + sum(player.timeoutCount);
    switch (figure) {
    case Score:
        return player.totalScore;
    case Answered:
        return answered;
    case Right:
        return right;
    case Percentage:
        // In integers: a ratio in floating point truncates 29 of 50 to 57.
        return answered > 0 ? static_cast<int32_t>(static_cast<int64_t>(right) * 100 / answered) : 0;
    case kFigureCount:
        break;
    }
    return 0;
}

// Replaces the base's version without calling it, because that one would allow continuing right
// after the fade-in. Nearly everything here is only queued; the order within each node's queue
// makes the sequence. Without a current player the game is shown as lost.
void DialogLevelEndTimeAttack::startResults()
{
    const int32_t fade = s_gameConstants.dialogFadeTime;
    const GameFlow* flow = GameFlow::current();
    const GamePlayer* player = flow ? flow->getCurrentPlayer() : nullptr;
    const bool won = player && player->lives > 0;

    // Holds the closing sound back until the dialog has faded in.
    m_sequence->addModifier(blocking(new ModifierWait(fade)));
    m_sequence->addModifier(new tessaly2::ModifierPlaySound(won ? "SOUND_GAME_WON" : "SOUND_GAME_GAMEOVER",
                                                            kSoundSection,
                                                            tessaly2::ModifierPlaySound::Finish::AtOnce));
    // Won or lost, the game has ended for the portal, which lets a later
    // advertisement offer a restart.
    if (tessaly2::PortalContext* portal = tessaly2::PortalContext::instance()) {
        portal->getPlayTimer().noteGameEnded();
        portal->setIntervalArmed(true);
        portal->getPlayTimer().sendScore(player ? player->totalScore : 0, 0);
    }

    auto rise = [this, fade](Sprite* sprite) {
        // It rises out of the panel's lower edge, not from the board below.
        sprite->setClipRect({0, 0, m_panelSize.w, m_panelSize.h});
        // Set at once, since the move modifier takes hold only after the wait and the banner would
        // otherwise show at its final place first.
        sprite->setPosition(kBannerStart.x, kBannerStart.y);
        sprite->addModifier(blocking(new ModifierWait(fade)));
        sprite->addModifier(new ModifierEaseMove(kBannerStart, kBannerPlace, kRiseMs));
    };
    if (m_banner)
        rise(m_banner);
    if (won) {
        if (m_bannerGlow) {
            // Queued ahead of the rise and not blocking, so the glow pulses while it waits and
            // moves. As it never ends, a blocking cycle would keep the glow from rising at all.
            m_bannerGlow->addModifier(
                new tessaly2::ModifierCycle(kGlowLow, kOpaque, kGlowRampMs, kGlowRampMs, 0, 0, kEndless));
            // The same wait, path and duration as the banner, so the glow stays on it.
            rise(m_bannerGlow);
        }
        showImage(m_shout, "SHOUT_FANTASTIC");
        showImage(m_shoutHighlight, "HIGHLIGHT_FANTASTIC");
        if (m_banner) {
            // A banner 80 pixels high gives a spread of 120. The way up is then cut to the free
            // room beneath the figures.
            const auto spread = static_cast<int32_t>(m_banner->getHeight() * kStarSpreadOfBanner);
            setStars(m_banner, spread, kBannerPlace, s_gameConstants.starDeltaXMin, s_gameConstants.starDeltaXMax);
            setStarRise(starRise(spread));
        }
        if (m_shout && s_sparkleMaker) {
            // Takes the shout's position as its centre: a 200 by 60 picture at (400, 300) gives a
            // rectangle from (300, 270).
            const tessaly2::Rect spawn{m_shout->getAbsoluteX() - m_shout->getWidth() / 2,
                                       m_shout->getAbsoluteY() - m_shout->getHeight() / 2, m_shout->getWidth(),
                                       m_shout->getHeight()};
            s_sparkleMaker(*this, spawn);
        }
    } else {
        showImage(m_shout, "SHOUT_TOOBAD");
        showImage(m_shoutHighlight, "HIGHLIGHT_TOOBAD");
    }

    // Everything after the rise waits for the banner to stand.
    auto afterBanner = [this]() -> Modifier* {
        // Makes a new modifier on each call, one for each node that waits. Without a banner a wait
        // of zero length stands in, so callers need no case of their own.
        return m_banner ? static_cast<Modifier*>(new ModifierWait(m_banner)) : blocking(new ModifierWait(0));
    };
    if (m_shout) {
        m_shout->addModifier(afterBanner());
        // A fade of no length from opaque to opaque shows the shout in a single step.
        m_shout->addModifier(blocking(new ModifierFade(kOpaque, kOpaque, 0)));
        // Queued for a lost game too, but startResults() sets no star source then, and
        // launchStars() returns at once for a null one.
        m_shout->addModifier(callback([this] { launchStars(); }));
    }
    if (m_shoutHighlight) {
        m_shoutHighlight->addModifier(afterBanner());
        m_shoutHighlight->addModifier(blocking(new ModifierFade(kOpaque, kOpaque, 0)));
        // The highlight stands for 350 ms and fades over 750, so it is gone 1100 ms after it
        // appeared.
        m_shoutHighlight->addModifier(blocking(new ModifierWait(kFlashHoldMs)));
        m_shoutHighlight->addModifier(blocking(new ModifierFade(kOpaque, 0, kFlashFadeMs)));
    }
    for (int32_t i = 0; i < kFigureCount; ++i) {
        FigureView& view = m_figures[static_cast<size_t>(i)];
        const auto figure = static_cast<Figure>(i);
        // Must precede the making of the ticker, which receives the target as a plain number.
        if (player)
            view.target = figureTarget(*player, figure);
        // Only the score waits for the banner. The later figures are gated by suspension and need
        // no wait of their own.
        if (i == Score) {
            if (view.caption)
                view.caption->addModifier(afterBanner());
            if (view.value)
                view.value->addModifier(afterBanner());
        }
        if (view.caption)
            view.caption->addModifier(new ModifierFade(0, kOpaque, kFigureFadeMs));
        if (view.value) {
            // Blocking, so that onShown() runs only when the label is fully visible.
            view.value->addModifier(blocking(new ModifierFade(0, kOpaque, kFigureFadeMs)));
            view.value->addModifier(callback([this, figure] { onShown(figure); }));
        } else {
            // Without its value the figure has nothing to show: its turn passes.
            view.arrived = true;
        }
        if (view.value && s_tickerMaker) {
            view.ticker =
                s_tickerMaker(view.tickerDefinition, *view.value, view.suffix, view.target, this, &onTickerArrived);
            if (view.ticker) {
                // Held until onShown() releases it; otherwise the number would run while its label
                // is still invisible.
                view.ticker->setSuspended(true);
                addChild(view.ticker);
            }
        }
        // The fades queued above stay untouched until startAfter() releases the node.
        if (i != Score) {
            for (GameNode* node : {static_cast<GameNode*>(view.caption), static_cast<GameNode*>(view.value)}) {
                if (node)
                    node->setSuspended(true);
            }
        }
    }
    // Without a score label nothing would call onShown() for the score, so the chain is started by
    // hand. This has to follow the loop, which would otherwise suspend again what is released
    // here.
    if (m_figures[Score].value == nullptr)
        startAfter(Score);

    fillPlayerTokens();
    if (Sprite* first = getToken(0)) {
        first->addModifier(afterBanner());
        first->addModifier(new ModifierFade(0, kOpaque, kFigureFadeMs));
    }
    // The delay and the fade belong to the suspended button, so they begin only when startAfter()
    // releases it. The dialog itself waits for the button and then allows continuing. Without a
    // button startAfter() calls enableContinue() directly.
    if (tessaly2::Button* button = getContinueButton()) {
        button->addModifier(blocking(new ModifierWait(kContinueDelayMs)));
        button->addModifier(new ModifierFade(0, kOpaque, kFigureFadeMs));
        button->setSuspended(true);
        addModifier(new ModifierWait(button));
        addModifier(callback([this] { enableContinue(); }));
    }
}

// Measures the room between the lowest row of figures and the stars' origin. Without any row the
// whole spread is free.
int32_t DialogLevelEndTimeAttack::starRise(int32_t spread) const
{
    // The figures' rows stand above the banner: a star that flew up among
    // them would cover a caption or a number.
    std::optional<int32_t> lowest;
    for (const FigureView& view : m_figures) {
        for (const Sprite* row : {view.caption, static_cast<Sprite*>(view.value)}) {
            if (row) {
                // The position refers to the anchor, so the anchor's offset is taken off before
                // the height is added to reach the bottom edge.
                const int32_t bottom = row->getY() - static_cast<int32_t>(std::lround(row->getAnchorPoint().y)) +
                                       row->getHeight();
                lowest = std::max(lowest.value_or(bottom), bottom);
            }
        }
    }
    if (!lowest)
        return spread;
    int32_t starHeight = 0;
    for (const char* id : {"STAR_LEFT", "STAR_RIGHT"}) {
        if (const Ref<tessaly2::Surface> picture = findImage(id, kStarSection))
            starHeight = std::max(starHeight, picture->getHeight());
    }
    // Stars are centred on their position, hence half a star's height. With the origin at 300, the
    // lowest row ending at 220 and stars 30 high, 65 pixels remain. With no room the result is 0,
    // which keeps these stars level; a negative value would mean no limit to setStarRise().
    return std::clamp(kBannerPlace.y - *lowest - starHeight / 2, 0, spread);
}

void DialogLevelEndTimeAttack::onShown(Figure figure)
{
    FigureView& view = m_figures[figure];
    view.started = true;
    // A target of 0 is already reached, so the ticker stays suspended and the figure is finished
    // directly.
    if (view.ticker && view.target != 0) {
        view.ticker->setSuspended(false);
        return;
    }
    writeValue(view, view.target);
    onCounted(figure);
}

void DialogLevelEndTimeAttack::onCounted(Figure figure)
{
    FigureView& view = m_figures[figure];
    // A ticker may report its arrival in more than one frame.
    if (view.arrived)
        return;
    // Set before the chain moves on, so a repeated report cannot release a further figure or add
    // the squash a second time. The next figure starts while this value is still being squashed.
    view.arrived = true;
    startAfter(figure);
    if (view.value)
        squashAndStretch(*view.value);
}

void DialogLevelEndTimeAttack::onTickerArrived(GameNode* dialog, GameNode* ticker)
{
    auto* levelEnd = kindCast<DialogLevelEndTimeAttack>(dialog);
    if (!levelEnd || !ticker)
        return;
    // Identifies the figure by the ticker's address, since the definitions are shared.
    for (int32_t i = 0; i < kFigureCount; ++i) {
        if (levelEnd->m_figures[static_cast<size_t>(i)].ticker == ticker)
            levelEnd->onCounted(static_cast<Figure>(i));
    }
}

void DialogLevelEndTimeAttack::startAfter(Figure figure)
{
    // Figures without a value label are passed over, but their captions are still released: if the
    // second has no value, its caption appears together with the third. The loop stops at the
    // first value label, whose own arrival calls this again.
    for (int32_t next = figure + 1; next < kFigureCount; ++next) {
        FigureView& view = m_figures[static_cast<size_t>(next)];
        if (view.caption)
            view.caption->setSuspended(false);
        if (view.value) {
            view.value->setSuspended(false);
            return;
        }
    }
    if (tessaly2::Button* button = getContinueButton())
        button->setSuspended(false);
    else
        enableContinue();
}

void DialogLevelEndTimeAttack::writeValue(const FigureView& view, int32_t number) const
{
    if (!view.value)
        return;
    // The grouping function takes an unsigned number, so negative scores go through the plain
    // conversion; cast to unsigned, -5 would show as 4294967291.
    const std::wstring digits = number < 0 ? tessaly2::intToWideString(number)
                                           : tessaly2::formatGroupedNumber(static_cast<uint32_t>(number),
                                                                           "TEXT_DECIMAL_SEPARATOR");
    view.value->setText(digits + view.suffix);
}

// A figure counts from the moment its ticker is released until it arrives. Labels still fading in,
// and numbers written without a ticker, make no sound.
bool DialogLevelEndTimeAttack::isCounting() const
{
    for (const FigureView& view : m_figures) {
        if (view.started && !view.arrived && view.ticker)
            return true;
    }
    return false;
}

void DialogLevelEndTimeAttack::update(int32_t elapsedMs)
{
    DialogLevelEnd::update(elapsedMs);
    if (!isCounting())
        return;
    m_soundTimer += elapsedMs;
    if (m_soundTimer >= s_gameConstants.levelEndSoundScoreInterval) {
        playSound("SOUND_GAME_SCORE");
        // Starts again from zero and drops the excess, so a long frame gives one sound and not
        // several. With an interval of 100 ms and frames of 40 ms, it sounds on the first counting
        // frame and then every third one.
        m_soundTimer = 0;
    }
}

} // namespace korvane
