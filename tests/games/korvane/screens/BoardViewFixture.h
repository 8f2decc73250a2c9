#pragma once
// The board view's tests: board images handed to the section "scenegame"
// as they are made in memory, a board file written for the test, the game
// constants the view reads, a scene whose update and removal run the frames,
// and a token that records how the squares move it.

#include "screens/BoardToken.h"
#include "screens/UIBoard.h"

#include "PresetResource.h"
#include "ScratchFolder.h"
#include "SurfaceFixtures.h"
#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "rules/GameConstants.h"
#include "rules/GameEventHub.h"
#include "scene/Scene.h"
#include "scene/SceneRemovalTask.h"
#include "scene/SceneUpdateTask.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace korvane::testing {

// A token on the board that notes the moves asked of it; its slide moves it
// at once, so that a layout can be read straight after.
class RecordingToken : public BoardToken {
public:
    RecordingToken(GamePlayer* player, int32_t x, int32_t y, float scale = 1.0f) : m_player(player)
    {
        setPosition(x, y);
        setScale(scale);
    }

    GamePlayer* getPlayer() const override { return m_player; }
    bool isWalking() const override { return walking; }
    void slideTo(int32_t x, int32_t y) override
    {
        slides.push_back({x, y});
        setPosition(x, y);
    }
    void settleTo(int32_t x, int32_t y) override { settles.push_back({x, y}); }
    void updateScale() override { ++scaleUpdates; }
    void composeImage() override { ++compositions; }

    bool walking = false;
    std::vector<tessaly2::Point> slides;
    std::vector<tessaly2::Point> settles;
    int scaleUpdates = 0;
    int compositions = 0;

private:
    GamePlayer* m_player;
};

class BoardViewTest : public ::testing::Test {
protected:
    BoardViewTest()
    {
        s_gameConstants = GameConstants{};
        s_gameConstants.boardAnchorX = 250.0f;
        s_gameConstants.boardAnchorY = 300.0f;
        s_gameConstants.tokenSpeed = 100;
        s_gameConstants.tokenHeight = 20;
        tessaly2::ResourceManager::create();
        GameEventHub::create();
        scene->getRootLayer()->addChild(boardNode.get());
    }

    ~BoardViewTest() override
    {
        dropBoard();
        scene = nullptr;
        GameEventHub::destroy();
        tessaly2::ResourceManager::destroy();
        tessaly2::ConstantRegistry::destroy();
        s_gameConstants = GameConstants{};
    }

    // The images of "scenegame", by id; a null image leaves the id out.
    void giveImages(const std::map<std::string, tessaly2::Surface*>& images)
    {
        tessaly2::Ref<tessaly2::Node> entry = new tessaly2::Node("", "Section");
        entry->add(new tessaly2::Value("name", "scenegame", true));
        tessaly2::Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        for (const auto& [id, image] : images) {
            if (image)
                section->addResource(id, new PresetResource(image));
        }
        tessaly2::ResourceManager::instance()->addSection(section.get());
    }

    // A board file of the given inner XML; its path.
    std::string writeBoardFile(const std::string& body)
    {
        const std::string path = folder.file("board.xml");
        std::ofstream(path, std::ios::binary) << "<board>" << body << "</board>";
        return path;
    }

    // A step list as the board file writes it.
    static std::string stepList(const std::string& name, const std::vector<std::vector<int>>& steps)
    {
        std::string xml = "<Vector id=\"" + name + "\">";
        for (const auto& step : steps) {
            xml += "<Vector>";
            for (const int id : step)
                xml += "<Square idPosition=\"" + std::to_string(id) + "\"/>";
            xml += "</Vector>";
        }
        return xml + "</Vector>";
    }

    UIBoard& makeBoard(const std::string& body = std::string())
    {
        board = UIBoard::create(writeBoardFile(body));
        boardNode->addChild(board);
        return *board;
    }

    // Lets the board go as the game scene does at the end of a game.
    void dropBoard()
    {
        if (!board)
            return;
        board->setRemoved(true);
        board = nullptr;
        UIBoard::destroy();
        scene->getRemovalTask()->update(0);
    }

    // One frame of the scene: updates, then removals.
    void frame(int32_t ms)
    {
        scene->getUpdateTask()->update(static_cast<uint32_t>(ms));
        scene->getRemovalTask()->update(static_cast<uint32_t>(ms));
    }
    // Frames of `step` ms until the condition holds or `limit` ms have
    // passed; the time it took (-1 when it never held).
    template <typename Condition>
    int32_t runUntil(Condition condition, int32_t limit, int32_t step = 10)
    {
        for (int32_t t = 0; t <= limit; t += step) {
            if (condition())
                return t;
            frame(step);
        }
        return -1;
    }
    void run(int32_t ms, int32_t step = 10)
    {
        for (int32_t t = 0; t < ms; t += step)
            frame(step);
    }

    ScratchFolder folder{"board"};
    tessaly2::Ref<tessaly2::Scene> scene = new tessaly2::Scene();
    tessaly2::Ref<tessaly2::GameNode> boardNode = new tessaly2::GameNode();
    UIBoard* board = nullptr; // the global pointer's reference
};

} // namespace korvane::testing
