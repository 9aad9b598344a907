// What one render writes: batches and their ranges, index offsets, colour bytes, page
// turns of either stream, slot ranges, clipping that leaves nothing, textures that are
// missing, batch effects kept up to date, and the debug data with its cap.
#include "SpineScene.h"

#include "middleware/IOBuffer.h"
#include "middleware/IOTypedArray.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "renderer/core/EffectVariant.h"
#include "tests/renderer/core/RendererTestSupport.h"
#include "renderer/core/Pass.h"
#include "renderer/scene/CustomAssembler.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/integration/VertexEffectDelegate.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <sstream>
#include <vector>

namespace kite {
namespace spinetest {
namespace {

// Drawn coordinates, each within 1e-5 of the one wanted: a bone's y axis carries the reference
// runtime's residue of a quarter turn (parts in a hundred million of its length), so a vertex
// off a bone's x axis lies that little off the round number.
::testing::AssertionResult nearlyEqual(const std::vector<float>& got, const std::vector<float>& want) {
    // Lists of different length fail before an element is read, so the loop cannot run past the
    // end of `want`.
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i) same = std::fabs(got[i] - want[i]) <= 1e-5f;
    if (same) return ::testing::AssertionSuccess();
    std::ostringstream text;
    for (float v : got) text << v << ' ';
    return ::testing::AssertionFailure() << "drawn " << text.str();
}

using spine::ColorVertex;
using spine::TintVertex;

// Reads back what a render left in the mesh buffers, so the tests check bytes and batches and need
// no picture.
class SkeletonDrawTest : public SpineScene {
protected:
    // Only for skeletons drawn without tint, since tinted ones go to another buffer with a larger
    // vertex. It shows the page being filled now, not one that was already turned.
    const ColorVertex* vertices() const {
        return reinterpret_cast<const ColorVertex*>(meshBuffer()->getVB().getBuffer());
    }
    // Positions are in bytes, so half of it is the number of 16-bit indices.
    std::vector<uint16_t> indices() const {
        const middleware::IOBuffer& ib = meshBuffer()->getIB();
        const auto* first = reinterpret_cast<const uint16_t*>(ib.getBuffer());
        return std::vector<uint16_t>(first, first + ib.getCurPos() / 2);
    }
    // The two vertex formats differ in size, so the flag has to pick the divisor as well as the
    // buffer.
    size_t writtenVertices(bool tint = false) const {
        return meshBuffer(tint)->getVB().getCurPos() / (tint ? sizeof(TintVertex) : sizeof(ColorVertex));
    }
    // Gives null when the batch has no effect variant, so tests that cannot be sure assert on it
    // before reading the state.
    renderer::Pass* batchPass(size_t index) const {
        auto* variant = dynamic_cast<renderer::EffectVariant*>(assembler->getEffect(index));
        return variant != nullptr ? variant->getPasses().at(0) : nullptr;
    }
};

// Both regions lie on the same page, so one draw call covers them. The second quad's indices are
// raised by the 4 vertices written before it.
TEST_F(SkeletonDrawTest, RegionsOfOnePageShareABatchWithTheirIndicesRaised) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad", -16, 0}, {"turned", 16, 0}})), nullptr);
    frame();
    ASSERT_EQ(assembler->getIACount(), 1u);
    EXPECT_EQ(assembler->getIA(0)->getStart(), 0);
    EXPECT_EQ(assembler->getIA(0)->getCount(), 12);
    EXPECT_EQ(indices(), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(writtenVertices(), 8u);
    // Bottom-left of the first quad, in skeleton units (the node's matrix is the model's).
    EXPECT_EQ(vertices()[0].x, -24);
    EXPECT_EQ(vertices()[0].y, -8);
    EXPECT_EQ(device->getDrawCalls(), 1);
}

// A batch can only go on while page, blend mode and buffers stay the same; a change in one of them
// has to close it.
TEST_F(SkeletonDrawTest, APageBlendModeOrBufferChangeOpensANewBatch) {
    struct Case {
        const char* what;
        std::vector<SlotSpec> slots;
        size_t vertexRoom;
        size_t indexRoom;
        size_t batches;
        size_t secondPage;
    };
    // Room for 6 vertices takes the first quad's 4 but not the next 4, and room for 8 indices
    // takes 6 but not 12. Either way both streams turn together, so the second batch uses page 1
    // of each.
    const Case cases[] = {
        {"same page", {{"quad"}, {"grid"}}, SIZE_MAX, SIZE_MAX, 1, 0},
        {"page change", {{"quad"}, {"other"}}, SIZE_MAX, SIZE_MAX, 2, 0},
        {"blend change", {{"quad"}, {"quad", 0, 0, 1}}, SIZE_MAX, SIZE_MAX, 2, 0},
        {"vertex page turn", {{"quad"}, {"turned"}}, 6, SIZE_MAX, 2, 1},
        {"index page turn", {{"quad"}, {"turned"}}, SIZE_MAX, 8, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler is added before the skeleton so that it takes up the buffers first and leaves
        // just the room given.
        Filler filler(c.vertexRoom, c.indexRoom);
        middleware::MiddlewareManager::getInstance()->addMiddleware(&filler);
        ASSERT_NE(addSkeleton(skeletonJson(c.slots)), nullptr);
        frame();
        // The filler lives on the stack of this round and must be off the manager's list before it
        // goes.
        middleware::MiddlewareManager::getInstance()->removeMiddleware(&filler);
        EXPECT_EQ(assembler->getIACount(), c.batches);
        // The second count guards the reads below, which would ask for a batch that is not there
        // if the expectation above had failed.
        if (c.batches == 2 && assembler->getIACount() == 2) {
            EXPECT_EQ(assembler->getIA(1)->getVertexBuffer(), meshBuffer()->getGLVB(c.secondPage));
            EXPECT_EQ(assembler->getIA(1)->getIndexBuffer(), meshBuffer()->getGLIB(c.secondPage));
            EXPECT_EQ(assembler->getIA(1)->getCount(), 6);
        }
        skeleton->release();
        skeleton = nullptr;
    }
}

// Half alpha is 127.5, cut to 127. Without premultiplied alpha only the alpha byte changes; with
// it the colour bytes are scaled too.
TEST_F(SkeletonDrawTest, ColourBytesFollowPremultipliedAlphaAndTheDarkColour) {
    struct Case {
        bool premultiplied;
        bool tint;
        std::string dark;
        Rgba light;
        Rgba darkBytes;
        int32_t source;
    };
    // The expected source factor goes with the premultiplied flag, 770 without and 1 with it, and
    // tint plays no part in it. The dark colour's alpha byte is 255 only in the premultiplied
    // case.
    const Case cases[] = {
        {false, false, "", {255, 255, 255, 127}, {0, 0, 0, 0}, 770},
        {true, false, "", {127, 127, 127, 127}, {0, 0, 0, 0}, 1},
        {false, true, "", {255, 255, 255, 127}, {0, 0, 0, 0}, 770},
        {true, true, "", {127, 127, 127, 127}, {0, 0, 0, 255}, 1},
        {false, true, "0000ff", {255, 255, 255, 127}, {0, 0, 255, 0}, 770},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("premultiplied ") + (c.premultiplied ? "yes" : "no") + " tint " +
                     (c.tint ? "yes" : "no") + " dark " + c.dark);
        SlotSpec slot{"quad"};
        slot.dark = c.dark;
        ASSERT_NE(addSkeleton(skeletonJson({slot}), c.tint), nullptr);
        skeleton->setOpacityModifyRGB(c.premultiplied);
        skeleton->getSkeleton()->getColor().a = 0.5f;
        frame();
        const uint8_t* vertex = meshBuffer(c.tint)->getVB().getBuffer();
        ASSERT_EQ(writtenVertices(c.tint), 4u);
        EXPECT_EQ(Rgba({vertex[16], vertex[17], vertex[18], vertex[19]}), c.light);
        // Only the tint format has bytes 20 to 23 in its vertex; in the plain one they belong to
        // the next.
        if (c.tint) {
            EXPECT_EQ(Rgba({vertex[20], vertex[21], vertex[22], vertex[23]}), c.darkBytes);
        }
        ASSERT_NE(batchPass(0), nullptr);
        EXPECT_EQ(batchPass(0)->getState(renderer::Pass::BLEND_SRC), c.source);
        EXPECT_EQ(batchPass(0)->getState(renderer::Pass::BLEND_DST), 771);
        skeleton->release();
        skeleton = nullptr;
    }
}

// Neighbouring slots mostly share their colours, but each one's bytes follow its own: a
// change in any one input from the slot before shows in the next slot's vertices.
TEST_F(SkeletonDrawTest, EachSlotsColourBytesFollowItsOwnInputs) {
    struct Case {
        const char* what;
        SlotSpec first;
        SlotSpec second;
        std::function<void(spine::Slot&)> change;  // to the second slot, after loading
        Rgba light;
        Rgba dark;
    };
    // A second slot to the right of the first, on the same page and blend mode, so the two differ
    // in nothing but the inputs under test.
    const auto slotWith = [](const char* color, const char* dark) {
        SlotSpec slot{"turned", 16, 0};
        slot.color = color;
        slot.dark = dark;
        return slot;
    };
    const SlotSpec white{"quad", -16, 0};
    SlotSpec darkBlue = white;
    darkBlue.dark = "0000ff";
    // Each row changes one input against the slot before. In hex 33 is 51, the same as 0.2 x 255,
    // so the slot's and the attachment's colour must give equal bytes. The dark-blue rows check
    // that an earlier dark colour does not carry over.
    const Case cases[] = {
        {"the same colours", white, slotWith("ffffffff", ""), [](spine::Slot&) {}, {255, 255, 255, 255}, {0, 0, 0, 0}},
        {"the slot's colour", white, slotWith("ff0033ff", ""), [](spine::Slot&) {}, {255, 0, 51, 255}, {0, 0, 0, 0}},
        {"the slot's alpha", white, slotWith("ffffff80", ""), [](spine::Slot&) {}, {255, 255, 255, 128}, {0, 0, 0, 0}},
        {"the attachment's colour", white, slotWith("ffffffff", ""),
         [](spine::Slot& slot) { static_cast<spine::RegionAttachment*>(slot.getAttachment())->getColor().set(1, 0, 0.2f, 1); },
         {255, 0, 51, 255}, {0, 0, 0, 0}},
        {"a dark colour", white, slotWith("ffffffff", "0000ff"), [](spine::Slot&) {}, {255, 255, 255, 255}, {0, 0, 255, 0}},
        {"another dark colour", darkBlue, slotWith("ffffffff", "00ff00"), [](spine::Slot&) {}, {255, 255, 255, 255},
         {0, 255, 0, 0}},
        {"no dark colour", darkBlue, slotWith("ffffffff", ""), [](spine::Slot&) {}, {255, 255, 255, 255}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(addSkeleton(skeletonJson({c.first, c.second}), true), nullptr);
        // The change is made before the first frame, so even the first render has to see it.
        c.change(*skeleton->getSkeleton()->getSlots()[1]);
        frame();
        ASSERT_EQ(writtenVertices(true), 8u);
        // Skips the 4 vertices of the first slot, whose colours are not in question here.
        const uint8_t* second = meshBuffer(true)->getVB().getBuffer() + 4 * sizeof(TintVertex);
        // The four corners are checked one by one, since the colour is written into each vertex.
        for (size_t i = 0; i < 4; ++i) {
            const uint8_t* vertex = second + i * sizeof(TintVertex);
            EXPECT_EQ(Rgba({vertex[16], vertex[17], vertex[18], vertex[19]}), c.light);
            EXPECT_EQ(Rgba({vertex[20], vertex[21], vertex[22], vertex[23]}), c.dark);
        }
        skeleton->release();
        skeleton = nullptr;
    }
}

// Whatever changes between a skeleton's update and its render (script run by another
// skeleton's listener, say) shows in what the render writes: nothing drawn is kept from
// the update.
TEST_F(SkeletonDrawTest, ChangesBetweenTheUpdateAndTheRenderAreDrawn) {
    struct Case {
        const char* what;
        // Runs after the update and before the render.
        std::function<void(spine::SkeletonAnimation*)> change;
        size_t vertices;
        float firstX;  // of the first vertex written
        Rgba firstColour;
    };
    const auto slot = [](spine::SkeletonAnimation* s, size_t i) -> spine::Slot& {
        return *s->getSkeleton()->getSlots()[i];
    };
    // The first quad's left edge is at -24 and the second's at 8. Taking away the first attachment
    // or swapping the order puts 8 in front, and moving the bone's world position by 2 gives -22.
    const Case cases[] = {
        {"nothing", [](spine::SkeletonAnimation*) {}, 8, -24, {255, 255, 255, 255}},
        {"an attachment taken away", [&](spine::SkeletonAnimation* s) { slot(s, 0).setAttachment(nullptr); }, 4, 8,
         {255, 255, 255, 255}},
        {"a slot's colour", [&](spine::SkeletonAnimation* s) { slot(s, 0).getColor().set(1, 0, 0.2f, 1); }, 8, -24,
         {255, 0, 51, 255}},
        {"a bone's world position",
         [&](spine::SkeletonAnimation* s) { slot(s, 0).getBone().setWorldX(slot(s, 0).getBone().getWorldX() + 2); },
         8, -22, {255, 255, 255, 255}},
        {"the skeleton's colour", [](spine::SkeletonAnimation* s) { s->getSkeleton()->getColor().a = 0.5f; }, 8, -24,
         {255, 255, 255, 127}},
        {"the renderer's colour", [](spine::SkeletonAnimation* s) { s->setColor(Color4B(255, 0, 51, 255)); }, 8, -24,
         {255, 0, 51, 255}},
        {"premultiplied alpha",
         [](spine::SkeletonAnimation* s) {
             s->setOpacityModifyRGB(true);
             s->getSkeleton()->getColor().a = 0.5f;
         },
         8, -24, {127, 127, 127, 127}},
        {"the draw order",
         [](spine::SkeletonAnimation* s) {
             // A reference to the skeleton's own draw order, so the swap acts on the live list;
             // the slots themselves stay where they are.
             spine::Vector<spine::Slot*>& order = s->getSkeleton()->getDrawOrder();
             spine::Slot* first = order[0];
             order[0] = order[1];
             order[1] = first;
         },
         8, 8, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(addSkeleton(skeletonJson({{"quad", -16, 0}, {"turned", 16, 0}})), nullptr);
        // One full frame comes first, so that there is an earlier result the render could wrongly
        // repeat.
        frame();
        middleware::MiddlewareManager* manager = middleware::MiddlewareManager::getInstance();
        // The two halves of a frame are run by hand here, which is what makes room for a change
        // between them.
        manager->update(1.0f / 60);
        c.change(skeleton);
        manager->render(1.0f / 60);
        ASSERT_EQ(writtenVertices(), c.vertices);
        EXPECT_EQ(vertices()[0].x, c.firstX);
        EXPECT_EQ(Rgba({vertices()[0].r, vertices()[0].g, vertices()[0].b, vertices()[0].a}), c.firstColour);
        skeleton->release();
        skeleton = nullptr;
    }
}

// The page and blend mode stay the same, so the batch may keep its effect from the frame before,
// but the source factor in it has to follow the flag.
TEST_F(SkeletonDrawTest, TurningPremultipliedAlphaOnUpdatesTheKeptBatchEffect) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad"}})), nullptr);
    frame();
    ASSERT_EQ(batchPass(0)->getState(renderer::Pass::BLEND_SRC), 770);
    skeleton->setOpacityModifyRGB(true);
    frame();
    EXPECT_EQ(batchPass(0)->getState(renderer::Pass::BLEND_SRC), 1);
}

TEST_F(SkeletonDrawTest, SlotRangesDrawFromTheirStartThroughTheirEnd) {
    struct Case {
        int start, end;
        std::vector<float> drawnLeftEdges;
    };
    std::vector<SlotSpec> slots;
    // Slot i sits at x = i, so its left edge is i - 8 and each drawn edge names its slot.
    for (int i = 0; i < 7; ++i) slots.push_back({"quad", static_cast<float>(i), 0});
    // Both ends are included: 3 to 5 gives edges -5, -4 and -3. An end that comes before the start
    // is not met again, so 5, 2 draws slots 5 and 6. A start of -1 with a real end draws nothing,
    // while -1 for both draws the full list.
    const Case cases[] = {{3, 5, {-5, -4, -3}},
                          {-1, 4, {}},
                          {5, 2, {-3, -2}},
                          {-1, -1, {-8, -7, -6, -5, -4, -3, -2}}};
    ASSERT_NE(addSkeleton(skeletonJson(slots)), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ", " + std::to_string(c.end));
        // The same skeleton is used throughout, so each range must fully replace the one before
        // it.
        skeleton->setSlotsRange(c.start, c.end);
        frame();
        std::vector<float> left;
        // Each quad has 4 vertices, the bottom-left one first.
        for (size_t v = 0; v < writtenVertices(); v += 4) left.push_back(vertices()[v].x);
        EXPECT_TRUE(nearlyEqual(left, c.drawnLeftEdges));
        EXPECT_EQ(assembler->getIACount(), c.drawnLeftEdges.empty() ? 0u : 1u);
    }
}

TEST_F(SkeletonDrawTest, ARegionClippedAwayLeavesNoBatch) {
    SlotSpec clip{"clip"};
    // The triangle lies far from the quad, which reaches only to 8, so clipping leaves no part of
    // it.
    clip.clipPolygon = {100, 100, 110, 100, 110, 110};
    ASSERT_NE(addSkeleton(skeletonJson({clip, {"quad"}})), nullptr);
    frame();
    // An empty batch would still cost a draw call, so none may be opened for a region that comes
    // to nothing.
    EXPECT_EQ(assembler->getIACount(), 0u);
    EXPECT_EQ(writtenVertices(), 0u);
}

// Slots before a clip are drawn whole, the clip still cuts the slot it covers, and the slot
// after its end is drawn whole again.
TEST_F(SkeletonDrawTest, AClipStartingAfterRegionsCutsOnlyTheSlotItCovers) {
    SlotSpec clip{"clip"};
    clip.clipPolygon = {100, 100, 110, 100, 110, 110};
    ASSERT_NE(addSkeleton(skeletonJson({{"quad", -16, 0}, {"turned", 16, 0}, clip, {"quad"}, {"turned", 16, 0}})),
              nullptr);
    frame();
    // Two whole quads, none from the clipped slot, and one more whole quad: 4 + 4 + 0 + 4.
    EXPECT_EQ(writtenVertices(), 12u);
    // The last quad's indices start at 8, straight after the second quad's, so the clipped slot
    // left no gap in the numbering.
    EXPECT_EQ(indices(), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8}));
    EXPECT_EQ(vertices()[0].x, -24);
    EXPECT_EQ(vertices()[8].x, 8);
    // Neither the clip nor the region it removed breaks the batch, since page and blend mode are
    // the same on both sides.
    EXPECT_EQ(assembler->getIACount(), 1u);
}

TEST_F(SkeletonDrawTest, AttachmentsWithoutTextureAreSkippedWithOneLinePerRenderer) {
    page2.reset(new PageTexture(nullptr, "page2.png", 12));
    ASSERT_NE(addSkeleton(skeletonJson({{"other"}, {"quad"}})), nullptr);
    renderer::test::CapturedLog log;
    frame();
    // The second frame meets the same missing texture and must stay silent.
    frame();
    EXPECT_EQ(renderer::test::countLines(log.text(), "has no texture"), 1u);
    EXPECT_EQ(assembler->getIACount(), 1u);
    EXPECT_EQ(writtenVertices(), 4u);
}

// Regions on a page the atlas resolved no texture for, before and after a drawn region.
TEST_F(SkeletonDrawTest, RegionsOnAPageWithoutTextureAreSkippedWithOneLinePerRenderer) {
    // A missing page in front, behind and alone, so that the skip is tried with no batch open,
    // with one open, and with none ever opened.
    const std::vector<SlotSpec> orders[] = {{{"other"}, {"quad"}}, {{"quad"}, {"other"}}, {{"other"}}};
    for (const std::vector<SlotSpec>& slots : orders) {
        SCOPED_TRACE(slots.front().attachment + std::string(" first of ") + std::to_string(slots.size()));
        // The skeleton is put together by hand here because the second page gets no texture at
        // all, where the test before gave it a page object that holds none.
        loaded = std::make_unique<LoadedSkeleton>(skeletonJson(slots), page->texture(), nullptr);
        ASSERT_NE(loaded->data, nullptr) << loaded->error;
        skeleton = new spine::SkeletonAnimation();
        skeleton->initWithSkeleton(new spine::Skeleton(loaded->data), true);
        skeleton->bindNodeProxy(node);
        skeleton->setEffect(effect);
        renderer::test::CapturedLog log;
        frame();
        frame();
        EXPECT_EQ(renderer::test::countLines(log.text(), "has no texture"), 1u);
        // Each order has exactly one slot on the missing page, and the others write 4 vertices
        // each.
        EXPECT_EQ(writtenVertices(), 4 * (slots.size() - 1));
        skeleton->release();
        skeleton = nullptr;
    }
}

// At node opacity 0 no region's colours pack, yet each still does what comes before its
// colours: a missing texture is reported, and a quad without room turns the page.
TEST_F(SkeletonDrawTest, RegionsAtNodeOpacityZeroReportMissingTexturesAndMakeRoomButWriteNothing) {
    struct Case {
        const char* what;
        std::vector<SlotSpec> slots;
        bool secondPageTextured;
        size_t vertexRoom;
        size_t missingTextureLines;
        size_t bufferPage;
    };
    // Room for 2 vertices is too little for a quad's 4, so the buffer moves on to page 1 even
    // though nothing is then written there.
    const Case cases[] = {
        {"missing texture", {{"other"}, {"quad"}}, false, SIZE_MAX, 1, 0},
        {"no room", {{"quad"}}, true, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Done before the skeleton is loaded, so that its attachments are made with the empty
        // page.
        if (!c.secondPageTextured) page2.reset(new PageTexture(nullptr, "page2.png", 12));
        Filler filler(c.vertexRoom, SIZE_MAX);
        middleware::MiddlewareManager::getInstance()->addMiddleware(&filler);
        ASSERT_NE(addSkeleton(skeletonJson(c.slots)), nullptr);
        // The node's opacity is used here and not the skeleton's alpha: with that at 0 the regions
        // would not be reached.
        nodes->setOpacity(node, 0);
        renderer::test::CapturedLog log;
        frame();
        middleware::MiddlewareManager::getInstance()->removeMiddleware(&filler);
        EXPECT_EQ(renderer::test::countLines(log.text(), "has no texture"), c.missingTextureLines);
        EXPECT_EQ(assembler->getIACount(), 0u);
        EXPECT_EQ(meshBuffer()->getBufferPos(), c.bufferPage);
        // The position is that of the current page, so 0 means that no vertex followed the page
        // turn.
        EXPECT_EQ(meshBuffer()->getVB().getCurPos(), 0u);
        skeleton->release();
        skeleton = nullptr;
    }
}

TEST_F(SkeletonDrawTest, NothingIsWrittenOutsideTheRenderPassOrAtSkeletonAlphaZero) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad"}})), nullptr);
    frame();
    ASSERT_EQ(assembler->getIACount(), 1u);
    // Called directly, outside the manager's render pass. The batches of the frame before must be
    // gone as well, or they would be drawn again with buffers that no longer hold them.
    skeleton->render(0);
    EXPECT_EQ(assembler->getIACount(), 0u);
    skeleton->getSkeleton()->getColor().a = 0;
    // Debug drawing is on to show that it too stops at alpha 0.
    skeleton->setDebugSlotsEnabled(true);
    frame();
    EXPECT_EQ(assembler->getIACount(), 0u);
    EXPECT_EQ(skeleton->getDebugData(), nullptr);
}

// The position is in bytes, so it is divided by the size of a float. The end marker is part of the
// result.
std::vector<float> debugFloats(const spine::SkeletonRenderer& renderer) {
    const middleware::IOTypedArray* buffer = renderer.getDebugBuffer();
    const auto* first = reinterpret_cast<const float*>(buffer->getBuffer());
    return std::vector<float>(first, first + buffer->getCurPos() / sizeof(float));
}

// A record is a type, the number of floats that follow, and the floats; a single 0 ends the list.
TEST_F(SkeletonDrawTest, DebugDataHoldsSlotsMeshesAndBonesThenTheEndMarker) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad", 0, 0}, {"grid", 20, 0}})), nullptr);
    skeleton->setDebugSlotsEnabled(true);
    skeleton->setDebugMeshEnabled(true);
    skeleton->setDebugBonesEnabled(true);
    frame();
    ASSERT_NE(skeleton->getDebugData(), nullptr);
    // Type 1 is a region's four corners, so 8 floats. Type 2 is a mesh's two triangles, three
    // corners of two floats each, so 12. Type 3 has 4 floats for each of the three bones, start
    // and end, which coincide here because the bones have no length.
    const std::vector<float> expected = {
        1, 8, -8, -8, -8, 8, 8, 8, 8, -8,
        2, 12, 12, -8, 28, -8, 28, 8, 28, 8, 12, 8, 12, -8,
        3, 12, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 20, 0,
        0};
    EXPECT_TRUE(nearlyEqual(debugFloats(*skeleton), expected));
    // The capacity is in bytes and the cap in floats, hence the 4.
    EXPECT_EQ(skeleton->getDebugBuffer()->getCapacity(), spine::SkeletonRenderer::kMaxDebugFloats * 4);
}

TEST_F(SkeletonDrawTest, AVertexEffectMovesTheWrittenVerticesButNotTheDebugPose) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad"}})), nullptr);
    auto* effects = new spine::VertexEffectDelegate();
    effects->initJitter(3, 3);
    skeleton->setVertexEffectDelegate(effects);
    // The skeleton took its own reference when it was set, so the one from creation can be given
    // back now.
    effects->release();
    skeleton->setDebugSlotsEnabled(true);
    frame();
    const std::vector<float> pose = {-8, -8, -8, 8, 8, 8, 8, -8};
    const std::vector<float> debug = debugFloats(*skeleton);
    // Type and count, 8 coordinates and the end marker: 2 + 8 + 1. The two in front and the one
    // behind are cut off for the comparison.
    ASSERT_EQ(debug.size(), 11u);
    EXPECT_TRUE(nearlyEqual(std::vector<float>(debug.begin() + 2, debug.end() - 1), pose));
    // A jitter may leave a single vertex where it was, so only some movement is asked for, while
    // the bound of 3 units holds for each.
    bool moved = false;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_LE(std::abs(vertices()[i].x - pose[2 * i]), 3);
        EXPECT_LE(std::abs(vertices()[i].y - pose[2 * i + 1]), 3);
        moved = moved || vertices()[i].x != pose[2 * i] || vertices()[i].y != pose[2 * i + 1];
        // The effect moves positions only, so the colours stay full white.
        EXPECT_EQ(Rgba({vertices()[i].r, vertices()[i].g, vertices()[i].b, vertices()[i].a}),
                  Rgba({255, 255, 255, 255}));
    }
    EXPECT_TRUE(moved);
}

// `count` includes the root, which is written first, so the loop adds one less. The bones hang
// directly from the root and carry no slots.
std::string manyBones(int count) {
    std::ostringstream json;
    json << "{\"bones\":[{\"name\":\"root\"}";
    for (int i = 1; i < count; ++i) json << ",{\"name\":\"b" << i << "\",\"parent\":\"root\"}";
    json << "]}";
    return json.str();
}

TEST_F(SkeletonDrawTest, DebugDataBeyondItsCapLogsOnceAndKeepsOnlyTheEndMarker) {
    struct Case {
        int bones;
        size_t floats;
        size_t lines;
    };
    // A bone record takes 2 + 4 x bones floats; the end marker one more.
    const Case cases[] = {{25599, 102399, 0}, {25600, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bones);
        ASSERT_NE(addSkeleton(manyBones(c.bones)), nullptr);
        skeleton->setDebugBonesEnabled(true);
        renderer::test::CapturedLog log;
        frame();
        // With the debug bones off, the second frame has nothing too large to report, so it adds
        // no line to the log.
        skeleton->setDebugBonesEnabled(false);
        frame();
        EXPECT_EQ(renderer::test::countLines(log.text(), "Spine debug data is too large"), c.lines);
        EXPECT_EQ(renderer::test::countLines(log.text(), "MAX_DEBUG_BUFFER_SIZE"), c.lines);
        skeleton->setDebugBonesEnabled(true);
        // Only the case that fits is drawn again with its bones on, to read the size of the data.
        if (c.lines == 0) {
            frame();
            EXPECT_EQ(debugFloats(*skeleton).size(), c.floats);
        }
        skeleton->release();
        skeleton = nullptr;
    }
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
