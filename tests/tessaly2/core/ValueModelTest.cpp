/*
 * Checks how values that keep their content as text convert to numbers, booleans and strings, and
 * how nodes and vectors store them. The first conversion tests run under a German locale, where a
 * conversion that follows the locale would give itself away by the decimal comma. The rest covers
 * range limits, the shared fallback objects, and the reference counts when a child is replaced or
 * added again.
 */
#include "core/Node.h"
#include "core/TextConvert.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace tessaly2;

namespace {

// Runs each test under a German numeric locale (decimal comma), as a host
// might set, and puts the C locale back afterwards.
class GermanLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Systems differ in how they spell the locale, so two names are tried. A skip in SetUp
        // keeps the test body from running, while TearDown still runs.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
            GTEST_SKIP() << "no German locale on this machine";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

Value text(const char* t)
{
    return Value("v", std::string(t));
}

} // namespace

TEST_F(GermanLocaleTest, ToIntReadsDecimalAndHexadecimalTexts)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Decimal texts stop at the first character that is no digit and are held at the ends of the
    // 32-bit range. Hexadecimal texts, after # or 0x, keep their low 32 bits instead: #1FFFFFFFF
    // loses its leading 1 and gives -1. A leading zero does not mean octal, so 010 is ten.
    const Case cases[] = {
        {"#ff", 255},         {"0x1F", 31},          {"0X1f", 31},        {"0x", 0},
        {"-12", -12},         {" 7", 7},             {"12abc", 12},       {"abc", 0},
        {"", 0},              {"010", 10},           {"#FFFFFFFF", -1},   {"#ff00ff00", int32_t(0xff00ff00)},
        {"+5", 5},            {"\t\n 42", 42},       {"#", 0},            {"0xg", 0},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"-2147483648", -2147483647 - 1},
        {"1.000", 1},         {"#1FFFFFFFF", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.text).toInt(), c.expected) << '"' << c.text << '"';
}

TEST_F(GermanLocaleTest, FloatingConversionsUseThePoint)
{
    struct Case {
        const char* text;
        double expected;
    };
    // "1,5" has to give 1: a scan that follows the German locale would take the comma as the
    // decimal sign and give 1.5. 1e-400 is too small for a double and ends as 0.
    const Case cases[] = {
        {"1,5", 1.0},   {"2.5e3", 2500.0}, {"1.5", 1.5}, {" -0.25", -0.25}, {"abc", 0.0},
        {"", 0.0},      {"+3", 3.0},       {"7x", 7.0},  {"0x1p3", 8.0},    {"1e-400", 0.0},
        {".5", 0.5},    {"-", 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(text(c.text).toDouble(), c.expected) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(text(c.text).toFloat(), static_cast<float>(c.expected)) << '"' << c.text << '"';
    }
    // Beyond the range: infinity, as the C library's scan gives.
    EXPECT_TRUE(std::isinf(text("1e400").toDouble()));
    EXPECT_LT(text("-1e400").toDouble(), 0.0);
    // 1e40 fits a double but lies above the largest float, about 3.4e38, so infinity appears in
    // the float read alone.
    EXPECT_TRUE(std::isinf(text("1e40").toFloat()));
}

TEST_F(GermanLocaleTest, SetDoubleWritesTheShortestFixedText)
{
    struct Case {
        double value;
        const wchar_t* expected;
    };
    // The text carries a limited number of decimals and no trailing zeros: 0.0000004 becomes 0 and
    // 1234567.0000001 loses its fraction. Reading such a text back is therefore compared with a
    // tolerance of 1e-6.
    const Case cases[] = {
        {1.5, L"1.5"}, {2.0, L"2"}, {10.0, L"10"}, {0.0, L"0"}, {-0.25, L"-0.25"}, {100.125, L"100.125"},
        {0.0000004, L"0"}, {1234567.0000001, L"1234567"},
    };
    for (const Case& c : cases) {
        Value value("v", 0);
        value.setDouble(c.value);
        EXPECT_EQ(value.getText(), c.expected) << c.value;
        EXPECT_NEAR(value.toDouble(), c.value, 1e-6) << c.value;
    }
    EXPECT_EQ(Value("v", -2147483647 - 1).toString(), "-2147483648");
}

// The numbers of a damaged definition that overflowed the arithmetic on
// them: held at the definition limit where they are read.
TEST(Value, BoundedReadsHoldDefinitionNumbersToTheirRange)
{
    // The limit must be exactly representable as a float, since float{kLimit} with braces does not
    // compile for a constant that would be rounded.
    constexpr int32_t kLimit = Value::kBoundedLimit;
    // The integer and the real read scan differently. For 1e30 the integer read stops at the e and
    // gives 1, while the real read takes the exponent and is held at the limit. "nan" cannot be
    // ordered against a limit and becomes 0. #FFFFFFFF is -1 as an integer, but the real read
    // finds no number at the # and gives 0.
    const struct {
        const char* text;
        int32_t integer;
        float real;
    } cases[] = {
        {"640", 640, 640.0f},
        {"-12", -12, -12.0f},
        {"2.5", 2, 2.5f},
        {"2147483647", kLimit, float{kLimit}},
        {"-2147483648", -kLimit, -float{kLimit}},
        {"4294967295", kLimit, float{kLimit}},
        {"99999999999", kLimit, float{kLimit}},
        {"1e30", 1, float{kLimit}},
        {"-inf", 0, -float{kLimit}},
        {"nan", 0, 0.0f},
        {"#FFFFFFFF", -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Value value("", c.text);
        EXPECT_EQ(value.toBoundedInt(), c.integer);
        EXPECT_EQ(value.toBoundedFloat(), c.real);
        EXPECT_EQ(value.toBoundedDouble(), double{c.real});
    }
    // The plain reads keep the whole 32-bit range, for colours and counts.
    EXPECT_EQ(Value("", "2147483647").toInt(), 2147483647);
}

TEST(Value, ToBoolIsFalseOnlyForEmptyAndFalse)
{
    // The text is compared as it stands, case included, and is not read as a number, so even 0 is
    // true.
    EXPECT_TRUE(text("0").toBool());
    EXPECT_TRUE(text("FALSE").toBool());
    EXPECT_TRUE(text("False").toBool());
    EXPECT_FALSE(text("false").toBool());
    EXPECT_FALSE(text("").toBool());
}

TEST(Value, ConstructorsSetTypeNameAndText)
{
    EXPECT_EQ(Value("a", 42).getTypeName(), "Integer");
    // The third argument leaves the type name empty. A node files such a value under its id only,
    // without a place in the indexed order.
    EXPECT_EQ(Value("a", 42, true).getTypeName(), "");
    EXPECT_EQ(Value("a", std::string("x")).getTypeName(), "String");
    EXPECT_EQ(Value("a", std::wstring(L"x")).getTypeName(), "Text");
    Ref<Value> typed = Value::typed("d", "Double", 3);
    EXPECT_EQ(typed->getTypeName(), "Double");
    EXPECT_EQ(typed->getText(), L"3");
    // Bytes above 127 widen to the Latin-1 characters and narrow back.
    Value latin("l", std::string("caf\xe9"));
    EXPECT_EQ(latin.getText(), L"caf\u00e9");
    EXPECT_EQ(latin.toString(), "caf\xe9");
}

TEST(Value, FallbacksAreNeverChanged)
{
    DUMMY_VALUE.setDouble(1.5);
    DUMMY_VALUE.setString("x");
    EXPECT_TRUE(DUMMY_VALUE.getText().empty());

    Ref<Value> child = new Value("a", 1);
    // A fallback hands the child back like a real container but stores nothing, so the child still
    // has just the reference held here.
    EXPECT_EQ(DUMMY_NODE.add(child.get()), child.get());
    EXPECT_EQ(DUMMY_VECTOR.add(child.get()), child.get());
    EXPECT_FALSE(DUMMY_NODE.hasChild("a"));
    EXPECT_EQ(DUMMY_VECTOR.count(), 0);
    EXPECT_EQ(child->refCount(), 1);

    // A holder taking and dropping the only counted reference destroys nothing.
    { Ref<Node> holder = &DUMMY_NODE; }
    { Ref<Vector> holder = &DUMMY_VECTOR; }
    EXPECT_GE(DUMMY_NODE.refCount(), 1);
    EXPECT_EQ(DUMMY_VECTOR.getTypeName(), "Vector");
    EXPECT_EQ(DUMMY_VALUE.getKind(), ValueKind::Value);
    EXPECT_EQ(DUMMY_ABSTRACT.getKind(), ValueKind::Abstract);
}

TEST(Node, ASecondChildOfTheSameIdReplacesTheFirst)
{
    Ref<Node> node = new Node("n", "Node");
    node->add(new Value("a", 1));
    node->add(new Value("b", 2));
    // The new child goes to the end and does not take over the old slot: the order a, b becomes b,
    // a, which puts a at index 1.
    node->add(new Value("a", 3));
    ASSERT_EQ(node->count(), 2);
    EXPECT_EQ(node->get(1)->getId(), "a");
    EXPECT_EQ(node->getValue("a")->toInt(), 3);

    // Unnamed entries replace each other in a node but not in a vector.
    node->add(new Value("", 4));
    node->add(new Value("", 5));
    EXPECT_EQ(node->count(), 3);
    EXPECT_EQ(node->getValue("")->toInt(), 5);
    Ref<Vector> vector = new Vector("v");
    vector->add(new Value("", 4));
    vector->add(new Value("", 5));
    EXPECT_EQ(vector->count(), 2);
}

TEST(Node, ReAddingTheStoredChildKeepsItAlive)
{
    Ref<Node> node = new Node("n", "Node");
    // The node owns the object once it is added. The second add replaces an entry by the same
    // object, so a reference has to be held throughout, or dropping the old entry would destroy
    // the child being added.
    Value* child = new Value("a", 7);
    node->add(child);
    node->add(child);
    ASSERT_EQ(node->getChild("a"), child);
    EXPECT_EQ(node->count(), 1);
    EXPECT_EQ(child->toInt(), 7);
    // A typed child is held twice, by the id map and by the ordered list. The untyped one below is
    // in the map only and counts one.
    EXPECT_EQ(child->refCount(), 2);

    Value* untyped = new Value("u", 1, true);
    node->add(untyped);
    node->add(untyped);
    EXPECT_EQ(node->getChild("u"), untyped);
    EXPECT_EQ(untyped->refCount(), 1);
}

TEST(Node, UntypedValuesLiveInTheIdMapOnly)
{
    Ref<Node> node = new Node("n", "Sprite");
    node->add(new Value("x", 10, true));
    node->add(new Value("y", 20));
    EXPECT_NE(node->getChild("x"), nullptr);
    EXPECT_EQ(node->count(), 1);
    EXPECT_EQ(node->get(0)->getId(), "y");
    // An index on either side of the order gives null instead of a fallback.
    EXPECT_EQ(node->get(-1), nullptr);
    EXPECT_EQ(node->get(1), nullptr);

    node->removeChild("x");
    node->removeChild("y");
    EXPECT_FALSE(node->hasChild("x"));
    EXPECT_EQ(node->count(), 0);
}

TEST(Node, TypedLookupsYieldFallbacks)
{
    Ref<Node> node = new Node("n", "Node");
    node->add(new Node("inner", "Node"));
    node->add(new Value("align", std::string("center")));
    // "inner" exists but is a Node, so the typed lookup gives the same fallback as for an id that
    // is not there.
    EXPECT_EQ(node->getValue("inner"), &DUMMY_VALUE);
    EXPECT_EQ(node->getValue("missing"), &DUMMY_VALUE);
    EXPECT_EQ(node->getChild("missing"), nullptr);
    EXPECT_EQ(&asNode(node->getChild("align")), &DUMMY_NODE);

    const char* const names[] = {"left", "center", "right"};
    // The result is the position of the matching name: center is at 1. The match is case
    // sensitive, so Center gives -1, just like a missing child.
    EXPECT_EQ(node->getChoice("align", names), 1);
    EXPECT_EQ(node->getChoice("missing", names), -1);
    node->add(new Value("align", std::string("Center")));
    EXPECT_EQ(node->getChoice("align", names), -1);
}

TEST(Node, BooleansAreFiledThroughTheNode)
{
    Ref<Node> node = new Node("n", "Node");
    node->setBoolean("on", true);
    node->setBoolean("flag", false, true);
    node->addBoolean(true);
    EXPECT_EQ(node->getValue("on")->getTypeName(), "Boolean");
    EXPECT_TRUE(node->getValue("on")->toBool());
    EXPECT_EQ(node->getValue("flag")->getTypeName(), "");
    EXPECT_FALSE(node->getValue("flag")->toBool());
    // "on" and the unnamed value are counted. "flag" was set as untyped by the third argument and
    // is found by its id only.
    EXPECT_EQ(node->count(), 2);
    EXPECT_EQ(node->getValue("")->getText(), L"true");
}

TEST(TextConvert, NarrowAndWideMapBytesOneToOne)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    const std::wstring wide = toWideString(all);
    ASSERT_EQ(wide.size(), all.size());
    // The string starts at byte 1, so position 0xE8 holds byte 0xE9.
    EXPECT_EQ(wide[0xE8], L'\u00e9');
    EXPECT_EQ(toNarrowString(wide), all);
    EXPECT_EQ(intToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(intToWideString(42), L"42");
}
