/*
 * Checks how a technique parameter keeps its value: as bytes of its own, as memory shared with a
 * script typed array, or as retained textures. Copies duplicate owned bytes, but share script
 * memory and textures while holding a root or reference of their own. Input that does not fit the
 * record's fields is refused and leaves a parameter without a value. FakeArray and the installed
 * hooks take the place of the script engine, so roots become a counter that tests can read.
 */
#include "RendererTestSupport.h"

#include "renderer/core/ScriptTypedArrayHooks.h"
#include "renderer/core/TechniqueParameter.h"
#include "renderer/gfx/Texture2D.h"

#include <gmock/gmock.h>

#include <cstring>

namespace kite {
namespace renderer {
namespace {

using Parameter = Technique::Parameter;
using Type = Parameter::Type;
using ::testing::HasSubstr;

TEST(TechniqueParameterTest, DefaultValuesOfATypedProperty) {
    const Parameter color("c", Type::COLOR4);
    ASSERT_EQ(color.getBytes(), 16);
    const float* rgba = static_cast<const float*>(color.getValue());
    EXPECT_EQ(rgba[0], 0.0f);
    // A colour starts as opaque black, with alpha 1 and not 0.
    EXPECT_EQ(rgba[3], 1.0f);
    const Parameter matrix("m", Type::MAT3);
    // Nine floats of 4 bytes each.
    EXPECT_EQ(matrix.getBytes(), 36);
    EXPECT_EQ(matrix.getCount(), 1);
    const Parameter texture("t", Type::TEXTURE_2D);
    EXPECT_EQ(texture.getValue(), nullptr);
    EXPECT_EQ(Parameter().getType(), Type::UNKNOWN);
    EXPECT_EQ(Parameter().getCount(), 0);
}

TEST(TechniqueParameterTest, CopiesOwnTheirBytes) {
    const int32_t values[2] = {7, -3};
    Parameter copy;
    {
        // The source dies at the end of this block, so the comparison below reads bytes that
        // belong to the copy alone.
        const Parameter source("v", Type::INT2, values, 1);
        copy = source;
        EXPECT_NE(copy.getValue(), source.getValue());
    }
    ASSERT_EQ(copy.getBytes(), 8);
    EXPECT_EQ(memcmp(copy.getValue(), values, 8), 0);
    EXPECT_EQ(copy.getName(), "v");
    // Self-assignment must not free the bytes before they are copied.
    copy = copy;
    EXPECT_EQ(copy.getBytes(), 8);
}

TEST(TechniqueParameterTest, WrongTypeForTheConstructorLeavesNoValue) {
    test::CapturedLog log;
    const float f = 1;
    const int32_t i = 1;
    // The pointer type picks the constructor, and each constructor accepts only its own family of
    // types. An int pointer with FLOAT, or a float pointer with INT, logs a warning and stores
    // nothing.
    const Parameter ints("a", Type::FLOAT, &i, 1);
    const Parameter floats("b", Type::INT, &f, 1);
    EXPECT_EQ(ints.getValue(), nullptr);
    EXPECT_EQ(floats.getValue(), nullptr);
    EXPECT_THAT(log.text(), HasSubstr("W/renderer (139): This constructor only supports INT/INT2/INT3/INT4.\n"));
    EXPECT_THAT(log.text(), HasSubstr("W/renderer (191): This constructor only supports FLAOT/FLOAT2/FLOAT3/FLOAT4/"
                                      "MAT2/MAT3/MAT4/COLOR3/COLOR4.\n"));
}

TEST(TechniqueParameterTest, MoreEntriesThanTheRecordCountsAreRefused) {
    std::vector<float> values(16 * 300, 1.0f);
    test::CapturedLog log;
    // The size alone would fit a 16-bit field; it is the count of 300 that exceeds 255.
    const Parameter tooMany("m", Type::MAT4, values.data(), 300);  // 19200 bytes, count 300
    const Parameter tooLong("m", Type::MAT4, values.data(), 255);  // 16320 bytes fit
    EXPECT_EQ(tooMany.getValue(), nullptr);
    EXPECT_EQ(tooMany.getCount(), 0);
    // 255 is the largest count accepted, and 255 matrices of 64 bytes make 16320.
    EXPECT_EQ(tooLong.getCount(), 255);
    EXPECT_EQ(tooLong.getBytes(), 16320);
    EXPECT_EQ(test::countLines(log.text(), "refused"), 1u);
}

// Stands in for a script typed array: the hooks count roots and hand out its memory.
struct FakeArray {
    std::vector<uint8_t> bytes;
    int held = 0;
};

// The result is only a handle. The hooks cast it back to FakeArray, and nothing may use it as a
// real script object.
se::Object* asScript(FakeArray& array) { return reinterpret_cast<se::Object*>(&array); }

class TypedArrayParameterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptTypedArrayHooks hooks;
        // The data pointer goes stale if bytes is resized while attached, so tests size the array
        // before they make a parameter.
        hooks.attach = [](se::Object* object, uint8_t** data, size_t* length) {
            auto* array = reinterpret_cast<FakeArray*>(object);
            ++array->held;
            *data = array->bytes.data();
            *length = array->bytes.size();
            return true;
        };
        hooks.detach = [](se::Object* object) { --reinterpret_cast<FakeArray*>(object)->held; };
        setScriptTypedArrayHooks(hooks);
    }
    // The hooks are global, so empty ones are put back for the tests that follow.
    void TearDown() override { setScriptTypedArrayHooks(ScriptTypedArrayHooks()); }
};

TEST_F(TypedArrayParameterTest, CopiesShareTheScriptMemory) {
    FakeArray array;
    array.bytes.assign(16, 0);
    {
        const Parameter source("v", Type::FLOAT4, asScript(array), 1);
        const Parameter copy(source);
        // The copy attaches to the array again, and each of the two parameters detaches when it is
        // destroyed.
        EXPECT_EQ(array.held, 2);
        EXPECT_EQ(copy.getBytes(), 16);
        const float written = 0.25f;
        // Byte 4 is the start of the second float, read below as index 1 through both parameters.
        memcpy(array.bytes.data() + 4, &written, 4);  // a later script write
        EXPECT_EQ(static_cast<const float*>(source.getValue())[1], 0.25f);
        EXPECT_EQ(static_cast<const float*>(copy.getValue())[1], 0.25f);
    }
    EXPECT_EQ(array.held, 0);
}

TEST_F(TypedArrayParameterTest, ArraysLongerThanTheByteFieldAreRefused) {
    FakeArray array;
    // One byte more than a 16-bit size can express. The 255 values asked for need only 4080 bytes,
    // so it is the length of the array that is refused.
    array.bytes.assign(65536, 0);
    test::CapturedLog log;
    const Parameter parameter("v", Type::FLOAT4, asScript(array), 255);
    EXPECT_EQ(parameter.getValue(), nullptr);
    EXPECT_EQ(parameter.getBytes(), 0);
    // A refused array must not stay rooted.
    EXPECT_EQ(array.held, 0);
    EXPECT_THAT(log.text(), HasSubstr("65536 bytes"));
}

class TextureParameterTest : public test::GfxTest {
protected:
    Texture2D* texture() {
        auto* made = new Texture2D();
        made->init(device, Texture::Options());
        // The pool holds the reference from new, so a texture that no parameter uses has a count
        // of 1.
        made->autorelease();
        return made;
    }
};

TEST_F(TextureParameterTest, AListRetainsEachTextureOnce) {
    std::vector<Texture2D*> textures = {texture(), texture(), texture()};
    {
        const Parameter list("t", Type::TEXTURE_2D, textures);
        EXPECT_EQ(list.getCount(), 3);
        for (Texture2D* each : textures) EXPECT_EQ(each->referenceCount(), 2);
        const Parameter copy(list);
        EXPECT_EQ(copy.getTextureArray(), textures);
        for (Texture2D* each : textures) EXPECT_EQ(each->referenceCount(), 3);
    }
    for (Texture2D* each : textures) EXPECT_EQ(each->referenceCount(), 1);
}

// A list with a single entry can be read back through getTexture like a plain texture parameter.
TEST_F(TextureParameterTest, AListOfOneIsThatTexture) {
    Texture2D* only = texture();
    {
        const Parameter list("t", Type::TEXTURE_2D, std::vector<Texture2D*>{only});
        EXPECT_EQ(list.getTexture(), only);
        EXPECT_EQ(only->referenceCount(), 2);
    }
    EXPECT_EQ(only->referenceCount(), 1);
}

TEST_F(TextureParameterTest, ListsLongerThanTheCountFieldAreRefused) {
    // texture() runs once here, so all 256 entries are the same texture. Its count of 1 afterwards
    // shows that the refused list retained nothing.
    std::vector<Texture2D*> textures(256, texture());
    test::CapturedLog log;
    const Parameter list("t", Type::TEXTURE_2D, textures);
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(textures[0]->referenceCount(), 1);
    EXPECT_THAT(log.text(), HasSubstr("256 textures exceed the limit of 255"));
}

TEST_F(TextureParameterTest, SetTextureReplacesAndRetains) {
    Texture2D* first = texture();
    Texture2D* second = texture();
    Parameter parameter("t", Type::TEXTURE_2D, first);
    // Setting the texture already held must leave its count at 2, one for the pool and one for the
    // parameter.
    parameter.setTexture(first);
    EXPECT_EQ(first->referenceCount(), 2);
    parameter.setTexture(second);
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(second->referenceCount(), 2);
    EXPECT_EQ(parameter.getTexture(), second);
}

}  // namespace
}  // namespace renderer
}  // namespace kite
