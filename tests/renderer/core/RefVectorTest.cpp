/*
 * Checks that Vector holds one reference for each slot an object fills and gives it back on clear,
 * erase, assignment and destruction. Counted sets an outside flag when it is destroyed, so a test
 * can still ask about the object after its last release.
 */
#include "foundation/Ref.h"
#include "foundation/RefVector.h"

#include <gtest/gtest.h>

namespace kite {
namespace {

class Counted : public Ref {
public:
    explicit Counted(bool* destroyed) : _destroyed(destroyed) {}
    ~Counted() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

TEST(RefVectorTest, HoldingAnElementIsOneReference) {
    bool destroyed = false;
    auto* item = new Counted(&destroyed);
    {
        Vector<Counted> list;
        list.pushBack(item);
        EXPECT_EQ(item->referenceCount(), 2);
        Vector<Counted> copy(list);
        EXPECT_EQ(item->referenceCount(), 3);
        copy.clear();
        EXPECT_EQ(item->referenceCount(), 2);
        EXPECT_TRUE(copy.empty());
    }
    EXPECT_EQ(item->referenceCount(), 1);
    item->release();
    EXPECT_TRUE(destroyed);
}

TEST(RefVectorTest, AssignmentAndRemovalKeepTheCountsRight) {
    bool destroyedA = false, destroyedB = false;
    auto* a = new Counted(&destroyedA);
    auto* b = new Counted(&destroyedB);
    Vector<Counted> first;
    first.pushBack(a);
    first.pushBack(a);
    Vector<Counted> second;
    second.pushBack(b);
    second = first;  // drops b, holds a twice more
    EXPECT_EQ(b->referenceCount(), 1);
    // One reference from new, two from first and two from second make 5.
    EXPECT_EQ(a->referenceCount(), 5);
    // Only one of the two slots holding a is removed.
    EXPECT_TRUE(second.eraseObject(a));
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(a->referenceCount(), 4);
    EXPECT_FALSE(second.eraseObject(b));
    // Self-assignment must change nothing: a keeps its own reference, two in first and one in
    // second.
    second = second;
    EXPECT_EQ(a->referenceCount(), 4);
    first.clear();
    second.clear();
    EXPECT_EQ(a->referenceCount(), 1);
    a->release();
    b->release();
    EXPECT_TRUE(destroyedA && destroyedB);
}

}  // namespace
}  // namespace kite
