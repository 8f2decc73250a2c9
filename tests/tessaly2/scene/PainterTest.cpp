#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/Canvas.h"
#include "scene/Painter.h"

#include <gtest/gtest.h>

using tessaly2::Canvas;
using tessaly2::Node;
using tessaly2::Painter;
using tessaly2::Ref;
using tessaly2::Value;

namespace {

// A resource whose payload is there without a load.
class PresetResource : public tessaly2::Resource {
public:
    explicit PresetResource(tessaly2::Object* payload) : Resource(std::string("preset")), m_payload(payload) {}
    void load() override {}
    tessaly2::Object* getData() override { return m_payload.get(); }

private:
    Ref<tessaly2::Object> m_payload;
};

class CountingPainter : public Painter {
public:
    using Painter::Painter;
    int32_t adjustWidth(int32_t width) override { return width; }
    int32_t adjustHeight(int32_t height) override { return height; }
    int paints = 0;

protected:
    void paintFrame(Canvas&) override { ++paints; }
};

Ref<Node> painterData(std::initializer_list<tessaly2::Abstract*> images)
{
    Ref<Node> data = new Node("", "CountingPainter");
    data->add(new Value("section", "frame", true));
    auto* list = new tessaly2::Vector("images");
    for (tessaly2::Abstract* image : images)
        list->add(image);
    data->add(list);
    return data;
}

// A resource manager whose section "frame" holds two images and a value.
class PainterImages : public testing::Test {
protected:
    PainterImages()
    {
        tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
        Ref<Node> entry = new Node("", "Section");
        entry->add(new Value("name", "frame", true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        section->addResource("CORNER", new PresetResource(corner.get()));
        section->addResource("EDGE", new PresetResource(edge.get()));
        section->addResource("TEXT", new PresetResource(new Value("", "x", true)));
        manager->addSection(section.get());
    }
    ~PainterImages() override { tessaly2::ResourceManager::destroy(); }

    Ref<tessaly2::MemorySurface32> corner = korvane::testing::makeSurface32(16, 12);
    Ref<tessaly2::MemorySurface32> edge = korvane::testing::makeSurface32(10, 4);
};

TEST_F(PainterImages, ImagesComeByIndexFromTheSectionAndAnythingElseIsAMissingImage)
{
    Ref<Node> data = painterData({new Value("", "CORNER", true), new Value("", "", true), new Node("", "Node"),
                                  new Value("", "TEXT", true), new Value("", "UNKNOWN", true),
                                  new Value("", "EDGE", true)});
    Ref<CountingPainter> painter = new CountingPainter(*data);
    EXPECT_EQ(painter->getSection(), "frame");
    EXPECT_EQ(painter->getImageNames(), (std::vector<std::string>{"CORNER", "", "", "TEXT", "UNKNOWN", "EDGE"}));
    EXPECT_EQ(painter->getImage(Painter::topLeft), corner.get());
    for (size_t missing : {1, 2, 3, 4, 6})
        EXPECT_EQ(painter->getImage(missing), nullptr) << "index " << missing;
    EXPECT_EQ(painter->getImage(Painter::right), edge.get());
    EXPECT_EQ(painter->imageWidth(Painter::topLeft), 16);
    EXPECT_EQ(painter->imageHeight(Painter::right), 4);
    EXPECT_EQ(painter->imageWidth(Painter::bottomRight), 0);
    EXPECT_EQ(corner->refCount(), 3); // the fixture, the resource and the painter
}

TEST_F(PainterImages, ImagesAreLookedUpOnceOnTheFirstRequest)
{
    Ref<Node> data = painterData({new Value("", "LATER", true)});
    Ref<CountingPainter> painter = new CountingPainter(*data);
    EXPECT_EQ(painter->getImage(0), nullptr);
    Ref<tessaly2::Section> section = tessaly2::ResourceManager::instance()->findSection("frame");
    section->addResource("LATER", new PresetResource(edge.get()));
    EXPECT_EQ(painter->getImage(0), nullptr);
}

TEST(Painter, PaintingClearsTheNeedsPaintMarkAndAPainterWithoutDataHasNoImages)
{
    Ref<CountingPainter> painter = new CountingPainter;
    EXPECT_TRUE(painter->needsPaint());
    Ref<tessaly2::MemorySurface32> target = korvane::testing::makeSurface32(8, 8);
    Ref<Canvas> canvas = target->createCanvas();
    painter->paint(*canvas);
    EXPECT_EQ(painter->paints, 1);
    EXPECT_FALSE(painter->needsPaint());
    EXPECT_EQ(painter->getImage(Painter::topLeft), nullptr);
}

} // namespace
