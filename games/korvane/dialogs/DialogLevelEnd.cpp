/*
 * Builds the tokens, the music fade, the star bursts and the way out of the dialog that ends a
 * game. The ranking has to be handed over before show() runs, since show() ends in startResults(),
 * which paints the tokens from it and queues the release of the continue step behind the fade-in.
 * A press on the dialog and a click on the button both end in onContinue(), which does nothing
 * until enableContinue() has set the shared flag. The stars run apart from this: setStars() stores
 * their geometry, and launchStars() re-arms itself through a timer node for as long as its
 * conditions hold.
 */
#include "dialogs/DialogLevelEnd.h"

#include "dialogs/GameScenes.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/Random.h"
#include "screens/GameUtilities.h"
#include "screens/ModifierEaseMove.h"
#include "screens/SceneGame.h"
#include "screens/UIWedge.h"

#include "core/ObjectFactory.h"
#include "core/Node.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface32.h"
#include "gui/Button.h"
#include "gui/WidgetSound.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierResize.h"
#include "scene/DialogLibrary.h"
#include "scene/ModifierWait.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "sound/SoundManager.h"
#include "sound/StreamData.h"

#include <algorithm>
#include <string>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::kindCast;
using tessaly2::Modifier;
using tessaly2::Ref;
using tessaly2::Sprite;

TESSALY2_DEFINE_CLASS_INFO(DialogLevelEnd, &DialogKorvane::kClassInfo);

DialogLevelEnd::WedgeSlotLookup DialogLevelEnd::s_wedgeSlot = &getWedgeSlotPosition;

namespace {

constexpr int32_t kAlphaChannel = 0;
constexpr int32_t kOpaque = 255;
constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr int32_t kSquashMs = 50;
constexpr float kSquashPivotOffset = 5.0f;
// The wedges go on in this order, so the later ones lie over the earlier.
constexpr int32_t kWedgeOrder[] = {4, 3, 2, 0, 1, 5};

// Where the player panel's token stands on the panel ("UIPLAYER_TOKEN");
// (0, 0) without that definition.
tessaly2::Point panelTokenPlace()
{
    const tessaly2::DialogLibrary* library = tessaly2::DialogLibrary::instance();
    const tessaly2::Node* token = library ? library->findDialogDefinition("UIPLAYER_TOKEN") : nullptr;
    if (!token)
        return {};
    return {token->getValue("x")->toBoundedInt(), token->getValue("y")->toBoundedInt()};
}

int32_t scaled(int32_t size, double factor)
{
    // Truncates toward zero, so sizes scaled down and up again may lose a pixel; callers that need
    // the original size keep it.
    return static_cast<int32_t>(size * factor);
}

} // namespace

void squashAndStretch(Sprite& sprite)
{
    setAnchorInPlace(sprite, tessaly2::SpriteAnchor::Center);
    const tessaly2::PointF anchor = sprite.getAnchorPoint();
    // The anchor and the position move by the same 5 pixels, so the picture stays where it is and
    // only the pivot of the resizing changes.
    sprite.setAnchorPoint(anchor.x - kSquashPivotOffset, anchor.y - kSquashPivotOffset);
    sprite.setPosition(sprite.getX() - 5, sprite.getY() - 5);
    const int32_t w = sprite.getWidth();
    const int32_t h = sprite.getHeight();
    // Each resize blocks the next, so they run one after another. A 100 by 40 sprite goes to 120
    // by 32, then 80 by 48, then back to 100 by 40. The last step uses the sizes read before the
    // first, so no rounding is left behind.
    sprite.addModifier(blocking(new tessaly2::ModifierResize(w, h, scaled(w, 1.2), scaled(h, 0.8), kSquashMs)));
    sprite.addModifier(blocking(
        new tessaly2::ModifierResize(scaled(w, 1.2), scaled(h, 0.8), scaled(w, 0.8), scaled(h, 1.2), kSquashMs)));
    sprite.addModifier(blocking(new tessaly2::ModifierResize(scaled(w, 0.8), scaled(h, 1.2), w, h, kSquashMs)));
}

// Looks up TOKEN0 to TOKEN3 and the button in the dialog's definition. Any of them may be missing
// and is then null, which is why later uses test the pointers. The button starts disabled and
// stays so until enableContinue().
DialogLevelEnd::DialogLevelEnd(tessaly2::Node& data) : DialogKorvane(data)
{
    for (int32_t i = 0; i < kTokenCount; ++i)
        m_tokens[static_cast<size_t>(i)] = kindCast<Sprite>(findComponent("TOKEN" + std::to_string(i)));
    m_continueButton = kindCast<tessaly2::Button>(bind("BUTTON_CLICKTOCONTINUE", this, &onContinue));
    if (m_continueButton)
        m_continueButton->setEnabled(false);
    m_starTimer = new GameNode();
    addChild(m_starTimer);
}

DialogLevelEnd::~DialogLevelEnd()
{
    // The timer's queued callback holds a bare pointer to this dialog, so the timer is marked for
    // removal along with it.
    m_starTimer->setRemoved(true);
}

tessaly2::Object* DialogLevelEnd::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogLevelEnd>(entry);
}

void DialogLevelEnd::show()
{
    DialogKorvane::show();
    fadeIn();
    tessaly2::SoundManager* sound = tessaly2::SoundManager::instance();
    if (tessaly2::soundAvailable && sound) {
        const Ref<tessaly2::StreamData> current = sound->getCurrent();
        // During a cross-fade the incoming stream is the one to silence; otherwise it is the
        // current one. The fade starts from the current stream's level in both cases.
        const Ref<tessaly2::StreamData> fading = sound->isCrossFading() ? sound->getNext() : current;
        // The music plays on, silent, so the next screen's cross-fade starts from it.
        if (current && fading)
            sound->startFade(fading.get(), current->fade, 0.0f, s_gameConstants.dialogFadeTime);
    }
    startResults();
}

void DialogLevelEnd::startResults()
{
    fillPlayerTokens();
    // After the fade-in's steps.
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { enableContinue(); }));
}

// Replaces any earlier ranking. Null entries are dropped and those behind them move up, so the
// index in m_ranking is the place among the real players and can be dereferenced without a test.
void DialogLevelEnd::setRanking(const std::vector<GamePlayer*>& ranking)
{
    m_ranking.clear();
    for (GamePlayer* player : ranking) {
        if (player)
            m_ranking.emplace_back(player);
    }
}

void DialogLevelEnd::takeRanking(tessaly2::Dialog& dialog, const std::vector<GamePlayer*>& ranking)
{
    if (auto* levelEnd = kindCast<DialogLevelEnd>(&dialog))
        levelEnd->setRanking(ranking);
}

void DialogLevelEnd::fillPlayerTokens()
{
    // The ranking comes from the game-over event and the tokens from the
    // definition: neither count vouches for the other.
    const GameFlow* flow = GameFlow::current();
    const int32_t players = flow && flow->getPlayers() ? flow->getPlayers()->count() : 0;
    // The smallest of the three counts bounds both arrays: with 2 players in the game, 3 ranked
    // and 4 tokens, only tokens 0 and 1 are painted. The rest keep the picture they have.
    const int32_t count = std::min({players, static_cast<int32_t>(m_ranking.size()), kTokenCount});
    for (int32_t i = 0; i < count; ++i) {
        Sprite* token = m_tokens[static_cast<size_t>(i)];
        if (!token)
            continue;
        if (const Ref<tessaly2::Surface> picture = makeTokenImage(*m_ranking[static_cast<size_t>(i)]))
            token->setImage(picture.get());
    }
}

// Paints a fresh surface for each call, so the shared colour image is not drawn on. The size comes
// from the image of colour 0, whatever the player's colour, and so both images must be found.
// Without a wedge lookup the result is the plain colour token.
Ref<tessaly2::Surface> DialogLevelEnd::makeTokenImage(const GamePlayer& player) const
{
    const Ref<tessaly2::Surface> first = findImage(std::string(kTokenImage) + "0", kImageSection);
    const Ref<tessaly2::Surface> colour = findImage(kTokenImage + std::to_string(player.color), kImageSection);
    if (!first || !colour)
        return nullptr;
    const int32_t w = first->getWidth();
    const int32_t h = first->getHeight();
    Ref<tessaly2::Surface> picture = tessaly2::createSurface32(w, h);
    const Ref<tessaly2::Canvas> canvas = picture ? picture->createCanvas() : nullptr;
    if (!canvas)
        return nullptr;
    canvas->setColor(tessaly2::Color(kWhite));
    canvas->clear();
    canvas->writeAll(kAlphaChannel, kOpaque, 0, 0);
    canvas->prepareSource(colour.get());
    canvas->copyImage(colour.get(), 0, 0, 0, 0, w, h);
    if (!s_wedgeSlot)
        return picture;
    // The slots are places on the player panel, where the token stands at
    // the place of its definition: on the token they lie that much nearer.
    const tessaly2::Point onPanel = panelTokenPlace();
    for (const int32_t category : kWedgeOrder) {
        if (!player.hasWedge(category))
            continue;
        const Ref<tessaly2::Surface> wedge = findImage(kWedgeImage + std::to_string(category), kImageSection);
        if (!wedge)
            continue;
        const int32_t ww = wedge->getWidth();
        const int32_t wh = wedge->getHeight();
        const tessaly2::Point slot = s_wedgeSlot(category, false);
        // Turns the slot's centre on the panel into the wedge's top left corner on the token. With
        // a slot at x 60, the panel's token at 40 and a wedge 21 wide, x is 60 - 40 - 10 = 10.
        const int32_t x = slot.x - onPanel.x - ww / 2;
        const int32_t y = slot.y - onPanel.y - wh / 2;
        // The wedge's own size: the token's would read past the wedge's picture.
        const tessaly2::Rect from{0, 0, ww, wh};
        canvas->prepareSource(wedge.get());
        canvas->drawImage(wedge.get(), {x, y}, from);
        canvas->maxChannel(wedge.get(), kAlphaChannel, {x, y}, from);
    }
    return picture;
}

void DialogLevelEnd::enableContinue()
{
    m_continueAllowed = true;
    if (m_continueButton)
        m_continueButton->setEnabled(true);
}

bool DialogLevelEnd::onLeftButtonDown(int32_t x, int32_t y, uint32_t, bool)
{
    // Where the press lands does not matter for continuing; the position only decides the return
    // value.
    if (m_continueAllowed)
        onContinue(this, *this);
    // The press is the dialog's either way, so the board beneath does not
    // see it; no drag starts.
    return isOpen() && hitTest(x, y);
}

// Serves as the button's callback and is also called directly for a press on the dialog, so the
// permission is tested here for both routes. When an advertisement is due the function returns
// without going to the title, and the dialog stays as it is.
void DialogLevelEnd::onContinue(DialogLevelEnd* dialog, GameNode&)
{
    if (!dialog->m_continueAllowed)
        return;
    tessaly2::playWidgetSound("SOUND_BUTTON", kSoundSection);
    tessaly2::Scene* game = getGameScene();
    if (game && SceneGame::showAds() && SceneGame::hasDownloadable()) {
        // Once: the advertisement stays until the scene changes.
        if (!game->isDialogOpen("DIALOG_ADVERT"))
            game->openDialog(game->getDialog(false, "", "DIALOG_ADVERT"));
        return;
    }
    returnToTitle();
}

void DialogLevelEnd::setStars(GameNode* source, int32_t spread, tessaly2::Point origin, int32_t minDistance,
                              int32_t maxDistance)
{
    // Only the pointer is kept. launchStars() looks at it again for every burst, so the source has
    // to outlive the bursts or be replaced with null before it goes.
    m_starSource = source;
    m_starSpread = spread;
    m_starOrigin = origin;
    m_starMinDistance = minDistance;
    m_starMaxDistance = maxDistance;
}

// Creates all stars of a burst at once and lets their own waits spread them out. An early return
// also leaves the timer unarmed, so the bursts stop until someone calls this again. The source
// needs a parent because the stars are inserted beside it.
void DialogLevelEnd::launchStars()
{
    const int32_t amount = s_gameConstants.starMaxAmount;
    const int32_t line = s_gameConstants.starLineDuration;
    const int32_t fade = s_gameConstants.starAlphaDuration;
    Random* random = Random::instance();
    if (!m_starSource || !m_starSource->getParent() || !random || amount <= 0 || line <= 0 ||
        m_starMaxDistance < m_starMinDistance)
        return;
    const int32_t step = line / amount;
    // In 64 bits: a range from the lowest to the highest number would not fit in 32.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(m_starMaxDistance) - m_starMinDistance) + 1;
    const int32_t pause = static_cast<int32_t>(0.2 * line);
    for (int32_t k = 1; k <= amount; ++k) {
        const bool left = k % 2 == 1;
        // Stars come in pairs, left then right, and the pairs alternate in direction: stars 1 and
        // 2 go down, 3 and 4 go up, 5 and 6 down again.
        const int32_t pair = left ? (k + 1) / 2 : k / 2;
        const Ref<tessaly2::Surface> picture = findImage(left ? "STAR_LEFT" : "STAR_RIGHT", kStarSection);
        const uint64_t draw = static_cast<uint32_t>(random->nextInt());
        const auto sideways = static_cast<int32_t>(m_starMinDistance + static_cast<int64_t>(draw % range));
        const bool down = pair % 2 == 1;
        const int32_t reach = down || m_starRise < 0 ? m_starSpread : m_starRise;
        // Takes 0 to 99 hundredths of the reach, so the full reach is not quite attained: a draw
        // of 50 with a reach of 200 gives 100 pixels.
        const auto drop = static_cast<int32_t>((static_cast<uint32_t>(random->nextInt()) % 100) * 0.01 * reach);
        const tessaly2::Point to{m_starOrigin.x + (left ? -sideways : sideways), m_starOrigin.y + (down ? drop : -drop)};
        auto* star = new Sprite(m_starOrigin, picture.get());
        star->insertBefore(m_starSource);
        // Invisible from the start, since the star already sits at the origin while it waits for
        // its turn.
        star->setAlpha(0);
        star->setAnchor(tessaly2::SpriteAnchor::Center);
        const int32_t w = star->getWidth();
        const int32_t h = star->getHeight();
        // Star k starts k - 1 steps late; the blocking wait also holds back everything queued
        // after it.
        star->addModifier(blocking(new tessaly2::ModifierWait((k - 1) * step)));
        star->addModifier(new ModifierEaseMove(m_starOrigin, to, line));
        star->addModifier(new tessaly2::ModifierResize(scaled(w, 0.1), scaled(h, 0.1), w, h, line));
        star->addModifier(blocking(new tessaly2::ModifierWait(pause)));
        star->addModifier(new tessaly2::ModifierFade(0, kOpaque, fade));
        // The waits are chosen so that the fade-out ends just as the flight does. With a line of
        // 1000 ms and a fade of 200 ms, the fade-in starts at 200, this wait lasts 600, and the
        // fade-out runs from 800 to 1000.
        star->addModifier(blocking(new tessaly2::ModifierWait(line - fade - pause)));
        Modifier* out = star->addModifier(new tessaly2::ModifierFade(kOpaque, 0, fade));
        // The option is added to those already set. It takes the star out of the scene after its
        // last fade; without it every burst would leave invisible sprites behind.
        out->setOptions(out->getOptions() | Modifier::removeTargetWhenDone);
    }
    // The next burst starts one step after this burst's last star, which keeps the spacing even.
    // With 1000 ms and 7 stars a step is 142 ms, so the wait is 994 ms.
    m_starTimer->addModifier(blocking(new tessaly2::ModifierWait(amount * step)));
    m_starTimer->addModifier(new tessaly2::ModifierCallback([this](GameNode*) { launchStars(); }));
}

} // namespace korvane
