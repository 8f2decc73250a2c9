/*
 * Checks the base of the object model: reference counts on Object, the class records behind
 * isKindOf and kindCast, and the Ref holder. Destruction is observed through one counter that
 * Counted's destructor raises. The class hierarchy below exists only to give the records something
 * to walk.
 */
#include "core/Color.h"
#include "core/Object.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tessaly2;

namespace {

// Shared by several tests, so each one that reads it sets it to 0 first.
int s_destroyed = 0;

class Counted : public Object {
public:
    ~Counted() override { ++s_destroyed; }
};

// A small hierarchy: Leaf -> Middle -> Base, and Mixed with two bases.
class Base : public Object {
    TESSALY2_CLASS_INFO
};
class Middle : public Base {
    TESSALY2_CLASS_INFO
};
class Leaf : public Middle {
    TESSALY2_CLASS_INFO
};
class Listener : public Object {
    TESSALY2_CLASS_INFO
};
class Mixed : public Middle {
    TESSALY2_CLASS_INFO
};
class Unrelated : public Object {
    TESSALY2_CLASS_INFO
};

} // namespace

TESSALY2_DEFINE_CLASS_INFO(Base, &Object::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(Middle, &Base::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(Leaf, &Middle::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(Listener);
// The records listed here decide what isKindOf finds, not the C++ bases: Mixed derives only from
// Middle, yet it counts as a Listener because that record is named as well.
TESSALY2_DEFINE_CLASS_INFO(Mixed, &Middle::kClassInfo, &Listener::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(Unrelated, &Object::kClassInfo);

TEST(Object, NewObjectHasCountZeroAndOneReleaseDestroysIt)
{
    s_destroyed = 0;
    auto* object = new Counted();
    EXPECT_EQ(object->refCount(), 0);
    object->addRef();
    object->release();
    EXPECT_EQ(s_destroyed, 1);
}

TEST(Object, ReleaseFromZeroLeavesItAliveAtMinusOne)
{
    s_destroyed = 0;
    auto* object = new Counted();
    // Destruction belongs to the step from 1 to 0. From 0 the count goes to -1 and the object
    // stays alive, so the test has to delete it itself.
    object->release();
    EXPECT_EQ(s_destroyed, 0);
    EXPECT_EQ(object->refCount(), -1);
    delete object;
}

TEST(Object, KindOfWalksEveryBaseDepthFirst)
{
    struct Case {
        const ClassInfo* record;
        const ClassInfo* wanted;
        bool expected;
    };
    const Case cases[] = {
        {&Leaf::kClassInfo, &Leaf::kClassInfo, true},
        {&Leaf::kClassInfo, &Base::kClassInfo, true},       // two levels up
        {&Leaf::kClassInfo, &Object::kClassInfo, true},
        {&Leaf::kClassInfo, &Unrelated::kClassInfo, false},
        {&Base::kClassInfo, &Leaf::kClassInfo, false},      // never downwards
        {&Mixed::kClassInfo, &Listener::kClassInfo, true},  // second base
        {&Mixed::kClassInfo, &Base::kClassInfo, true},      // base of the first base
        {&Mixed::kClassInfo, &Object::kClassInfo, true},
        {&Listener::kClassInfo, &Object::kClassInfo, false}, // a record that lists no base
    };
    // The cases ask the records directly, with no object made, so they cover the walk through the
    // bases alone.
    for (const Case& c : cases)
        EXPECT_EQ(c.record->isKindOf(c.wanted), c.expected);
}

TEST(Object, ColorAnswersWithTheRootRecord)
{
    Color color(0x123456);
    EXPECT_EQ(color.getClass(), &Object::kClassInfo);
    EXPECT_TRUE(color.isKindOf(Object::kClassInfo));
    EXPECT_FALSE(color.isKindOf(Base::kClassInfo));
    EXPECT_EQ(color.rgb(), 0x123456u);
    // The cast to Object* first makes kindCast start from the root type and rely on the record,
    // which for a Color is the root record and leads to no Base.
    EXPECT_EQ(kindCast<Base>(static_cast<Object*>(&color)), nullptr);
}

TEST(Object, KindCastFindsTheClassThroughItsRecord)
{
    Ref<Object> leaf(new Leaf());
    EXPECT_NE(kindCast<Middle>(leaf.get()), nullptr);
    EXPECT_EQ(kindCast<Unrelated>(leaf.get()), nullptr);
    EXPECT_EQ(kindCast<Middle>(static_cast<Object*>(nullptr)), nullptr);
}

TEST(Ref, HoldsOneReferenceThroughCopiesAndSelfAssignment)
{
    s_destroyed = 0;
    {
        Ref<Counted> first(new Counted());
        EXPECT_EQ(first->refCount(), 1);
        Ref<Counted> second = first;
        EXPECT_EQ(first->refCount(), 2);
        // Assigning the raw pointer that second already holds must leave the count at 2: one
        // reference each for first and second.
        second = first.get();
        second = second; // assigning a holder its own pointee keeps it alive
        EXPECT_EQ(first->refCount(), 2);
        second = nullptr;
        EXPECT_EQ(first->refCount(), 1);
        EXPECT_EQ(s_destroyed, 0);
    }
    EXPECT_EQ(s_destroyed, 1);
}

TEST(Object, TextFormPrintsTheWholeAddress)
{
    Counted object;
    char expected[64];
    // Widening the address to uintmax_t lets one format print it in decimal on 32-bit and 64-bit
    // platforms alike.
    std::snprintf(expected, sizeof expected, "Address: %ju; ",
                  static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(&object)));
    EXPECT_EQ(object.toString(), expected);
}
