#pragma once
// The board view built from the media set the build makes: its pictures,
// its board file and the property files, placed where the game scene puts
// it (the 500-pixel board centred on the 800-pixel screen). Further images
// of the media set can go into "scenegame" beside the board's. Screenshots
// are written into the build tree for a person to look at.

#include "BoardViewFixture.h"

#include "SurfaceFixtures.h"
#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"
#include "graphics/ImageDecoding.h"
#include "platform/PngWriter.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace korvane::testing {

class MediaBoardTest : public BoardViewTest {
protected:
    static constexpr int32_t kBoardX = 150;

    // The board's five images and these ones more, by resource id.
    explicit MediaBoardTest(const std::vector<std::string>& moreImages = {})
    {
        tessaly2::registerEngineClasses();
        tessaly2::ObjectFactory::create();
        tessaly2::ConstantRegistry::create();
        tessaly2::Ref<tessaly2::DataFile> properties = new tessaly2::DataFile(KORVANE_PROPERTIES_DIR "/default.xml");
        properties->load();
        tessaly2::ObjectFactory::instance()->createObjects(*properties);
        loadGameConstants();
        std::vector<std::string> ids = {"BOARD", "BOARD_EMPTY", "BOARD_EDGES", "BOARD_MAP", "BOARD_HIGHLIGHT"};
        ids.insert(ids.end(), moreImages.begin(), moreImages.end());
        for (const std::string& id : ids)
            m_images[id] = loadImage(id);
        std::map<std::string, tessaly2::Surface*> given;
        for (const auto& [id, image] : m_images)
            given[id] = image.get();
        giveImages(given);
        board = UIBoard::create(KORVANE_BOARD_XML);
        boardNode->setPosition(kBoardX, 0);
        boardNode->addChild(board);
    }
    ~MediaBoardTest() override { tessaly2::ObjectFactory::destroy(); }

    // The image of the media set that the resource id names (its file is the
    // id in lower case).
    static tessaly2::Ref<tessaly2::MemorySurface32> loadImage(const std::string& id)
    {
        std::string name = id;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        return tessaly2::loadPngFile(std::string(KORVANE_GENERATED_MEDIA_DIR) + "/images/" + name + ".png");
    }

    // The game's background with the scene's tree drawn over it.
    tessaly2::Ref<tessaly2::MemorySurface32> screenshot(uint32_t background = 0xFF000000u)
    {
        tessaly2::Ref<tessaly2::MemorySurface32> screen = makeSurface32(800, 600, background);
        drawBackground(*screen);
        tessaly2::Ref<tessaly2::Canvas> canvas = screen->createCanvas();
        scene->getRootLayer()->draw(*canvas);
        return screen;
    }
    static void drawBackground(tessaly2::MemorySurface32& screen)
    {
        if (tessaly2::Ref<tessaly2::MemorySurface32> back = loadImage("BACKGROUND_GAME")) {
            tessaly2::Ref<tessaly2::Canvas> canvas = screen.createCanvas();
            canvas->copyImage(back.get(), {0, 0}, back->bounds());
        }
    }

    // Into the build tree; true when written.
    static bool writeScreenshot(const std::string& name, tessaly2::MemorySurface32& screen)
    {
        return tessaly2::platform::writePng(std::string(KORVANE_TEST_OUTPUT_FOLDER) + "/" + name, screen.row32(0),
                                            screen.getWidth(), screen.getHeight(), screen.getPitch());
    }

    std::map<std::string, tessaly2::Ref<tessaly2::MemorySurface32>> m_images;
};

} // namespace korvane::testing
