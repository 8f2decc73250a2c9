// The hint bubbles of the whole game, started the way the host starts it,
// on the media the build makes (the run folder), on a first start with the
// hints on, and a player's clicks and keys through the window: the help
// button of every hint that has a help page, the hints that wait for a
// question asked over the board, and the hints that wait for what they
// point at. What a player sees is written into the build tree
// (hint-help-*.png, hint-roll.png, hint-menu.png, hint-move.png,
// hint-after-question.png).

#include "dialogs/DialogHelp.h"
#include "dialogs/DialogHint.h"
#include "dialogs/DialogYesNo.h"

#include "HostedGameFixture.h"
#include "core/DataFile.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "gui/Button.h"
#include "platform/WindowMessages.h"
#include "rules/GameFlow.h"
#include "rules/HintManager.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/Sprite.h"
#include "screens/FlagPositioner.h"
#include "screens/UIFlags.h"
#include "screens/SceneGame.h"
#include "screens/UIRoll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace korvane;
using tessaly2::Ref;
namespace platform = tessaly2::platform;

namespace {

class DialogHintPlayTest : public korvane::testing::HostedGameFixture {
protected:
    DialogHintPlayTest() : HostedGameFixture({{"seed", "7"}}) {}

    static void type(char code)
    {
        send(platform::WM_CHAR, static_cast<unsigned char>(code), 1);
        frame();
    }
    // A click on the middle of a sprite, on the screen.
    static void clickOn(const tessaly2::Sprite& sprite)
    {
        const tessaly2::Rect* cell = sprite.getFrameRect();
        const int32_t w = cell ? cell->w : sprite.getWidth();
        const int32_t h = cell ? cell->h : sprite.getHeight();
        click(sprite.getAbsoluteX() + w / 2, sprite.getAbsoluteY() + h / 2);
    }

    // The game started by the host, its loading done and its title clicked,
    // up to the board screen; the hints are on, as on every first start.
    void openBoardScreen()
    {
        ASSERT_NO_FATAL_FAILURE(loadGame());
        click(400, 420);
        tessaly2::SceneManager& scenes = *tessaly2::SceneManager::instance();
        scene = tessaly2::kindCast<SceneGame>(scenes.getScene("SCENE_GAME"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(runUntil([&] { return scenes.getCurrentScene() == scene; }));
    }

    // The bubble open on the board screen once it takes clicks; null when
    // none opens within the time.
    DialogHint* openBubble(int32_t limitMs = 5000)
    {
        DialogHint* bubble = nullptr;
        runUntil(
            [&] {
                bubble = scene->isDialogOpen(HintManager::kHintDialog)
                             ? tessaly2::kindCast<DialogHint>(scene->findCachedDialog(HintManager::kHintDialog))
                             : nullptr;
                return bubble && bubble->isEnabled();
            },
            limitMs);
        return bubble && bubble->isEnabled() ? bubble : nullptr;
    }
    // OK on the open bubble, and its fade-out.
    void closeBubble()
    {
        DialogHint* bubble = openBubble();
        ASSERT_NE(bubble, nullptr);
        clickOn(*bubble->getOkButton());
        ASSERT_TRUE(runUntil([&] { return !scene->isDialogOpen(HintManager::kHintDialog); }, 2000));
    }
    // The dialog's name once it has faded in and takes clicks.
    bool takesClicks(const char* name, int32_t limitMs = 5000)
    {
        return runUntil(
            [&] {
                const tessaly2::Dialog* dialog = scene->findCachedDialog(name);
                return dialog && scene->isDialogOpen(name) && dialog->isEnabled();
            },
            limitMs);
    }
    void clickComponent(const char* dialog, const char* component)
    {
        ASSERT_TRUE(takesClicks(dialog)) << dialog;
        const auto* sprite =
            tessaly2::kindCast<tessaly2::Sprite>(scene->findCachedDialog(dialog)->findComponent(component));
        ASSERT_NE(sprite, nullptr) << component;
        clickOn(*sprite);
    }

    // The start of a first game: OK on the welcome and on the setup's hint,
    // the normal pace, the kids' questions and OK; the board builds up.
    void startGame()
    {
        ASSERT_NO_FATAL_FAILURE(openBoardScreen());
        ASSERT_NO_FATAL_FAILURE(closeBubble());
        ASSERT_NO_FATAL_FAILURE(closeBubble());
        ASSERT_NO_FATAL_FAILURE(clickComponent("DIALOG_GAMESETUPTIMEATTACK", "BUTTON_NORMAL"));
        ASSERT_NO_FATAL_FAILURE(clickComponent("DIALOG_QUESTIONSET", "SWITCH_QUESTIONSET_CHILD"));
        ASSERT_NO_FATAL_FAILURE(clickComponent("DIALOG_QUESTIONSET", "BUTTON_OK"));
    }
    // A click on the die's tray once it takes one.
    void throwDie()
    {
        UIRoll& die = *scene->getDie();
        ASSERT_TRUE(runUntil([&] { return die.isClickable(); }, 5000));
        clickOn(*die.getButtonBackground());
        ASSERT_FALSE(die.isClickable());
    }
    // The point of the screen that the bubble's arrow touches.
    static tessaly2::Point arrowTip(const DialogHint& bubble)
    {
        const int32_t x = bubble.getAbsoluteX();
        const int32_t y = bubble.getAbsoluteY();
        switch (bubble.getArrow()) {
        case HintArrow::TopLeft:
            return {x, y};
        case HintArrow::TopRight:
            return {x + bubble.getWidth(), y};
        case HintArrow::BottomLeft:
            return {x, y + bubble.getHeight()};
        default:
            return {x + bubble.getWidth(), y + bubble.getHeight()};
        }
    }
    // Whether the point lies on the sprite's shown frame, and the sprite is
    // wholly there: shown and opaque, and so is everything it hangs on.
    static bool pointsAt(const tessaly2::Point& tip, const tessaly2::Sprite& sprite)
    {
        for (const tessaly2::GameNode* node = &sprite; node; node = node->getParent()) {
            const auto* shown = tessaly2::kindCast<tessaly2::Sprite>(node);
            if (!node->isVisible() || (shown && shown->getAlpha() != 255))
                return false;
        }
        const tessaly2::Point centre = HintManager::centreOf(sprite);
        const tessaly2::Rect* cell = sprite.getFrameRect();
        const int32_t w = cell ? cell->w : sprite.getWidth();
        const int32_t h = cell ? cell->h : sprite.getHeight();
        return std::abs(tip.x - centre.x) < w / 2 && std::abs(tip.y - centre.y) < h / 2;
    }
    static bool isOnScreen(const DialogHint& bubble)
    {
        return bubble.getAbsoluteX() >= 0 && bubble.getAbsoluteY() >= 0 &&
               bubble.getAbsoluteX() + bubble.getWidth() <= 800 && bubble.getAbsoluteY() + bubble.getHeight() <= 600;
    }

    // The hints of the game's own file, each a node of its keys.
    static std::vector<Ref<tessaly2::Node>> gameHints()
    {
        const Ref<tessaly2::DataFile> file = new tessaly2::DataFile(HintManager::kHintsFile);
        file->load();
        std::vector<Ref<tessaly2::Node>> hints;
        const tessaly2::Abstract* list = file->getChild("hints");
        if (list && list->isVector()) {
            const auto& vector = *static_cast<const tessaly2::Vector*>(list);
            for (int32_t i = 0; i < vector.count(); ++i)
                hints.emplace_back(&tessaly2::asNode(vector.get(i)));
        }
        return hints;
    }

    SceneGame* scene = nullptr;
};

// Every hint of the game's file that names a help page offers its help
// button, and a click on it, at any time the bubble is open, opens the help
// at that page over the bubble, which stays open and keeps the game held
// until its own OK. The hints shown over a dialog have no help page (a
// help page for one would need its dialog's situation here).
TEST_F(DialogHintPlayTest, EveryHintsHelpButtonOpensTheHelpAtItsPageOverTheBubble)
{
    ASSERT_NO_FATAL_FAILURE(openBoardScreen());
    HintManager& hints = *HintManager::instance();
    const std::vector<Ref<tessaly2::Node>> definitions = gameHints();
    ASSERT_EQ(static_cast<int32_t>(definitions.size()), hints.hintCount());
    int32_t withHelp = 0;
    for (int32_t index = 0; index < hints.hintCount(); ++index) {
        const tessaly2::Node& hint = *definitions[static_cast<size_t>(index)];
        if (!hint.hasChild("helpid"))
            continue;
        SCOPED_TRACE("hint " + std::to_string(index));
        ++withHelp;
        ASSERT_FALSE(hint.hasChild("dialog")) << "a hint over a dialog with a help page: give it its situation here";
        const int32_t page = hint.getValue("helpid")->toBoundedInt();
        // The welcome comes by itself on the first screen; the others are
        // queued as their event would.
        if (index != 0)
            hints.queueHint(index);
        DialogHint* bubble = openBubble();
        ASSERT_NE(bubble, nullptr);
        ASSERT_EQ(bubble->getHintIndex(), index);
        ASSERT_TRUE(bubble->getHelpButton()->isVisible());
        // Twice, as a player who reads the help and comes back to the bubble.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            clickOn(*bubble->getHelpButton());
            ASSERT_TRUE(takesClicks(DialogHelp::kDefinition));
            auto* help = tessaly2::kindCast<DialogHelp>(scene->findCachedDialog(DialogHelp::kDefinition));
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->getPage(), page);
            const auto& open = scene->getOpenDialogs();
            ASSERT_GE(open.size(), 2u);
            EXPECT_EQ(open.back().get(), help) << "over the bubble";
            EXPECT_TRUE(scene->isDialogOpen(HintManager::kHintDialog)) << "the bubble stays";
            run(1000);
            EXPECT_TRUE(screenshot("hint-help-" + std::to_string(index) + ".png"));
            clickOn(*help->getOkButton());
            ASSERT_TRUE(runUntil([&] { return !scene->isDialogOpen(DialogHelp::kDefinition); }, 2000));
            EXPECT_EQ(openBubble(), bubble) << "the bubble is there to read on";
            if (const GameFlow* flow = GameFlow::current()) {
                EXPECT_GT(flow->getPauseCount(), 0) << "the bubble still holds the game";
            }
        }
        ASSERT_NO_FATAL_FAILURE(closeBubble());
    }
    EXPECT_GT(withHelp, 0) << "the welcome has its help page";
}

// The die's hint opens once the first turn has brought the die in, its
// arrow on the idle die; the menu's hint on the round menu button, not
// beside it; the hint of the roll's squares once the flags have come up,
// its arrow on the first flag's banner. Each bubble is on the screen.
TEST_F(DialogHintPlayTest, TheHintsThatPointWaitUntilTheirTargetIsOnTheScreenAndPointInsideIt)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    UIRoll& die = *scene->getDie();
    DialogHint* bubble = openBubble(15000);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getTextId(), "HINT_ROLL");
    EXPECT_TRUE(pointsAt(arrowTip(*bubble), *die.getAnimRollLoop()));
    EXPECT_TRUE(isOnScreen(*bubble));
    EXPECT_TRUE(screenshot("hint-roll.png"));
    ASSERT_NO_FATAL_FAILURE(closeBubble());

    // The menu's hint, due after the third turn, queued here as its event would.
    const std::vector<Ref<tessaly2::Node>> definitions = gameHints();
    int32_t menuHint = -1;
    for (size_t i = 0; i < definitions.size(); ++i) {
        if (definitions[i]->getValue("textid")->toString() == "HINT_MENU")
            menuHint = static_cast<int32_t>(i);
    }
    ASSERT_GE(menuHint, 0);
    HintManager::instance()->queueHint(menuHint);
    bubble = openBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getTextId(), "HINT_MENU");
    const auto* menu = tessaly2::kindCast<tessaly2::Sprite>(scene->findComponent("BUTTON_MENU"));
    ASSERT_NE(menu, nullptr);
    const tessaly2::Point tip = arrowTip(*bubble);
    EXPECT_TRUE(pointsAt(tip, *menu));
    // Inside the round button's face too, which its corners are not.
    const tessaly2::Point centre = HintManager::centreOf(*menu);
    const int32_t radius = menu->getWidth() / 2;
    EXPECT_LT((tip.x - centre.x) * (tip.x - centre.x) + (tip.y - centre.y) * (tip.y - centre.y), radius * radius);
    EXPECT_TRUE(isOnScreen(*bubble));
    EXPECT_TRUE(screenshot("hint-menu.png"));
    ASSERT_NO_FATAL_FAILURE(closeBubble());

    ASSERT_NO_FATAL_FAILURE(throwDie());
    bubble = openBubble(15000);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getTextId(), "HINT_MOVE");
    const tessaly2::GameNode* flag = FlagPositioner::instance()->getFirstChild();
    ASSERT_NE(flag, nullptr) << "the flags are up";
    const auto* banner = tessaly2::kindCast<tessaly2::Sprite>(static_cast<const UIFlags*>(flag)->getFlagSprite());
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(pointsAt(arrowTip(*bubble), *banner));
    EXPECT_TRUE(isOnScreen(*bubble));
    EXPECT_TRUE(screenshot("hint-move.png"));
}

// The restart key while the die rolls asks whether to start again; the
// roll's hint, due meanwhile, waits behind the question, whose answers take
// clicks, and opens once the question has gone.
TEST_F(DialogHintPlayTest, AHintDueWhileTheRestartQuestionIsOpenWaitsUntilItHasGone)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(closeBubble()); // the die's
    ASSERT_NO_FATAL_FAILURE(throwDie());
    type('r');
    ASSERT_TRUE(takesClicks(DialogYesNo::kRestartMessage));
    // The roll ends and its flags come up behind the question: no bubble.
    ASSERT_TRUE(runUntil([&] { return FlagPositioner::instance()->getFirstChild() != nullptr; }, 10000));
    run(3000);
    EXPECT_FALSE(scene->isDialogOpen(HintManager::kHintDialog));
    ASSERT_NO_FATAL_FAILURE(clickComponent(DialogYesNo::kRestartMessage, "BUTTON_NO"));
    ASSERT_TRUE(runUntil([&] { return !scene->isDialogOpen(DialogYesNo::kRestartMessage); }, 2000));
    DialogHint* bubble = openBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getTextId(), "HINT_MOVE");
    EXPECT_TRUE(screenshot("hint-after-question.png"));
}

} // namespace
