// The dialog library over a fuzzed definition file, as dialogs.xml is read:
// every definition in "dialogs" built by its class name (the engine's and
// the game's), then run for two frames and drawn. Each font and image that
// a definition names (beside a "section") is there for the run, a font
// under "font" and a small picture under any other name, so that labels lay
// their text out and sprites draw.

#include "FuzzFont.h"
#include "FuzzInput.h"
#include "PresetResource.h"

#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "core/Resource.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface32.h"
#include "rules/GameClasses.h"
#include "scene/DialogLibrary.h"
#include "scene/GameNode.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using korvane::testing::PresetResource;

// Takes 1 to 64 characters from A-Z, 0-9 and '_', so "FONT_1" passes while "Font" and "a b" do
// not. Values beside a "section" that are ordinary text are thus mostly left out.
bool looksLikeId(const std::string& text)
{
    if (text.empty() || text.size() > 64)
        return false;
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

using Named = std::map<std::string, std::map<std::string, bool>>; // section -> id -> is a font

// Walks the tree depth first, adding to `named` as it goes. The root counts as depth 0, and nodes
// deeper than 64 are ignored, which bounds the recursion on a deeply nested input.
void collectResources(const tessaly2::Node& node, Named& named, int depth)
{
    if (depth > 64)
        return;
    if (node.hasChild("section")) {
        const std::string section = node.getValue("section")->toString();
        for (const auto& [key, child] : node.childrenById()) {
            if (key == "section" || !child->isValue())
                continue;
            const std::string id = static_cast<const tessaly2::Value&>(*child).toString();
            // The count of sections is tested first because named[section] creates a missing
            // entry. Once sixteen sections exist nothing more is added. An id met again takes the
            // kind of its latest key, so a later "image" turns a font into the picture.
            if (looksLikeId(id) && named.size() < 16 && named[section].size() < 256)
                named[section][id] = key == "font";
        }
    }
    for (const tessaly2::Ref<tessaly2::Abstract>& child : node.children())
        if (child->isNode())
            collectResources(static_cast<const tessaly2::Node&>(*child), named, depth + 1);
}

void provideResources(const Named& named)
{
    // Drawn once and shared by every section of every input. The left six columns are opaque, the
    // right six about half transparent (alpha 0x80 of 0xFF).
    static const tessaly2::Ref<tessaly2::MemorySurface32> picture = [] {
        tessaly2::Ref<tessaly2::MemorySurface32> made = tessaly2::createSurface32(12, 8);
        for (int32_t y = 0; y < made->getHeight(); ++y)
            for (int32_t x = 0; x < made->getWidth(); ++x)
                made->row32(y)[x] = x < 6 ? 0xFF3366CCu : 0x80FFFFFFu;
        return made;
    }();
    tessaly2::ResourceManager* manager = tessaly2::ResourceManager::instance();
    for (const auto& [name, ids] : named) {
        tessaly2::Ref<tessaly2::Node> entry = new tessaly2::Node("", "Section");
        entry->add(new tessaly2::Value("name", name, true));
        tessaly2::Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        for (const auto& [id, font] : ids) {
            // The cast gives both arms of the conditional one pointer type.
            section->addResource(id, new PresetResource(font ? static_cast<tessaly2::Object*>(korvane::fuzz::fuzzFont())
                                                             : picture.get()));
        }
        manager->addSection(section.get());
    }
}

// `made` owns the dialog until the return and `node` only borrows it. A definition whose object is
// no GameNode is built but not run.
void build(const tessaly2::DialogLibrary& library, const std::string& name, tessaly2::Canvas& canvas)
{
    const tessaly2::Ref<tessaly2::Object> made = library.createDialog(name);
    auto* node = tessaly2::kindCast<tessaly2::GameNode>(made.get());
    if (!node)
        return;
    // The second round updates and draws a dialog that has already been drawn once.
    for (int frame = 0; frame < 2; ++frame) {
        node->update(16);
        node->draw(canvas);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Class registration and the constants are set up once per process, before the first library
    // exists. The surface is kept from input to input.
    static tessaly2::Ref<tessaly2::MemorySurface32> screen = [] {
        korvane::registerAllClasses();
        tessaly2::ConstantRegistry::create();
        return tessaly2::Ref<tessaly2::MemorySurface32>(tessaly2::createSurface32(800, 600));
    }();
    const std::string& path = korvane::fuzz::inputPath(".xml");
    if (!korvane::fuzz::writeInput(path, data, size))
        return 0;

    tessaly2::DialogLibrary* library = tessaly2::DialogLibrary::create(path);
    // provideResources reaches the manager through instance(), so it must exist by then. If it
    // cannot be made, the library is taken down again before leaving.
    if (!tessaly2::ResourceManager::create()) {
        tessaly2::DialogLibrary::destroy();
        return 0;
    }
    const tessaly2::Node* dialogs = library->findDefinition("dialogs");
    if (dialogs) {
        Named named;
        collectResources(*dialogs, named, 0);
        // The resources are in place before the first dialog is built.
        provideResources(named);
        // Scoped to this block, so the canvas is released before the manager and the library are
        // destroyed.
        const tessaly2::Ref<tessaly2::Canvas> canvas = screen->createCanvas();
        for (const auto& [name, definition] : dialogs->childrenById())
            if (definition->isNode())
                build(*library, name, *canvas);
    }
    tessaly2::ResourceManager::destroy();
    tessaly2::DialogLibrary::destroy();
    return 0;
}
