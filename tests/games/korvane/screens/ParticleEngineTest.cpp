/*
 * Runs a ParticleEngine in a small scene tree and checks when it emits, where its particles start,
 * which effects they get and how the engine ends. Engines are built by the factory from keys and
 * particle templates, then advanced by frame, which updates the node tree and the animation tree
 * and afterwards takes out what was marked as removed. Most expectations are worked out from
 * frames of 16 ms. The last test builds a Particle by itself to check its mask filling.
 */
#include "FileBytes.h"
#include "PresetResource.h"
#include "ScratchFolder.h"
#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "rules/GameClasses.h"
#include "rules/Random.h"
#include "scene/DialogLibrary.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierRotate.h"
#include "scene/ModifierTween.h"
#include "scene/ModifierWait.h"
#include "scene/SceneClasses.h"
#include "scene/SceneRemovalTask.h"
#include "scene/SceneUpdateTask.h"
#include "screens/AdditiveParticle.h"
#include "screens/ModifierVelocity.h"
#include "screens/Particle.h"
#include "screens/ParticleEngine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using korvane::AdditiveParticle;
using korvane::ModifierVelocity;
using korvane::Particle;
using korvane::ParticleEngine;
using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::Node;
using tessaly2::Ref;

namespace {

using Keys = std::initializer_list<std::pair<const char*, const char*>>;

// Fades off unless a test asks for them: the defaults fade a particle out
// at once.
Ref<Node> engineData(Keys keys, std::initializer_list<const char*> templates = {"Particle"})
{
    Ref<Node> data = new Node("", "ParticleEngine");
    data->add(new tessaly2::Value("FadeInDuration", "-1", true));
    data->add(new tessaly2::Value("FadeOutDuration", "-1", true));
    // Long enough that no particle dies of age during a test that does not set its own lifetime.
    data->add(new tessaly2::Value("ParticleDuration", "100000", true));
    // The test's keys come after the defaults, so that a repeated one, such as a ParticleDuration
    // of 500, takes the default's place.
    for (const auto& [key, text] : keys)
        data->add(new tessaly2::Value(key, text, true));
    auto* list = new tessaly2::Vector("particles");
    for (const char* kind : templates) {
        auto* particle = new Node("", kind);
        // The template's own place, (7, 9), is where a particle turns up when a mask offers no
        // start point.
        particle->add(new tessaly2::Value("x", "7", true));
        particle->add(new tessaly2::Value("y", "9", true));
        particle->add(new tessaly2::Value("width", "4", true));
        particle->add(new tessaly2::Value("height", "4", true));
        list->add(particle);
    }
    // Without templates the engine gets no list at all. The unused one is then handed to a Ref,
    // which releases it at the end of the statement.
    if (templates.size() > 0)
        data->add(list);
    else
        Ref<tessaly2::Vector> dropped = list;
    return data;
}

// A scene's tree and animation tree, run frame by frame as a scene runs them.
class ParticleEngineTest : public testing::Test {
protected:
    // The holder gives the engine a parent other than the root, which particles placed beside the
    // engine need. Its x of 100 would show up in any position counted from the root instead of
    // from the holder.
    ParticleEngineTest()
    {
        tessaly2::registerSceneClasses();
        korvane::registerScreenClasses();
        korvane::Random::create(7);
        holder->setPosition(100, 0);
        root->addChild(holder.get());
    }
    ~ParticleEngineTest() override { korvane::Random::destroy(); }

    // The engine under the holder at (30, 40), its particles' effects under
    // the animation tree.
    ParticleEngine& makeEngine(Keys keys, std::initializer_list<const char*> templates = {"Particle"})
    {
        // Replaces the engine the fixture refers to but does not take the former one out of the
        // tree. A test that wants it gone marks it as removed first or calls clear.
        engine = tessaly2::ObjectFactory::createObjectOfKind<ParticleEngine>(*engineData(keys, templates));
        engine->setPosition(30, 40);
        engine->setAnimationParent(tree.get());
        holder->addChild(engine.get());
        return *engine;
    }
    // The update has to come before the removal, so that whatever marks itself during a frame is
    // out of the tree when that frame ends.
    void frame(int32_t ms = 16)
    {
        tessaly2::SceneUpdateTask(root.get(), tree.get()).update(static_cast<uint32_t>(ms));
        tessaly2::SceneRemovalTask(root.get(), tree.get()).update(static_cast<uint32_t>(ms));
    }
    // The engine and its particles gone, before a case of a table.
    void clear()
    {
        // Marking alone leaves the nodes where they are, and the frame at the end takes them out.
        // Particles are marked one by one because some are siblings of the engine and would not go
        // with it.
        if (engine)
            engine->setRemoved(true);
        for (Particle* particle : particles())
            particle->setRemoved(true);
        frame();
    }
    // Every particle in the tree, in tree order.
    std::vector<Particle*> particles() const
    {
        std::vector<Particle*> found;
        collect(root.get(), found);
        return found;
    }
    // Walks depth first, adding a child before its own children. The start node itself is not
    // looked at.
    static void collect(GameNode* node, std::vector<Particle*>& found)
    {
        for (GameNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
            if (auto* particle = tessaly2::kindCast<Particle>(child))
                found.push_back(particle);
            collect(child, found);
        }
    }
    // The frames (from 1) in which particles were spawned.
    std::vector<int> spawnFrames(int frames)
    {
        // Watches the count of particles grow, so the tree should be empty at the start, or the
        // first frame would count as a spawn. A particle that goes in the same frame as another
        // comes hides it, so whole lists are compared just where particles outlive the run.
        std::vector<int> spawned;
        size_t before = 0;
        for (int n = 1; n <= frames; ++n) {
            frame();
            const size_t now = particles().size();
            if (now > before)
                spawned.push_back(n);
            before = now;
        }
        return spawned;
    }

    Ref<tessaly2::GameNodeLayer> root{new tessaly2::GameNodeLayer()};
    Ref<GameNode> holder{new GameNode()};
    Ref<Modifier> tree{new tessaly2::AnimationTreeRoot()};
    // Kept by the fixture as well as by the tree, so that a test can still question an engine that
    // has removed itself.
    Ref<ParticleEngine> engine;
};

TEST_F(ParticleEngineTest, SpawnsFromTheFirstEmittingFrameOnePerIntervalCarryingTheRest)
{
    struct Case {
        const char* name;
        Keys keys;
        bool withTemplate;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {"every third or fourth frame at 50 ms", {{"ParticleInterval", "50"}}, true,
         {1, 4, 7, 10, 13, 16, 19, 22, 26, 29}},
        {"the seventh frame ends a delay of 100 and the eighth emits",
         {{"ParticleInterval", "1000"}, {"OverallStartTime", "100"}}, true, {8}},
        {"an interval of 0 sprays nothing", {{"ParticleInterval", "0"}}, true, {}},
        {"a negative one neither", {{"ParticleInterval", "-5"}}, true, {}},
        {"nor an engine without templates", {{"ParticleInterval", "50"}}, false, {}},
    };
    // The first particle comes at once, and number k after it in the first frame whose end, 16 n,
    // lies beyond 50 k: 64 for 50, 112 for 100. Frame 25 ends on exactly 400, which is not beyond
    // it, so that particle waits for frame 26. The delay works alike, since seven frames make 112
    // ms.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        if (c.withTemplate)
            makeEngine(c.keys);
        else
            makeEngine(c.keys, {});
        EXPECT_EQ(spawnFrames(30), c.frames);
    }
}

TEST_F(ParticleEngineTest, ATimedEngineStopsEmittingThenReportsAndGoesOnceItsLastParticleHasLived)
{
    makeEngine({{"ParticleInterval", "100"}, {"OverallDuration", "1000"}, {"ParticleDuration", "500"}});
    struct Report {
        int calls = 0;
        GameNode* source = nullptr;
    };
    // Static because a callback without captures can reach it, and reset below because it keeps
    // its contents between runs.
    static Report report;
    report = {};
    engine->setFinishedCallback({holder.get(), [](GameNode*, GameNode* source) {
                                     ++report.calls;
                                     report.source = source;
                                 }});
    // Emission stops in frame 64, the first to begin below 0 (at -8).
    const std::vector<int> spawned = spawnFrames(94);
    ASSERT_FALSE(spawned.empty());
    // Only the last spawn is bounded, since from 500 ms on particles also die and may hide a spawn
    // in the count.
    EXPECT_LE(spawned.back(), 63);
    EXPECT_FALSE(engine->isEmitting());
    EXPECT_EQ(report.calls, 0) << "frame 94 begins at -488";
    EXPECT_TRUE(particles().empty()) << "each lived 500 ms";
    frame();
    EXPECT_EQ(report.calls, 1) << "frame 95 begins below -500";
    EXPECT_EQ(report.source, engine.get());
    EXPECT_EQ(engine->getParent(), nullptr) << "it removed itself";
    // Called directly because the engine is no longer in the tree. A second report would raise the
    // count to 2.
    engine->update(16);
    EXPECT_EQ(report.calls, 1) << "once";
}

TEST_F(ParticleEngineTest, StartSpeedsSpreadInHundredthsFromTheMinimum)
{
    struct Case {
        float minimum, maximum;
        int32_t spread;
        float lowest, highest;
    };
    const Case cases[] = {
        {-2.0f, 2.0f, 400, -2.0f, 1.99f},
        {1.5f, 1.5f, 1, 1.5f, 1.5f},
        {0.0f, 0.3f, 1, 0.0f, 0.0f}, // the difference rounds to 0
        {0.0f, 2.5f, 200, 0.0f, 1.99f}, // halves to even
        {0.0f, 3.5f, 400, 0.0f, 3.99f},
        {2.0f, -2.0f, 1, 2.0f, 2.0f},
    };
    // The difference is rounded to a whole number before it is turned into hundredths, and the
    // spread is at least 1, even for a maximum below the minimum. A draw is reduced modulo the
    // spread, so -2 with 399 gives 1.99, and seven times the spread wraps round to the minimum.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " to " << c.maximum);
        const int32_t spread = ParticleEngine::speedSpread(c.minimum, c.maximum);
        EXPECT_EQ(spread, c.spread);
        EXPECT_FLOAT_EQ(ParticleEngine::startSpeed(c.minimum, spread, 0), c.lowest);
        EXPECT_FLOAT_EQ(ParticleEngine::startSpeed(c.minimum, spread, uint32_t(spread - 1)), c.highest);
        EXPECT_FLOAT_EQ(ParticleEngine::startSpeed(c.minimum, spread, uint32_t(spread) * 7), c.lowest);
    }

    // An interval as long as a frame gives one particle in each of the 50 frames, enough to sample
    // the range.
    makeEngine({{"ParticleInterval", "16"}, {"MinStartSpeedX", "-2"}, {"MaxStartSpeedX", "2"},
                {"MinStartSpeedY", "0"}, {"MaxStartSpeedY", "0.3"}});
    for (int n = 0; n < 50; ++n)
        frame();
    for (Particle* particle : particles()) {
        ASSERT_FALSE(particle->getAnimations().empty());
        // The velocity is the first effect a particle gets, so it is found at the front.
        const auto* velocity = tessaly2::kindCast<ModifierVelocity>(particle->getAnimations().front());
        ASSERT_NE(velocity, nullptr);
        EXPECT_GE(velocity->getSpeedX(), -2.0f);
        EXPECT_LT(velocity->getSpeedX(), 2.0f);
        // A maximum of 0.3 leaves a spread of 1, so the minimum is the only speed that can be
        // drawn.
        EXPECT_EQ(velocity->getSpeedY(), 0.0f);
    }
}

TEST_F(ParticleEngineTest, AMaskCentredOnTheEngineGivesStartPointsWhereItIsOpaqueEnough)
{
    struct Case {
        const char* name;
        int32_t width, height;
        std::vector<std::pair<int32_t, int32_t>> opaque; // none: all of it
        tessaly2::Rect range; // of the start points
    };
    const Case cases[] = {
        {"a whole 40 x 20 mask", 40, 20, {}, {-20, -10, 40, 20}},
        {"its one opaque pixel", 8, 4, {{5, 3}}, {1, 1, 1, 1}},
        {"an odd size truncates the half", 5, 3, {{0, 0}, {4, 2}}, {-2, -1, 5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // An interval of 4 ms puts four particles into a single frame of 16, at 0, 4, 8 and 12.
        makeEngine({{"ParticleInterval", "4"}, {"CoordinateSystem", "parent"}, {"AlphaMaskTreshold", "128"}});
        // Alpha 0x7F is 127, just below the threshold of 128, and the pixels set to 0x80 just meet
        // it. The pair proves that the threshold itself counts as opaque enough.
        Ref<tessaly2::MemorySurface32> mask =
            korvane::testing::makeSurface32(c.width, c.height, c.opaque.empty() ? 0xFF000000u : 0x7F000000u);
        for (const auto& [x, y] : c.opaque)
            korvane::testing::setPixel32(*mask, x, y, 0x80000000u);
        // The mask's middle, its size halved, lies on the engine. In the 8 x 4 mask pixel (5, 3)
        // thus becomes (5 - 4, 3 - 2) = (1, 1), and a width of 5 is halved to 2, giving -2 to 2.
        engine->setMask(mask.get());
        frame();
        int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (Particle* particle : particles()) {
            left = std::min(left, particle->getX());
            top = std::min(top, particle->getY());
            // One is added because the right and bottom of a rectangle lie just outside it.
            right = std::max(right, particle->getX() + 1);
            bottom = std::max(bottom, particle->getY() + 1);
        }
        // The bounds of no particles at all would pass the four comparisons below, so the number
        // has to be checked too.
        EXPECT_EQ(particles().size(), 4u);
        EXPECT_GE(left, c.range.x);
        EXPECT_GE(top, c.range.y);
        EXPECT_LE(right, c.range.right());
        EXPECT_LE(bottom, c.range.bottom());
    }

    // No pixel to start from: the template's place, standing still.
    for (const int32_t size : {0, 3}) {
        clear();
        makeEngine({{"ParticleInterval", "16"}, {"CoordinateSystem", "parent"}});
        // One mask has no pixels and the other nine faint ones at alpha 16, none of them opaque
        // enough.
        Ref<tessaly2::MemorySurface32> mask = korvane::testing::makeSurface32(size, size, 0x10000000u);
        engine->setMask(mask.get());
        frame();
        ASSERT_EQ(particles().size(), 1u) << size;
        EXPECT_EQ(particles()[0]->getX(), 7);
        EXPECT_EQ(particles()[0]->getY(), 9);
        // Not even a velocity is attached in this case.
        EXPECT_TRUE(particles()[0]->getAnimations().empty());
    }
}

TEST_F(ParticleEngineTest, PlacesParticlesBySiblingOrChildOfTheReference)
{
    makeEngine({{"ParticleInterval", "1000"}, {"CoordinateSystem", "screen"}});
    // A rectangle of one pixel leaves a single possible start point, which makes the random draw
    // predictable.
    engine->setSpawnRect({2, 3, 1, 1});
    // Stands behind the engine so that a particle put directly after the engine can be told from
    // one added at the end.
    Ref<GameNode> after = new GameNode();
    holder->addChild(after.get());
    frame();
    ASSERT_EQ(particles().size(), 1u);
    Particle* flying = particles()[0];
    EXPECT_EQ(flying->getParent(), holder.get());
    EXPECT_EQ(engine->getNextSibling(), flying) << "directly after the engine";
    // Engine position plus spawn point, 30 + 2 and 40 + 3, counted within the holder.
    EXPECT_EQ(flying->getX(), 32);
    EXPECT_EQ(flying->getY(), 43);
    engine->setPosition(0, 0);
    frame();
    EXPECT_EQ(flying->getX(), 32) << "it flies on where it is";

    engine->setRemoved(true);
    makeEngine({{"ParticleInterval", "1000"}, {"CoordinateSystem", "relative"}});
    engine->setSpawnRect({2, 3, 1, 1});
    // An existing child shows that the particle is put in front of it. Its position is the bare
    // spawn point, since the engine's own place already carries it.
    Ref<GameNode> child = new GameNode();
    engine->addChild(child.get());
    frame();
    Particle* riding = tessaly2::kindCast<Particle>(engine->getFirstChild());
    ASSERT_NE(riding, nullptr) << "the engine's first child";
    EXPECT_EQ(riding->getX(), 2);
    EXPECT_EQ(riding->getY(), 3);

    // A reference with no parent has no place for a "screen" particle.
    Ref<GameNode> loose = new GameNode();
    makeEngine({{"ParticleInterval", "16"}, {"CoordinateSystem", "screen"}});
    engine->setReference(loose.get());
    // The engine before this one is still in the tree, but with its interval of 1000 ms it adds
    // nothing in the coming frame, so any growth would be the new engine's.
    const size_t before = particles().size();
    frame();
    EXPECT_EQ(particles().size(), before);
}

TEST_F(ParticleEngineTest, CopiesKeepTheAdditiveKindAndGetTheirEffectsInOrder)
{
    makeEngine({{"ParticleInterval", "1000"},
                {"FadeInDuration", "100"},
                {"FadeOutStartTime", "200"},
                {"FadeOutDuration", "100"},
                {"ScaleStartFactor", "0.5"},
                {"ScaleEndFactor", "1.5"},
                {"RotationDuration", "300"},
                {"RotationSpeed", "0.01"}},
               {"AdditiveParticle"});
    // The expected list includes a frame animation, for which the template is given two frames.
    engine->getTemplates()[0]->setFrameCount(2);
    engine->getTemplates()[0]->setFrameLayout(2, false);
    // Spawned outside a frame, so that no wait has ended yet.
    engine->update(16);
    ASSERT_EQ(particles().size(), 1u);
    Particle* particle = particles()[0];
    EXPECT_NE(tessaly2::kindCast<AdditiveParticle>(particle), nullptr);

    std::vector<std::string> order;
    // The tree's order is the order in which the effects were attached. The velocity hangs there
    // directly, whereas each other effect is the first child of the modifier at the top, so the
    // loop looks one level down.
    for (Modifier* m = tree->getTreeFirstChild(); m; m = m->getTreeNextSibling()) {
        EXPECT_EQ(m->getTarget(), particle);
        if (tessaly2::kindCast<ModifierVelocity>(m)) {
            order.push_back("velocity");
            continue;
        }
        const Modifier* effect = m->getTreeFirstChild();
        ASSERT_NE(effect, nullptr);
        if (tessaly2::kindCast<tessaly2::ModifierRotate>(effect))
            order.push_back("spin");
        else if (tessaly2::kindCast<tessaly2::ModifierFrame>(effect))
            order.push_back("frames");
        else if (tessaly2::kindCast<tessaly2::ModifierFade>(effect))
            order.push_back(effect->hasOption(Modifier::removeTargetWhenDone) ? "fade-out" : "fade-in");
        else if (tessaly2::kindCast<tessaly2::ModifierTween>(effect))
            order.push_back("scale");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"velocity", "spin", "frames", "fade-out", "fade-in", "scale"}));
    // The fade-out starts at 200 ms and takes 100. After 19 frames, 304 ms, the particle is still
    // there, and by 368 ms it has gone. The interval of 1000 keeps a second one from coming in
    // between.
    for (int n = 0; n < 19; ++n)
        frame();
    EXPECT_EQ(particles().size(), 1u);
    for (int n = 0; n < 4; ++n)
        frame();
    EXPECT_TRUE(particles().empty()) << "the fade-out removed it at about 300 ms, long before its lifetime";
}

TEST_F(ParticleEngineTest, IsMadeFromItsDialogDefinitionIntoItsPlace)
{
    korvane::testing::ScratchFolder folder("particles");
    korvane::testing::writeBytes(folder.path() / "dialogs.xml", R"(<definitions><Node id="dialogs">
  <ParticleEngine id="SPARKS" ParticleInterval="1000" CoordinateSystem="relative" FadeInDuration="-1"
                  FadeOutDuration="-1" ParticleDuration="500">
    <Vector id="particles"><AdditiveParticle width="4" height="4"/></Vector>
  </ParticleEngine>
</Node></definitions>)");
    // The library has to exist before the engine is created by its id. It goes right afterwards,
    // so the frame further down runs without it.
    tessaly2::DialogLibrary::create(folder.file("dialogs.xml"));
    const tessaly2::Rect area{5, 6, 1, 1};
    engine = ParticleEngine::create("SPARKS", holder.get(), &area, nullptr, tree.get());
    tessaly2::DialogLibrary::destroy();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->getParent(), holder.get());
    EXPECT_EQ(engine->getCoordinateSystem(), korvane::ParticleCoordinates::Relative);
    EXPECT_FALSE(ParticleEngine::create("NO_SUCH_ENGINE", holder.get(), nullptr, nullptr, nullptr));
    frame();
    ASSERT_EQ(particles().size(), 1u);
    // Coordinates are relative to the engine here, so x is that of the given area alone.
    EXPECT_EQ(particles()[0]->getX(), 5);
    // Both fades are switched off by -1, and no spin, scaling or second frame was asked for, which
    // leaves one effect.
    EXPECT_EQ(particles()[0]->getAnimations().size(), 1u) << "its velocity";
}

TEST(Particle, AFilledMaskIsASilhouetteInTheSpritesColourOnACopyOfTheImage)
{
    tessaly2::ResourceManager* resources = tessaly2::ResourceManager::create();
    Ref<Node> entry = new Node("", "Section");
    entry->add(new tessaly2::Value("name", "art", true));
    Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
    // Half-transparent but for one pixel at alpha 0, so the test can see that filling replaces the
    // colour and keeps each pixel's alpha.
    Ref<tessaly2::MemorySurface32> star = korvane::testing::makeSurface32(2, 4, 0x80123456u);
    korvane::testing::setPixel32(*star, 1, 3, 0x00ABCDEFu);
    section->addResource("STAR", new korvane::testing::PresetResource(star.get()));
    resources->addSection(section.get());

    Ref<Node> data = new Node("", "Particle");
    for (const auto& [key, text] : {std::pair{"image", "STAR"}, {"section", "art"}, {"framecount", "2"},
                                    {"color", "#FF8000"}, {"fillmask", "true"}})
        data->add(new tessaly2::Value(key, text, true));
    Ref<Particle> particle = new Particle(*data);
    // The particle has taken what it needs from the resources while being built, so its image is
    // examined without them.
    tessaly2::ResourceManager::destroy();

    ASSERT_NE(particle->getImage(), star.get());
    EXPECT_EQ(korvane::testing::pixel32(*particle->getImage(), 0, 0), 0x80FF8000u);
    EXPECT_EQ(korvane::testing::pixel32(*particle->getImage(), 1, 3), 0x00FF8000u);
    EXPECT_EQ(korvane::testing::pixel32(*star, 0, 0), 0x80123456u) << "the resource is left alone";
    EXPECT_EQ(particle->getFrameCount(), 2);
    // The image is 4 high and holds two frames, so one frame is 2 high.
    EXPECT_EQ(particle->getHeight(), 2);
}

} // namespace
