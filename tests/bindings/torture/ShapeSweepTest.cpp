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

// What the engine says of such a value where the file writes and an effect's defines read it.
TEST_F(BindingTortureTest, WritesAndDefinesRefuseValuesThatNeverEndWithTheReason) {
    const std::string said = sweepScript(
        "var v = Shapes.values(), f = jsb.FileUtils.getInstance(), e = new renderer.EffectNative(), said = [];"
        "function write(value) { return f.writeToFile(value, 'shape.plist'); }"
        "function writeVector(value) { return f.writeValueVectorToFile(value, 'shape.plist'); }"
        "function define(value) { return e.define('SHAPE', value); }"
        "[[write, v[0]], [write, v[2]], [writeVector, v[1]], [writeVector, v[3]], [writeVector, v[4]],"
        " [define, v[0]], [define, v[1]], [define, v[2]], [define, v[4]], [define, v[8]]].forEach(function (c) {"
        "  torture.T.errors(); var result = c[0](c[1]);"
        "  said.push(String(result) + ' ' + (torture.T.errors().match(/failed: [^\\n]*/) || ['<nothing>'])[0]); });"
        "said.join('\\n')");
    EXPECT_EQ(said,
              "undefined failed: the value contains itself\n"
              "undefined failed: nested deeper than 256 levels\n"
              "undefined failed: the value contains itself\n"
              "undefined failed: nested deeper than 256 levels\n"
              "undefined failed: an array of length 4294967295 holds 1 elements (sparse)\n"
              "undefined failed: the value contains itself\n"
              "undefined failed: the value contains itself\n"
              "undefined failed: nested deeper than 256 levels\n"
              "undefined failed: an array of length 4294967295 holds 1 elements (sparse)\n"
              "undefined failed: nested deeper than 256 levels");
}

}  // namespace
