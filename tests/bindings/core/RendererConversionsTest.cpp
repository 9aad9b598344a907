/*
 * Checks the conversions that turn script values into renderer structures: texture options,
 * program templates, technique parameters, and whole effect assets with their passes. The base
 * fixture evaluates a script expression into a value, hands it to a conversion and captures what
 * that writes to standard error, so a test can check the success flag, the message and the native
 * result together. A derived fixture first builds an effect from the sample asset, then sets
 * properties on its passes from script values. Those later tests also cover which passes are
 * reached, memory shared with script arrays, and texture references.
 */
#include "tests/scripting/jswrapper/EngineFixture.h"

#include <gmock/gmock.h>

#include <cstring>

#include "foundation/AutoreleasePool.h"
#include "renderer/core/Effect.h"
#include "renderer/core/Pass.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/Texture2D.h"
#include "bindings/core/RendererConversions.h"
#include "bindings/core/ScriptTypedArrays.h"

namespace {

using kite::renderer::Effect;
using kite::renderer::Pass;
using kite::renderer::Technique;
using kite::renderer::Texture;
using Parameter = kite::renderer::Technique::Parameter;
using ParameterType = Parameter::Type;
using ::testing::HasSubstr;

class RendererConversionsTest : public EngineFixture {
protected:
    RendererConversionsTest() : pool("conversions test pool") {}

    se::Value value(const std::string& expression) {
        // The parentheses make script read a leading brace as an object literal; without them
        // "{width: 8}" would be parsed as a block.
        se::Value out;
        EXPECT_TRUE(run("(" + expression + ")", &out)) << expression;
        return out;
    }
    // A script object standing for a texture, as the gfx bindings make them; the caller
    // unbinds it (clearPrivateData, decRef) when done.
    se::Object* bindTexture(const char* name, kite::renderer::Texture2D* texture) {
        // The reference from creation isn't dropped here but goes to the caller, hence the
        // caller's decRef. The global property is a second hold on the object.
        se::Object* object = se::Object::createPlainObject();
        object->setPrivateData(texture);
        global()->setProperty(name, se::Value(object));
        return object;
    }
    // Runs the conversion and returns what it wrote to standard error.
    template <typename Convert>
    std::string stderrOf(Convert convert, bool expected) {
        ::testing::internal::CaptureStderr();
        // The conversion has to run between the two capture calls. Its success flag is checked
        // here, so callers only deal with the text.
        EXPECT_EQ(convert(), expected);
        return ::testing::internal::GetCapturedStderr();
    }

    // As a member it spans SetUp, the test body and TearDown, not just one conversion.
    kite::AutoreleasePool pool;
};

TEST_F(RendererConversionsTest, TextureOptionsTakeTypedArraysAndNullAsImages) {
    Texture::Options options;
    // One bad image doesn't fail the whole conversion: 'x' is reported and left out, which leaves
    // two of the three entries. The null entry is kept as an image without data.
    const se::Value description = value("{images: [new Uint8Array(8), null, 'x'], width: 16, flipY: true}");
    const std::string errors = stderrOf([&] { return seval_to_TextureOptions(description, &options); }, true);
    EXPECT_THAT(errors, HasSubstr("Texture image isn't a typed array object or null!"));
    ASSERT_EQ(options.images.size(), 2u);
    EXPECT_EQ(options.images[0].length, 8u);
    EXPECT_EQ(options.images[1].data, nullptr);
    EXPECT_EQ(options.width, 16);
    EXPECT_EQ(options.height, 4);  // left out: the default stays
    EXPECT_TRUE(options.flipY);
}

TEST_F(RendererConversionsTest, BadFieldsFailInsteadOfBecomingZero) {
    Texture::Options options;
    // A field of the wrong type must fail the conversion; a width of 0 taken from 'wide' would
    // hide the mistake.
    const std::string errors = stderrOf(
        [&] { return seval_to_TextureOptions(value("{width: 'wide', height: 8}"), &options); }, false);
    EXPECT_THAT(errors, HasSubstr("Convert TextureOption field width failed!"));
    Texture::ImageOption image;
    EXPECT_THAT(stderrOf([&] { return seval_to_TextureImageOption(value("{level: {}}"), &image); }, false),
                HasSubstr("field level failed!"));
    Parameter parameter;
    EXPECT_THAT(stderrOf([&] { return seval_to_TechniqueParameter(value("{type: 'x', value: 1}"), &parameter); },
                         false),
                HasSubstr("Convert Parameter type failed!"));
}

TEST_F(RendererConversionsTest, SubImageOptionsAreReadFromThePackedWords) {
    Texture::SubImageOption option;
    // Eight header words come first, then the pixel bytes. The word at index 7 gives their length,
    // 4, which is exactly the one data word at the end.
    const se::Value packed = value("(() => { const a = new Uint32Array(9); a.set([3, 4, 2, 1, 1, 1, 0, 4, 0xaabbccdd]);"
                                   " return a; })()");
    ASSERT_TRUE(seval_to_TextureSubImageOption(packed, &option));
    EXPECT_EQ(option.x, 3);
    EXPECT_EQ(option.y, 4);
    EXPECT_EQ(option.width, 2);
    EXPECT_EQ(option.level, 1);
    EXPECT_TRUE(option.flipY);
    EXPECT_FALSE(option.premultiplyAlpha);
    EXPECT_EQ(option.imageDataLength, 4u);
    // The lowest byte of 0xaabbccdd comes first in memory on a little-endian machine.
    EXPECT_EQ(option.imageData[0], 0xdd);
}

TEST_F(RendererConversionsTest, SubImageOptionsThatDeclareMoreBytesThanTheyHoldAreRefused) {
    Texture::SubImageOption option;
    // The first array declares 64 bytes but has only one word, 4 bytes, after its header. The
    // second has seven words, too few for the header, and the third value isn't a typed array.
    for (const char* expression : {"new Uint32Array([0, 0, 1, 1, 0, 0, 0, 64, 0])", "new Uint32Array(7)", "{}"}) {
        EXPECT_THAT(stderrOf([&] { return seval_to_TextureSubImageOption(value(expression), &option); }, false),
                    HasSubstr("Convert parameter to TextureSubImageOption failed!"))
            << expression;
    }
}

TEST_F(RendererConversionsTest, ProgramTemplates) {
    std::vector<kite::renderer::ProgramLib::Template> templates;
    // The list conversion drops entries it can't use, the number 5 and the template with a text
    // id, and still succeeds. The same bad template given alone fails below.
    ASSERT_TRUE(seval_to_std_vector_ProgramLib_Template(
        value("[{id: 3, name: 'a', vert: 'v', frag: 'f', defines: [{name: 'X'}]}, 5, {id: 'x'}]"), &templates));
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].id, 3);
    EXPECT_EQ(templates[0].name, "a");
    EXPECT_EQ(templates[0].defines.size(), 1u);
    kite::renderer::ProgramLib::Template one;
    EXPECT_THAT(stderrOf([&] { return seval_to_ProgramLib_Template(value("{id: 'x'}"), &one); }, false),
                HasSubstr("Convert id failed!"));
}

// What a description must turn into: count is the number of whole values of the type, and bytes is
// the size of all of them together.
struct ParameterCase {
    const char* description;
    ParameterType type;
    uint8_t count;
    uint16_t bytes;
};

class TechniqueParameterConversionTest : public RendererConversionsTest,
                                         public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(TechniqueParameterConversionTest, BuildsTheParameterOfItsType) {
    Parameter parameter;
    ASSERT_TRUE(seval_to_TechniqueParameter(value(GetParam().description), &parameter));
    EXPECT_EQ(parameter.getType(), GetParam().type);
    EXPECT_EQ(parameter.getCount(), GetParam().count);
    EXPECT_EQ(parameter.getBytes(), GetParam().bytes);
}

// Counts follow from the array length: 8 floats make 8 / 4 = 2 FLOAT4 values of 16 bytes, 32 in
// all, and 6 ints make 6 / 3 = 2 INT3 values of 12 bytes, 24 in all. A bare ArrayBuffer works like
// a typed array: 16 floats are 64 bytes, one MAT4. A texture without a value still counts as 1 but
// has no bytes.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, TechniqueParameterConversionTest,
    ::testing::Values(ParameterCase{"{name: 'f', type: 13, value: 0.5}", ParameterType::FLOAT, 1, 4},
                      ParameterCase{"{name: 'i', type: 5, size: 1, value: 7.9}", ParameterType::INT, 1, 4},
                      ParameterCase{"{type: 16, value: new Float32Array(8)}", ParameterType::FLOAT4, 2, 32},
                      ParameterCase{"{type: 26, value: new Float32Array(16).buffer}", ParameterType::MAT4, 1, 64},
                      ParameterCase{"{type: 7, value: new Int32Array(6)}", ParameterType::INT3, 2, 24},
                      ParameterCase{"{type: 29}", ParameterType::TEXTURE_2D, 1, 0}));

TEST_F(RendererConversionsTest, ParameterValuesOfTheWrongShapeAreRefused) {
    Parameter parameter;
    // A list where a single number is due, a single number where a vector is due, and 300
    // matrices, more than the 255 entries a parameter can count.
    for (const char* expression :
         {"{type: 13, value: [1]}", "{type: 16, value: 1}", "{type: 26, value: new Float32Array(16 * 300)}"}) {
        EXPECT_THAT(stderrOf([&] { return seval_to_TechniqueParameter(value(expression), &parameter); }, false),
                    HasSubstr("Convert Parameter val failed"))
            << expression;
    }
}

// One technique with two passes, shared by the asset test and the effect fixture. Both passes
// declare tint, but only the first gives it a value and only the first declares level; the
// property tests depend on these differences.
const char* const kAsset = R"([{
    _name: 'main',
    _passes: [
        {_programName: 'sprite', _stage: 'transparent', _cullMode: 0, _blend: true, _blendColor: 0xffffffff,
         _defines: {USE_TEXTURE: true},
         _properties: {tint: {type: 16, value: new Float32Array([1, 0, 0, 1])}, level: {type: 13, value: 2}}},
        {_programName: 'outline', _depthTest: true, _stencilFuncFront: 514, _properties: {tint: {type: 16}}},
    ],
}])";

TEST_F(RendererConversionsTest, EffectAssetsBecomeTechniquesAndPasses) {
    kite::Vector<Technique> techniques;
    ASSERT_TRUE(seval_to_EffectAsset(value(kAsset), &techniques));
    ASSERT_EQ(techniques.size(), 1u);
    // The passes are borrowed from the technique, so the list must stay in scope while they are
    // read.
    const kite::Vector<Pass>& passes = techniques.at(0)->getPasses();
    ASSERT_EQ(passes.size(), 2u);
    const Pass* sprite = passes.at(0);
    EXPECT_EQ(sprite->getProgramName(), "sprite");
    EXPECT_EQ(sprite->getStage(), "transparent");
    EXPECT_EQ(sprite->getState(Pass::CULL_MODE), 0);
    EXPECT_EQ(sprite->getState(Pass::BLEND), 1);
    // Compared as unsigned, because the same 32 set bits read as a signed int would be -1.
    EXPECT_EQ(static_cast<uint32_t>(sprite->getState(Pass::BLEND_COLOR)), 0xffffffffu);
    EXPECT_EQ(sprite->getState(Pass::BLEND_SRC), 770);  // left out: the default
    EXPECT_TRUE(sprite->getDefine("USE_TEXTURE")->toBool());
    EXPECT_EQ(static_cast<const float*>(sprite->getProperty("tint")->getValue())[0], 1.0f);
    const Pass* outline = passes.at(1);
    EXPECT_EQ(outline->getState(Pass::DEPTH_TEST), 1);
    // The asset has no field for this; giving a stencil function is enough to turn the test on.
    EXPECT_EQ(outline->getState(Pass::STENCIL_TEST), 1);
    EXPECT_EQ(outline->getState(Pass::STENCIL_FUNC_FRONT), 514);
    EXPECT_EQ(outline->getState(Pass::CULL_MODE), 1029);
}

TEST_F(RendererConversionsTest, BadAssetsAreReported) {
    kite::Vector<Technique> techniques;
    EXPECT_THAT(stderrOf([&] { return seval_to_EffectAsset(value("{}"), &techniques); }, false),
                HasSubstr("Convert Effect Asset Failed!"));
    EXPECT_THAT(stderrOf([&] { return seval_to_EffectAsset(value("5"), &techniques); }, false),
                HasSubstr("Convert Effect Asset Failed!"));
    // The error is reported at two levels, first the field and then the technique that couldn't be
    // built. No half-built technique may remain in the list.
    const std::string errors = stderrOf(
        [&] { return seval_to_EffectAsset(value("[{_passes: [{_blend: 'yes'}]}]"), &techniques); }, false);
    EXPECT_THAT(errors, HasSubstr("Convert pass state _blend failed!"));
    EXPECT_THAT(errors, HasSubstr("Effect Technique Create Failed!"));
    EXPECT_TRUE(techniques.empty());
}

// Gives each test its own effect made from the sample asset, so a property set in one doesn't show
// in another.
class EffectPropertyConversionTest : public RendererConversionsTest {
protected:
    void SetUp() override {
        RendererConversionsTest::SetUp();
        installScriptTypedArrayHooks();
        kite::Vector<Technique> techniques;
        ASSERT_TRUE(seval_to_EffectAsset(value(kAsset), &techniques));
        // The local list is gone after SetUp; from then on the tests reach the passes through the
        // effect, whose creation reference this fixture holds.
        effect = new Effect();
        effect->init(techniques);
    }
    void TearDown() override {
        // Released before the base TearDown, while the script engine that the effect may share
        // arrays with is still up.
        effect->release();
        RendererConversionsTest::TearDown();
    }
    // Reads the pointer anew on each call, since setting the property can replace it. In the
    // sample asset pass 1 has no tint value, so the pointer is null there until one is set; index
    // it only after that.
    const float* tint(size_t pass) {
        return static_cast<const float*>(effect->getPasses().at(pass)->getProperty("tint")->getValue());
    }

    Effect* effect = nullptr;
};

TEST_F(EffectPropertyConversionTest, AllPassesThatDeclareThePropertyGetIt) {
    // A pass index of -1 addresses all passes, while 0 or above picks one.
    ASSERT_TRUE(seval_to_Effect_setProperty("tint", value("new Float32Array([0, 1, 0, 1])"), effect, -1, false));
    EXPECT_EQ(tint(0)[1], 1.0f);
    EXPECT_EQ(tint(1)[1], 1.0f);
    ASSERT_TRUE(seval_to_Effect_setProperty("level", value("3"), effect, -1, false));
    // Setting a property for all passes doesn't add it to a pass that never declared it.
    EXPECT_EQ(effect->getPasses().at(1)->getProperty("level"), nullptr);
    EXPECT_EQ(*static_cast<const float*>(effect->getPasses().at(0)->getProperty("level")->getValue()), 3.0f);
}

TEST_F(EffectPropertyConversionTest, DirectArraysShowLaterScriptWrites) {
    run("var shared = new Float32Array([0, 0, 1, 1]);");
    // With the last argument true the pass uses the script array's own memory, so the write below
    // shows up without a second call.
    ASSERT_TRUE(seval_to_Effect_setProperty("tint", value("shared"), effect, 0, true));
    run("shared[0] = 0.5;");
    EXPECT_EQ(tint(0)[0], 0.5f);
    EXPECT_EQ(effect->getPasses().at(1)->getProperty("tint")->getValue(), nullptr);  // only pass 0 was chosen
}

TEST_F(EffectPropertyConversionTest, CountsAboveTheFieldAreRefusedNotWrapped) {
    // 1024 floats are 256 FLOAT4 values, one more than the count can hold; in eight bits 256 would
    // wrap to 0. The tint from the asset must survive the refusal.
    const std::string errors = stderrOf(
        [&] { return seval_to_Effect_setProperty("tint", value("new Float32Array(4 * 256)"), effect, -1, false); },
        false);
    EXPECT_THAT(errors, HasSubstr("256 entries exceed 255"));
    EXPECT_EQ(tint(0)[0], 1.0f);
    EXPECT_THAT(stderrOf([&] { return seval_to_Effect_setProperty("tint", value("1"), effect, -1, false); }, false),
                HasSubstr("Convert parameter to float array failed!"));
}

TEST_F(EffectPropertyConversionTest, AOneElementTextureArraySetsThatTexture) {
    // Starts with one reference, held by this test until the release at the end.
    auto* texture = new kite::renderer::Texture2D();
    se::Object* bound = bindTexture("tex", texture);
    // The sample asset declares no texture, so pass 0 gets an empty texture property for the
    // conversion to fill.
    effect->getPasses().at(0)->setProperty("mainTexture", Parameter("mainTexture", ParameterType::TEXTURE_2D));
    ASSERT_TRUE(seval_to_Effect_setProperty("mainTexture", value("[tex]"), effect, -1, false));
    EXPECT_EQ(effect->getPasses().at(0)->getProperty("mainTexture")->getTexture(), texture);
    ASSERT_TRUE(seval_to_Effect_setProperty("mainTexture", value("null"), effect, -1, false));
    EXPECT_EQ(effect->getPasses().at(0)->getProperty("mainTexture")->getTexture(), nullptr);
    // Back to the test's own reference: setting null made the property give up the one it held.
    EXPECT_EQ(texture->referenceCount(), 1);
    // Taken apart in order: script lets go of the object, the object forgets the texture, and only
    // then is the object's reference dropped. The texture goes last, so the object can't point at
    // a freed one.
    run("tex = null;");
    bound->clearPrivateData();
    bound->decRef();
    ::testing::internal::CaptureStdout();  // a texture never given GL storage says so as it goes
    texture->release();
    ::testing::internal::GetCapturedStdout();
}

}  // namespace
