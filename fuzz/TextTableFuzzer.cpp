// The text table: a property file as start-up reads text.xml (a data file
// whose elements the factory hands to the constant registry), then every
// entry read back by its id, and each text laid out as the dialogs show
// texts: word-wrapped, truncated and as markup.

#include "FuzzFont.h"
#include "FuzzInput.h"

#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/ObjectFactory.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "core/Value.h"
#include "gui/Label.h"
#include "gui/StyleLabel.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Sends one text through three labels: a plain Label for each of the two wrap styles, then a
// StyleLabel that reads it as markup. Wrap style, alignment and width are set before setText, so
// the text arrives at a label that is already configured.
void layOut(const std::wstring& text)
{
    tessaly2::FontData* font = korvane::fuzz::fuzzFont();
    for (const int32_t wrap : {tessaly2::TextWrap::WordWrap, tessaly2::TextWrap::Truncate}) {
        const tessaly2::Ref<tessaly2::Label> label = new tessaly2::Label(0, 0, font, tessaly2::TextWrap::None);
        label->setWrapStyle(wrap);
        label->setAlignH(tessaly2::TextAlignH::Center);
        label->setWidth(120);
        label->setText(text);
    }
    // Built by the first call and kept for the life of the process; every later text makes its
    // StyleLabel from this same node.
    static const tessaly2::Ref<tessaly2::Node> definition = [] {
        tessaly2::Ref<tessaly2::Node> made = new tessaly2::Node("", "StyleLabel");
        made->add(new tessaly2::Value("width", "160", true));
        made->add(new tessaly2::Value("wrapstyle", "wordwrap", true));
        return made;
    }();
    const tessaly2::Ref<tessaly2::StyleLabel> markup = new tessaly2::StyleLabel(*definition);
    markup->setFont(font);
    markup->setText(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The initialiser of a static local runs once, so the classes are registered for the first
    // input only, although this function is called for every input.
    static const bool registered = [] {
        tessaly2::registerEngineClasses();
        return true;
    }();
    (void)registered;
    const std::string& path = korvane::fuzz::inputPath(".xml");
    if (!korvane::fuzz::writeInput(path, data, size))
        return 0;

    // Created after the early return above, so each create is matched by the destroy at the end
    // and no entries pass from one input to the next.
    tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::create();
    tessaly2::ConstantRegistry::resetGameNameForTesting();
    tessaly2::Ref<tessaly2::DataFile> file = new tessaly2::DataFile();
    file->setStorageMode(tessaly2::kStorageFile);
    file->fileList().push_back(path);
    file->load();
    tessaly2::ObjectFactory::instance()->createObjects(*file);

    // Each id goes through every typed getter whatever its entry holds, so a getter also meets
    // entries written as another type.
    for (const auto& [id, entry] : file->childrenById()) {
        registry->getInteger(id);
        registry->getDouble(id);
        registry->getFloat(id);
        registry->getBoolean(id);
        registry->getString(id);
        registry->getNode(id);
        registry->getVector(id);
        layOut(registry->getText(id));
    }
    tessaly2::ConstantRegistry::getGameName();
    tessaly2::ConstantRegistry::destroy();
    return 0;
}
