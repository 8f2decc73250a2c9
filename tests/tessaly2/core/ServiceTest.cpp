/*
 * Checks the life of a service that is reached through one static pointer and counted by
 * references: how it is created, held, destroyed and released. A probe counts the runs of its
 * destructor. The fixture sets that count to zero before a test and destroys what is left after
 * it, so no test meets another's service.
 */
#include "core/Service.h"

#include "core/Object.h"

#include <gtest/gtest.h>

namespace {

using tessaly2::Ref;

// Counts its destructions, so that a leaked or doubly released service shows.
class Probe : public tessaly2::Object, public tessaly2::Service<Probe> {
public:
    static Probe* create() { return install(new Probe()); }
    using Service::destroy;
    ~Probe() override
    {
        ++destroyed;
        // Clears the static pointer from the destructor, so that instance() gives null even after
        // a release that did not go through destroy().
        withdraw(this);
    }
    static inline int destroyed = 0;
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { Probe::destroyed = 0; }
    void TearDown() override { Probe::destroy(); }
};

} // namespace

TEST_F(ServiceTest, ThePointerHoldsOneReferenceAndACreateReleasesTheEarlierService)
{
    Probe* first = Probe::create();
    EXPECT_EQ(Probe::instance(), first);
    EXPECT_EQ(first->refCount(), 1);

    Probe* second = Probe::create();
    EXPECT_EQ(Probe::instance(), second);
    EXPECT_EQ(Probe::destroyed, 1);

    Probe::destroy();
    EXPECT_EQ(Probe::instance(), nullptr);
    EXPECT_EQ(Probe::destroyed, 2);
    Probe::destroy(); // nothing left: no second release
    EXPECT_EQ(Probe::destroyed, 2);
}

TEST_F(ServiceTest, AHeldServiceOutlivesItsDestroy)
{
    Probe::create();
    Ref<Probe> held = Probe::hold();
    Probe::destroy();
    EXPECT_EQ(Probe::instance(), nullptr);
    EXPECT_EQ(Probe::destroyed, 0);
    // This was the last reference, so the destructor runs here and not at destroy().
    held = nullptr;
    EXPECT_EQ(Probe::destroyed, 1);
}

TEST_F(ServiceTest, AServiceReleasedBehindThePointerClearsIt)
{
    Probe* probe = Probe::create();
    probe->release(); // someone else's release: the pointer's reference is gone
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(Probe::instance(), nullptr);
}
