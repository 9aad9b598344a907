/*
 * Checks how a pass finds its state words, stage, properties and defines: its own value first,
 * then those of its parents, and for state words a default at the end. A table of cases covers the
 * state words, with a setter for the root and one for its child. The other tests cover the defines
 * hash, copying, and the define that follows a texture's alpha atlas flag. Parents on the stack
 * are declared before their children, so they are destroyed after them.
 */
#include "RendererTestSupport.h"

#include "renderer/core/Pass.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/Texture2D.h"

#include <gmock/gmock.h>

#include <functional>

namespace kite {
namespace renderer {
namespace {

using Parameter = Technique::Parameter;

// A chain of root -> child, each given its own setters; the child is asked.
struct StateCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    std::function<void(Pass&)> setRoot;
    std::function<void(Pass&)> setChild;
    int word;
    // Signed like the stored word, so a colour with all bits set is expected as -1.
    int32_t expected;
};

// Leaves the pass untouched; given for both root and child, it makes the lookup end at the
// default.
void nothing(Pass&) {}

class PassStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(PassStateTest, ResolvesThroughTheChainThenTheDefaults) {
    const StateCase& c = GetParam();
    // On the heap, unlike the child, so that the test can give up its reference while the child
    // still needs the parent.
    auto* root = new Pass("p", nullptr);
    c.setRoot(*root);
    Pass child("p", root);
    root->release();  // the child keeps its parent alive
    c.setChild(child);
    EXPECT_EQ(child.getState(c.word), c.expected);
}

// As a signed word this is -1, the same as the default blend colour. A pass therefore can't use
// that value to mean unset, and the case with a parent colour of 0 would expose it if it did.
const uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// The stencil test word defaults to 2, distinct from the 1 that a stencil setter leaves and the 0
// of setStencilTest(0). Setting the front side turns the test on but leaves the back function at
// its default of 519.
INSTANTIATE_TEST_SUITE_P(
    Words, PassStateTest,
    ::testing::Values(
        StateCase{"DefaultCull", nothing, nothing, Pass::CULL_MODE, 1029},
        StateCase{"DefaultStencilTest", nothing, nothing, Pass::STENCIL_TEST, 2},
        StateCase{"DefaultMask", nothing, nothing, Pass::STENCIL_MASK_BACK, 255},
        StateCase{"DefaultBlendColor", nothing, nothing, Pass::BLEND_COLOR, -1},
        StateCase{"DefaultDepthFunc", nothing, nothing, Pass::DEPTH_FUNC, 513},
        StateCase{"InheritedCull", [](Pass& p) { p.setCullMode(0); }, nothing, Pass::CULL_MODE, 0},
        StateCase{"OwnWinsOverParent", [](Pass& p) { p.setCullMode(1028); }, [](Pass& p) { p.setCullMode(1032); },
                  Pass::CULL_MODE, 1032},
        StateCase{"ChildOpaqueWhiteOverParentZero",
                  [](Pass& p) { p.setBlend(true, 32774, 1, 0, 32774, 1, 0, 0); },
                  [](Pass& p) { p.setBlend(true, 32774, 1, 0, 32774, 1, 0, kOpaqueWhite); }, Pass::BLEND_COLOR, -1},
        StateCase{"ChildBlendLeavesParentColour", [](Pass& p) { p.setBlend(true, 1, 2, 3, 4, 5, 6, 0x11223344); },
                  nothing, Pass::BLEND_COLOR, 0x11223344},
        StateCase{"StencilFrontTurnsTestOn", nothing, [](Pass& p) { p.setStencilFront(514, 3, 7, 1, 2, 3, 15); },
                  Pass::STENCIL_TEST, 1},
        StateCase{"StencilFrontLeavesBack", nothing, [](Pass& p) { p.setStencilFront(514, 3, 7, 1, 2, 3, 15); },
                  Pass::STENCIL_FUNC_BACK, 519},
        StateCase{"StencilBackRef", nothing, [](Pass& p) { p.setStencilBack(514, 9, 7, 1, 2, 3, 15); },
                  Pass::STENCIL_REF_BACK, 9},
        StateCase{"StencilTestOffAfterStencil", [](Pass& p) { p.setStencilFront(514, 3, 7, 1, 2, 3, 15); },
                  [](Pass& p) { p.setStencilTest(0); }, Pass::STENCIL_TEST, 0},
        StateCase{"DepthWriteFromParent", [](Pass& p) { p.setDepth(true, true, 515); }, nothing, Pass::DEPTH_WRITE,
                  1},
        StateCase{"DepthFuncOfChild", [](Pass& p) { p.setDepth(true, true, 515); },
                  [](Pass& p) { p.setDepth(false, false, 519); }, Pass::DEPTH_FUNC, 519}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(PassTest, StageComesFromTheFirstPassThatNamesOne) {
    Pass root("p", nullptr);
    root.setStage("opaque");
    // Has no stage yet, so the child's question goes on to the root; once it names one, it hides
    // the root's.
    Pass middle("p", &root);
    Pass child("p", &middle);
    EXPECT_EQ(child.getStage(), "opaque");
    middle.setStage("transparent");
    EXPECT_EQ(child.getStage(), "transparent");
    // With no stage in the chain the answer is an empty string, not an error.
    EXPECT_EQ(Pass("p", nullptr).getStage(), "");
}

TEST(PassTest, PropertiesAndDefinesResolveOwnFirst) {
    Pass root("p", nullptr);
    root.setProperty("tint", test::colorParameter("tint", 1, 0, 0, 1));
    root.define("A", Value(1));
    Pass child("p", &root);
    // The same pointer: an inherited property is not copied into the child.
    EXPECT_EQ(child.getProperty("tint"), root.getProperty("tint"));
    EXPECT_EQ(child.getDefine("A")->toInt(), 1);
    child.define("A", Value(2));
    child.setProperty("tint", test::colorParameter("tint", 0, 1, 0, 1));
    // Element 1 is green, which is 1 in the child's colour and 0 in the root's.
    EXPECT_EQ(static_cast<const float*>(child.getProperty("tint")->getValue())[1], 1.0f);
    EXPECT_EQ(child.getDefine("A")->toInt(), 2);
    // Overriding a define in the child must not write through to the root.
    EXPECT_EQ(root.getDefine("A")->toInt(), 1);
    EXPECT_EQ(child.getProperty("missing"), nullptr);
    EXPECT_EQ(child.getDefine("missing"), nullptr);
}

TEST(PassTest, DefinesHashFollowsTheDefinesAndIgnoresOrder) {
    Pass first("p", nullptr);
    // The two passes define the same names in opposite order; a hash that depended on order would
    // give equal sets separate programs.
    first.define("B", Value(2));
    first.define("A", Value(1));
    Pass second("p", nullptr);
    second.define("A", Value(1));
    second.define("B", Value(2));
    EXPECT_EQ(first.getDefinesHash(), second.getDefinesHash());
    const uint64_t before = first.getDefinesHash();
    // Setting a define to the value it already has leaves the hash as it was.
    first.define("A", Value(1));
    EXPECT_EQ(first.getDefinesHash(), before);
    first.define("C", Value());  // a new name changes the generated source
    EXPECT_NE(first.getDefinesHash(), before);

    // A text 7 and a number 7 must hash alike, so the type of the value alone does not lead to a
    // second program.
    Pass text("p", nullptr);
    text.define("A", Value("7"));
    Pass number("p", nullptr);
    number.define("A", Value(7));
    EXPECT_EQ(text.getDefinesHash(), number.getDefinesHash());
}

TEST(PassTest, CollectDefinesRunsFromTheRoot) {
    Pass root("p", nullptr);
    root.define("R", Value(1));
    Pass child("p", &root);
    child.define("C", Value(1));
    // A start other than zero shows that the incoming hash is folded in and not overwritten.
    uint64_t hash = 5;
    ProgramLib::DefineMaps list;
    child.collectDefines(hash, list);
    ASSERT_EQ(list.size(), 2u);
    // The list holds pointers to the passes' own maps, so it is valid only while those passes
    // live. The root comes first and the child after it, and the hash is combined in the same
    // order.
    EXPECT_EQ(list[0], &root.getDefines());
    EXPECT_EQ(list[1], &child.getDefines());
    EXPECT_EQ(hash, combineHash(combineHash(5, root.getDefinesHash()), child.getDefinesHash()));
}

TEST(PassTest, CopyKeepsUnsetWordsUnsetAndTheParent) {
    Pass root("p", nullptr);
    root.setCullMode(0);
    Pass source("q", &root);
    source.setDepth(true, false, 515);
    source.define("X", Value(3));
    source.setStage("transparent");
    Pass copy;
    copy.copy(source);
    EXPECT_EQ(copy.getProgramName(), "q");
    EXPECT_EQ(copy.getHashName(), hashName("q"));
    EXPECT_EQ(copy.getParent(), &root);
    EXPECT_EQ(copy.getState(Pass::CULL_MODE), 0);
    // The 0 read above comes from the root through the copied parent link. Had copy stored
    // resolved values, the word would count as set and later changes to the root would no longer
    // reach the copy.
    EXPECT_FALSE(copy.isStateSet(Pass::CULL_MODE));
    EXPECT_EQ(copy.getState(Pass::DEPTH_FUNC), 515);
    EXPECT_EQ(copy.getDefinesHash(), source.getDefinesHash());
    EXPECT_EQ(copy.getStage(), "transparent");
}

class PassTextureTest : public test::GfxTest {
protected:
    // The texture is autoreleased, so callers need not release it.
    Texture2D* texture(bool alphaAtlas) {
        auto* made = new Texture2D();
        made->init(device, Texture::Options());
        made->setAlphaAtlas(alphaAtlas);
        made->autorelease();
        return made;
    }
};

TEST_F(PassTextureTest, AlphaAtlasDefineIsAddedWhenNeededAndThenKeptUpToDate) {
    Pass root("p", nullptr);
    root.setProperty("mainTexture", Parameter("mainTexture", Parameter::Type::TEXTURE_2D));
    Pass child("p", &root);
    // The child has no such parameter itself: it takes the type from the root's and stores the
    // texture in one of its own, which is why the root's is still empty at the end.
    child.setProperty("mainTexture", texture(false));
    // A texture without an alpha atlas does not add the define, which would change the hash for
    // nothing.
    EXPECT_EQ(child.getDefine("KT_USE_ALPHA_ATLAS_mainTexture"), nullptr);
    child.setProperty("mainTexture", texture(true));
    ASSERT_NE(child.getDefine("KT_USE_ALPHA_ATLAS_mainTexture"), nullptr);
    EXPECT_TRUE(child.getDefine("KT_USE_ALPHA_ATLAS_mainTexture")->toBool());
    // Once present, the define is set to false rather than removed.
    child.setProperty("mainTexture", texture(false));
    EXPECT_FALSE(child.getDefine("KT_USE_ALPHA_ATLAS_mainTexture")->toBool());
    EXPECT_EQ(root.getProperty("mainTexture")->getTexture(), nullptr);
}

TEST_F(PassTextureTest, TextureForAPropertyNobodyHasDoesNothing) {
    Pass pass("p", nullptr);
    // With no parameter of that name in the chain there is no type to go by, so neither a property
    // nor the alpha atlas define may appear.
    pass.setProperty("unknown", texture(true));
    EXPECT_EQ(pass.getProperty("unknown"), nullptr);
    EXPECT_TRUE(pass.getDefines().empty());
}

TEST_F(PassTextureTest, TextureOnANonTextureParameterIsRefused) {
    Pass pass("p", nullptr);
    pass.setProperty("tint", test::colorParameter("tint", 1, 1, 1, 1));
    test::CapturedLog log;
    pass.setProperty("tint", texture(false));
    EXPECT_THAT(log.text(), ::testing::HasSubstr("D/renderer (412): Not support Parameter::setValue with type : 16"));
    // The refused texture leaves the parameter's type as it was.
    EXPECT_EQ(pass.getProperty("tint")->getType(), Parameter::Type::FLOAT4);
}

}  // namespace
}  // namespace renderer
}  // namespace kite
