#pragma once
// The player panels' and the wedge piece's tests: the board screen on the
// screens' stage with a wedge piece of a 40 x 40 image, the panel's parts
// (labels without a font, which keep their texts; images of their own
// sizes), a value counter of 1000 a step every 50 ms, the wedge slots of
// both sides, the texts, and a game of the mode and number of players a
// test asks for, set up by the game flow so that the scene makes the panels.

#include "ScreenStage.h"

#include "SurfaceFixtures.h"
#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/Random.h"
#include "screens/SceneGame.h"
#include "screens/UIPlayer.h"
#include "screens/UIWedge.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace korvane::testing {

inline std::string panelDefinitions()
{
    std::string parts = R"(
      <Scene id="SCENE_TITLE"/>
      <SceneGame id="SCENE_GAME"><Vector id="scenecomponents">
        <GameNode name="GAMENODE_BOARD"/><GameNode name="GAMENODE_PATH"/><GameNode name="GAMENODE_TOKENRENDERER"/>
        <GameNode name="GAMENODE_TOKEN"/><GameNode name="GAMENODE_FLAGS"/><GameNode name="GAMENODE_PLAYER"/>
        <Sprite name="SPRITE_GAMEMODE"/><Label name="LABEL_STATUS"/><UIRoll name="UIROLL"/>
        <Button name="BUTTON_PAUSE"/><Button name="BUTTON_MENU"/>
        <UIWedge name="UIWEDGE" image="WEDGE_COLOR0" section="scenegame" visible="false"/>
        <GameNode name="GAMENODE_ANIM"/><GameNode name="GAMENODE_SOUND"/>
      </Vector></SceneGame>
      <Sprite id="UIPLAYER_HIGHLIGHT" width="80" height="140" visible="false"/>
      <Sprite id="UIPLAYER_TOKEN" x="8" y="50" width="64" height="64" visible="false"/>
      <Label id="UIPLAYER_STAT" x="0" y="40" visible="false"/>
      <LabelTicker id="SCORETICKER" type="value" add="1000" interval="50"/>
    )";
    for (int i = 0; i < 6; ++i)
        parts += "<Sprite id=\"UIPLAYER_WEDGE" + std::to_string(i) +
                 "\" width=\"20\" height=\"20\" anchorpoint=\"center\" visible=\"false\"/>";
    for (int i = 0; i < UIPlayer::kLifeCount; ++i)
        parts += "<Sprite id=\"UIPLAYER_LIFE" + std::to_string(i) + "\" x=\"" + std::to_string(15 * i) +
                 "\" y=\"124\" width=\"14\" height=\"14\" visible=\"false\"/>";
    return parts;
}

class PanelStage : public ::testing::Test {
protected:
    PanelStage() : stage(panelDefinitions())
    {
        s_gameConstants = GameConstants{};
        s_gameConstants.dialogFadeTime = 300;
        s_gameConstants.wedgeX = 400;
        s_gameConstants.wedgeY = 300;
        s_gameConstants.wedgeAnchorX = 20.0f;
        s_gameConstants.wedgeAnchorY = 20.0f;
        s_gameConstants.boardAnchorY = 300.0f;
        s_gameConstants.sparkleMinTime = 100;
        s_gameConstants.sparkleDiv = 3;
        s_gameConstants.sparkleCount = 4;
        for (const auto& [id, text] : {std::pair{"TEXT_TIMEATTACK_SCORE", L"Score"},
                                       std::pair{"TEXT_DECIMAL_SEPARATOR", L","},
                                       std::pair{"TEXT_SOLITAIRE_ANSWERED", L"Answered"},
                                       std::pair{"TEXT_SOLITAIRE_PERCENTAGE", L"Right"},
                                       std::pair{"TEXT_GLOBAL_SIGNS_PERCENTAGE", L"%"}}) {
            tessaly2::Ref<tessaly2::Value> entry = new tessaly2::Value(id, std::wstring(text));
            tessaly2::ConstantRegistry::storeText(*entry);
        }
        // Slot i at (10 i, 60) on the left, (10 i + 5, 70) on the right.
        for (const bool right : {false, true}) {
            tessaly2::Ref<tessaly2::Vector> slots =
                new tessaly2::Vector(right ? "WEDGES_POSITIONS_RIGHT" : "WEDGES_POSITIONS_LEFT");
            for (int32_t i = 0; i < 6; ++i) {
                auto* slot = static_cast<tessaly2::Node*>(slots->add(new tessaly2::Node("", "Slot")));
                slot->add(new tessaly2::Value("x", 10 * i + (right ? 5 : 0), true));
                slot->add(new tessaly2::Value("y", right ? 70 : 60, true));
            }
            tessaly2::ConstantRegistry::storeVector(*slots);
        }
        stage.addImages("scenegame", {{"WEDGE_COLOR0", wedgeImage.get()}, {"WEDGE_COLOR3", wedgeImage.get()}});
        Random::create()->setSeed(11);
        title = stage.makeScene("SCENE_TITLE");
        game = stage.makeScene<SceneGame>("SCENE_GAME");
        stage.enter(game);
        stage.frame();
    }

    ~PanelStage() override
    {
        stage.enter(title);
        stage.frame();
        Random::destroy();
        s_gameConstants = GameConstants{};
    }

    // A game of that mode for the players, set up: each has a panel.
    void startGame(int32_t mode, int32_t playerCount)
    {
        tessaly2::Ref<PlayerList> players = new PlayerList;
        for (int32_t i = 0; i < playerCount; ++i)
            players->add(new GamePlayer("P" + std::to_string(i), i));
        tessaly2::Ref<GameSettings> settings = new GameSettings;
        settings->mode = mode;
        settings->wedgesNeeded = 6;
        flow()->startGame(settings.get(), tessaly2::Ref<GameProgress>(new GameProgress).get(), players.get());
        stage.frame();
    }

    GameFlow* flow() const { return game->getGameFlow(); }
    GamePlayer& player(int32_t index) const { return *flow()->getPlayers()->get(index); }
    UIPlayer* panel(int32_t index) const { return game->getPlayerPanel(player(index).getName()); }
    UIWedge* wedge() const { return tessaly2::kindCast<UIWedge>(game->findComponent("UIWEDGE")); }

    // Frames of `step` ms until the condition holds or `limit` ms have
    // passed; the time it took (-1 when it never held).
    template <typename Condition>
    int32_t runUntil(Condition condition, int32_t limit, int32_t step = 10)
    {
        for (int32_t t = 0; t <= limit; t += step) {
            if (condition())
                return t;
            stage.frame(static_cast<uint32_t>(step));
        }
        return -1;
    }

    ScreenStage stage;
    tessaly2::Ref<tessaly2::MemorySurface32> wedgeImage = makeSurface32(40, 40, 0xFF2080E0u);
    tessaly2::Scene* title = nullptr;
    SceneGame* game = nullptr;
};

} // namespace korvane::testing
