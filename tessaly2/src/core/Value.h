#pragma once
// A named scalar held as wide text and converted on demand. Numbers are read
// and written in the C locale whatever locale the process has set.

#include "core/Abstract.h"

#include <string>

namespace tessaly2 {

class Value : public Abstract {
    TESSALY2_CLASS_INFO
public:
    // "Integer": the number as decimal text.
    Value(const std::string& id, int32_t number, bool omitTypeName = false);
    // "String": the narrow text widened byte by byte.
    Value(const std::string& id, const std::string& text, bool omitTypeName = false);
    Value(const std::string& id, const char* text, bool omitTypeName = false)
        : Value(id, std::string(text ? text : ""), omitTypeName)
    {
    }
    // "Text": the wide text as it is.
    Value(const std::string& id, const std::wstring& text, bool omitTypeName = false);

    // A value of a given element name ("Boolean", "Double" ...).
    static Value* typed(const std::string& id, const std::string& typeName, int32_t number);
    static Value* typed(const std::string& id, const std::string& typeName, const std::string& text);

    // Decimal, or a hexadecimal bit pattern after "#", "0x" or "0X"; 0 when
    // no digit can be read. Decimal values beyond the 32-bit range saturate.
    int32_t toInt() const;
    // Leading blanks skipped, then the longest number; 0.0 when none.
    double toDouble() const;
    float toFloat() const;

    // A position, size, time or count that a definition gives, held to
    // +-kBoundedLimit (NaN reads as 0): far beyond any screen, animation
    // or list, and small enough that sums and small multiples of such
    // numbers stay inside 32 bits whatever a damaged file says.
    static constexpr int32_t kBoundedLimit = 1 << 20;
    int32_t toBoundedInt() const;
    float toBoundedFloat() const;
    double toBoundedDouble() const;
    // The same hold for a number read some other way.
    static int32_t bounded(int32_t value);
    static float bounded(float value);
    // False only for the empty text and exactly "false".
    bool toBool() const;
    // The text narrowed to its low bytes.
    std::string toString() const override;
    const std::wstring& getText() const { return m_text; }

    // Fixed six decimals with trailing zeros (and a bare point) removed:
    // 1.5, 2, -0.25. Does nothing on DUMMY_VALUE.
    void setDouble(double value);
    void setString(const std::string& text);
    void setText(const std::wstring& text);

private:
    struct TypedTag {};
    Value(TypedTag, const std::string& id, const std::string& typeName, std::wstring text);

    std::wstring m_text;
};

// The fallback that typed lookups yield for a missing or non-value entry:
// empty text, so it reads as 0, 0.0, false or "".
extern Value DUMMY_VALUE;

} // namespace tessaly2
