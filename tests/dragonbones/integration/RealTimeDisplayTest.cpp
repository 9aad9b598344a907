// The real-time display writes every visible slot into the shared mesh buffer in one
// batch per run of texture and blend mode, coloured, and draws each slot's region.
#include "DragonBonesScene.h"

#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/integration/KiteSlot.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "foundation/math/Mat4.h"
#include "middleware/IOTypedArray.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/Pass.h"
#include "renderer/gfx/InputAssembler.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/MaskAssembler.h"
#include "renderer/scene/NodeProxy.h"
#include "tests/middleware/FakeScriptArrays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace kite {
namespace dbtest {
namespace {

using dragonBones::KiteArmatureDisplay;

// A second atlas of the same name on another texture.
const char* const kOtherAtlas = R"({"name": "other", "imagePath": "other.png", "width": 16, "height": 16,
 "SubTexture": [{"name": "white", "x": 0, "y": 0, "width": 16, "height": 16}]})";

// Fills the one-colour mesh buffer before the displays render, leaving room for a given
// number of vertices or indices in the current page.
class BufferFiller : public middleware::IMiddleware {
public:
    // SIZE_MAX, the default of both rooms, means that buffer is left as it is, so a test can make
    // one of the two run short without touching the other.
    size_t vertexRoom = SIZE_MAX;
    size_t indexRoom = SIZE_MAX;
    void update(float) override {}
    // The unit sizes are bytes: 20 for a vertex and 2 for a 16-bit index, the same sizes the tests
    // below multiply by when they check the write positions. Both fills happen at render time, in
    // the same pass in which the displays write.
    void render(float) override {
        middleware::MeshBuffer* buffer = middleware::MiddlewareManager::getInstance()->getMeshBuffer(5);
        fill(&buffer->getVB(), vertexRoom, 20);
        fill(&buffer->getIB(), indexRoom, 2);
    }
    uint32_t getRenderOrder() const override { return 0; }

private:
    // Turns a room in units into a byte count to skip. With room for 6 vertices, 6 * 20 = 120
    // bytes stay free and everything before them is claimed. The sum counts from the start of the
    // page, so it is right just while nothing has been written to the buffer in this pass, which
    // is why the filler has to render before the factory.
    static void fill(middleware::IOBuffer* buffer, size_t room, size_t unit) {
        if (room == SIZE_MAX) return;
        const size_t used = buffer->getMaxSize() - room * unit;
        buffer->checkSpace(used, true);
        buffer->move(used);
    }
};

class RealTimeDisplayTest : public DragonBonesScene {
protected:
    // Loads one armature named "a" under the data name "flat". It builds nothing, so a test can
    // load a second atlas before it calls build().
    void loadFlat(const std::vector<SlotSpec>& slots) {
        load("flat", skeletonJson("flat", {{"a", slots}}), kFlatAtlas);
    }
    KiteArmatureDisplay* flat(const std::vector<SlotSpec>& slots) {
        loadFlat(slots);
        return build("a", "flat");
    }
    // The index counts vertices, not bytes, and starts at the beginning of the buffer's current
    // page. After a page turn, index 0 is therefore the first vertex of the new page and no longer
    // that of the first slot.
    const dragonBones::SlotVertex* writtenVertex(size_t index) const {
        return reinterpret_cast<const dragonBones::SlotVertex*>(meshBuffer()->getVB().getBuffer()) + index;
    }
    // Runs the manager's passes without drawing, so the buffers keep what was written.
    void passes() {
        // The update has to come first, because it advances the armatures whose slots the render
        // then writes. ChangesBetweenTheUpdateAndTheRenderAreDrawn makes these two calls itself to
        // get in between them.
        middleware::MiddlewareManager* manager = middleware::MiddlewareManager::getInstance();
        manager->update(1.0f / 60);
        manager->render(1.0f / 60);
    }
    static int32_t blendSource(renderer::EffectBase* effect) {
        return effect->getPasses().at(0)->getState(renderer::Pass::BLEND_SRC);
    }
};

// Counts the batches through the assembler's input assemblers and checks the index range of each
// one, while the buffer positions show that splitting into batches neither drops nor repeats a
// slot.
TEST_F(RealTimeDisplayTest, SlotsOfOneTextureAndBlendShareABatch) {
    struct Case {
        const char* name;
        std::vector<SlotSpec> slots;
        std::vector<std::pair<int32_t, int32_t>> ranges;  // start, count per batch
    };
    // A slot is one quad of 6 indices, so two slots in one batch give the range 0, 12. In the last
    // case "white" lies on the other texture and stands between "red" and "green". Although those
    // two share a texture, they are not joined across it, since that would change the drawing
    // order; hence three ranges of 6.
    const std::vector<Case> cases = {
        {"one texture and blend", {{"red"}, {"green", 20}}, {{0, 12}}},
        {"another blend mode", {{"red"}, {"green", 20, 0, "add"}}, {{0, 6}, {6, 6}}},
        {"another texture", {{"red"}, {"white"}, {"green"}}, {{0, 6}, {6, 6}, {12, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case keeps batches, buffer contents and loaded data of the
        // previous case out of the counts.
        TearDown();
        SetUp();
        loadFlat(c.slots);
        // The second atlas goes under the same data name, so the armature's "white" slot finds its
        // region there while "red" and "green" come from the first atlas. It must be loaded before
        // build(), which looks the regions up.
        load("flat", "", kOtherAtlas);
        KiteArmatureDisplay* display = build("a", "flat");
        ASSERT_NE(display, nullptr);
        passes();
        // Two slots give 2 * 4 * 20 = 160 bytes of vertices and 2 * 6 * 2 = 24 bytes of indices.
        EXPECT_EQ(meshBuffer()->getVB().getCurPos(), c.slots.size() * 4 * 20);
        EXPECT_EQ(meshBuffer()->getIB().getCurPos(), c.slots.size() * 6 * 2);
        ASSERT_EQ(assembler->getIACount(), c.ranges.size());
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            EXPECT_EQ(assembler->getIA(i)->getStart(), c.ranges[i].first) << i;
            EXPECT_EQ(assembler->getIA(i)->getCount(), c.ranges[i].second) << i;
        }
        // Indices count from the page's first vertex.
        const auto* indices = reinterpret_cast<const uint16_t*>(meshBuffer()->getIB().getBuffer());
        // Index 6 is the first one of the second quad. It must be 4, after the four vertices of
        // the first quad, even where that quad opens a batch of its own.
        EXPECT_EQ(indices[6], 4);
    }
}

// Two displays of two slots each share the buffer, and the page is made to run out between the
// first and the second slot of the first display. Both the vertex and the index buffer can cause
// the turn, and the result has to be the same.
TEST_F(RealTimeDisplayTest, APageTurnOpensABatchAndTwoDisplaysLoseNoVertices) {
    struct Case {
        const char* name;
        size_t vertexRoom;
        size_t indexRoom;
    };
    // With room for 6 vertices the first quad takes 4 and leaves 2, too few for the next 4. With
    // room for 9 indices the first quad takes 6 and leaves 3, too few for the next 6.
    const Case cases[] = {{"vertices run out", 6, SIZE_MAX}, {"indices run out", SIZE_MAX, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BufferFiller filler;
        filler.vertexRoom = c.vertexRoom;
        filler.indexRoom = c.indexRoom;
        middleware::MiddlewareManager* manager = middleware::MiddlewareManager::getInstance();
        // The factory is taken out and added again behind the filler, so that the filler has used
        // up the page before the displays start to write.
        manager->removeMiddleware(factory);
        manager->addMiddleware(&filler);
        manager->addMiddleware(factory);
        loadFlat({{"red"}, {"green", 20}});
        renderer::NodeProxy* second = nodes->addRenderNode(root, 0, 0);
        auto* secondAssembler = new renderer::CustomAssembler();
        second->setAssembler(secondAssembler);
        // The node keeps its own reference to the assembler, so the one from new is given up here.
        // The pointer stays usable for as long as the node holds it.
        secondAssembler->release();
        build("a", "flat");
        build("a", "flat", second);
        passes();
        // The first slot fits into page 0; everything after it lies in page 1 from 0.
        ASSERT_EQ(assembler->getIACount(), 2u);
        EXPECT_EQ(assembler->getIA(1)->getVertexBuffer(), meshBuffer()->getGLVB(1));
        EXPECT_EQ(assembler->getIA(1)->getStart(), 0);
        ASSERT_EQ(secondAssembler->getIACount(), 1u);
        EXPECT_EQ(secondAssembler->getIA(0)->getVertexBuffer(), meshBuffer()->getGLVB(1));
        // In page 1 the first display's second slot takes indices 0 to 5, so the second display
        // starts at 6 and its two quads need 12.
        EXPECT_EQ(secondAssembler->getIA(0)->getStart(), 6);
        EXPECT_EQ(secondAssembler->getIA(0)->getCount(), 12);
        // Page 1 holds three quads: one from the first display and two from the second, which
        // makes 12 vertices.
        EXPECT_EQ(meshBuffer()->getVB().getCurPos(), 12u * 20);
        const auto* indices = reinterpret_cast<const uint16_t*>(meshBuffer()->getIB().getBuffer());
        // The three checks take the first index of each quad in page 1. They run 0, 4, 8 because
        // numbering starts again with the page and goes on across the two displays.
        EXPECT_EQ(indices[0], 0);
        EXPECT_EQ(indices[6], 4);
        EXPECT_EQ(indices[12], 8);
        // The filler is a local of this loop round and the manager holds a pointer to it, so it
        // has to be unregistered before it goes out of scope.
        manager->removeMiddleware(&filler);
    }
}

TEST_F(RealTimeDisplayTest, BlendFactorsFollowTheModeAndPremultipliedAlpha) {
    struct Case {
        const char* blend;
        bool premultiplied;
        int32_t source;
        int32_t destination;
    };
    // Premultiplied alpha changes the source factor from 770 to 1 for "normal" and "add", and
    // leaves the destination alone. "multiply" and "screen" have the same pair either way.
    // "darken" ends up with the pair of premultiplied "normal".
    const Case cases[] = {{"normal", false, 770, 771},  {"normal", true, 1, 771},   {"add", false, 770, 1},
                          {"add", true, 1, 1},           {"multiply", false, 774, 771}, {"multiply", true, 774, 771},
                          {"screen", false, 1, 769},     {"screen", true, 1, 769},  {"darken", true, 1, 771}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blend << " premultiplied " << c.premultiplied);
        TearDown();
        SetUp();
        KiteArmatureDisplay* display = flat({{"red", 0, 0, c.blend}});
        // Set before the first passes, so the effect is set up with the right factors from the
        // start. The next test covers a change after that.
        display->setOpacityModifyRGB(c.premultiplied);
        passes();
        renderer::EffectBase* copy = assembler->getEffect(0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(blendSource(copy), c.source);
        EXPECT_EQ(copy->getPasses().at(0)->getState(renderer::Pass::BLEND_DST), c.destination);
    }
}

// Guards against reusing a cached copy on the strength of its hash alone: the second run must keep
// the object and still replace the factors in it.
TEST_F(RealTimeDisplayTest, AnEffectCopyIsSetUpAgainWhenItsBlendFactorsChangeUnderTheSameHash) {
    KiteArmatureDisplay* display = flat({{"red"}});
    passes();
    renderer::EffectBase* copy = assembler->getEffect(0);
    const double hash = static_cast<renderer::EffectVariant*>(copy)->getHash();
    EXPECT_EQ(blendSource(copy), 770);
    // Premultiplied alpha is not part of the hash, but it changes the source factor.
    display->setOpacityModifyRGB(true);
    passes();
    // The same pointer and the same hash show that the copy was reused and not replaced by a new
    // one, so the new source factor below can have come just from setting it up again.
    EXPECT_EQ(assembler->getEffect(0), copy);
    EXPECT_EQ(static_cast<renderer::EffectVariant*>(copy)->getHash(), hash);
    EXPECT_EQ(blendSource(copy), 1);
}

TEST_F(RealTimeDisplayTest, VertexColoursTakeNodeOpacitySlotColourAndParentAlpha) {
    struct Case {
        const char* name;
        // The percentage is turned into a byte by cutting off the fraction: 79 percent of 255 is
        // 201.45 and becomes 201, the value the expected colours use.
        int alphaPercent;
        bool premultiplied;
        Color4B nodeColor;
        uint8_t nodeOpacity;
        Rgba expected;
    };
    // Slot alpha 200 (aM 78.44); with premultiplied alpha the channels scale by A / 255.
    const Case cases[] = {
        {"plain", 100, false, Color4B(255, 255, 255, 255), 255, {255, 255, 255, 255}},
        {"slot alpha", 79, false, Color4B(255, 255, 255, 255), 255, {255, 255, 255, 201}},
        {"premultiplied", 79, true, Color4B(255, 255, 255, 255), 255, {201, 201, 201, 201}},
        {"node colour, its alpha unused", 100, false, Color4B(255, 0, 51, 0), 255, {255, 0, 51, 255}},
        {"node opacity", 100, false, Color4B(255, 255, 255, 255), 51, {255, 255, 255, 51}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        KiteArmatureDisplay* display = flat({{"red", 0, 0, "normal", c.alphaPercent}});
        display->setOpacityModifyRGB(c.premultiplied);
        // The alpha of this colour has no effect. The case with node alpha 0 still expects a
        // vertex alpha of 255, as transparency comes from the node's opacity and the slot.
        display->setColor(c.nodeColor);
        nodes->setOpacity(node, c.nodeOpacity);
        frame();
        const Color4B& color = writtenVertex(0)->color;
        EXPECT_EQ((Rgba{color.r, color.g, color.b, color.a}), c.expected);
    }
}

TEST_F(RealTimeDisplayTest, AChildArmatureIsWrittenByItsRootWithTheHoldingSlotsAlpha) {
    // The outer slot has no image of its own but shows the armature "inner" at 50 percent alpha,
    // and the slot inside has 79 percent.
    load("nest",
         skeletonJson("nest", {{"outer", {{"", 0, 0, "normal", 50, "inner"}}}, {"inner", {{"red", 0, 0, "normal", 79}}}}),
         kFlatAtlas);
    build("outer", "nest");
    passes();
    // One quad in total: the child's slot is written once, by the root, and not a second time by
    // the child's own display.
    ASSERT_EQ(meshBuffer()->getVB().getCurPos(), 4u * 20);
    const uint8_t holder = static_cast<uint8_t>(0.5f * 255);
    const uint8_t own = static_cast<uint8_t>(0.79f * 255);
    // Both alphas are cut to bytes before they are multiplied, and so is the product. Here 201 *
    // (127 / 255) is about 100.1, which gives 100. Multiplying the percentages first would give
    // 100.7, so rounding at another step could shift the result.
    EXPECT_EQ(writtenVertex(0)->color.a, static_cast<uint8_t>(own * (holder / 255.0f)));
    EXPECT_EQ(holder, 127);
}

// The display builds its vertices right after the advance; whatever changes before the
// render must still show in what the render writes.
TEST_F(RealTimeDisplayTest, ChangesBetweenTheUpdateAndTheRenderAreDrawn) {
    struct Case {
        const char* name;
        std::function<void(KiteArmatureDisplay*)> change;
        size_t vertices;
        Rgba firstColour;  // of the first slot, at 79% alpha
    };
    // Hiding "s1" removes the second slot's four vertices and leaves the first slot's colour
    // alone. With premultiplied alpha the white channels are scaled by 201 / 255 and become 201
    // like the alpha.
    const Case cases[] = {
        {"nothing", [](KiteArmatureDisplay*) {}, 8, {255, 255, 255, 201}},
        {"a slot hidden", [](KiteArmatureDisplay* d) { d->getArmature()->getSlot("s1")->setVisible(false); }, 4,
         {255, 255, 255, 201}},
        {"the display's colour", [](KiteArmatureDisplay* d) { d->setColor(Color4B(255, 0, 51, 255)); }, 8,
         {255, 0, 51, 201}},
        {"premultiplied alpha", [](KiteArmatureDisplay* d) { d->setOpacityModifyRGB(true); }, 8,
         {201, 201, 201, 201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        KiteArmatureDisplay* display = flat({{"red", 0, 0, "normal", 79}, {"green", 20, 0, "normal", 100}});
        middleware::MiddlewareManager* manager = middleware::MiddlewareManager::getInstance();
        // The two passes are called separately here, so that the change falls after the vertices
        // were built and before they are written.
        manager->update(1.0f / 60);
        c.change(display);
        manager->render(1.0f / 60);
        EXPECT_EQ(meshBuffer()->getVB().getCurPos(), c.vertices * 20);
        const Color4B& color = writtenVertex(0)->color;
        EXPECT_EQ((Rgba{color.r, color.g, color.b, color.a}), c.firstColour);
        // A second render without an advance writes the same again.
        std::vector<uint8_t> first(meshBuffer()->getVB().getBuffer(),
                                   meshBuffer()->getVB().getBuffer() + meshBuffer()->getVB().getCurPos());
        // Comparing the whole written range also catches a render that appends to the last one or
        // that applies the colour to its own earlier result.
        manager->render(1.0f / 60);
        EXPECT_EQ(std::vector<uint8_t>(meshBuffer()->getVB().getBuffer(),
                                       meshBuffer()->getVB().getBuffer() + meshBuffer()->getVB().getCurPos()),
                  first);
    }
}

TEST_F(RealTimeDisplayTest, OnlyACustomAssemblerTakesBatches) {
    flat({{"red"}});
    // The slots are built as usual, but the node now carries an assembler that cannot take
    // batches. The display must then write nothing at all, rather than fill the buffer with
    // vertices no batch would cover.
    auto* mask = new renderer::MaskAssembler();
    node->setAssembler(mask);
    mask->release();
    passes();
    EXPECT_EQ(meshBuffer()->getVB().getCurPos(), 0u);
}

TEST_F(RealTimeDisplayTest, DebugBonesStartWithFourFloatsPerBone) {
    KiteArmatureDisplay* display = flat({{"red", 3, 4}, {"green", 20}});
    // No debug data exists until the option is switched on and a pass has run.
    EXPECT_EQ(display->getDebugData(), nullptr);
    display->setDebugBonesEnabled(true);
    passes();
    ASSERT_NE(display->getDebugData(), nullptr);
    const auto* floats = reinterpret_cast<const float*>(display->getDebugBuffer()->getBuffer());
    // The first float is the number of floats that follow: 12 for three bones of four floats. One
    // bone comes before b0 and takes floats 1 to 4, so b0 starts at 5, with its start point and
    // then its end point. The end lies at x 3 + 5 = 8.
    EXPECT_EQ(floats[0], 12);
    // Bone b0 at (3, 4) with the shortest drawn length, 5, along x.
    EXPECT_FLOAT_EQ(floats[5], 3);
    EXPECT_FLOAT_EQ(floats[6], 4);
    EXPECT_FLOAT_EQ(floats[7], 8);
    EXPECT_FLOAT_EQ(floats[8], 4);
}

TEST_F(RealTimeDisplayTest, AnOverflowOfTheDebugBufferIsThatFramesAlone) {
    KiteArmatureDisplay* display = flat({{"red"}});
    display->setDebugBonesEnabled(true);
    passes();
    middleware::IOTypedArray* debug = display->getDebugBuffer();
    // Something wrote past the end during a frame.
    while (!debug->isOutRange()) debug->writeFloat32(1);
    // Capturing begins after the overflow was forced, so the log holds what the next frame says
    // and nothing from the writes above.
    renderer::test::CapturedLog log;
    passes();
    EXPECT_EQ(log.text(), "");
    // The count is back to 8, two bones of four floats, which shows that writing began again at
    // the start of the buffer.
    EXPECT_EQ(reinterpret_cast<const float*>(debug->getBuffer())[0], 8);
}

TEST_F(RealTimeDisplayTest, EachSlotShowsItsRegionsColourAtItsCentre) {
    load("flat", skeletonJson("flat", {{"a", {{"red", -20, -10}, {"green", 4, -10}, {"blue", -8, 8}}}}), kFlatAtlas);
    KiteArmatureDisplay* display = build("a", "flat");
    frame();
    frame();
    for (size_t i = 0; i < 3; ++i) {
        // The slots are taken in the order in which the skeleton lists them, which is what lets
        // the index i pick the colour name as well.
        auto* slot = static_cast<dragonBones::KiteSlot*>(display->getArmature()->getSlots()[i]);
        const dragonBones::SlotVertex& low = slot->getWorldVertices()[0];
        const dragonBones::SlotVertex& high = slot->getWorldVertices()[3];
        const char* names[] = {"red", "green", "blue"};
        SCOPED_TRACE(names[i]);
        // Vertices 0 and 3 are opposite corners, so their mean is the centre of the quad. Sampling
        // there keeps clear of the edges, where a neighbouring pixel could be hit.
        EXPECT_EQ(at((low.x + high.x) / 2, (low.y + high.y) / 2), atlasTexture("flat").colourOf(names[i]));
    }
}

}  // namespace
}  // namespace dbtest
}  // namespace kite

namespace kite {
namespace dbtest {
namespace {

TEST_F(RealTimeDisplayTest, ChildDisplaysFindTheirRootAndItsSpace) {
    load("nest", skeletonJson("nest", {{"outer", {{"", 5, 7, "normal", 100, "inner"}}}, {"inner", {{"red", 1, 2}}}}),
         kFlatAtlas);
    KiteArmatureDisplay* outer = build("outer", "nest");
    passes();
    EXPECT_EQ(outer->getRootDisplay(), outer);
    // The root's own space is the target space, so a point given to the root comes back unchanged.
    EXPECT_EQ(outer->convertToRootSpace(Vec2(1, 1)).x, 1);
    dragonBones::Armature* inner = outer->getArmature()->getSlots()[0]->getChildArmature();
    ASSERT_NE(inner, nullptr);
    auto* innerDisplay = static_cast<KiteArmatureDisplay*>(inner->getDisplay());
    EXPECT_EQ(innerDisplay->getRootDisplay(), outer);
    // The holding slot's bone is at (5, 7) in the outer armature. The x is 5 + 1 = 6, while the y
    // is 7 - 1 = 6, as the child's y axis runs against the one the bone position is given in.
    const Vec2 point = innerDisplay->convertToRootSpace(Vec2(1, 1));
    EXPECT_NEAR(point.x, 6, 1e-4);
    EXPECT_NEAR(point.y, 6, 1e-4);
    // A display that was never bound to an armature must still answer: it is its own root and has
    // no animation.
    KiteArmatureDisplay unbound;
    EXPECT_EQ(unbound.getRootDisplay(), &unbound);
    EXPECT_EQ(unbound.getAnimation(), nullptr);
}

TEST_F(RealTimeDisplayTest, OneRemovalEndsAListenedType) {
    KiteArmatureDisplay* display = flat({{"red"}});
    int calls = 0;
    // The callback counts calls and leaves its argument alone, because the dispatches below pass a
    // null event.
    display->setDBEventCallback([&](dragonBones::EventObject*) { ++calls; });
    display->dispatchDBEvent("start", nullptr);
    // Adding the type twice neither doubles the calls nor asks for two removals. Of the three
    // dispatches, the one before the listener was added and the one after its removal are not
    // delivered, which leaves one call.
    display->addDBEventListener("start", nullptr);
    display->addDBEventListener("start", nullptr);
    display->dispatchDBEvent("start", nullptr);
    display->removeDBEventListener("start", nullptr);
    display->dispatchDBEvent("start", nullptr);
    EXPECT_FALSE(display->hasDBEventListener("start"));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace dbtest
}  // namespace kite
