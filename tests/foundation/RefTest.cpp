/*
 * Pins down when a reference-counted object dies, by direct release or through the current
 * autorelease pool. Probes raise a counter in their destructor and may run a callback there, which
 * lets a test act in the middle of a pool's clear. The pool tests share the process-wide pool
 * stack, so their fixture empties the current pool around each test.
 */
#include "foundation/Ref.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/AutoreleasePool.h"

namespace {

// Counts its own destruction so tests can see exactly when the last release happens.
class Probe : public kite::Ref {
public:
    // The counter is borrowed and must outlive the probe. An empty callback is allowed and
    // skipped.
    explicit Probe(int* deletions, std::function<void()> onDestroy = nullptr)
        : _deletions(deletions), _onDestroy(std::move(onDestroy)) {}
    ~Probe() override {
        ++*_deletions;
        if (_onDestroy) _onDestroy();
    }

private:
    int* _deletions;
    std::function<void()> _onDestroy;
};

kite::AutoreleasePool* currentPool() { return kite::AutoreleasePoolStack::getInstance()->getCurrentPool(); }

// Objects left over from elsewhere would distort the object counts, hence the clear before each
// test. The clear afterwards runs while the deletions member still exists, because a probe left in
// the pool writes to it when it dies.
class AutoreleasePoolTest : public ::testing::Test {
protected:
    void SetUp() override { currentPool()->clear(); }
    void TearDown() override { currentPool()->clear(); }
    int deletions = 0;
};

TEST(Ref, StartsWithOneReference) {
    int deletions = 0;
    auto* probe = new Probe(&deletions);
    EXPECT_EQ(probe->referenceCount(), 1);
    probe->retain();
    EXPECT_EQ(probe->referenceCount(), 2);
    probe->release();
    EXPECT_EQ(deletions, 0);
    probe->release();
    EXPECT_EQ(deletions, 1);
}

TEST_F(AutoreleasePoolTest, TheFirstPoolIsNamedAndCurrent) {
    ASSERT_NE(currentPool(), nullptr);
    EXPECT_EQ(currentPool()->getName(), "autorelease pool");
}

TEST_F(AutoreleasePoolTest, AnAutoreleasedObjectDiesAtTheClear) {
    auto* probe = new Probe(&deletions);
    EXPECT_EQ(probe->autorelease(), probe);
    // The pool takes over the creating reference instead of adding one, so the count stays at 1.
    EXPECT_EQ(probe->referenceCount(), 1);
    EXPECT_EQ(deletions, 0);
    currentPool()->clear();
    EXPECT_EQ(deletions, 1);
}

TEST_F(AutoreleasePoolTest, ARetainedObjectSurvivesTheClearWithOneReference) {
    auto* probe = new Probe(&deletions);
    probe->autorelease();
    // Raises the count to 2; the clear takes back the one reference the pool was given and leaves
    // this one.
    probe->retain();
    currentPool()->clear();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(probe->referenceCount(), 1);
    probe->release();
}

TEST_F(AutoreleasePoolTest, EachAutoreleaseHandsOverOneReference) {
    auto* probe = new Probe(&deletions);
    probe->retain();
    // Two references are handed over in two calls, so the pool lists the same object twice and the
    // clear releases it twice: 2, 1, destroyed once.
    probe->autorelease();
    probe->autorelease();
    EXPECT_EQ(currentPool()->getObjectCount(), 2u);
    currentPool()->clear();
    EXPECT_EQ(deletions, 1);
}

TEST_F(AutoreleasePoolTest, ObjectsAutoreleasedDuringAClearWaitForTheNextOne) {
    int innerDeletions = 0;
    // The callback runs inside the outer probe's destructor, while the pool is being cleared, and
    // adds a new object to that pool. It must survive this clear and go with the next.
    auto* outer = new Probe(&deletions, [&innerDeletions] { (new Probe(&innerDeletions))->autorelease(); });
    outer->autorelease();
    currentPool()->clear();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(innerDeletions, 0);
    currentPool()->clear();
    EXPECT_EQ(innerDeletions, 1);
}

TEST_F(AutoreleasePoolTest, ObjectsAreReleasedInTheOrderAdded) {
    std::vector<int> order;
    int unused = 0;
    // The pool holds the only reference to each probe, so the order of destruction is the order in
    // which the pool releases.
    for (int i = 0; i < 3; ++i) (new Probe(&unused, [&order, i] { order.push_back(i); }))->autorelease();
    currentPool()->clear();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(AutoreleasePoolTest, ANestedPoolIsCurrentUntilItGoes) {
    kite::AutoreleasePool* outerPool = currentPool();
    {
        // Construction alone makes this pool current. Leaving the scope releases its objects and
        // makes the outer pool current again.
        kite::AutoreleasePool inner("inner");
        EXPECT_EQ(currentPool(), &inner);
        (new Probe(&deletions))->autorelease();
        EXPECT_EQ(inner.getObjectCount(), 1u);
    }
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(currentPool(), outerPool);
}

}  // namespace
