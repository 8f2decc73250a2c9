/*
 * Looks up a markup tag's handler by linear search and lets it act on the label; the handler list
 * is filled once, in the constructor.
 */
#include "gui/TagRegistry.h"

#include "gui/MarkupTags.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(TagRegistry, &Object::kClassInfo);

TagRegistry::TagRegistry()
{
    registerTags();
}

const TagRegistry& TagRegistry::instance()
{
    static const TagRegistry registry;
    return registry;
}

void TagRegistry::registerTags()
{
    m_handlers = createMarkupTags();
}

bool TagRegistry::dispatch(const std::wstring& name, const std::wstring& value, StyleLabel& label) const
{
    for (const Ref<MarkupTag>& handler : m_handlers) {
        const std::vector<std::wstring>& names = handler->getNames();
        for (size_t index = 0; index < names.size(); ++index) {
            if (names[index] == name) {
                // The index tells the handler which of its names matched, so one handler can serve
                // several tags.
                handler->apply(static_cast<int32_t>(index), value, label);
                return true;
            }
        }
    }
    return false;
}

} // namespace tessaly2
