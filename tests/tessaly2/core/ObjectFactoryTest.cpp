/*
 * Checks how data entries become objects: an entry's type name selects a registered creator,
 * constants go to the constant registry instead, and a name without a creator yields null. Two
 * small classes are registered before each test, and a static count of destroyed widgets shows
 * when the last reference to one goes. Creators, registry and factory are shared by the whole
 * program, so SetUp has to prepare them before a test creates anything.
 */
#include "core/ConstantRegistry.h"
#include "core/ObjectFactory.h"

#include <gtest/gtest.h>

using namespace tessaly2;

namespace {

// A creatable class of the test's own, built from its data node.
class Widget : public Object {
    TESSALY2_CLASS_INFO
public:
    // The fallback of 5 differs from the 40 that a test writes into its data, so the width alone
    // tells which way a widget was built.
    explicit Widget(Node& node) : width(node.hasChild("width") ? node.getValue("width")->toInt() : 5) {}
    ~Widget() override { ++s_destroyed; }
    int32_t width;
    static int s_destroyed;
};
int Widget::s_destroyed = 0;
TESSALY2_DEFINE_CLASS_INFO(Widget, &Object::kClassInfo);

class Gadget : public Object {
    TESSALY2_CLASS_INFO
public:
    explicit Gadget(Node&) {}
};
TESSALY2_DEFINE_CLASS_INFO(Gadget, &Object::kClassInfo);

class ObjectFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerEngineClasses();
        ObjectFactory::registerCreator("Widget", &createFromNode<Widget>);
        ObjectFactory::registerCreator("Gadget", &createFromNode<Gadget>);
        ConstantRegistry::create();
        // The counter is static and keeps its value between tests, so it starts again here and
        // each expected count covers one test alone.
        Widget::s_destroyed = 0;
    }
    void TearDown() override
    {
        ConstantRegistry::destroy();
        ObjectFactory::destroy();
    }
};

} // namespace

TEST_F(ObjectFactoryTest, TheTypeNameSelectsTheCreator)
{
    Ref<Node> data = new Node("w1", "Widget");
    data->add(new Value("width", 40, true));
    Object* made = ObjectFactory::createObject(*data);
    ASSERT_NE(made, nullptr);
    // A created object comes back with no reference counted. The caller has to put it in a Ref, as
    // the next line does, or nothing would free it.
    EXPECT_EQ(made->refCount(), 0);
    Ref<Object> holder = made;
    ASSERT_TRUE(made->isKindOf(Widget::kClassInfo));
    EXPECT_EQ(static_cast<Widget*>(made)->width, 40);

    // A value entry reaching a class creator builds it from the defaults.
    Ref<Value> notANode = Value::typed("w2", "Widget", 1);
    Ref<Object> fromDefaults = ObjectFactory::createObject(*notANode);
    EXPECT_EQ(kindCast<Widget>(fromDefaults.get())->width, 5);
}

TEST_F(ObjectFactoryTest, ConstantsAndUnknownNamesCreateNothing)
{
    Ref<Value> constant = Value::typed("N", "Integer", std::string("0x10"));
    EXPECT_EQ(ObjectFactory::createObject(*constant), nullptr);
    // The creation above returned null but still had an effect: the text 0x10 was read as
    // hexadecimal and stored as 16.
    EXPECT_EQ(ConstantRegistry::instance()->getInteger("N"), 16);

    Ref<Node> banana = new Node("b", "Banana");
    EXPECT_EQ(ObjectFactory::createObject(*banana), nullptr);
    EXPECT_FALSE(ObjectFactory::hasCreator("Banana"));
}

TEST_F(ObjectFactoryTest, AnObjectOfTheWrongKindIsSkipped)
{
    Ref<Node> gadget = new Node("g", "Gadget");
    // The creator does make a Gadget here, but its class record does not lead to Widget, so the
    // caller gets null.
    EXPECT_EQ(ObjectFactory::createObjectOfKind<Widget>(*gadget), nullptr);

    Ref<Node> widget = new Node("w", "Widget");
    Ref<Widget> made = ObjectFactory::createObjectOfKind<Widget>(*widget);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->refCount(), 1);
}

TEST_F(ObjectFactoryTest, CreateObjectsKeepsOnlyObjectsByTheirId)
{
    Ref<Node> root = new Node("", "root");
    root->add(Value::typed("COUNT", "Integer", 3));
    root->add(new Node("w1", "Widget"));
    root->add(new Node("b1", "Banana"));
    ObjectFactory* factory = ObjectFactory::instance();
    factory->createObjects(*root);
    EXPECT_TRUE(kindCast<Widget>(factory->findObject("w1")));
    EXPECT_EQ(factory->findObject("COUNT"), nullptr);
    EXPECT_EQ(factory->findObject("b1"), nullptr);
    EXPECT_EQ(ConstantRegistry::instance()->getInteger("COUNT"), 3);

    // The factory's release frees what only it held.
    ObjectFactory::destroy();
    EXPECT_EQ(Widget::s_destroyed, 1);
}

TEST_F(ObjectFactoryTest, RegisteringUnderAnIdReleasesTheEarlierObject)
{
    Ref<Node> data = new Node("w", "Widget");
    ObjectFactory* factory = ObjectFactory::instance();
    Object* first = ObjectFactory::createObject(*data);
    factory->registerObject("w", first);
    // The same object under the same id must survive. Dropping the old reference before taking the
    // new one would bring the count from 1 to 0 and destroy it.
    factory->registerObject("w", first);
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(Widget::s_destroyed, 0);
    // Here the id gets a second widget, so the first loses its only reference and the count of
    // destroyed widgets goes to 1.
    factory->registerObject("w", ObjectFactory::createObject(*data));
    EXPECT_EQ(Widget::s_destroyed, 1);
}

TEST_F(ObjectFactoryTest, RegistrationsOutliveTheFactoryObject)
{
    // Destroying the factory drops the object but not the table of creators: Widget, registered in
    // SetUp, can still be created below without another registerCreator call.
    ObjectFactory::destroy();
    registerEngineClasses();
    ASSERT_NE(ObjectFactory::instance(), nullptr);
    EXPECT_TRUE(ObjectFactory::hasCreator("Widget"));
    EXPECT_TRUE(ObjectFactory::hasCreator("Vector"));
    Ref<Node> data = new Node("w", "Widget");
    Ref<Object> made = ObjectFactory::createObject(*data);
    EXPECT_TRUE(made);
}
