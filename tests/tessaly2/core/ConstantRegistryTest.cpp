/*
 * Checks that entries given to the object factory end up in the registry's typed tables, and what
 * the getters answer when a key is missing or an entry is of the wrong kind. A test starts with a
 * new registry and no cached game name, puts entries in through store() and reads them back
 * through the typed getters. The game name has a cache that outlives the registry, so it is tested
 * and reset separately. The last test formats numbers with a separator that is itself looked up by
 * key.
 */
#include "core/ConstantRegistry.h"
#include "core/ObjectFactory.h"
#include "core/TextConvert.h"

#include <gtest/gtest.h>

using namespace tessaly2;

namespace {

class ConstantRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerEngineClasses();
        ConstantRegistry::resetGameNameForTesting();
        registry = ConstantRegistry::create();
    }
    void TearDown() override
    {
        ConstantRegistry::destroy();
        ObjectFactory::destroy();
        // The cached name survives destroy(), so without this reset the name of one test would be
        // the answer in the next.
        ConstantRegistry::resetGameNameForTesting();
    }

    // Stores the entry as the property files' loading does.
    void store(Abstract* entry)
    {
        // createObjects() works on what a root holds, so even a single entry needs a parent.
        Ref<Node> root = new Node("", "root");
        root->add(entry);
        ObjectFactory::instance()->createObjects(*root);
    }

    ConstantRegistry* registry = nullptr;
};

} // namespace

TEST_F(ConstantRegistryTest, EachElementFillsItsTable)
{
    // The hexadecimal prefix counts: "0x10" is read as 16.
    store(Value::typed("N", "Integer", std::string("0x10")));
    store(Value::typed("D", "Double", std::string("2.5e3")));
    store(Value::typed("F", "Float", std::string("0.75")));
    // "0" gives true and the empty text gives false, so a Boolean is not read as a number here.
    store(Value::typed("B0", "Boolean", std::string("0")));
    store(Value::typed("BE", "Boolean", std::string("")));
    store(Value::typed("S", "String", std::string("Korvane")));
    store(new Value("T", std::wstring(L"Gr\u00fc\u00dfe")));
    Node* setup = new Node("SETUP", "Node");
    setup->add(new Value("a", 1, true));
    store(setup);
    Vector* list = new Vector("LIST");
    list->add(new Value("", 1));
    store(list);

    EXPECT_EQ(registry->getInteger("N"), 16);
    EXPECT_DOUBLE_EQ(registry->getDouble("D"), 2500.0);
    EXPECT_FLOAT_EQ(registry->getFloat("F"), 0.75f);
    EXPECT_TRUE(registry->getBoolean("B0"));
    EXPECT_FALSE(registry->getBoolean("BE"));
    EXPECT_EQ(registry->getString("S"), "Korvane");
    EXPECT_EQ(registry->getText("T"), L"Gr\u00fc\u00dfe");
    // Compared by address: the registry hands back the stored object itself, not a copy.
    EXPECT_EQ(registry->getNode("SETUP"), setup);
    EXPECT_EQ(registry->getVector("LIST"), list);
}

TEST_F(ConstantRegistryTest, EntriesOfAnotherKindStoreTheFallback)
{
    // A node that carries a value element's name converts as DUMMY_VALUE.
    store(new Node("I", "Integer"));
    EXPECT_EQ(registry->getInteger("I"), 0);
    Ref<Value> notANode = Value::typed("NODE2", "Node", 1);
    ConstantRegistry::storeNode(*notANode);
    ConstantRegistry::storeVector(*notANode);
    EXPECT_EQ(registry->getNode("NODE2"), &DUMMY_NODE);
    EXPECT_EQ(registry->getVector("NODE2"), &DUMMY_VECTOR);
}

TEST_F(ConstantRegistryTest, MissingKeysReadAsZeroValues)
{
    EXPECT_EQ(registry->getInteger("NONE"), 0);
    EXPECT_EQ(registry->getDouble("NONE"), 0.0);
    EXPECT_EQ(registry->getFloat("NONE"), 0.0f);
    EXPECT_FALSE(registry->getBoolean("NONE"));
    EXPECT_EQ(registry->getString("NONE"), "");
    EXPECT_EQ(registry->getText("NONE"), L"");
    EXPECT_EQ(registry->getNode("NONE"), &DUMMY_NODE);
    EXPECT_EQ(registry->getVector("NONE"), &DUMMY_VECTOR);
}

TEST_F(ConstantRegistryTest, GameNameIsCachedBeyondTheRegistry)
{
    ConstantRegistry::destroy();
    // The empty answer given without a registry is not cached, or the name stored next would not
    // be found.
    EXPECT_EQ(ConstantRegistry::getGameName(), "");

    registry = ConstantRegistry::create();
    store(new Value("GAME_NAME", std::string("Korvane")));
    EXPECT_EQ(ConstantRegistry::getGameName(), "Korvane");
    ConstantRegistry::destroy();
    EXPECT_EQ(ConstantRegistry::getGameName(), "Korvane");

    registry = ConstantRegistry::create();
    // The first name found wins; a new registry with another name does not replace it.
    store(new Value("GAME_NAME", std::string("Other")));
    EXPECT_EQ(ConstantRegistry::getGameName(), "Korvane");
}

TEST_F(ConstantRegistryTest, GameNamesThatFormOtherFoldersAreRefused)
{
    for (const char* name : {"../Korvane", "a/b", "a\\b", "..", "x..y"}) {
        // A refused name is not cached, so the loop needs no reset between names. "x..y" shows
        // that two dots are refused even inside a name.
        store(new Value("GAME_NAME", std::string(name)));
        EXPECT_EQ(ConstantRegistry::getGameName(), "") << name;
    }
    store(new Value("GAME_NAME", std::string("Korvane 2")));
    EXPECT_EQ(ConstantRegistry::getGameName(), "Korvane 2");
}

TEST_F(ConstantRegistryTest, GroupedNumbersUseTheRegisteredSeparator)
{
    // With no separator stored, the digits stay ungrouped.
    EXPECT_EQ(formatGroupedNumber(1234567, "TEXT_DECIMAL_SEPARATOR"), L"1234567");
    store(new Value("TEXT_DECIMAL_SEPARATOR", std::wstring(L".")));
    EXPECT_EQ(formatGroupedNumber(1000, "TEXT_DECIMAL_SEPARATOR"), L"1.000");
    EXPECT_EQ(formatGroupedNumber(1234567, "TEXT_DECIMAL_SEPARATOR"), L"1.234.567");
    EXPECT_EQ(formatGroupedNumber(999, "TEXT_DECIMAL_SEPARATOR"), L"999");
    EXPECT_EQ(formatGroupedNumber(0, "TEXT_DECIMAL_SEPARATOR"), L"0");
    // The largest unsigned 32-bit number, which would come out negative if it were handled as
    // signed.
    EXPECT_EQ(formatGroupedNumber(4294967295u, "TEXT_DECIMAL_SEPARATOR"), L"4.294.967.295");
}
