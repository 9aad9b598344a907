/*
 * Checks what a label layout submits to a custom assembler: how many entries, in which order, with
 * which index counts, vertices and effect properties. A test sets the layout record, calls layOut
 * to build a fresh layout from it, then fill to submit that layout, and reads the assembler or the
 * mesh buffers. Changes to the record have to come before layOut, because the layout is
 * initialised from it there.
 */
#include "LabelEffectSupport.h"
#include "LabelTestSupport.h"
#include "tests/renderer/gfx/GfxTestSupport.h"

#include "renderer/core/Pass.h"
#include "renderer/gfx/InputAssembler.h"
#include "renderer/scene/CustomAssembler.h"
#include "text-and-canvas/label/LabelLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace kite {
namespace {

// The assembler lasts for a whole test while layOut replaces the layout, so a second fill meets
// the entries left by the first.
class LabelFillTest : public renderer::test::GfxTest {
protected:
    // Atlas pages and mesh buffers go before the device does.
    void TearDown() override {
        layout.reset();
        GfxTest::TearDown();
    }
    void SetUp() override {
        GfxTest::SetUp();
        assembler = new renderer::CustomAssembler();
        assembler->autorelease();
        effect = test::makeLabelEffect();
    }
    LabelLayout& layOut(const std::string& text, float fontSize = 20) {
        layout = std::make_unique<LabelLayout>();
        EXPECT_TRUE(layout->init(test::kSansPath, text, &info, fontSize, 0));
        return *layout;
    }
    // Passes whatever effect currently points to, so a test can swap the effect between two fills.
    void fill() { layout->fillAssembler(assembler, effect); }
    size_t visibleQuads() const {
        size_t count = 0;
        for (const TextLine& line : layout->getLines()) {
            // A hidden line counts for nothing even if its quads are not marked hidden themselves.
            if (line.hidden) continue;
            for (const LetterQuad& q : line.letters) count += q.hidden ? 0 : 1;
        }
        return count;
    }

    LabelLayoutInfo info = test::defaultLayoutInfo();
    std::unique_ptr<LabelLayout> layout;
    renderer::CustomAssembler* assembler = nullptr;
    renderer::EffectVariant* effect = nullptr;
};

TEST_F(LabelFillTest, OnePageIsOneEntryDrawingEveryQuad) {
    layOut("Hello");
    fill();
    ASSERT_EQ(assembler->getIACount(), 1u);
    EXPECT_TRUE(assembler->getUseModel());
    const renderer::InputAssembler* ia = assembler->getIA(0);
    EXPECT_EQ(ia->getStart(), 0);
    // Five letters at six indices a quad, two triangles each, make 30.
    EXPECT_EQ(ia->getCount(), 5 * 6);
    EXPECT_NE(ia->getVertexBuffer(), nullptr);
    EXPECT_NE(ia->getIndexBuffer(), nullptr);
    EXPECT_EQ(test::textureOf(assembler->getEffect(0)), layout->getAtlas()->getFontAtlas()->getFrame(0).getTexture());
    EXPECT_NE(assembler->getEffect(0), effect);  // a copy per entry
}

// At 300 pixels a 1024 page holds a dozen capitals: the alphabet needs two pages.
TEST_F(LabelFillTest, CharactersOnTwoPagesGiveTwoEntriesWithTheirOwnTextures) {
    layOut("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 300);
    // Page indices start at zero, so 1 means a second page was opened. Without it the two entries
    // expected below would have no reason to exist.
    ASSERT_EQ(layout->getAtlas()->getFontAtlas()->getCurrentPageIndex(), 1);
    fill();
    ASSERT_EQ(assembler->getIACount(), 2u);
    EXPECT_NE(test::textureOf(assembler->getEffect(0)), test::textureOf(assembler->getEffect(1)));
    EXPECT_EQ(size_t(assembler->getIA(0)->getCount() + assembler->getIA(1)->getCount()), 26u * 6);
}

TEST_F(LabelFillTest, ShadowDrawsFirstWithTheShadowColourAsOutline) {
    // A blur of zero still gives a shadow; only the outline tells the two entries apart here.
    // Entry 0 is the shadow and entry 1 the text, and bytes become floats, so red 255 reads as 1.0
    // at index 0 and blue 255 as 1.0 at index 2.
    info.shadowBlur = 0;
    info.outlineSize = 2;
    info.shadowColor = Color4B(255, 0, 0, 255);
    info.outlineColor = Color4B(0, 0, 255, 255);
    layOut("Hi");
    fill();
    ASSERT_EQ(assembler->getIACount(), 2u);
    const float* shadowOutline = test::floatsOf(assembler->getEffect(0), "outlineColor");
    const float* textOutline = test::floatsOf(assembler->getEffect(1), "outlineColor");
    ASSERT_NE(shadowOutline, nullptr);
    ASSERT_NE(textOutline, nullptr);
    EXPECT_EQ(shadowOutline[0], 1.0f);
    EXPECT_EQ(shadowOutline[2], 0.0f);
    EXPECT_EQ(textOutline[0], 0.0f);
    EXPECT_EQ(textOutline[2], 1.0f);
    EXPECT_EQ(*test::floatsOf(assembler->getEffect(1), "outlineSize"), 2.0f);
}

TEST_F(LabelFillTest, NoShadowBelowZeroBlurAndOutlineSizeAlone) {
    // The sign of the blur is the switch: -1 leaves the text entry alone, where 0 in the test
    // above gives two entries.
    info.shadowBlur = -1;
    layOut("Hi");
    fill();
    ASSERT_EQ(assembler->getIACount(), 1u);
    EXPECT_EQ(*test::floatsOf(assembler->getEffect(0), "outlineSize"), 0.0f);
    // The colour keeps the effect's default: it is only set for outlined text.
    EXPECT_EQ(test::floatsOf(assembler->getEffect(0), "outlineColor")[3], 1.0f);
}

TEST_F(LabelFillTest, ShadowQuadsAreOffsetCopiesOfTheText) {
    info.shadowBlur = 2;
    info.shadowX = 3;
    info.shadowY = -4;
    layOut("H");
    fill();
    // Shadow and text keep their geometry in separate groups. The first two floats of each buffer
    // are the x and y of the first vertex, so their differences are the shadow offset itself.
    auto& shadowItem = *layout->getShadowGroup()->getItems()[0];
    auto& textItem = *layout->getGroup()->getItems()[0];
    const float* shadow = reinterpret_cast<const float*>(shadowItem.getMeshBuffer().getVB().getBuffer());
    const float* text = reinterpret_cast<const float*>(textItem.getMeshBuffer().getVB().getBuffer());
    EXPECT_FLOAT_EQ(shadow[0] - text[0], 3.0f);
    EXPECT_FLOAT_EQ(shadow[1] - text[1], -4.0f);
}

TEST_F(LabelFillTest, ItalicLabelsSlantTheirQuads) {
    info.italic = 1;
    layOut("H");
    fill();
    const float* v = reinterpret_cast<const float*>(layout->getGroup()->getItems()[0]->getMeshBuffer().getVB().getBuffer());
    // A vertex takes five floats, so indices 10 and 11 are x and y of the third one. The top edge
    // is shifted right against the bottom by 0.4251 of the height, for example 4.251 units for a
    // quad 10 high.
    const float height = v[1] - v[11];  // top-left minus bottom-left, in y
    EXPECT_NEAR(v[0] - v[10], 2 * 0.21255f * height, 1e-4);
}

TEST_F(LabelFillTest, ClampedQuadsOutsideTheBoxAreNotDrawn) {
    info.overflow = 1;
    info.halign = 0;
    info.width = 25;
    info.height = 100;
    layOut("HHHHHHHH");
    fill();
    const size_t visible = visibleQuads();
    // Some letters must really fall outside the 25 units, or the comparison below would hold
    // without any clipping.
    ASSERT_LT(visible, 8u);
    EXPECT_EQ(size_t(layout->getGroup()->getItems()[0]->getQuadCount()), visible);
}

TEST_F(LabelFillTest, ShrinkScalesTheQuads) {
    info.overflow = 2;
    info.height = 500;
    layOut("Hello");
    // The first layout only measures the text. Half its width is then the box for the second one,
    // which has to shrink; the width is read before layOut destroys the layout it comes from.
    info.width = layout->getLines()[0].width() / 2;
    layOut("Hello");
    const float s = layout->getShrinkScale();
    ASSERT_LT(s, 1.0f);
    const LetterQuad& q = layout->getLines()[0].letters[0];
    fill();
    const float* v = reinterpret_cast<const float*>(layout->getGroup()->getItems()[0]->getMeshBuffer().getVB().getBuffer());
    // The quad in the layout stays unscaled and the shrink scale is applied when the vertices are
    // written.
    EXPECT_FLOAT_EQ(v[5] - v[0], q.rect.width * s);  // second vertex minus first, in x
}

TEST_F(LabelFillTest, RefillingReusesTheEntriesAndTheirEffects) {
    layOut("Hello");
    fill();
    renderer::EffectBase* first = assembler->getEffect(0);
    layout->setString("Hello again", false);
    fill();
    EXPECT_EQ(assembler->getIACount(), 1u);
    EXPECT_EQ(assembler->getEffectCount(), 1u);
    // The same pointer shows that the entry's effect was kept and not copied afresh.
    EXPECT_EQ(assembler->getEffect(0), first);
    EXPECT_EQ(assembler->getIA(0)->getCount(), 11 * 6);  // the space is an empty quad
}

TEST_F(LabelFillTest, EntryOfAnotherProgramIsCopiedAgain) {
    layOut("Hi");
    fill();
    renderer::EffectBase* entry = assembler->getEffect(0);
    // A different program name makes the entry's effect stale. It is refreshed in place: the
    // pointer stays the same while its first pass now names the new program.
    effect = test::makeLabelEffect("other-label");
    fill();
    EXPECT_EQ(assembler->getEffect(0), entry);
    EXPECT_EQ(entry->getPasses().at(0)->getParent()->getProgramName(), "other-label");
}

TEST_F(LabelFillTest, EmptyTextAndUnloadableFontSubmitNothing) {
    layOut("");
    fill();
    EXPECT_EQ(assembler->getIACount(), 0u);
    renderer::test::CapturedLog quiet;
    LabelLayout broken;
    // Initialising fails here, yet filling from the broken layout must still be possible and add
    // no entry.
    broken.init("/nonexistent.ttf", "abc", &info, 20, 0);
    broken.fillAssembler(assembler, effect);
    EXPECT_EQ(assembler->getIACount(), 0u);
}

}  // namespace
}  // namespace kite
