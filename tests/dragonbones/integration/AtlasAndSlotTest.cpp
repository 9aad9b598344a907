// Atlases hold one reference on their texture and cut a sprite frame per region; engine
// slots build quads and meshes from them and keep their arrays when the data is bad.
#include "DragonBonesScene.h"

#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/integration/KiteSlot.h"
#include "dragonbones/integration/KiteTextureAtlasData.h"
#include "dragonbones/integration/KiteTextureData.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/DeformVertices.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/VerticesData.h"
#include "dragonbones/runtime/model/WeightData.h"
#include "middleware/SpriteFrame.h"
#include "middleware/Texture2D.h"
#include "tests/renderer/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kite {
namespace dbtest {
namespace {

using dragonBones::KiteSlot;
using dragonBones::KiteTextureAtlasData;
using dragonBones::KiteTextureData;

// Tests here take an atlas straight from the parser and own its life: each one returns it to the
// object pool and then clears `pool`, so that what the atlas still held is let go before the stack
// textures are destroyed.
class AtlasTest : public DragonBonesScene {
protected:
    // The texture argument is null, so a test attaches its own texture through setRenderTexture
    // before it reads any frame.
    KiteTextureAtlasData* parse() {
        return static_cast<KiteTextureAtlasData*>(factory->parseTextureAtlasData(kFlatAtlas, nullptr, "atlas"));
    }
    // The cast is unchecked and callers use the result at once, so `name` has to be a region of
    // kFlatAtlas.
    static KiteTextureData* region(KiteTextureAtlasData* atlas, const std::string& name) {
        return static_cast<KiteTextureData*>(atlas->getTexture(name));
    }
};

TEST_F(AtlasTest, TheAtlasHoldsExactlyOneReferenceOnItsTexture) {
    KiteTextureAtlasData* atlas = parse();
    middleware::Texture2D first;
    middleware::Texture2D second;
    atlas->setRenderTexture(&first);
    // The count is read after the first set, so the later checks are relative to it and need not
    // know how many cut frames also hold the texture.
    const int32_t withAtlas = first.referenceCount();
    // Setting the same texture again must neither retain it twice nor release it.
    atlas->setRenderTexture(&first);
    EXPECT_EQ(first.referenceCount(), withAtlas);
    middleware::SpriteFrame* red = region(atlas, "red")->getSpriteFrame();
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getTexture(), &first);
    // Replacing drops the atlas's reference on the first but keeps the frames cut from it.
    atlas->setRenderTexture(&second);
    EXPECT_EQ(first.referenceCount(), withAtlas - 1);
    // Two is the texture's own starting reference plus the atlas's. The frames still point at the
    // first texture, so they add nothing here.
    EXPECT_EQ(second.referenceCount(), 2);
    EXPECT_EQ(region(atlas, "red")->getSpriteFrame(), red);
    // Null drops every frame; a texture again cuts new ones from it.
    atlas->setRenderTexture(nullptr);
    EXPECT_EQ(second.referenceCount(), 1);
    EXPECT_EQ(region(atlas, "red")->getSpriteFrame(), nullptr);
    atlas->setRenderTexture(&second);
    EXPECT_EQ(region(atlas, "red")->getSpriteFrame()->getTexture(), &second);
    // The atlas has to go while both textures still exist. Counts back at 1 prove that neither the
    // atlas nor a frame kept a reference.
    atlas->returnToPool();
    pool->clear();
    EXPECT_EQ(first.referenceCount(), 1);
    EXPECT_EQ(second.referenceCount(), 1);
}

TEST_F(AtlasTest, ARotatedRegionsFrameHasItsSidesSwapped) {
    KiteTextureAtlasData* atlas = parse();
    middleware::Texture2D texture;
    atlas->setRenderTexture(&texture);
    const middleware::SpriteFrame* turned = region(atlas, "turned")->getSpriteFrame();
    EXPECT_TRUE(turned->isRotated());
    // The region covers 16 x 8 pixels of the sheet, but the image turned back upright is 8 x 16.
    // Rect and original size give the upright measures, so the width is 8.
    EXPECT_EQ(turned->getRect().width, 8);
    EXPECT_EQ(turned->getRect().height, 16);
    EXPECT_EQ(turned->getOriginalSize().width, 8);
    const middleware::SpriteFrame* red = region(atlas, "red")->getSpriteFrame();
    EXPECT_FALSE(red->isRotated());
    EXPECT_EQ(red->getRect().width, 16);
    atlas->returnToPool();
    pool->clear();
}

class SlotTest : public DragonBonesScene {
protected:
    // `index` counts slots in the order the skeleton JSON lists them. The cast is unchecked and
    // relies on the factory building engine slots.
    KiteSlot* slotOf(dragonBones::KiteArmatureDisplay* display, size_t index) {
        return static_cast<KiteSlot*>(display->getArmature()->getSlots().at(index));
    }
    // One step of 1/60 s on the factory's clock. Tests call it after build() and before they read
    // a slot's arrays.
    void advance() { factory->getClock()->advanceTime(1.0f / 60); }
};

TEST_F(SlotTest, PlainImagesAreQuadsGrowingUpwardsWithVFromTheRegionsBottom) {
    load("flat", skeletonJson("flat", {{"a", {{"green"}, {"turned"}}}}), kFlatAtlas);
    dragonBones::KiteArmatureDisplay* display = build("a", "flat");
    advance();
    struct Case {
        size_t slot;
        // Each row is one vertex as x, y, u, v, in the order bottom left, bottom right, top left,
        // top right.
        float corners[4][4];
    };
    // In the first case the 16 pixel wide green region spans u 0.25 to 0.5, which makes the sheet
    // 64 wide; its v runs from 0.5 at y = 0 to 0 at y = 16, because v grows downwards while y
    // grows upwards.
    const Case cases[] = {
        {0, {{0, 0, 0.25f, 0.5f}, {16, 0, 0.5f, 0.5f}, {0, 16, 0.25f, 0}, {16, 16, 0.5f, 0}}},
        // Packed turned: the 8 x 16 image's left edge runs along the region's top.
        {1, {{0, 0, 0.5f, 0}, {8, 0, 0.5f, 0.25f}, {0, 16, 0.75f, 0}, {8, 16, 0.75f, 0.25f}}},
    };
    for (const Case& c : cases) {
        KiteSlot* slot = slotOf(display, c.slot);
        ASSERT_EQ(slot->getVertexCount(), 4u);
        ASSERT_EQ(slot->getIndexCount(), 6u);
        for (size_t i = 0; i < 4; ++i) {
            const dragonBones::SlotVertex& vertex = slot->getLocalVertices()[i];
            SCOPED_TRACE(testing::Message() << "slot " << c.slot << " vertex " << i);
            EXPECT_FLOAT_EQ(vertex.x, c.corners[i][0]);
            EXPECT_FLOAT_EQ(vertex.y, c.corners[i][1]);
            EXPECT_FLOAT_EQ(vertex.u, c.corners[i][2]);
            EXPECT_FLOAT_EQ(vertex.v, c.corners[i][3]);
        }
        // Both triangles share the edge between vertices 1 and 2, the diagonal from bottom right
        // to top left.
        const std::vector<uint16_t> indices(slot->getIndices(), slot->getIndices() + 6);
        EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    }
}

// One mesh slot "probe" of four vertices whose data lies behind a mesh of `padding`
// vertices, so that its float offsets pass 32,767 and are stored negative; weighted, its
// two bones each carry half of every vertex.
std::string paddedMeshJson(size_t padding, bool weighted) {
    std::ostringstream big;
    std::ostringstream uvs;
    // Every padding vertex adds two coordinates and two UVs. With 8200 of them that is 8200 x 4 =
    // 32,800 floats, already more than a signed 16-bit offset can express. The small repeating
    // values keep the text short.
    for (size_t i = 0; i < padding; ++i) {
        big << (i > 0 ? ", " : "") << i % 7 << ", " << i % 5;
        uvs << (i > 0 ? ", " : "") << "0, 0";
    }
    std::ostringstream json;
    // "pad" has to come before "probe" in the skin, as its floats push the probe's offsets up. The
    // bones' x of 4 and y of 6 must agree with the translations in "bonePose" below.
    json << R"({"name": "padded", "version": "5.5", "frameRate": 60, "armature": [{"type": "Armature", "name": "a",
 "bone": [{"name": "root"}, {"name": "left", "parent": "root", "transform": {"x": 4}},
          {"name": "right", "parent": "root", "transform": {"y": 6}}],
 "slot": [{"name": "pad", "parent": "root"}, {"name": "probe", "parent": "root"}],
 "skin": [{"name": "", "slot": [
  {"name": "pad", "display": [{"type": "mesh", "name": "red", "vertices": [)"
         << big.str() << R"(], "uvs": [)" << uvs.str() << R"(], "triangles": [0, 1, 2]}]},
  {"name": "probe", "display": [{"type": "mesh", "name": "green",
    "vertices": [-8, -8, 8, -8, 8, 8, -8, 8], "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 0, 2, 3])";
    if (weighted) {
        // Each vertex reads as a bone count of 2 followed by two pairs of bone index and weight,
        // (1, 0.5) and (2, 0.5). "slotPose" is the identity, and "bonePose" gives a bone index and
        // its matrix, twice.
        json << R"(, "weights": [2, 1, 0.5, 2, 0.5, 2, 1, 0.5, 2, 0.5, 2, 1, 0.5, 2, 0.5, 2, 1, 0.5, 2, 0.5],
    "slotPose": [1, 0, 0, 1, 0, 0], "bonePose": [1, 1, 0, 0, 1, 4, 0, 2, 1, 0, 0, 1, 0, 6])";
    }
    // Both deformation frames move every vertex by (1, 2), so the offset is the same at whatever
    // time the animation has reached and the expected positions need no interpolation.
    json << R"(}]}]}],
 "animation": [{"name": "push", "duration": 2, "playTimes": 0, "ffd": [{"name": "green", "slot": "probe", "frame": [
   {"duration": 2, "vertices": [1, 2, 1, 2, 1, 2, 1, 2]}, {"duration": 0, "vertices": [1, 2, 1, 2, 1, 2, 1, 2]}]}]}]}]})";
    return json.str();
}

TEST_F(SlotTest, FloatOffsetsStoredNegativeAddressPast32767InEveryReader) {
    struct Case {
        const char* name;
        bool weighted;
        bool deformed;
        // Expected vertex 0 (x, y) in the slot's local array.
        float x;
        float y;
    };
    const Case cases[] = {
        {"mesh frame", false, false, -8, 8},
        {"unweighted deformation", false, true, -7, 6},
        // Half of (-12 + 1 + 4, -8 + 2) and half of (-8 + 1, -14 + 2 + 6), y negated.
        {"weighted deformation", true, true, -7, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a data name of its own, such as "padded-wd", because the three skeletons
        // are loaded into one factory.
        const std::string name = std::string("padded-") + (c.weighted ? "w" : "u") + (c.deformed ? "d" : "");
        load(name, paddedMeshJson(8200, c.weighted), kFlatAtlas);
        dragonBones::KiteArmatureDisplay* display = build("a", name);
        if (c.deformed) display->getAnimation()->play("push");
        advance();
        advance();
        KiteSlot* probe = slotOf(display, 1);
        const dragonBones::VerticesData* vertices = probe->_deformVertices->verticesData;
        ASSERT_NE(vertices, nullptr);
        const auto& ints = vertices->data->intArray;
        // A weighted mesh keeps its float offset in the second integer of its weight record, an
        // unweighted one in the third integer of its mesh record. An offset of 32,800 would be
        // stored as 32,800 - 65,536 = -32,736.
        const int stored = vertices->weight != nullptr ? ints[vertices->weight->offset + 1] : ints[vertices->offset + 2];
        // This guards the test itself: if the padding no longer pushed the offset past the limit,
        // the checks below would pass without reaching the wrapped case.
        EXPECT_LT(stored, 0) << "the probe's float offset does not wrap";
        ASSERT_EQ(probe->getVertexCount(), 4u);
        EXPECT_NEAR(probe->getLocalVertices()[0].x, c.x, 1e-4);
        EXPECT_NEAR(probe->getLocalVertices()[0].y, c.y, 1e-4);
    }
}

TEST_F(SlotTest, MeshDataOutsideTheArraysKeepsThePreviousVerticesWithOneLogLine) {
    load("padded", paddedMeshJson(4, false), kFlatAtlas);
    dragonBones::KiteArmatureDisplay* display = build("a", "padded");
    advance();
    KiteSlot* probe = slotOf(display, 1);
    ASSERT_EQ(probe->getVertexCount(), 4u);
    const float before = probe->getLocalVertices()[2].x;
    // The integers are shared skeleton data reached through a const pointer, so the cast is needed
    // to damage one of them, and each change has to be undone.
    auto& ints = const_cast<dragonBones::DragonBonesData*>(probe->_deformVertices->verticesData->data)->intArray;
    // The mesh record starts here. The cases use its field 0 for the vertex count, field 1 for the
    // triangle count and field 4 for the first triangle index.
    const unsigned int offset = probe->_deformVertices->verticesData->offset;
    struct Case {
        const char* name;
        size_t field;
        int16_t value;
    };
    // 30,000 vertices would need 60,000 coordinates and 30,000 triangles 90,000 indices, while the
    // skeleton holds two tiny meshes. Index 9 is out of range because the probe's vertices are 0
    // to 3.
    const Case cases[] = {{"vertex count past the floats", 0, 30000},
                          {"triangle count past the integers", 1, 30000},
                          {"a triangle index past the vertices", 4, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t kept = ints[offset + c.field];
        ints[offset + c.field] = c.value;
        // The capture starts right before the rebuild, so the line counted below comes from that
        // one call.
        renderer::test::CapturedLog log;
        probe->rebuildFrame();
        const std::string text = log.text();
        // The good value goes back before the checks, so the next case again has a single damaged
        // field.
        ints[offset + c.field] = kept;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(probe->getVertexCount(), 4u);
        EXPECT_EQ(probe->getIndexCount(), 6u);
        EXPECT_EQ(probe->getLocalVertices()[2].x, before);
    }
}

TEST_F(SlotTest, AMeshWithMoreVerticesThanTheSlotHoldsIsNotDeformed) {
    load("padded", paddedMeshJson(4, false), kFlatAtlas);
    dragonBones::KiteArmatureDisplay* display = build("a", "padded");
    advance();
    KiteSlot* probe = slotOf(display, 1);
    // The slot now has room for 3 vertices while its mesh data still describes 4, so deforming
    // would write past the array.
    probe->reserveTriangles(3, 3);
    probe->deformMesh();
    // The bounds still show the starting values that no vertex has narrowed, which tells that the
    // deformation gave up before it handled a vertex.
    EXPECT_EQ(probe->getBoundsRect().x, 999999);
    EXPECT_EQ(probe->getBoundsRect().width, -999999);
}

TEST_F(SlotTest, ASlotWithoutDisplayKeepsItsArrays) {
    load("flat", skeletonJson("flat", {{"a", {{"red"}}}}), kFlatAtlas);
    dragonBones::KiteArmatureDisplay* display = build("a", "flat");
    advance();
    KiteSlot* slot = slotOf(display, 0);
    // An index of -1 selects no display. The arrays are then sized by hand so that there is
    // something to keep.
    slot->_displayIndex = -1;
    slot->reserveTriangles(4, 6);
    // 42 is a marker no quad of this 16 pixel image would produce, so a rebuilt corner could not
    // pass for it.
    slot->getLocalVertices()[1].x = 42;
    slot->rebuildFrame();
    EXPECT_EQ(slot->getLocalVertices()[1].x, 42);
}

TEST_F(SlotTest, AParentSlotsNewMatrixMarksItsChildArmatureDirty) {
    load("nest", skeletonJson("nest", {{"outer", {{"", 5, 7, "normal", 100, "inner"}}}, {"inner", {{"red", 1, 2}}}}),
         kFlatAtlas);
    dragonBones::KiteArmatureDisplay* display = build("outer", "nest");
    advance();
    KiteSlot* holder = slotOf(display, 0);
    ASSERT_NE(holder->getChildArmature(), nullptr);
    auto* inner = static_cast<KiteSlot*>(holder->getChildArmature()->getSlots().at(0));
    // Updating the inner slot first clears its dirty flag; otherwise the last check could pass
    // without the parent having done anything.
    inner->updateWorldMatrix();
    EXPECT_FALSE(inner->isWorldMatrixDirty());
    // The holder's x, the inner bone's x and the image's centred pivot.
    EXPECT_NEAR(inner->getWorldMatrix().m[12], 5 + 1 - 8, 1e-4);
    // Nothing has moved, so the holder is marked by hand to make its next update compute a matrix
    // and pass the news down to the child armature.
    holder->markWorldMatrixDirty();
    holder->updateWorldMatrix();
    EXPECT_TRUE(inner->isWorldMatrixDirty());
}

}  // namespace
}  // namespace dbtest
}  // namespace kite
