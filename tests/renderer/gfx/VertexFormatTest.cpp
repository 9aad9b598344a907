/*
 * Checks the layout arithmetic of vertex formats, which needs GL constants but no GL context.
 * Elements are packed in the order given, without padding, and are found again by the hash of
 * their name. The stride is the size of the whole format, so an element can only get it once the
 * last one has been added.
 */
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/VertexFormat.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

namespace kite {
namespace renderer {
namespace {

const VertexFormat::Element& elementOf(const VertexFormat& format, const char* name) {
    const VertexFormat::Element* element = format.getElement(hashName(name));
    EXPECT_NE(element, nullptr) << name;
    // Lets a test carry on after a failed lookup instead of dereferencing null.
    static const VertexFormat::Element none;
    return element ? *element : none;
}

TEST(VertexFormat, ComputesOffsetsAndStride) {
    VertexFormat format({{"a_position", 3, GL_FLOAT, false}, {"a_color", 4, GL_UNSIGNED_BYTE, true},
                         {"a_weight", 1, GL_SHORT, false}});
    // Three floats take 12 bytes, four bytes follow at 12, and one short at 16 ends the vertex at
    // 18.
    EXPECT_EQ(format._bytes, 18u);
    EXPECT_EQ(elementOf(format, "a_color").offset, 12u);
    EXPECT_EQ(elementOf(format, "a_weight").offset, 16u);
    EXPECT_EQ(elementOf(format, "a_weight").bytes, 2u);
    EXPECT_TRUE(elementOf(format, "a_color").normalize);
    for (const char* name : {"a_position", "a_color", "a_weight"}) {
        EXPECT_EQ(elementOf(format, name).stride, 18u);
        EXPECT_EQ(elementOf(format, name).stream, -1);
    }
}

TEST(VertexFormat, SecondElementOfTheSameNameWins) {
    VertexFormat format({{"a_uv", 2, GL_FLOAT, false}, {"a_uv", 2, GL_UNSIGNED_SHORT, true}});
    EXPECT_EQ(format.getNames(), (std::vector<std::string>{"a_uv", "a_uv"}));
    // The first a_uv still takes its 8 bytes although lookups no longer reach it; the second adds
    // 4.
    EXPECT_EQ(format._bytes, 12u);
    EXPECT_EQ(elementOf(format, "a_uv").offset, 8u);
    EXPECT_EQ(elementOf(format, "a_uv").type, GL_UNSIGNED_SHORT);
}

TEST(VertexFormat, UnknownTypeWarnsAndTakesNoSpace) {
    ::testing::internal::CaptureStdout();
    VertexFormat format({{"a_odd", 2, 5130, false}, {"a_next", 1, GL_FLOAT, false}});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "W/renderer (47): Unknown ATTR_TYPE: 5130\n");
    // With a size of 0 the unknown element does not move the next one, which also starts at offset
    // 0.
    EXPECT_EQ(elementOf(format, "a_odd").bytes, 0u);
    EXPECT_EQ(elementOf(format, "a_odd").type, 5130);
    EXPECT_EQ(elementOf(format, "a_next").offset, 0u);
    EXPECT_EQ(format._bytes, 4u);
}

TEST(VertexFormat, MissingNameAndEmptyFormat) {
    VertexFormat empty({});
    EXPECT_EQ(empty._bytes, 0u);
    EXPECT_EQ(empty.getElement(hashName("a_position")), nullptr);
}

TEST(VertexFormat, MiddlewareFormats) {
    const VertexFormat& twoColor = *VertexFormat::PosUvTwoColor;
    // Two pairs of floats take 16 bytes, and two colours of 4 bytes each make 24; with one colour
    // it is 20.
    EXPECT_EQ(twoColor._bytes, 24u);
    EXPECT_EQ(elementOf(twoColor, "a_uv0").offset, 8u);
    EXPECT_EQ(elementOf(twoColor, "a_color").offset, 16u);
    EXPECT_EQ(elementOf(twoColor, "a_color0").offset, 20u);
    for (const char* name : {"a_position", "a_uv0", "a_color", "a_color0"}) {
        EXPECT_EQ(elementOf(twoColor, name).stride, 24u);
    }
    const VertexFormat& oneColor = *VertexFormat::PosUvColor;
    EXPECT_EQ(oneColor._bytes, 20u);
    EXPECT_EQ(elementOf(oneColor, "a_color").offset, 16u);
    EXPECT_EQ(oneColor.getElement(hashName("a_color0")), nullptr);
}

}  // namespace
}  // namespace renderer
}  // namespace kite
