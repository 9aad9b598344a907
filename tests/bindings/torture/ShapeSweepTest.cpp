// Every member of every bound class and every global function called with values that
// never end in every argument place (shapes.js): objects and arrays that hold themselves,
// nesting a hundred thousand deep, a sparse array of length 2^32-1, arrays that change
// while they are read. Each call ends, refused or not, without a sanitizer report; a
// conversion of such a value fails with its reason.
#include <string>

#include <gtest/gtest.h>

#include "tests/bindings/torture/TortureFixture.h"

namespace {

constexpr int kShapeShards = 4;

class ShapeSweep : public BindingTortureTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShapeSweep, EveryMemberWithEveryValueThatNeverEnds) {
    expectSweptShard(GetParam(), kShapeShards, "Shapes.values()", "shape shard");
}

INSTANTIATE_TEST_SUITE_P(Shards, ShapeSweep, ::testing::Range(0, kShapeShards));

// What the engine says of such a value where a conversion reads it.
TEST_F(BindingTortureTest, FileWritesRefuseValuesThatNeverEndWithTheReason) {
    const std::string said = sweepScript(
        "var v = Shapes.values(), f = jsb.FileUtils.getInstance(), said = [];"
        "[[f.writeToFile, v[0]], [f.writeToFile, v[2]], [f.writeValueVectorToFile, v[1]],"
        " [f.writeValueVectorToFile, v[3]], [f.writeValueVectorToFile, v[4]]].forEach(function (c) {"
        "  torture.T.errors(); said.push(String(c[0].call(f, c[1], 'shape.plist')) + ' ' +"
        "   (torture.T.errors().match(/failed: [^\\n]*/) || ['<nothing>'])[0]); });"
        "said.join('\\n')");
    EXPECT_EQ(said,
              "undefined failed: the value contains itself\n"
              "undefined failed: nested deeper than 256 levels\n"
              "undefined failed: the value contains itself\n"
              "undefined failed: nested deeper than 256 levels\n"
              "undefined failed: an array of length 4294967295 holds 1 elements (sparse)");
}

}  // namespace
