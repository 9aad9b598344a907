/*
 * Checks that FlatKeyIndex finds what was inserted while it grows, keeps the first value of a
 * repeated key, and stays usable after swap() and clear(). find() returns a pointer to the value,
 * or null for an unknown key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hot-update/FlatKeyIndex.h"

namespace kite::extension {
namespace {

// Keys of the shape a manifest has, enough of them to grow the index many times over.
std::vector<std::string> assetKeys(int count) {
    std::vector<std::string> keys;
    // The folder is the number modulo 7, so 8 gives "res/folder1/a8.png" and many keys share a
    // long beginning.
    for (int i = 0; i < count; ++i) keys.push_back("res/folder" + std::to_string(i % 7) + "/a" + std::to_string(i) + ".png");
    return keys;
}

TEST(FlatKeyIndexTest, FindsEveryKeyItWasGivenWhileItGrows) {
    const std::vector<std::string> keys = assetKeys(5000);
    FlatKeyIndex<int> index;
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) ASSERT_TRUE(index.insert(keys[i], i)) << keys[i];
    EXPECT_EQ(index.size(), keys.size());
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        const int* value = index.find(keys[i]);
        ASSERT_NE(value, nullptr) << keys[i];
        EXPECT_EQ(*value, i) << keys[i];
    }
    // Near misses: the empty key, a key cut short, a number past the last one, and a0 under the
    // wrong folder.
    for (const char* missing : {"", "res/folder0/a0.pn", "res/folder0/a5000.png", "res/folder1/a0.png"}) {
        EXPECT_EQ(index.find(missing), nullptr) << missing;
    }
}

TEST(FlatKeyIndexTest, KeepsTheFirstValueOfAKey) {
    FlatKeyIndex<int> index;
    index.reserve(2);
    EXPECT_TRUE(index.insert("twice", 1));
    EXPECT_FALSE(index.insert("twice", 2));
    // The empty string is a key like others, so the size is 2.
    EXPECT_TRUE(index.insert("", 3));
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(*index.find("twice"), 1);
    EXPECT_EQ(*index.find(""), 3);
}

TEST(FlatKeyIndexTest, ClearedOrSwappedIndexesHoldWhatTheyWereGiven) {
    FlatKeyIndex<int> index;
    FlatKeyIndex<int> other;
    EXPECT_EQ(index.find("a"), nullptr);
    index.insert("a", 1);
    other.insert("b", 2);
    index.swap(other);
    EXPECT_EQ(index.find("a"), nullptr);
    EXPECT_EQ(*index.find("b"), 2);
    EXPECT_EQ(*other.find("a"), 1);
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.find("b"), nullptr);
    // Inserting must work again after clear(), with no trace of the old value.
    EXPECT_TRUE(index.insert("b", 3));
    EXPECT_EQ(*index.find("b"), 3);
}

}  // namespace
}  // namespace kite::extension
