/*
 * Checks how an effect passes its getters and setters on to the passes of its current technique,
 * and how a variant lays passes of its own over those of another effect. The fixture builds one
 * effect with two passes, opaque first and transparent second, and the autorelease pool holds it
 * until it is cleared. Variant passes have the effect's passes as parents, so a value that is not
 * overridden is looked up there at the time of the call.
 */
#include "RendererTestSupport.h"

#include "foundation/AutoreleasePool.h"
#include "renderer/core/Effect.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/Pass.h"

#include <gmock/gmock.h>

namespace kite {
namespace renderer {
namespace {

using ::testing::HasSubstr;

class EffectTest : public ::testing::Test {
protected:
    // The pool is initialised before the body runs, so the objects made here land in it.
    EffectTest() : pool("effect test pool") {
        first = test::makePass("p", "opaque");
        second = test::makePass("p", "transparent");
        effect = test::makeEffect({first, second});
    }

    AutoreleasePool pool;
    Pass* first;
    Pass* second;
    Effect* effect;
};

TEST_F(EffectTest, GettersAskThePassesInOrder) {
    second->define("ONLY_SECOND", Value(4));
    // Without an index the passes are searched in order until one has the define; with an index,
    // that pass alone is asked.
    EXPECT_EQ(effect->getDefine("ONLY_SECOND")->toInt(), 4);
    EXPECT_EQ(effect->getDefine("ONLY_SECOND", 0), nullptr);
    EXPECT_EQ(effect->getDefine("ONLY_SECOND", 1)->toInt(), 4);
    effect->setProperty("tint", test::colorParameter("tint", 1, 0, 0, 1), 1);
    EXPECT_EQ(effect->getProperty("tint", 0), nullptr);
    EXPECT_NE(effect->getProperty("tint"), nullptr);
}

TEST_F(EffectTest, ABadIndexWritesTheMessageAndKeepsTheDirtyFlag) {
    effect->setDirty(false);
    test::CapturedLog log;
    // With two passes the valid indexes are 0 and 1. A refused call must change no pass and leave
    // the dirty flag as it was.
    effect->define("A", Value(1), 5);
    EXPECT_EQ(effect->getDefine("A", 2), nullptr);
    effect->setCullMode(0, -2);
    EXPECT_EQ(log.text(),
              "D/renderer (66): EffectBase::define error passIdx [5]\n"
              "D/renderer (43): EffectBase::getDefine error passIdx [2]\n"
              "D/renderer (149): EffectBase::setCullMode error passIdx [-2]\n");
    EXPECT_FALSE(effect->isDirty());
    EXPECT_EQ(first->getDefine("A"), nullptr);
    effect->define("A", Value(1));
    EXPECT_TRUE(effect->isDirty());
}

TEST_F(EffectTest, StencilTurnsTheTestOnAndStencilTestTurnsItOffAlone) {
    // Without an index the setter reaches both passes, and it fills the front and the back words
    // alike.
    effect->setStencil(514, 1, 0x0f, 7681, 7682, 7683, 0xf0);
    for (Pass* pass : {first, second}) {
        EXPECT_EQ(pass->getState(Pass::STENCIL_TEST), 1);
        EXPECT_EQ(pass->getState(Pass::STENCIL_FUNC_FRONT), 514);
        EXPECT_EQ(pass->getState(Pass::STENCIL_WRITE_MASK_BACK), 0xf0);
    }
    // Index 0 limits the change to the first pass, and the other stencil words stay, so the test
    // can be switched off without losing its settings.
    effect->setStencilTest(0, 0);
    EXPECT_EQ(first->getState(Pass::STENCIL_TEST), 0);
    EXPECT_EQ(first->getState(Pass::STENCIL_ZPASS_OP_FRONT), 7683);
    EXPECT_EQ(second->getState(Pass::STENCIL_TEST), 1);
}

TEST_F(EffectTest, TechniquesSwitchCopyAndClear) {
    Effect other;
    // The copied technique keeps its id but gets passes of its own.
    other.copy(*effect);
    ASSERT_EQ(other.getTechniques().size(), 1u);
    EXPECT_EQ(other.getCurrentTechnique()->getId(), effect->getCurrentTechnique()->getId());
    EXPECT_NE(other.getPasses().at(0), first);
    Effect another;
    another.copy(*effect);
    // Copies add up instead of replacing: 1 + 1 + 1 = 3 techniques, with the first one still
    // current.
    another.copy(other);
    another.copy(other);
    EXPECT_EQ(another.getTechniques().size(), 3u);
    EXPECT_EQ(another.getCurrentTechnique(), another.getTechniques().at(0));
    another.switchTechnique(2);
    EXPECT_EQ(another.getCurrentTechnique(), another.getTechniques().at(2));
    // Valid indexes are 0 to 2; -1 and 3 are ignored and the current technique stays.
    another.switchTechnique(-1);
    another.switchTechnique(3);
    EXPECT_EQ(another.getCurrentTechnique(), another.getTechniques().at(2));
    another.clear();
    EXPECT_EQ(another.getCurrentTechnique(), nullptr);
    EXPECT_TRUE(another.getPasses().empty());
    another.define("A", Value(1));  // no passes: nothing to do, no message
}

TEST_F(EffectTest, TechniquesTakeConsecutiveIds) {
    const Vector<Pass> none;
    auto* a = new Technique("a", none);
    auto* b = new Technique("b", none);
    // Just the difference is compared, because the first id depends on the techniques made before.
    EXPECT_EQ(b->getId(), a->getId() + 1);
    a->release();
    b->release();
}

TEST_F(EffectTest, VariantInheritsUntilItOverrides) {
    auto* variant = new EffectVariant(effect);
    ASSERT_EQ(variant->getPasses().size(), 2u);
    EXPECT_TRUE(variant->isHashStale());
    // The variant has set nothing yet, so a change to the effect made after its creation shows
    // through.
    effect->setBlend(true, 32774, 1, 1, 32774, 1, 1, 0x10203040);
    EXPECT_EQ(variant->getPasses().at(0)->getState(Pass::BLEND_COLOR), 0x10203040);
    // All bits set reads as -1 when signed, yet it must count as a value that was set and hide the
    // 0 the effect gets next.
    variant->setBlend(true, 32774, 770, 771, 32774, 770, 771, 0xffffffffu);
    effect->setBlend(true, 32774, 1, 1, 32774, 1, 1, 0);
    EXPECT_EQ(static_cast<uint32_t>(variant->getPasses().at(0)->getState(Pass::BLEND_COLOR)), 0xffffffffu);
    EXPECT_EQ(variant->getPasses().at(1)->getStage(), "transparent");
    EffectVariant copy;
    copy.copy(*variant);
    EXPECT_EQ(copy.getEffect(), effect);
    // The copy's passes hang from the effect's passes, not from those of the variant it was copied
    // from, and carry the overrides along.
    EXPECT_EQ(copy.getPasses().at(0)->getParent(), first);
    EXPECT_EQ(static_cast<uint32_t>(copy.getPasses().at(0)->getState(Pass::BLEND_COLOR)), 0xffffffffu);
    variant->release();
}

TEST_F(EffectTest, VariantKeepsItsEffectAndItsParentPassesAlive) {
    const int32_t before = effect->referenceCount();
    auto* variant = new EffectVariant(effect);
    EXPECT_EQ(effect->referenceCount(), before + 1);
    pool.clear();  // the script side lets go of the effect
    // The one reference left is the variant's.
    EXPECT_EQ(effect->referenceCount(), 1);
    effect->clear();  // even with its techniques gone, the variant's parents stay
    EXPECT_EQ(variant->getPasses().at(0)->getStage(), "opaque");
    // This drops the last reference to the effect, so nothing may use it afterwards.
    variant->release();
}

}  // namespace
}  // namespace renderer
}  // namespace kite
