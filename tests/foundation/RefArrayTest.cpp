/*
 * Checks growth, removal and ownership in the reference-counting array, and that the plain pointer
 * array only stores addresses. Counted items write their id into a shared vector when destroyed,
 * so a test can read whether and in which order the array let go of them. That vector has to
 * outlive the items, since their destructors write to it.
 */
#include "foundation/RefArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/PointerArray.h"

namespace {

class Counted : public kite::Ref {
public:
    explicit Counted(std::vector<int>* releasedOrder, int id) : _order(releasedOrder), _id(id) {}
    ~Counted() override { _order->push_back(_id); }

private:
    std::vector<int>* _order;
    int _id;
};

TEST(RefArray, ACapacityOfZeroMeansSevenAndDoublesOnReserve) {
    kite::RefArray* array = kite::createRefArray(0);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->capacity, 7);
    EXPECT_EQ(array->items[6], nullptr);
    std::vector<int> released;
    kite::reserveRefArray(array, 8);
    for (int i = 0; i < 8; ++i) {
        auto* item = new Counted(&released, i);
        kite::appendToRefArray(array, item);
        // Drops the creating reference, which leaves the array as the only owner; freeing the
        // array then destroys the item.
        item->release();
    }
    EXPECT_EQ(array->capacity, 14);
    EXPECT_EQ(array->count, 8);
    kite::freeRefArray(&array);
    EXPECT_EQ(array, nullptr);
    // The ids come out backwards because the array releases from its last item to its first.
    EXPECT_EQ(released, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(RefArray, AppendingPastCapacityGrowsInsteadOfOverflowing) {
    kite::RefArray* array = kite::createRefArray(1);
    std::vector<int> released;
    // These live on the stack, so the array must never hold their last reference. The count goes
    // from 1 to 2 on append and back to 1 on removal.
    Counted first(&released, 1), second(&released, 2);
    kite::appendToRefArray(array, &first);
    kite::appendToRefArray(array, &second);
    EXPECT_EQ(array->count, 2);
    EXPECT_GE(array->capacity, 2);
    EXPECT_EQ(first.referenceCount(), 2);
    kite::removeAllFromRefArray(array);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(first.referenceCount(), 1);
    kite::freeRefArray(&array);
}

TEST(RefArray, RemovingAtAnIndexShiftsTheRest) {
    kite::RefArray* array = kite::createRefArray(4);
    std::vector<int> released;
    std::vector<Counted*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(new Counted(&released, i));
        kite::appendToRefArray(array, items.back());
        items.back()->release();
    }
    kite::removeFromRefArrayAt(array, 0, true);
    EXPECT_EQ(released, (std::vector<int>{0}));
    EXPECT_EQ(array->count, 2);
    EXPECT_EQ(array->items[0], items[1]);
    EXPECT_TRUE(kite::refArrayContains(array, items[2]));
    // The object behind items[0] is already destroyed; its pointer serves only as an address to
    // look for.
    EXPECT_FALSE(kite::refArrayContains(array, items[0]));
    // Index 5 lies past the count of 2, so the call must change nothing.
    kite::removeFromRefArrayAt(array, 5, true);
    EXPECT_EQ(array->count, 2);
    kite::freeRefArray(&array);
    // The first call set the pointer to null, so this one must accept a null array.
    kite::freeRefArray(&array);
}

TEST(PointerArray, HoldsPlainPointersWithoutOwningThem) {
    kite::PointerArray* array = kite::createPointerArray(0);
    EXPECT_EQ(array->capacity, 7);
    int values[3] = {};
    for (int& value : values) kite::appendToPointerArray(array, &value);
    // Closes the gap: values[2] moves from index 2 to index 1.
    kite::removeFromPointerArrayAt(array, 1);
    EXPECT_EQ(array->count, 2);
    EXPECT_EQ(array->items[1], &values[2]);
    EXPECT_TRUE(kite::pointerArrayContains(array, &values[0]));
    kite::freePointerArray(&array);
    EXPECT_EQ(array, nullptr);
}

}  // namespace
