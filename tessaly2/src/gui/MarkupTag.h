#pragma once
// A handler of StyleLabel markup: it owns one or more tag names and applies
// a tag met during a layout to the label. Handlers hold no state of their
// own; everything a tag changes lives in the label.

#include "core/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {

class StyleLabel;

class MarkupTag : public Object {
    TESSALY2_CLASS_INFO
public:
    // The name's position among this handler's names is its index.
    const std::vector<std::wstring>& getNames() const { return m_names; }
    // `nameIndex` tells which of the names was met; the value is verbatim
    // (untrimmed, case kept), empty without "=".
    virtual bool apply(int32_t nameIndex, const std::wstring& value, StyleLabel& label) const = 0;

protected:
    void addName(const std::wstring& name) { m_names.push_back(name); }

private:
    std::vector<std::wstring> m_names;
};

} // namespace tessaly2
