#pragma once
// The markup vocabulary of StyleLabel: every tag handler, in registration
// order, and the lookup of a tag by name. Built once on first use and never
// changed afterwards; handlers are stateless, so layouts share it.

#include "core/Object.h"
#include "core/Ref.h"
#include "gui/MarkupTag.h"

#include <string>
#include <vector>

namespace tessaly2 {

class StyleLabel;

class TagRegistry : public Object {
    TESSALY2_CLASS_INFO
public:
    // Made with every handler on the first call; safe from any thread,
    // though tags are applied on the game thread.
    static const TagRegistry& instance();

    // Applies the tag through the first handler (in registration order) that
    // owns the name, compared exactly; false, changing nothing, when none does.
    bool dispatch(const std::wstring& name, const std::wstring& value, StyleLabel& label) const;

    const std::vector<Ref<MarkupTag>>& getHandlers() const { return m_handlers; }

private:
    TagRegistry();
    // The nine handlers of MarkupTags.cpp, in their order.
    void registerTags();

    std::vector<Ref<MarkupTag>> m_handlers;
};

} // namespace tessaly2
