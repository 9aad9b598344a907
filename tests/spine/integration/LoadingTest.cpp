// Loading: page textures and their sampling, the render data every region and mesh
// attachment gets, and file reads through the engine's file system.
#include "SpineTestData.h"

#include "middleware/Texture2D.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/KiteExtension.h"
#include "spine/integration/KiteTextureLoader.h"
#include "spine/integration/SpineHooks.h"
#include "spine/runtime/Atlas.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/SpineString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kite {
namespace {

using spinetest::LoadedSkeleton;
using spinetest::PageTexture;
using spinetest::SlotSpec;

// Checks what loading leaves behind: the sampling and texture reference of an atlas page, the
// vertices and indices hung on attachments as their renderer object, and the extension through
// which the runtime allocates, frees and reads files. The texture and attachment tests mostly
// build a LoadedSkeleton around a PageTexture and look into the result. Some extension tests swap
// process-wide state, the dispose hook or the extension instance, and must put it back before they
// end, because later tests run in the same process.
TEST(SpineTextureLoaderTest, FiltersAndWrapsMapToTheirGLValues) {
    struct Case {
        int value;
        uint32_t gl;
    };
    // MipMap shares the value of MipMapLinearLinear, while Unknown and the undefined 42 both fall
    // back to the value of Linear, 9729.
    const Case filters[] = {{spine::TextureFilter_Nearest, 9728},
                            {spine::TextureFilter_Linear, 9729},
                            {spine::TextureFilter_MipMap, 9987},
                            {spine::TextureFilter_MipMapNearestNearest, 9984},
                            {spine::TextureFilter_MipMapLinearNearest, 9985},
                            {spine::TextureFilter_MipMapNearestLinear, 9986},
                            {spine::TextureFilter_MipMapLinearLinear, 9987},
                            {spine::TextureFilter_Unknown, 9729},
                            {42, 9729}};
    for (const Case& c : filters) EXPECT_EQ(spine::KiteTextureLoader::glFilter(c.value), c.gl) << c.value;
    // MirroredRepeat shares Repeat's value, so a page that asks for mirroring gets plain
    // repetition.
    const Case wraps[] = {{spine::TextureWrap_ClampToEdge, 33071},
                          {spine::TextureWrap_MirroredRepeat, 10497},
                          {spine::TextureWrap_Repeat, 10497}};
    for (const Case& c : wraps) EXPECT_EQ(spine::KiteTextureLoader::glWrap(c.value), c.gl) << c.value;
}

TEST(SpineTextureLoaderTest, AResolvedPageHoldsItsTextureAndSendsItsSamplingToScript) {
    PageTexture page(nullptr, "page.png", 5);
    // Differs from the 64 in the atlas text, so the width of 128 found below must have come from
    // the texture.
    page.texture()->setPixelsWide(128);
    std::vector<uint32_t> sent;
    // Each call replaces the list, so it shows the last parameters sent.
    page.texture()->setTexParamCallback([&](int32_t index, uint32_t min, uint32_t mag, uint32_t s, uint32_t t) {
        sent = {static_cast<uint32_t>(index), min, mag, s, t};
    });
    // Filter and repeat lines lead to the numbers expected below: Linear gives min 9729,
    // MipMapNearestLinear gives mag 9986, and repeating in x alone gives s 10497 and t 33071. The
    // leading 5 is the index passed to PageTexture.
    const char* atlasText = "page.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,MipMapNearestLinear\n"
                            "repeat: x\nquad\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n"
                            "  offset: 0, 0\n  index: -1\n";
    // Taken as a base, since the count need not be 1 here; the test looks at differences.
    const int countBefore = page.texture()->referenceCount();
    {
        // Lives in its own block, so that its destruction, and the reference it gives back, can be
        // checked after the block.
        LoadedSkeleton loaded("{\"bones\":[{\"name\":\"root\"}]}", page.texture(), nullptr, atlasText);
        spine::AtlasPage& atlasPage = *loaded.atlas->getPages()[0];
        EXPECT_EQ(atlasPage.getRendererObject(), page.texture());
        EXPECT_EQ(atlasPage.width, 128);
        EXPECT_EQ(page.texture()->referenceCount(), countBefore + 1);
        EXPECT_EQ(sent, (std::vector<uint32_t>{5, 9729, 9986, 10497, 33071}));
    }
    EXPECT_EQ(page.texture()->referenceCount(), countBefore);
}

TEST(SpineTextureLoaderTest, PagesWithoutAResolvedTextureKeepNone) {
    spine::KiteTextureLoader loader;
    // A page without a texture has null as its renderer object, so unload has to accept null.
    loader.unload(nullptr);
    const std::string text = spinetest::kAtlas;
    spine::Atlas atlas(text.c_str(), static_cast<int>(text.size()), "", &loader, true);
    ASSERT_EQ(atlas.getPages().size(), 2u);
    EXPECT_EQ(atlas.getPages()[0]->getRendererObject(), nullptr);
    // The page still has a width although no texture supplied one.
    EXPECT_EQ(atlas.getPages()[0]->width, 64);
}

// Loads four slots, and attachment() finds them by their place in the list: quad is 0, turned 1,
// grid 2 and other 3. Reordering the list means changing those numbers in the tests.
class SpineAttachmentLoaderTest : public ::testing::Test {
protected:
    // Must stay declared before loaded, whose initializer calls page.texture(); members are built
    // in declaration order and destroyed in reverse.
    PageTexture page{nullptr, "page.png", 1};
    LoadedSkeleton loaded{spinetest::skeletonJson({{"quad"}, {"turned"}, {"grid"}, {"other"}}), page.texture()};
    spine::Attachment* attachment(int slot, const char* name) {
        return loaded.data->getDefaultSkin()->getAttachment(static_cast<size_t>(slot), spine::String(name));
    }
};

TEST_F(SpineAttachmentLoaderTest, RegionsGetFourVerticesWithTheirUVsAndTheQuadIndices) {
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    for (const auto& named : {std::make_pair(0, "quad"), std::make_pair(1, "turned")}) {
        auto* region = dynamic_cast<spine::RegionAttachment*>(attachment(named.first, named.second));
        ASSERT_NE(region, nullptr);
        auto* vertices = static_cast<spine::AttachmentVertices*>(region->getRendererObject());
        ASSERT_NE(vertices, nullptr);
        EXPECT_EQ(vertices->getTexture(), page.texture());
        const spine::TriangleData& triangles = *vertices->getTriangles();
        ASSERT_EQ(triangles.vertCount, 4);
        ASSERT_EQ(triangles.indexCount, 6);
        // Compares addresses, not contents: both regions point at the one shared index array
        // instead of holding copies.
        EXPECT_EQ(triangles.indices, spine::quadTriangles);
        // Two triangles, 0-1-2 and 2-3-0, which share the diagonal between corners 0 and 2.
        EXPECT_EQ(std::vector<uint16_t>(triangles.indices, triangles.indices + 6),
                  (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(triangles.vertices[i].u, region->getUVs()[2 * i]) << named.second << i;
            EXPECT_EQ(triangles.vertices[i].v, region->getUVs()[2 * i + 1]) << named.second << i;
            // Loading fills in texture coordinates but leaves alpha at 0, so the colour has to be
            // written later, before the vertex can be seen.
            EXPECT_EQ(triangles.vertices[i].a, 0);
        }
    }
}

TEST_F(SpineAttachmentLoaderTest, MeshesBorrowTheirOwnIndicesAndGetOneVertexPerPosition) {
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    auto* mesh = dynamic_cast<spine::MeshAttachment*>(attachment(2, "grid"));
    ASSERT_NE(mesh, nullptr);
    // Eight floats are four positions of x and y, hence the four vertices below.
    ASSERT_EQ(mesh->getWorldVerticesLength(), 8u);
    auto* vertices = static_cast<spine::AttachmentVertices*>(mesh->getRendererObject());
    const spine::TriangleData& triangles = *vertices->getTriangles();
    EXPECT_EQ(triangles.vertCount, 4);
    // The same address again: the indices belong to the mesh, so the render data must not free
    // them and may use them just as long as the mesh keeps that buffer.
    EXPECT_EQ(triangles.indices, mesh->getTriangles().buffer());
    EXPECT_EQ(triangles.indexCount, 6);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(triangles.vertices[i].u, mesh->getUVs()[2 * i]);
        EXPECT_EQ(triangles.vertices[i].v, mesh->getUVs()[2 * i + 1]);
    }
}

// The render data exists even here; it is its texture that is null, so code that draws has to
// check the texture and not just the renderer object.
TEST_F(SpineAttachmentLoaderTest, AttachmentsOfAPageWithoutTextureHaveNone) {
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    auto* other = dynamic_cast<spine::RegionAttachment*>(attachment(3, "other"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(static_cast<spine::AttachmentVertices*>(other->getRendererObject())->getTexture(), nullptr);
}

class SpineExtensionTest : public ::testing::Test {
protected:
    // Writes the contents unchanged, in binary mode, to a file in TMPDIR or else /tmp, and
    // remembers the path for TearDown. Two calls with the same name write the same file.
    std::string scratch(const std::string& name, const std::string& contents) {
        const char* dir = std::getenv("TMPDIR");
        const std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/kite-spine-" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(contents.data(), 1, contents.size(), file);
        std::fclose(file);
        paths.push_back(path);
        return path;
    }
    // Runs after a fatal assertion in the test body too, so the files are removed in that case as
    // well.
    void TearDown() override {
        for (const std::string& path : paths) std::remove(path.c_str());
    }
    spine::KiteExtension extension;
    std::vector<std::string> paths;
};

// An empty file reads just like one that does not exist: null bytes and a length of 0.
TEST_F(SpineExtensionTest, ReadsWholeFilesAndNothingForMissingOrEmptyOnes) {
    struct Case {
        std::string path;
        const char* expected;
    };
    const Case cases[] = {{scratch("full.txt", "skeleton"), "skeleton"},
                          {scratch("empty.txt", ""), nullptr},
                          {"/nonexistent/kite/skeleton.json", nullptr}};
    for (const Case& c : cases) {
        // Starts at a value no read gives, so the 0 expected on failure must have been written by
        // _readFile.
        int length = -1;
        char* bytes = extension._readFile(spine::String(c.path.c_str()), &length);
        if (c.expected == nullptr) {
            EXPECT_EQ(bytes, nullptr) << c.path;
            EXPECT_EQ(length, 0) << c.path;
        } else {
            ASSERT_NE(bytes, nullptr);
            // Built from the length, so the test does not rely on a terminating zero.
            EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)), c.expected);
            // The buffer belongs to the caller and is released with the C library's free.
            std::free(bytes);
        }
    }
}

// A function static, so that the hook can reach the list without capturing anything.
std::vector<void*>& disposed() {
    static std::vector<void*> addresses;
    return addresses;
}

TEST_F(SpineExtensionTest, EveryFreedOrForgottenAddressReachesTheDisposeHook) {
    spine::setObjectDisposeHook([](void* address) { disposed().push_back(address); });
    void* block = extension._alloc(16, __FILE__, __LINE__);
    int inner = 0;
    // Passes the address of a local variable, so _forget may report the address but must not free
    // it.
    extension._forget(&inner, __FILE__, __LINE__);
    extension._free(block, __FILE__, __LINE__);
    // Unset before the comparison, so nothing freed from here on is added to the list.
    spine::setObjectDisposeHook(nullptr);
    // The order is that of the calls: first the forgotten address, then the freed one.
    EXPECT_EQ(disposed(), (std::vector<void*>{&inner, block}));
}

// Records the places the runtime names with each allocation, as an embedder's extension
// that logs them would.
class PlaceRecordingExtension : public spine::KiteExtension {
public:
    // Notes the place before handing on the request. The list uses the standard allocator and not
    // this extension, so recording does not call back into _alloc.
    void* _alloc(size_t size, const char* file, int line) override {
        places.emplace_back(file);
        return KiteExtension::_alloc(size, file, line);
    }
    void _free(void* mem, const char* file, int line) override {
        places.emplace_back(file);
        KiteExtension::_free(mem, file, line);
    }
    std::vector<std::string> places;
};

TEST(SpineExtensionPlacesTest, ThePlacesOfTheRuntimesAllocationsCarryNoFolderOfTheBuildingMachine) {
    PlaceRecordingExtension recording;
    // Kept so that the instance can be put back after the recording.
    spine::SpineExtension* engines = spine::SpineExtension::getInstance();
    spine::SpineExtension::setInstance(&recording);
    {
        // Both strings die at the end of this block, while the recorder is still installed, so
        // their frees are recorded and memory it handed out returns through it.
        spine::String text("skeleton");
        spine::String copy(text);
    }
    // Restored before the assertions: a fatal one leaves the function, and the global instance
    // would then point at a destroyed local.
    spine::SpineExtension::setInstance(engines);
    ASSERT_FALSE(recording.places.empty());
    for (const std::string& place : recording.places) {
        // A path from the root would begin with a slash; the recorded one has to be relative and
        // still name the runtime's folder.
        EXPECT_NE(place.front(), '/') << place;
        EXPECT_NE(place.find("spine/runtime/"), std::string::npos) << place;
    }
}

}  // namespace
}  // namespace kite

namespace kite {
namespace {

// A class derived from KiteExtension would pass too, while a null instance fails, since the cast
// then gives null.
TEST(SpineDefaultExtensionTest, TheRuntimeAllocatesAndReadsThroughTheEnginesExtension) {
    EXPECT_NE(dynamic_cast<spine::KiteExtension*>(spine::SpineExtension::getInstance()), nullptr);
}

}  // namespace
}  // namespace kite
