/*
 * Builds one player's panel from sprites and labels made by the dialog library, and keeps it in
 * step with the GamePlayer it holds and the mode of the current GameFlow. The constructor fixes
 * the side, the drawing order and the hub registration; refresh() then sets pictures and
 * visibility from the player's state. A changed score goes through the counter: updateTicker()
 * sets its target, update() writes the values on the way and onTickerDone() writes the last one.
 * Animations are chains of modifiers queued on the parts, so the order of the addModifier() calls
 * is the order in which they play.
 */
#include "screens/UIPlayer.h"

#include "screens/LabelTicker.h"
#include "screens/UIWedge.h"

#include "core/ConstantRegistry.h"
#include "core/ResourceManager.h"
#include "core/TextConvert.h"
#include "gui/Label.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/Question.h"
#include "scene/DialogLibrary.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierCycle.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierNodeAction.h"
#include "scene/ModifierPlaySound.h"
#include "scene/ModifierWait.h"

#include <algorithm>
#include <cmath>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::Ref;
using tessaly2::Sprite;

TESSALY2_DEFINE_CLASS_INFO(UIPlayer, &tessaly2::Sprite::kClassInfo);

namespace {

constexpr int32_t kPartFadeMs = 300;
constexpr int32_t kLifeStaggerMs = 100;
constexpr int32_t kLifeFadeMs = 100;
constexpr int32_t kLifeBlinkMs = 50;
constexpr int32_t kLostLifeBlinkMs = 100;
// About half of the full opacity of 255.
constexpr int32_t kBlinkLow = 128;
constexpr int32_t kHighlightMs = 450;
constexpr int32_t kHighlightLow = 64;
constexpr int32_t kStatisticsY = 15;
// Drawn back to front, so that the wedges nearer the player cover the far ones.
constexpr int32_t kWedgeOrder[6] = {3, 4, 2, 0, 1, 5};

// Adds the flag to the options the modifier already has, and hands the same pointer back so that
// the call fits inside addModifier(). A blocking modifier holds back those queued after it;
// without the flag, the steps of a chain would overlap.
Modifier* blocking(Modifier* modifier)
{
    modifier->setOptions(modifier->getOptions() | Modifier::blocking);
    return modifier;
}

// Two quick dips to half opacity and back: a blink that ends where it began.
void blinkTwice(Sprite& sprite, int32_t halfMs)
{
    // Four blocking fades, so one call lasts four times halfMs: 200 ms for a life that appears (50
    // ms), 400 ms for a lost one (100 ms).
    for (int i = 0; i < 2; ++i) {
        sprite.addModifier(blocking(new tessaly2::ModifierFade(255, kBlinkLow, halfMs)));
        sprite.addModifier(blocking(new tessaly2::ModifierFade(kBlinkLow, 255, halfMs)));
    }
}

// Held by the caller until the panel's chain takes it; null for a missing
// definition or one of another kind.
template <typename Kind>
Ref<Kind> makePart(const std::string& name)
{
    const tessaly2::DialogLibrary* library = tessaly2::DialogLibrary::instance();
    return library ? library->createDialogOfKind<Kind>(name) : nullptr;
}

// Without a registry the text is empty, so the lines still show their number.
std::wstring displayText(const char* id)
{
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    return registry ? registry->getText(id) : std::wstring();
}

// The image of that name, or null; a missing one leaves the part as it is.
tessaly2::Surface* findImage(const std::string& id, const char* section, Ref<tessaly2::Object>& holder)
{
    const tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance();
    // The caller's holder takes the reference; the raw pointer returned does not keep the image
    // alive by itself.
    holder = resources ? resources->getResource(id, section) : nullptr;
    return tessaly2::kindCast<tessaly2::Surface>(holder.get());
}

void setImageIfFound(Sprite* sprite, const std::string& id, const char* section)
{
    // Has to live until setImage() has been called, as it holds the reference to the image found.
    Ref<tessaly2::Object> holder;
    if (tessaly2::Surface* image = sprite ? findImage(id, section, holder) : nullptr)
        sprite->setImage(image);
}

} // namespace

UIPlayer::UIPlayer(GamePlayer* player) : Sprite(tessaly2::Point{0, 0}, tessaly2::Size{0, 0}), m_player(player)
{
    // The parts, each held until the panel's chain takes it.
    Ref<Sprite> highlight = makePart<Sprite>("UIPLAYER_HIGHLIGHT");
    Ref<Sprite> token = makePart<Sprite>("UIPLAYER_TOKEN");
    Ref<tessaly2::Label> answered = makePart<tessaly2::Label>("UIPLAYER_STAT");
    Ref<tessaly2::Label> score = makePart<tessaly2::Label>("UIPLAYER_STAT");
    Ref<LabelTicker> ticker = makePart<LabelTicker>("SCORETICKER");
    std::array<Ref<Sprite>, 6> wedges;
    for (int32_t i = 0; i < 6; ++i)
        wedges[i] = makePart<Sprite>("UIPLAYER_WEDGE" + std::to_string(i));
    std::array<Ref<Sprite>, kLifeCount> lives;
    for (int32_t i = 0; i < kLifeCount; ++i)
        lives[i] = makePart<Sprite>("UIPLAYER_LIFE" + std::to_string(i));

    m_highlight = highlight.get();
    m_tokenSprite = token.get();
    m_answeredLabel = answered.get();
    m_scoreLabel = score.get();
    m_scoreTicker = ticker.get();
    // The order of adding is the drawing order: the glow goes in first and lies behind everything,
    // and the token comes last here so that the wedges added further down lie on top of it.
    for (GameNode* part : {static_cast<GameNode*>(m_highlight), static_cast<GameNode*>(m_answeredLabel),
                           static_cast<GameNode*>(m_scoreLabel), static_cast<GameNode*>(m_scoreTicker),
                           static_cast<GameNode*>(m_tokenSprite)}) {
        if (part) {
            addChild(part);
            part->setRemoved(false);
        }
    }

    const GameFlow* flow = GameFlow::current();
    // Indices 0 and 2 go left, 1 and 3 right; without a game the panel takes the right-hand
    // layout. The test is against 0 because a negative odd number leaves -1 in C++, which a test
    // for 1 would miss.
    m_right = !flow || flow->indexOfPlayer(player) % 2 != 0;
    const std::string side = m_right ? "PLAYERRIGHT" : "PLAYERLEFT";
    for (int32_t i = 0; i < 6; ++i) {
        m_wedgeSprites[i] = wedges[i].get();
        // The entry stays null for a missing definition, which is why each later use of these
        // arrays checks the pointer first.
        if (!m_wedgeSprites[i])
            continue;
        setImageIfFound(m_wedgeSprites[i], side + "_WEDGE_COLOR" + std::to_string(i), "dialogs");
        const tessaly2::Point slot = getWedgeSlotPosition(i, m_right);
        m_wedgeSprites[i]->setPosition(slot.x, slot.y);
    }
    if (m_highlight)
        m_highlight->setX(m_right ? 2 : 0);
    // At -1 there is no question set to build the image name from, so the token keeps the picture
    // of its definition until a refresh() finds a set.
    if (player && player->questionSet != -1)
        setImageIfFound(m_tokenSprite,
                        questionSetIdString(QuestionSet{player->questionSet}) + "_" + side + "_TOKEN_COLOR" +
                            std::to_string(player->color),
                        "dialogs");
    // A loop of its own, because the sprites are filled in by category while the drawing order
    // differs from it.
    for (const int32_t category : kWedgeOrder) {
        if (m_wedgeSprites[category]) {
            addChild(m_wedgeSprites[category]);
            m_wedgeSprites[category]->setRemoved(false);
        }
    }
    for (int32_t i = 0; i < kLifeCount; ++i) {
        m_lifeSprites[i] = lives[i].get();
        if (m_lifeSprites[i]) {
            addChild(m_lifeSprites[i]);
            m_lifeSprites[i]->setRemoved(false);
        }
    }

    // Each list is searched first so that the panel is entered once; a second entry could bring it
    // the same answer twice and queue the lost life's blink twice.
    if (GameEventHub* hub = GameEventHub::instance()) {
        const auto& games = hub->getGameListeners();
        if (std::find(games.begin(), games.end(), static_cast<GameListener*>(this)) == games.end())
            hub->addGameListener(this);
        const auto& players = hub->getPlayerListeners();
        if (std::find(players.begin(), players.end(), static_cast<PlayerListener*>(this)) == players.end())
            hub->addPlayerListener(this);
    }
    // The panel goes along as the owner, which is how the static onTickerDone() finds its way back
    // to it.
    if (m_scoreTicker)
        m_scoreTicker->finished = {this, &onTickerDone};
}

// The listener parts take themselves off every hub as they go, and the
// parts go with the panel's chain.
UIPlayer::~UIPlayer() = default;

Sprite* UIPlayer::getWedgeSprite(int32_t category) const
{
    return category >= 0 && category < 6 ? m_wedgeSprites[category] : nullptr;
}

Sprite* UIPlayer::getLifeSprite(int32_t index) const
{
    // onQuestionAnswered() relies on the null: it passes the number of lives left unchecked, and 5
    // has no sprite.
    return index >= 0 && index < kLifeCount ? m_lifeSprites[index] : nullptr;
}

// Asked afresh at each use rather than stored, so it follows the current game; -1 when there is no
// game or it has no settings.
int32_t UIPlayer::gameMode() const
{
    const GameFlow* flow = GameFlow::current();
    return flow && flow->getSettings() ? flow->getSettings()->mode : -1;
}

int32_t UIPlayer::answeredCount(const GamePlayer& player)
{
    int32_t answered = 0;
    // Timeouts count as answers and so lower the percentage: 3 right, 1 wrong and 1 timed out make
    // 5 answers and 60 percent.
    for (size_t set = 0; set < 2; ++set)
        answered += player.rightCount[set] + player.wrongCount[set] + player.timeoutCount[set];
    return answered;
}

int32_t UIPlayer::percentage(const GamePlayer& player)
{
    const int64_t answered = answeredCount(player);
    // Widened before adding and multiplying: in 32 bits, right * 100 would overflow from
    // 21,474,837 right answers on.
    const int64_t right = int64_t{player.rightCount[0]} + player.rightCount[1];
    // In whole numbers: a quotient taken in floating point and truncated
    // loses a percent where it is exact (58 of 100 is 57.99...).
    if (answered <= 0 || right <= 0)
        return 0;
    // The multiplication comes first, or the division would drop the share: 2 of 3 gives 200 / 3 =
    // 66, while 2 / 3 is already 0.
    return static_cast<int32_t>(right * 100 / answered);
}

// Touches images, positions and visibility but neither opacity nor modifiers, so a running fade or
// blink goes on. Without a player the panel stays as it is.
void UIPlayer::refresh()
{
    const GamePlayer* player = m_player.get();
    if (!player)
        return;
    if (player->questionSet != -1) {
        const std::string set = questionSetIdString(QuestionSet{player->questionSet});
        setImageIfFound(m_tokenSprite,
                        set + (m_right ? "_PLAYERRIGHT" : "_PLAYERLEFT") + "_TOKEN_COLOR" + std::to_string(player->color),
                        "dialogs");
        for (Sprite* life : m_lifeSprites)
            setImageIfFound(life, "PLAYER_" + set + "_TIMEATTACK_LIFE", "scenegame");
    }
    const int32_t mode = gameMode();
    for (tessaly2::Label* line : {m_answeredLabel, m_scoreLabel}) {
        if (line)
            line->setY(kStatisticsY);
    }
    if (m_answeredLabel)
        m_answeredLabel->setVisible(mode == GameMode::SOLITAIRE);
    // One label serves both modes: it carries the score in time attack and the percentage in
    // solitaire.
    if (m_scoreLabel)
        m_scoreLabel->setVisible(mode == GameMode::SOLITAIRE || mode == GameMode::TIME_ATTACK);
    for (int32_t i = 0; i < 6; ++i) {
        if (m_wedgeSprites[i])
            m_wedgeSprites[i]->setVisible(player->hasWedge(i));
    }
    for (int32_t i = 0; i < kLifeCount; ++i) {
        // Sprite i stands for life i + 1: with 3 lives left, sprites 0 to 2 show and 3 and 4 are
        // hidden.
        if (m_lifeSprites[i])
            m_lifeSprites[i]->setVisible(mode == GameMode::TIME_ATTACK && player->lives >= i + 1);
    }
}

// Moves only the target; the text follows from update() as the counter runs. In other modes the
// target stays where it was.
void UIPlayer::updateTicker()
{
    if (!m_scoreTicker || !m_player)
        return;
    const int32_t mode = gameMode();
    if (mode == GameMode::TIME_ATTACK)
        m_scoreTicker->setTarget(m_player->totalScore);
    else if (mode == GameMode::SOLITAIRE)
        m_scoreTicker->setTarget(percentage(*m_player));
}

void UIPlayer::playAppearAnimation(bool animate, NodeCallback done)
{
    for (GameNode* child = getFirstChild(); child; child = child->getNextSibling()) {
        auto* part = tessaly2::kindCast<Sprite>(child);
        if (!part)
            continue;
        // This also turns on wedges not yet won, lives already lost and the glow. The steps
        // further down hide them again within the same call, so they have to stay after this loop.
        part->setVisible(true);
        if (animate) {
            part->setAlpha(0);
            part->addModifier(blocking(new tessaly2::ModifierFade(0, 255, kPartFadeMs)));
        } else {
            part->setAlpha(255);
        }
    }
    const int32_t mode = gameMode();
    if (animate && mode == GameMode::TIME_ATTACK) {
        for (int32_t i = 0; i < kLifeCount; ++i) {
            Sprite* life = m_lifeSprites[i];
            if (!life)
                continue;
            // Drops the common fade queued by the loop above, which would otherwise play ahead of
            // the life's own chain. Life i waits 100 * i ms, then fades in for 100 ms and blinks
            // for 200 ms, so the last one (i = 4) is done after 700 ms.
            life->clearModifiers();
            life->setAlpha(0);
            life->addModifier(blocking(new tessaly2::ModifierWait(kLifeStaggerMs * i)));
            life->addModifier(new tessaly2::ModifierPlaySound("SOUND_GAME_POSITION_" + std::to_string(i + 1), "sounds",
                                                              tessaly2::ModifierPlaySound::Finish::AtOnce));
            life->addModifier(blocking(new tessaly2::ModifierFade(0, 255, kLifeFadeMs)));
            blinkTwice(*life, kLifeBlinkMs);
        }
    }
    // The glow belongs to the turns, not to the appearance: it starts hidden and highlightOn()
    // brings it up.
    if (m_highlight) {
        m_highlight->clearModifiers();
        m_highlight->setVisible(false);
    }
    refresh();
    updateTicker();
    if (m_scoreTicker) {
        // At the target at once: the counter runs only for later changes.
        const double target = m_scoreTicker->getTarget();
        m_scoreTicker->setValue(static_cast<int32_t>(std::trunc(target)));
    }
    // update() writes nothing while the counter stands at its target, as it does now, so the first
    // texts have to be written here.
    if (m_player && mode == GameMode::TIME_ATTACK) {
        showScore(m_player->totalScore);
    } else if (m_player && mode == GameMode::SOLITAIRE) {
        showAnswered(answeredCount(*m_player));
        showPercentage(percentage(*m_player));
    }
    if (!done.isSet())
        return;
    // These waits are queued on the panel itself, one for each life, so the callback at the end of
    // the chain comes after all of them.
    for (Sprite* life : m_lifeSprites) {
        if (life)
            addModifier(blocking(new tessaly2::ModifierWait(static_cast<GameNode*>(life))));
    }
    addModifier(blocking(new tessaly2::ModifierWait(kPartFadeMs)));
    // The lambda keeps its own copy of `done`, since the parameter is gone by the time the chain
    // gets here.
    addModifier(new tessaly2::ModifierCallback([done](GameNode* panel) { done.invoke(panel); }));
}

void UIPlayer::playHideAnimation(bool animate, NodeCallback done)
{
    for (GameNode* child = getFirstChild(); child; child = child->getNextSibling()) {
        auto* part = tessaly2::kindCast<Sprite>(child);
        if (!part)
            continue;
        if (!animate) {
            part->setVisible(false);
            continue;
        }
        // Ends any blink or pulse still queued, which would delay the fade; starting from the
        // present opacity avoids a jump for a part that is half faded.
        part->clearModifiers();
        part->addModifier(blocking(new tessaly2::ModifierFade(part->getAlpha(), 0, kPartFadeMs)));
        part->addModifier(new tessaly2::ModifierNodeAction(tessaly2::ModifierNodeAction::Visibility::Hide));
    }
    if (!done.isSet())
        return;
    // As long as the fades of the parts, which all start together, so no waits on single parts are
    // needed. The delay also applies when the parts were hidden at once.
    addModifier(blocking(new tessaly2::ModifierWait(kPartFadeMs)));
    addModifier(new tessaly2::ModifierCallback([done](GameNode* panel) { done.invoke(panel); }));
}

void UIPlayer::update(int32_t elapsedMs)
{
    Sprite::update(elapsedMs);
    if (!m_scoreTicker)
        return;
    const auto shown = static_cast<int32_t>(std::trunc(m_scoreTicker->getValue()));
    // Compared as the whole numbers shown. On a run from 40 to 50 the values 40 to 49 are written
    // here; from 50.0 on this returns, and onTickerDone() writes the final figure.
    if (shown == static_cast<int32_t>(std::trunc(m_scoreTicker->getTarget())))
        return;
    const int32_t mode = gameMode();
    if (mode == GameMode::TIME_ATTACK)
        showScore(shown);
    else if (mode == GameMode::SOLITAIRE)
        showPercentage(shown);
}

void UIPlayer::onTickerDone(GameNode* owner, GameNode*)
{
    auto* panel = tessaly2::kindCast<UIPlayer>(owner);
    if (!panel || !panel->m_player)
        return;
    // The number is taken from the player again rather than from the counter, so the line ends on
    // the present state.
    const int32_t mode = panel->gameMode();
    if (mode == GameMode::TIME_ATTACK)
        panel->showScore(panel->m_player->totalScore);
    else if (mode == GameMode::SOLITAIRE)
        panel->showPercentage(percentage(*panel->m_player));
}

bool UIPlayer::isOwnTurn() const
{
    const GameFlow* flow = GameFlow::current();
    return flow && flow->playerCount() > 1 && m_player && flow->getCurrentPlayer() == m_player.get();
}

void UIPlayer::onTurnStarted(const PlayerEventData&)
{
    if (isOwnTurn())
        highlightOn();
}

void UIPlayer::onTurnEnded(const PlayerEventData&)
{
    // The flow is asked, not the event, so it must still name this player as current when the
    // event arrives; had it moved on already, the glow would stay lit.
    if (isOwnTurn())
        highlightOff();
}

void UIPlayer::highlightOn()
{
    if (!m_highlight)
        return;
    m_highlight->clearModifiers();
    // Set before the node is shown, so that the glow does not flash up at its old opacity. It then
    // rises to 255 in 450 ms, sinks to 64 by 900 ms and pulses between the two.
    m_highlight->setAlpha(0);
    m_highlight->addModifier(new tessaly2::ModifierNodeAction(tessaly2::ModifierNodeAction::Visibility::Show));
    m_highlight->addModifier(blocking(new tessaly2::ModifierFade(0, 255, kHighlightMs)));
    // The pulse goes down first; the cycle itself starts from its low end.
    m_highlight->addModifier(blocking(new tessaly2::ModifierFade(255, kHighlightLow, kHighlightMs)));
    m_highlight->addModifier(
        blocking(new tessaly2::ModifierCycle(kHighlightLow, 255, kHighlightMs, kHighlightMs, 0, 0, -1)));
}

void UIPlayer::highlightOff()
{
    if (!m_highlight)
        return;
    // The pulse has to go first, as it is a blocking step ahead of the fade. It may have stopped
    // anywhere between its ends, hence the fade from the current opacity.
    m_highlight->clearModifiers();
    m_highlight->addModifier(blocking(new tessaly2::ModifierFade(m_highlight->getAlpha(), 0, kHighlightMs)));
    m_highlight->addModifier(new tessaly2::ModifierNodeAction(tessaly2::ModifierNodeAction::Visibility::Hide));
}

void UIPlayer::onQuestionAnswered(const PlayerEventData& event)
{
    const GameFlow* flow = GameFlow::current();
    GamePlayer* player = m_player.get();
    // Every panel hears every answer: only its own player's counts here.
    if (!player || (flow && flow->indexOfPlayer(player) != event.playerIndex))
        return;
    const int32_t mode = gameMode();
    // The number of answers changes at once, while the percentage runs to its new value through
    // the counter.
    if (mode == GameMode::SOLITAIRE)
        showAnswered(answeredCount(*player));
    if (mode == GameMode::TIME_ATTACK && event.result != AnswerResult::Right && !player->hasAllWedges()) {
        // The rules have taken the life already: the one just lost is the
        // one at the count left, when that is a life the panel shows.
        if (Sprite* life = getLifeSprite(player->lives)) {
            // Going from 3 lives to 2, player->lives is 2 here and sprite 2, the third, is the one
            // that goes: sound, 400 ms of blinking, 100 ms of fading. It ends transparent but
            // still visible as a node, until the next refresh() hides it.
            life->addModifier(
                new tessaly2::ModifierPlaySound("SOUND_GAME_LOOSELIFE", "sounds", tessaly2::ModifierPlaySound::Finish::AtOnce));
            blinkTwice(*life, kLostLifeBlinkMs);
            life->addModifier(new tessaly2::ModifierFade(255, 0, kLifeFadeMs));
        }
    }
    updateTicker();
}

void UIPlayer::showScore(int32_t value)
{
    if (m_scoreLabel)
        m_scoreLabel->setText(displayText("TEXT_TIMEATTACK_SCORE") + L" " + LabelTicker::formatNumber(value, true));
}

void UIPlayer::showAnswered(int32_t count)
{
    if (m_answeredLabel)
        m_answeredLabel->setText(displayText("TEXT_SOLITAIRE_ANSWERED") + L" " + tessaly2::intToWideString(count));
}

void UIPlayer::showPercentage(int32_t value)
{
    // Negative values are shown as 0, and the percent sign comes from the text registry like the
    // wording before it.
    if (m_scoreLabel)
        m_scoreLabel->setText(displayText("TEXT_SOLITAIRE_PERCENTAGE") + L" " +
                              tessaly2::intToWideString(std::max(value, 0)) + displayText("TEXT_GLOBAL_SIGNS_PERCENTAGE"));
}

} // namespace korvane
