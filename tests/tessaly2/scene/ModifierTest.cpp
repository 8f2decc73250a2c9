/*
 * Checks the order in which modifiers are updated and the moment they are let go, for the two ways
 * of running them: a node's own list, walked by runModifiers, and a tree under a root, updated and
 * then cleaned up in separate calls. Scripted modifiers write their updates and their destruction
 * to a log, and the tests compare that log. The list tests begin with a table of queues and go on
 * to changes made from inside an update. The tree tests share a fixture that holds the root and
 * the log. The node or the tree owns what it is handed, so raw pointers kept by a test own
 * nothing.
 */
#include "ScriptedModifier.h"

#include <gtest/gtest.h>

using korvane::testing::Log;
using korvane::testing::modifierNames;
using korvane::testing::ScriptedModifier;
using korvane::testing::takeUpdates;
using tessaly2::AnimationTreeRoot;
using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::Ref;

namespace {

constexpr int32_t kBlocking = Modifier::blocking;
constexpr int32_t kDropEarlier = Modifier::dropEarlier;
constexpr int32_t kRemoveTarget = Modifier::removeTargetWhenDone;

struct QueueEntry {
    const char* name;
    int finishOnUpdate; // 0: never
    int32_t options;
};

// A text such as "A20 B20" means that A and then B were updated with 20 ms each in that frame.
struct QueueCase {
    const char* title;
    std::vector<QueueEntry> list;
    // Frame n runs with 10 x n milliseconds; one text per frame.
    std::vector<std::string> updatesPerFrame;
    // Names still in the node's list after the last frame, in list order.
    std::string left;
    bool removed;
};

class ModifierQueueTest : public testing::TestWithParam<QueueCase> {};

TEST_P(ModifierQueueTest, RunsAsStagesSeparatedByBlockingModifiers)
{
    const QueueCase& c = GetParam();
    // Declared before the node, here and in the other tests, because modifiers still log their
    // destruction when the node goes, and the log has to outlive them.
    Log log;
    Ref<GameNode> node = new GameNode;
    for (const QueueEntry& entry : c.list)
        node->addModifier(new ScriptedModifier(log, entry.name, entry.finishOnUpdate, entry.options));
    for (size_t frame = 0; frame < c.updatesPerFrame.size(); ++frame) {
        // The time differs from frame to frame, so an update logged in the wrong frame shows up by
        // its number.
        node->runModifiers(10 * static_cast<int32_t>(frame + 1));
        EXPECT_EQ(takeUpdates(log), c.updatesPerFrame[frame]) << "frame " << frame + 1;
    }
    EXPECT_EQ(modifierNames(*node), c.left);
    EXPECT_EQ(node->isRemoved(), c.removed);
}

// In blockingBehindParallelOnes, B holds back C but not A, which stands before it. B finishes on
// its second update, so C starts within that same frame and gets the full 20 ms, and from the
// third frame on A and C run together. In dropEarlierReleasesUnfinishedPredecessors, A and B would
// run for ever, yet both leave when C finishes in the second frame, while D behind it stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierQueueTest,
    testing::Values(
        QueueCase{"sideBySideWithoutBlocking", {{"A", 2, 0}, {"B", 0, 0}}, {"A10 B10", "A20 B20", "B30"}, "B", false},
        QueueCase{"unfinishedBlockingHoldsTheRest",
                  {{"A", 3, kBlocking}, {"B", 0, 0}},
                  {"A10", "A20", "A30 B30", "B40"},
                  "B",
                  false},
        QueueCase{"blockingBehindParallelOnes",
                  {{"A", 0, 0}, {"B", 2, kBlocking}, {"C", 0, 0}},
                  {"A10 B10", "A20 B20 C20", "A30 C30"},
                  "A C",
                  false},
        QueueCase{"stagesFinishingTogetherRunInOneFrame",
                  {{"A", 1, kBlocking}, {"B", 1, kBlocking}, {"C", 0, 0}},
                  {"A10 B10 C10", "C20"},
                  "C",
                  false},
        QueueCase{"dropEarlierReleasesUnfinishedPredecessors",
                  {{"A", 0, 0}, {"B", 0, 0}, {"C", 2, kDropEarlier}, {"D", 0, 0}},
                  {"A10 B10 C10 D10", "A20 B20 C20 D20", "D30"},
                  "D",
                  false},
        QueueCase{"removeTargetWhenDoneMarksTheNode",
                  {{"A", 2, kRemoveTarget}, {"B", 0, 0}},
                  {"A10 B10", "A20 B20"},
                  "B",
                  true},
        QueueCase{"unfinishedRemoveTargetLeavesTheNode", {{"A", 0, kRemoveTarget}}, {"A10", "A20"}, "A", false}),
    [](const testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.title); });

TEST(ModifierList, FinishedModifiersAreReleasedInTheFrameTheyFinish)
{
    Log log;
    Ref<GameNode> node = new GameNode;
    // The extra reference keeps the modifier alive after the node lets go, so that its count can
    // still be read.
    Ref<ScriptedModifier> kept = new ScriptedModifier(log, "A", 1);
    node->addModifier(kept.get());
    // One reference is held by the test and one by the node; the second is gone as soon as
    // runModifiers has returned.
    EXPECT_EQ(kept->refCount(), 2);
    EXPECT_EQ(kept->getTarget(), node.get());
    node->runModifiers(5);
    EXPECT_EQ(kept->refCount(), 1);
    EXPECT_TRUE(node->getModifiers().empty());
}

TEST(ModifierList, AddingTwiceKeepsOneEntryAndFrontInsertionRunsFirst)
{
    Log log;
    Ref<GameNode> node = new GameNode;
    auto* a = new ScriptedModifier(log, "A");
    EXPECT_EQ(node->addModifier(a), a);
    // The false asks for insertion at the front. For a modifier already in the list the call just
    // hands back the same pointer, and the count of 1 below shows that no second reference was
    // taken.
    EXPECT_EQ(node->addModifier(a, false), a);
    EXPECT_EQ(a->refCount(), 1);
    node->addModifier(new ScriptedModifier(log, "B"), false);
    EXPECT_EQ(modifierNames(*node), "B A");
    node->runModifiers(1);
    EXPECT_EQ(takeUpdates(log), "B1 A1");
}

TEST(ModifierList, AnUpdateThatClearsTheListEndsTheWalk)
{
    Log log;
    Ref<GameNode> node = new GameNode;
    auto* a = new ScriptedModifier(log, "A");
    node->addModifier(a);
    node->addModifier(new ScriptedModifier(log, "B"));
    // The list is emptied while A, its first entry, is still inside its own update. B is destroyed
    // without having run, and A's destruction is logged last although A stands first.
    a->onUpdate([&] { node->clearModifiers(); });
    node->runModifiers(7);
    EXPECT_EQ(log, (Log{"A7", "~B", "~A"}));
    EXPECT_TRUE(node->getModifiers().empty());
}

TEST(ModifierList, AnUpdateThatExtendsOrReordersTheListKeepsItsPlace)
{
    Log log;
    Ref<GameNode> node = new GameNode;
    auto* a = new ScriptedModifier(log, "A", 1);
    node->addModifier(new ScriptedModifier(log, "P"));
    node->addModifier(a);
    node->addModifier(new ScriptedModifier(log, "B"));
    // A finishes on this very update, so the walk must also take it out of a list that has just
    // grown at both ends. F lands before the current place and has to wait for the next frame,
    // whereas E lands after it and still runs in this one.
    a->onUpdate([&] {
        node->addModifier(new ScriptedModifier(log, "F"), false);
        node->addModifier(new ScriptedModifier(log, "E"));
    });
    node->runModifiers(3);
    // A is found behind the new front entry, released, and the walk goes on
    // after it: B, then the appended E.
    EXPECT_EQ(takeUpdates(log), "P3 A3 B3 E3");
    EXPECT_EQ(modifierNames(*node), "F P B E");
}

TEST(ModifierList, AModifierReleasingTheNodesLastHolderIsSurvived)
{
    Log log;
    auto* node = new GameNode;
    // The node's only reference. Once the callback below clears it, just the walk itself can keep
    // the node alive, and after runModifiers returns the raw pointer dangles, so the test reads
    // nothing but the log.
    Ref<GameNode> holder = node;
    auto* a = new ScriptedModifier(log, "A");
    node->addModifier(a);
    node->addModifier(new ScriptedModifier(log, "B"));
    a->onUpdate([&] { holder = nullptr; });
    node->runModifiers(2);
    // The node went at the end of the walk, not in the middle of it.
    EXPECT_EQ(log, (Log{"A2", "B2", "~A", "~B"}));
}

// The animation tree: the root and a log of updates per frame.
class AnimationTreeTest : public testing::Test {
protected:
    AnimationTreeTest() : root(new AnimationTreeRoot) {}

    // The returned pointer is for looking only: the tree holds the single reference, so it must
    // not be used after a cleanup has dropped the modifier. Without a target the modifier belongs
    // to no node's animations and is untouched by whatever happens to nodes.
    ScriptedModifier* attach(const char* name, int finishOnUpdate, Modifier* parent, GameNode* target = nullptr,
                             int32_t options = 0)
    {
        auto* modifier = new ScriptedModifier(log, name, finishOnUpdate, options);
        modifier->setTarget(target);
        modifier->attachTo(parent);
        return modifier;
    }

    // One full frame: the update comes first, then the cleanup that removes finished and dead
    // modifiers. The returned text leaves out destructions and the log is emptied, so tests that
    // care about destruction call the two steps themselves and compare the log.
    std::string frame(int32_t ms)
    {
        tessaly2::updateAnimationTree(root.get(), ms);
        tessaly2::cleanupAnimationTree(root.get());
        return takeUpdates(log);
    }

    static std::string children(const Modifier* parent)
    {
        std::string joined;
        for (Modifier* child = parent->getTreeFirstChild(); child; child = child->getTreeNextSibling()) {
            if (!joined.empty())
                joined += ' ';
            // The cast is unchecked, so this may be used only on a parent whose direct children
            // are scripted modifiers, not on a root that holds a TestGroup.
            joined += static_cast<ScriptedModifier*>(child)->label();
        }
        return joined;
    }

    // Has to stay before root: members are destroyed in reverse order, and modifiers that go down
    // with the root still write here.
    Log log;
    Ref<AnimationTreeRoot> root;
};

TEST_F(AnimationTreeTest, SiblingsRunSideBySideAndChildrenStartInTheFrameTheirParentFinishes)
{
    ScriptedModifier* a = attach("A", 2, root.get());
    attach("B", 0, root.get());
    attach("C", 1, a);
    EXPECT_EQ(frame(10), "A10 B10");
    // The walk goes down before it goes sideways: A finishes, its child C runs at once with the
    // same 20 ms, and only then comes B.
    EXPECT_EQ(frame(20), "A20 C20 B20");
    // A was pruned and C took its place; C finished too and left.
    EXPECT_EQ(children(root.get()), "B");
    EXPECT_EQ(frame(30), "B30");
}

TEST_F(AnimationTreeTest, AFinishedModifiersChildrenTakeItsPlaceBeforeItsNextSibling)
{
    ScriptedModifier* a = attach("A", 1, root.get());
    attach("C1", 0, a);
    attach("C2", 0, a);
    attach("S", 0, root.get());
    // The label comes first and the time after it, so C14 is C1 updated with 4 ms.
    EXPECT_EQ(frame(4), "A4 C14 C24 S4");
    EXPECT_EQ(children(root.get()), "C1 C2 S");
    EXPECT_EQ(root->getTreeFirstChild()->getTreeParent(), root.get());
}

TEST_F(AnimationTreeTest, ADeadModifierNeverRunsAndLeavesWithItsSubtree)
{
    ScriptedModifier* a = attach("A", 0, root.get());
    attach("C", 0, a);
    attach("B", 0, root.get());
    a->setDead(true);
    tessaly2::updateAnimationTree(root.get(), 5);
    tessaly2::cleanupAnimationTree(root.get());
    // Children are destroyed before their parent. C did not run either, since a dead parent does
    // not release its children the way a finished one does.
    EXPECT_EQ(log, (Log{"B5", "~C", "~A"}));
    EXPECT_EQ(children(root.get()), "B");
}

TEST_F(AnimationTreeTest, DropEarlierKillsTheTargetsEarlierAnimations)
{
    Ref<GameNode> node = new GameNode;
    attach("Long", 0, root.get(), node.get());
    ScriptedModifier* other = attach("Other", 0, root.get());
    attach("Drop", 2, root.get(), node.get(), kDropEarlier);
    // Long and Drop; Other has no target and is therefore not in the node's list, which is also
    // why it survives the drop.
    EXPECT_EQ(node->getAnimations().size(), 2u);
    EXPECT_EQ(frame(1), "Long1 Other1 Drop1");
    EXPECT_EQ(frame(2), "Long2 Other2 Drop2");
    // Long was visited before Drop killed it: it goes at the next cleanup,
    // without another update.
    EXPECT_TRUE(node->getAnimations().empty());
    EXPECT_EQ(children(root.get()), "Long Other");
    EXPECT_EQ(frame(3), "Other3");
    EXPECT_EQ(children(root.get()), "Other");
    EXPECT_FALSE(other->isDead());
}

TEST_F(AnimationTreeTest, AKilledAnimationOutlivingItsTargetForgetsIt)
{
    auto* node = new GameNode;
    // Counted by hand so that the release below destroys the node at a chosen moment, between the
    // kill and the cleanup that drops A.
    node->addRef();
    ScriptedModifier* a = attach("A", 0, root.get(), node, Modifier::removeTargetOnDestroy);
    attach("Drop", 1, root.get(), node, kDropEarlier);
    frame(1);
    EXPECT_TRUE(a->isDead());
    node->release(); // before the cleanup that drops A
    // The kill has already taken A out of the node's animations, yet the node's end must still
    // reach it. With removeTargetOnDestroy set, dropping A would otherwise mark a node that no
    // longer exists.
    EXPECT_EQ(a->getTarget(), nullptr);
    frame(2);
    EXPECT_EQ(root->getTreeFirstChild(), nullptr);
}

TEST_F(AnimationTreeTest, EndGroupWhenDoneEndsTheEnclosingGroupButNeverTheRoot)
{
    Ref<GameNode> node = new GameNode;
    auto* group = new korvane::testing::TestGroup;
    group->attachTo(root.get());
    ScriptedModifier* ender = attach("End", 1, group, node.get(), Modifier::endGroupWhenDone);
    attach("Pending", 0, ender);
    attach("Sibling", 0, group);
    attach("Top", 1, root.get(), node.get(), Modifier::endGroupWhenDone);
    // Ending the group takes effect at the cleanup, so Pending and Sibling still get this frame's
    // update. Top sits directly under the root, which makes the root its enclosing group and the
    // one that must survive.
    EXPECT_EQ(frame(3), "End3 Pending3 Sibling3 Top3");
    // The group went with everything under it; the root was left alone.
    EXPECT_EQ(root->getTreeFirstChild(), nullptr);
    EXPECT_FALSE(root->isDead());
    EXPECT_TRUE(node->getAnimations().empty());
}

TEST_F(AnimationTreeTest, RemoveTargetWhenDoneMarksTheTargetAtTheCleanup)
{
    Ref<GameNode> node = new GameNode;
    attach("A", 1, root.get(), node.get(), kRemoveTarget);
    // The two halves of a frame are called separately here to look at the node in between.
    tessaly2::updateAnimationTree(root.get(), 1);
    EXPECT_FALSE(node->isRemoved());
    tessaly2::cleanupAnimationTree(root.get());
    EXPECT_TRUE(node->isRemoved());
}

TEST_F(AnimationTreeTest, APausedGroupHoldsBackItsSubtree)
{
    auto* group = new korvane::testing::TestGroup;
    group->attachTo(root.get());
    attach("C", 0, group);
    EXPECT_EQ(frame(1), "C1");
    group->setPaused(true);
    EXPECT_EQ(frame(2), "");
    group->setPaused(false);
    EXPECT_EQ(frame(3), "C3");
}

TEST_F(AnimationTreeTest, ADestroyedTargetsModifiersLeaveAndPassTheirChildrenOn)
{
    auto* node = new GameNode;
    node->addRef();
    ScriptedModifier* a = attach("A", 0, root.get(), node);
    attach("C", 0, a);
    attach("B", 0, root.get());
    EXPECT_EQ(node->getAnimations(), std::vector<Modifier*>{a});
    EXPECT_EQ(frame(1), "A1 B1");
    // Targets are not kept alive by their modifiers: this drops the last reference, and A is
    // destroyed on the spot, without a cleanup. C has no target of its own, so it moves up into
    // A's place before B.
    node->release();
    EXPECT_EQ(log, Log{"~A"});
    log.clear();
    EXPECT_EQ(children(root.get()), "C B");
    EXPECT_EQ(frame(2), "C2 B2");
}

TEST_F(AnimationTreeTest, RemoveTargetOnDestroyMarksTheTargetWhenTheTreeDropsIt)
{
    Ref<GameNode> node = new GameNode;
    ScriptedModifier* a = attach("A", 0, root.get(), node.get(), Modifier::removeTargetOnDestroy);
    // A is scripted to run for ever, so it leaves by being killed and not by finishing; the flag
    // marks the target in that case too.
    a->setDead(true);
    frame(1);
    EXPECT_TRUE(node->isRemoved());
    EXPECT_TRUE(node->getAnimations().empty());
}

TEST_F(AnimationTreeTest, DetachingAndMovingKeepTheCounts)
{
    Log unused;
    Ref<ScriptedModifier> loose = new ScriptedModifier(unused, "L");
    {
        Ref<Modifier> held = loose->detachFromTree();
        EXPECT_EQ(loose->refCount(), 2); // in no tree: a fresh reference
    }
    ScriptedModifier* a = attach("A", 0, root.get());
    ScriptedModifier* b = attach("B", 0, root.get());
    // Moving hands the existing reference from one parent to the other, so the count stays at 1.
    a->attachTo(b);
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(children(root.get()), "B");
    EXPECT_EQ(a->getTreeParent(), b);
    // Accepting this would close a loop of A and B that hangs from nothing, cut off from the root.
    b->attachTo(a); // under its own child: refused
    EXPECT_EQ(b->getTreeParent(), root.get());
    // Leaving a tree passes the tree's reference to the caller, hence a count of 1, not 2.
    // Dropping the result would destroy the modifier.
    Ref<Modifier> taken = a->detachFromTree();
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(b->getTreeFirstChild(), nullptr);
    EXPECT_EQ(b->findAncestorOfKind(tessaly2::AnimationGroup::kClassInfo), root.get());
}

TEST_F(AnimationTreeTest, KillAnimationsUpToAModifierOutsideTheListMarksAllAndErasesNone)
{
    Ref<GameNode> node = new GameNode;
    ScriptedModifier* a = attach("A", 0, root.get(), node.get());
    ScriptedModifier* b = attach("B", 0, root.get(), node.get());
    ScriptedModifier* c = attach("C", 0, root.get(), node.get());
    // The named modifier is included: A and B are marked dead and taken off the list, and C, which
    // follows B, is left alone.
    node->killAnimationsUpTo(b);
    EXPECT_TRUE(a->isDead());
    EXPECT_TRUE(b->isDead());
    EXPECT_FALSE(c->isDead());
    EXPECT_EQ(node->getAnimations(), std::vector<Modifier*>{c});
    Log unused;
    Ref<ScriptedModifier> stranger = new ScriptedModifier(unused, "X");
    // The stranger is not found, so the marking runs to the end of the list and kills C, but
    // nothing is erased and C stays listed.
    node->killAnimationsUpTo(stranger.get());
    EXPECT_TRUE(c->isDead());
    EXPECT_EQ(node->getAnimations().size(), 1u);
}

} // namespace
