#pragma once
// What the widget tests share: data elements built as a data file gives
// them, a resource section "gui" of images and sounds made in memory, and
// the sounds that played, by resource id, from the mixer's null output.

#include "NullSoundCard.h"
#include "PresetResource.h"
#include "ScratchFolder.h"
#include "SoundFixtures.h"
#include "SurfaceFixtures.h"
#include "core/InputListener.h"
#include "core/InputManager.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/MemorySurface32.h"
#include "gui/GuiClasses.h"
#include "platform/SoundOutput.h"
#include "platform/WindowMessages.h"
#include "scene/SceneClasses.h"
#include "sound/SoundManager.h"
#include "sound/SoundSample.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace korvane::testing {

using Attributes = std::initializer_list<std::pair<const char*, std::string>>;

// An element of a data file: its attributes as untyped values, then its
// child elements under their ids.
inline tessaly2::Node* element(const char* typeName, const char* id, Attributes attributes,
                               std::initializer_list<tessaly2::Abstract*> children = {})
{
    auto* node = new tessaly2::Node(id, typeName);
    for (const auto& [key, text] : attributes)
        node->add(new tessaly2::Value(key, text, true));
    for (tessaly2::Abstract* child : children)
        node->add(child);
    return node;
}

inline tessaly2::Vector* list(const char* id, std::initializer_list<tessaly2::Abstract*> entries)
{
    auto* vector = new tessaly2::Vector(id);
    for (tessaly2::Abstract* entry : entries)
        vector->add(entry);
    return vector;
}

// `frames` frames of w x h stacked, every pixel of frame f opaque grey f.
inline tessaly2::Ref<tessaly2::MemorySurface32> stackedImage(int32_t w, int32_t h, int32_t frames)
{
    tessaly2::Ref<tessaly2::MemorySurface32> image = makeSurface32(w, h * frames);
    image->setFrameCount(frames);
    for (int32_t y = 0; y < h * frames; ++y)
        for (int32_t x = 0; x < w; ++x)
            setPixel32(*image, x, y, 0xFF000000u | static_cast<uint32_t>(y / h) * 0x010101u);
    return image;
}

// Whether a listener behind the widget was offered the event, that is
// whether the widget declined it.
class Behind : public tessaly2::InputListener {
public:
    bool onKeyDown(int32_t) override { return offered = true; }
    bool onKeyUp(int32_t) override { return offered = true; }
    bool onMouseMove(int32_t, int32_t, uint32_t) override { return offered = true; }
    bool onLeftButtonDown(int32_t, int32_t, uint32_t, bool) override { return offered = true; }
    bool onLeftButtonUp(int32_t, int32_t, uint32_t) override { return offered = true; }
    bool offered = false;
};

// One step of an input script, offered through an input manager's dispatch
// as a frame delivers it. A drag is a move with the left button held.
enum class Act { Move, Drag, Down, Up, KeyDown, KeyUp };

struct Step {
    Act act;
    int32_t x; // the key of the key steps
    int32_t y;
    bool taken;    // the widget took it: the listener behind was not offered it
    int32_t frame; // shown after the step
};

inline void perform(tessaly2::InputManager& input, const Step& step)
{
    using tessaly2::platform::MK_LBUTTON;
    switch (step.act) {
    case Act::Move:
        input.dispatchMouseMove(step.x, step.y, 0);
        break;
    case Act::Drag:
        input.dispatchMouseMove(step.x, step.y, MK_LBUTTON);
        break;
    case Act::Down:
        input.dispatchLeftButtonDown(step.x, step.y, MK_LBUTTON, false);
        break;
    case Act::Up:
        input.dispatchLeftButtonUp(step.x, step.y, 0);
        break;
    case Act::KeyDown:
        input.dispatchKeyDown(step.x);
        break;
    case Act::KeyUp:
        input.dispatchKeyUp(step.x);
        break;
    }
}

class WidgetStage : public ::testing::Test {
protected:
    static constexpr const char* kSounds[] = {"CLICK", "DISABLED", "OVER", "ON", "OFF"};

    static void SetUpTestSuite()
    {
        tessaly2::registerSceneClasses();
        tessaly2::registerGuiClasses();
    }

    void SetUp() override
    {
        tessaly2::SoundManager::create(44100, 32);
        ASSERT_TRUE(tessaly2::soundAvailable);
        tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
        tessaly2::Ref<tessaly2::Node> entry = element("Section", "", {{"name", "gui"}});
        m_section = new tessaly2::Section(*entry);
        manager->addSection(m_section.get());
        for (const char* id : kSounds) {
            const std::string path = m_folder.file(id);
            ASSERT_TRUE(writeBytes(path, wavBytes(std::vector<int16_t>(441, 8000), 1, 44100)));
            tessaly2::Ref<tessaly2::SoundSample> sample = new tessaly2::SoundSample;
            const int32_t loaded =
                tessaly2::SoundSample::load(sample.get(), path, tessaly2::kStorageFile, tessaly2::kSoundSampleMode);
            ASSERT_EQ(loaded, 0);
            addResource(id, sample.get());
        }
        m_card.output().clearEvents();
    }

    void TearDown() override
    {
        tessaly2::ResourceManager::destroy();
        tessaly2::SoundManager::destroy();
    }

    void addResource(const std::string& id, tessaly2::Object* payload)
    {
        m_section->addResource(id, new PresetResource(payload));
    }

    tessaly2::platform::NullSoundOutput& soundOutput() { return m_card.output(); }

    // The ids of the sounds started since the last call, in order.
    std::vector<std::string> takePlayed()
    {
        std::vector<std::string> played;
        for (const tessaly2::platform::SoundEvent& event : m_card.output().events()) {
            if (event.kind != tessaly2::platform::SoundEventKind::Start)
                continue;
            for (const char* id : kSounds)
                if (event.source == m_folder.file(id))
                    played.push_back(id);
        }
        m_card.output().clearEvents();
        return played;
    }

private:
    ScratchFolder m_folder{"widgets"};
    // Made before the sound manager and let go after it.
    NullSoundCard m_card;
    tessaly2::Ref<tessaly2::Section> m_section;
};

} // namespace korvane::testing
