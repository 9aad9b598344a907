/*
 * Holds the runtime's string to three rules: null and empty stay distinct however the string was
 * made, equality goes by length and by every character, and a moved-from string becomes null. The
 * first rule is checked with a table: strings are built by different routes up front, and one loop
 * then puts each row through the same checks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "spine/runtime/SpineString.h"

namespace {

using spine::String;

struct StringCase {
    const char* name;
    String value;
    bool isNull;
    const char* text;
};

// Script sees a never-set string as null and an empty one as "": every way of making a
// string must keep that apart.
TEST(SpineString, NeverSetIsNullAndEmptyIsNot) {
    String fromEmpty("");
    // The outer braces matter: with parentheses, String nullCopy(String()) would declare a
    // function and not a string.
    String nullCopy{String()};
    String emptyAssigned;
    emptyAssigned = "";
    String nullAssigned("x");
    nullAssigned = String();
    String nullFromPointer;
    nullFromPointer = (const char*)nullptr;
    String appended;
    appended.append("");
    const StringCase cases[] = {
        {"default", String(), true, nullptr},
        {"from nullptr", String((const char*)nullptr), true, nullptr},
        {"from empty text", String(""), false, ""},
        {"copy of empty", String(fromEmpty), false, ""},
        {"copy of null", nullCopy, true, nullptr},
        {"assigned empty", emptyAssigned, false, ""},
        {"assigned a null string", nullAssigned, true, nullptr},
        {"assigned a null pointer", nullFromPointer, true, nullptr},
        {"appended to null", appended, false, ""},
        {"with text", String("bone"), false, "bone"},
        {"substring to nothing", String("abc").substring(1, 1), false, ""},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.isNull, c.value.isNull());
        EXPECT_EQ(c.isNull, c.value.buffer() == nullptr);
        // A null row has no text to compare, yet its length must still be 0, the same as for an
        // empty string.
        if (c.text) {
            EXPECT_STREQ(c.text, c.value.buffer());
        }
        EXPECT_EQ(c.text ? std::strlen(c.text) : 0u, c.value.length());
    }
}

TEST(SpineString, EqualityComparesCharactersAndLengths) {
    EXPECT_TRUE(String("ab") == String("ab"));
    EXPECT_FALSE(String("ab") == String("abc"));
    EXPECT_FALSE(String("ab") == String("ba"));
    EXPECT_TRUE(String("a\0b", (size_t)3) == String("a\0b", (size_t)3));
    // These two differ only at index 2, behind the NUL, so a comparison that stopped there, as
    // strcmp does, would call them equal.
    EXPECT_FALSE(String("a\0b", (size_t)3) == String("a\0c", (size_t)3));
    EXPECT_TRUE(String() == (const char*)nullptr);
    EXPECT_FALSE(String("") == (const char*)nullptr);
}

TEST(SpineString, MovedFromStringIsNull) {
    String source("text");
    String target(std::move(source));
    EXPECT_STREQ("text", target.buffer());
    EXPECT_TRUE(source.isNull());
}

}  // namespace
