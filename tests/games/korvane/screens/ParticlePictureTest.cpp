// The level-end stars of the media set: the definition "ENDLEVEL_SPARKLES"
// of the game's dialog file with the star the build draws, over the game's
// background. What a player sees half-way is written into the build tree
// (level-end-stars.png) for a person to look at.

#include "PresetResource.h"
#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "graphics/ImageDecoding.h"
#include "platform/PngWriter.h"
#include "rules/GameClasses.h"
#include "rules/Random.h"
#include "scene/DialogLibrary.h"
#include "scene/SceneClasses.h"
#include "scene/SceneRemovalTask.h"
#include "scene/SceneUpdateTask.h"
#include "screens/Particle.h"
#include "screens/ParticleEngine.h"

#include <gtest/gtest.h>

#include <string>

using korvane::ParticleEngine;
using tessaly2::GameNode;
using tessaly2::Ref;

namespace {

Ref<tessaly2::MemorySurface32> mediaImage(const std::string& file)
{
    // The caller checks the reference before using it, so a picture missing from the generated
    // media ends the test there.
    return tessaly2::loadPngFile(std::string(KORVANE_GENERATED_MEDIA_DIR) + "/images/" + file);
}

TEST(ParticlePicture, TheLevelEndStarsBurstUpFromTheirAreaAndAreGoneWhenTheEngineEnds)
{
    tessaly2::registerSceneClasses();
    korvane::registerScreenClasses();
    korvane::Random::create(3);
    tessaly2::ResourceManager* resources = tessaly2::ResourceManager::create();
    Ref<tessaly2::Node> entry = new tessaly2::Node("", "Section");
    entry->add(new tessaly2::Value("name", "scenegame", true));
    Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
    Ref<tessaly2::MemorySurface32> star = mediaImage("particle_star.png");
    ASSERT_TRUE(star);
    // The resource gets a raw pointer; the local reference holds the picture until the test
    // returns.
    section->addResource("PARTICLE_STAR", new korvane::testing::PresetResource(star.get()));
    resources->addSection(section.get());
    tessaly2::DialogLibrary::create(KORVANE_PROPERTIES_DIR "/dialogs.xml");

    Ref<tessaly2::GameNodeLayer> root = new tessaly2::GameNodeLayer();
    Ref<GameNode> dialog = new GameNode();
    dialog->setPosition(150, 100);
    root->addChild(dialog.get());
    Ref<tessaly2::Modifier> tree = new tessaly2::AnimationTreeRoot();
    // In the dialog's coordinates: with the dialog at (150, 100) the area covers x 300 to 500 and
    // y 300 to 350 on the screen, centred across its 800 pixels.
    const tessaly2::Rect shout{150, 200, 200, 50};
    Ref<ParticleEngine> engine = ParticleEngine::create("ENDLEVEL_SPARKLES", dialog.get(), &shout, nullptr, tree.get());
    ASSERT_TRUE(engine);
    // Static, so that the callback's lambda can set it without a capture. The initialiser runs
    // only once per process, hence the separate reset for a repeated run.
    static bool finished = false;
    finished = false;
    engine->setFinishedCallback({dialog.get(), [](GameNode*, GameNode*) { finished = true; }});

    // One frame of 16 ms: the update pass goes first, then the removal pass over the same trees.
    const auto frame = [&] {
        tessaly2::SceneUpdateTask(root.get(), tree.get()).update(16);
        tessaly2::SceneRemovalTask(root.get(), tree.get()).update(16);
    };
    // 60 x 16 = 960 ms, well inside the 2500 ms in which stars still appear.
    for (int n = 0; n < 60; ++n)
        frame();
    Ref<tessaly2::MemorySurface32> background = mediaImage("background_game.png");
    ASSERT_TRUE(background);
    Ref<tessaly2::MemorySurface32> screen = korvane::testing::makeSurface32(800, 600);
    {
        // The block drops the canvas before the pixels are read.
        Ref<tessaly2::Canvas> canvas = screen->createCanvas();
        canvas->copyImage(background.get(), {0, 0}, background->bounds());
        root->draw(*canvas);
    }
    // Written ahead of the counts, so the picture is there to look at even when they fail.
    tessaly2::platform::writePng(std::string(KORVANE_TEST_OUTPUT_FOLDER) + "/level-end-stars.png", screen->row32(0),
                                 800, 600, screen->getPitch());
    // Lit above the area they start from, and nowhere below it.
    int32_t litAbove = 0, litBelow = 0;
    for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 800; ++x) {
            // The mask leaves out the top byte, so only a change of colour counts as lit.
            if ((screen->row32(y)[x] & 0xFFFFFFu) == (background->row32(y)[x] & 0xFFFFFFu))
                continue;
            // Above means rows under 300, below means rows past 100 + 250 + 150 = 500; the rows
            // between count for neither, which leaves stars room to fall a little.
            if (y < 100 + shout.y)
                ++litAbove;
            else if (y > 100 + shout.bottom() + 150)
                ++litBelow;
        }
    }
    EXPECT_GT(litAbove, 500);
    EXPECT_EQ(litBelow, 0);

    // 2500 ms of stars, each living at most 1400 ms.
    for (int n = 0; n < 300 && !finished; ++n)
        frame();
    // The loop stops at the callback or after 300 frames. With the first 60 that allows 5760 ms,
    // beyond the 2500 + 1400 = 3900 ms the last star can need.
    EXPECT_TRUE(finished);
    frame();
    EXPECT_EQ(dialog->getFirstChild(), nullptr) << "the engine and every star are gone";

    // Taken down in the reverse order of their creation.
    tessaly2::DialogLibrary::destroy();
    tessaly2::ResourceManager::destroy();
    korvane::Random::destroy();
}

} // namespace
