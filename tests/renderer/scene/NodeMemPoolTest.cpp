// The pool registry: unit ids, the creation order the passes walk, and the binding
// rule of arrays that script hands over.
#include "renderer/core/ScriptTypedArrayHooks.h"
#include "renderer/scene/NodeMemPool.h"
#include "renderer/scene/NodeProxy.h"

#include <gtest/gtest.h>

#include <vector>

namespace kite {
namespace renderer {
namespace test {
namespace {

// Stands in for a script typed array: the hooks see it through the opaque pointer.
struct FakeArray {
    std::vector<uint8_t> bytes;
    // When false, the attach hook refuses the object, as for a script value that is not a typed
    // array.
    bool typed = true;
    // Attach adds one and detach takes one away, so 0 means let go, and a negative count means let
    // go too often.
    int roots = 0;
    // The pointer is this object's own address in disguise and is only cast back by the hooks. A
    // FakeArray must therefore not move while it is bound.
    se::Object* object() { return reinterpret_cast<se::Object*>(this); }
};

// Replaces the script hooks with ones that count roots on FakeArray, so binding can be tested
// without a script engine. The earlier hooks are put back after each test.
class NodeMemPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptTypedArrayHooks hooks;
        hooks.attach = [](se::Object* object, uint8_t** data, size_t* length) {
            auto* fake = reinterpret_cast<FakeArray*>(object);
            // Refuses before it touches the outputs or the count, so a failed attach leaves
            // nothing to undo.
            if (!fake->typed) return false;
            fake->roots++;
            *data = fake->bytes.data();
            *length = fake->bytes.size();
            return true;
        };
        hooks.detach = [](se::Object* object) { reinterpret_cast<FakeArray*>(object)->roots--; };
        saved = getScriptTypedArrayHooks();
        setScriptTypedArrayHooks(hooks);
    }
    void TearDown() override { setScriptTypedArrayHooks(saved); }

    // Only the object is set; the data pointer and the length come from the attach hook.
    static SharedArray::Source of(FakeArray& fake) {
        SharedArray::Source source;
        source.object = fake.object();
        return source;
    }

    // Every unit made here is bound to the same two arrays, so their root counts add up over the
    // units.
    void addCommon(size_t id) { pool.updateCommonData(id, of(unitInfo), of(slotInfo)); }

    std::vector<size_t> commonOrder() const {
        std::vector<size_t> ids;
        for (const UnitCommon* unit : pool.getCommonList()) ids.push_back(unit->unitID);
        return ids;
    }

    ScriptTypedArrayHooks saved;
    FakeArray unitInfo{std::vector<uint8_t>(4, 0)};
    FakeArray slotInfo{std::vector<uint8_t>(64, 0)};
    // Declared last and so destroyed first, while the arrays it may still be bound to exist.
    NodeMemPool pool;
};

// An id equal to the number of units appends and a lower one reuses its place. A higher one would
// leave a gap and is ignored.
TEST_F(NodeMemPoolTest, UnitIdsAppendReuseOrAreIgnored) {
    addCommon(0);
    addCommon(1);
    addCommon(3);  // two past the end
    EXPECT_EQ(pool.getCommonUnit(3), nullptr);
    EXPECT_EQ(commonOrder(), (std::vector<size_t>{0, 1}));

    NodeMemPool::NodeSources nodes;
    // Node units keep the same rule: with none yet, only id 0 could be appended.
    pool.updateNodeData(2, nodes);
    EXPECT_EQ(pool.getNodeUnit(2), nullptr);
    EXPECT_TRUE(pool.getNodePool().empty());
}

TEST_F(NodeMemPoolTest, RefilledHoleGoesToTheEndOfTheCreationOrder) {
    for (size_t id = 0; id < 5; ++id) addCommon(id);
    pool.removeCommonData(3);
    EXPECT_EQ(pool.getCommonUnit(3), nullptr);
    addCommon(3);
    // The unit comes back under its old id, but the passes walk it last, after 4.
    EXPECT_EQ(commonOrder(), (std::vector<size_t>{0, 1, 2, 4, 3}));
}

TEST_F(NodeMemPoolTest, RemovingTwiceOrWhatNeverExistedDoesNothing) {
    addCommon(0);
    pool.removeCommonData(0);
    pool.removeCommonData(0);
    pool.removeCommonData(42);
    pool.removeNodeData(42);
    EXPECT_TRUE(pool.getCommonList().empty());
    // A second removal that let go of the array again would leave -1 here.
    EXPECT_EQ(unitInfo.roots, 0);
}

TEST_F(NodeMemPoolTest, SameArrayBoundTwiceHoldsOneRootAndRemovalLetsGo) {
    addCommon(0);
    addCommon(0);
    // Binding the same array again must not add a root, since the one removal below takes away
    // just one.
    EXPECT_EQ(unitInfo.roots, 1);
    EXPECT_EQ(slotInfo.roots, 1);
    pool.removeCommonData(0);
    EXPECT_EQ(unitInfo.roots, 0);
}

TEST_F(NodeMemPoolTest, ShortOrForeignArraysGiveNoSlots) {
    // Three bytes are less than one slot. They are all 0xFF, so reading them as a slot anyway
    // would not look like an empty one.
    FakeArray shortSlots{std::vector<uint8_t>(3, 0xFF)};
    FakeArray notTyped{std::vector<uint8_t>(64, 0xFF), false};
    pool.updateCommonData(0, of(unitInfo), of(shortSlots));
    pool.updateCommonData(1, of(notTyped), of(notTyped));
    EXPECT_EQ(pool.getCommonUnit(0)->slotCount(), 0u);
    EXPECT_FALSE(pool.getCommonUnit(0)->isSlotLive(0));
    EXPECT_EQ(pool.getCommonUnit(1)->slotInfo().data(), nullptr);
    EXPECT_EQ(pool.getCommonUnit(1)->slotInfo().byteLength(), 0u);
    EXPECT_FALSE(pool.getCommonUnit(1)->hasLiveNodes());
    EXPECT_EQ(notTyped.roots, 0);
}

TEST_F(NodeMemPoolTest, NodeUnitSlotsAreLimitedByItsShortestArray) {
    std::vector<FakeArray> arrays;
    // The sources keep the addresses of the elements, so the vector must not reallocate while it
    // is filled.
    arrays.reserve(UnitNode::ARRAY_COUNT);
    NodeMemPool::NodeSources sources;
    for (size_t i = 0; i < UnitNode::ARRAY_COUNT; ++i) {
        // Skew gets room for 3 slots and the other arrays for 8, so the unit as a whole has 3.
        const size_t slots = i == UnitNode::SKEW ? 3 : 8;
        arrays.push_back(FakeArray{std::vector<uint8_t>(slots * UnitNode::kBytesPerNode[i], 0)});
        sources[i] = of(arrays.back());
    }
    pool.updateNodeData(0, sources);
    const UnitNode* unit = pool.getNodeUnit(0);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->slotCount(), 3u);
    EXPECT_EQ(unit->element<float>(UnitNode::SKEW, 3), nullptr);
    // element() goes by the length of the array asked for, not by the slot count of the unit: slot
    // 7 exists in the 8 slots of TRS, while slot 3 of skew does not.
    EXPECT_NE(unit->element<float>(UnitNode::TRS, 7), nullptr);
    // Unbound here because the arrays are locals and go before the fixture's pool does.
    pool.removeNodeData(0);
    for (const FakeArray& array : arrays) EXPECT_EQ(array.roots, 0);
}

// A proxy of an older pool that goes while a newer pool is the current one leaves its
// own unit, which would otherwise hand the freed proxy to whoever walks it next.
TEST_F(NodeMemPoolTest, ProxyOfAnOlderPoolLeavesItsOwnUnit) {
    std::vector<FakeArray> arrays;
    arrays.reserve(UnitNode::ARRAY_COUNT);
    NodeMemPool::NodeSources sources;
    for (size_t i = 0; i < UnitNode::ARRAY_COUNT; ++i) {
        arrays.push_back(FakeArray{std::vector<uint8_t>(2 * UnitNode::kBytesPerNode[i], 0)});
        sources[i] = of(arrays.back());
    }
    pool.updateNodeData(0, sources);
    // The proxy enters itself at slot 1 of unit 0 in the pool that is current now, the fixture's.
    auto* proxy = new NodeProxy(0, 1, "old", "old");
    ASSERT_EQ(pool.getNodeUnit(0)->proxyAt(1), proxy);
    {
        NodeMemPool newer;
        // The last reference goes while newer is the current pool. Looking the unit up through
        // getInstance() at this point would miss the one that holds the proxy.
        proxy->release();
        EXPECT_EQ(pool.getNodeUnit(0)->proxyAt(1), nullptr);
    }
    pool.removeNodeData(0);
}

TEST_F(NodeMemPoolTest, NewestPoolIsTheCurrentOneUntilItGoes) {
    EXPECT_EQ(NodeMemPool::getInstance(), &pool);
    {
        NodeMemPool other;
        EXPECT_EQ(NodeMemPool::getInstance(), &other);
    }
    // The current pool does not fall back to the older one, although that one still exists.
    EXPECT_EQ(NodeMemPool::getInstance(), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace renderer
}  // namespace kite
