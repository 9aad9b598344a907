/*
 * Checks how quads become vertices and indices, how they spread over the pages of a mesh buffer,
 * and how a group gathers them by texture. The helpers copy an item's vertices and indices out of
 * its CPU buffers, or map a GL index buffer to see what was uploaded. The CPU buffers show just
 * the page being filled, so an earlier page is checked through GL.
 */
#include "tests/renderer/gfx/GfxTestSupport.h"

#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/IndexBuffer.h"
#include "text-and-canvas/label/TextRenderGroup.h"

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

namespace kite {
namespace {

// Must match the item's vertex bytes exactly, since they are copied straight in: four floats and
// four colour bytes, 20 in all.
struct Vertex {
    float x, y, u, v;
    uint8_t colour[4];
};

std::vector<Vertex> verticesOf(TextRenderGroupItem& item) {
    middleware::IOBuffer& vb = item.getMeshBuffer().getVB();
    // The position counts bytes written, so one quad leaves 80 and gives 4 vertices.
    std::vector<Vertex> vertices(vb.getCurPos() / sizeof(Vertex));
    memcpy(vertices.data(), vb.getBuffer(), vertices.size() * sizeof(Vertex));
    return vertices;
}

std::vector<uint16_t> indicesOf(TextRenderGroupItem& item) {
    middleware::IOBuffer& ib = item.getMeshBuffer().getIB();
    std::vector<uint16_t> indices(ib.getCurPos() / 2);
    memcpy(indices.data(), ib.getBuffer(), indices.size() * 2);
    return indices;
}

// What GL holds in an index buffer.
std::vector<uint16_t> uploadedIndices(renderer::IndexBuffer* buffer, size_t count) {
    // Binding through the cache keeps its record of the bound buffer true for later draws.
    renderer::glStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->getHandle());
    const void* mapped = glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(count * 2), GL_MAP_READ_BIT);
    std::vector<uint16_t> indices(count);
    // If mapping fails the result stays all zeros, which the comparisons in the tests reject.
    if (mapped != nullptr) memcpy(indices.data(), mapped, count * 2);
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    return indices;
}

using TextRenderGroupTest = renderer::test::GfxTest;

TEST_F(TextRenderGroupTest, QuadCornersCarryTextureCornersAndColour) {
    TextRenderGroupItem item(nullptr);
    item.addQuad(Rect(10, 20, 30, 40), Rect(0.25f, 0.5f, 0.125f, 0.25f), Color4B(1, 2, 3, 4), false);
    const std::vector<Vertex> v = verticesOf(item);
    ASSERT_EQ(v.size(), 4u);
    // The order is top left, top right, bottom left, bottom right. With y upwards the top is 20 +
    // 40 = 60, while v grows downwards from 0.5 to 0.5 + 0.25 = 0.75.
    const float expected[4][4] = {{10, 60, 0.25f, 0.5f}, {40, 60, 0.375f, 0.5f}, {10, 20, 0.25f, 0.75f},
                                  {40, 20, 0.375f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]);
        EXPECT_EQ(v[i].y, expected[i][1]);
        EXPECT_EQ(v[i].u, expected[i][2]);
        EXPECT_EQ(v[i].v, expected[i][3]);
        EXPECT_EQ(std::vector<uint8_t>(v[i].colour, v[i].colour + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    }
    EXPECT_EQ(item.getQuadCount(), 1);
    EXPECT_EQ(item.getDirtyFlags() & 1u, 1u);
}

TEST_F(TextRenderGroupTest, ItalicSlantsTopRightAndBottomLeft) {
    TextRenderGroupItem item(nullptr);
    item.addQuad(Rect(0, 0, 10, 20), Rect(0, 0, 1, 1), Color4B(), true);
    const std::vector<Vertex> v = verticesOf(item);
    // The shift grows with the height: 0.21255 * 20 = 4.251. The top edge moves right by it and
    // the bottom edge left by it, so all four corners move.
    const float k = 0.21255f * 20;
    EXPECT_FLOAT_EQ(v[0].x, k);
    EXPECT_FLOAT_EQ(v[1].x, 10 + k);
    EXPECT_FLOAT_EQ(v[2].x, -k);
    EXPECT_FLOAT_EQ(v[3].x, 10 - k);
}

TEST_F(TextRenderGroupTest, IndicesAreWrittenOnceForNewQuads) {
    TextRenderGroupItem item(nullptr);
    item.addQuad(Rect(0, 0, 1, 1), Rect(), Color4B(), false);
    item.addQuad(Rect(0, 0, 1, 1), Rect(), Color4B(), false);
    item.writeIndices();
    // No quad was added in between, so the second call must append nothing.
    item.writeIndices();
    EXPECT_EQ(indicesOf(item), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
    item.upload();
    EXPECT_EQ(item.getDirtyFlags(), 0u);
    EXPECT_EQ(uploadedIndices(item.getMeshBuffer().getGLIB(0), 12),
              (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
}

// 65535 vertices fill a page: the next quads go to a second page, numbered from 0 there,
// and the first page went to GL complete with its indices.
TEST_F(TextRenderGroupTest, QuadsPastAFullPageContinueOnTheNextPage) {
    TextRenderGroupItem item(nullptr);
    // 17000 quads need 68000 vertices, while a page holds at most 16383 whole quads, or 65532
    // vertices.
    const int total = 17000;
    // Each quad's x is its running number, which later tells which quad opens the second page.
    for (int i = 0; i < total; ++i) item.addQuad(Rect(float(i), 0, 1, 1), Rect(), Color4B(), false);
    const auto& pages = item.getPageRanges();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].page, 0u);
    EXPECT_EQ(pages[1].page, 1u);
    EXPECT_EQ(pages[0].quads + pages[1].quads, total);
    EXPECT_LE(pages[0].quads * 4, 65535);
    EXPECT_EQ(item.getQuadCount(), total);
    const std::vector<Vertex> second = verticesOf(item);
    ASSERT_EQ(second.size(), size_t(pages[1].quads) * 4);
    EXPECT_EQ(second[0].x, float(pages[0].quads));  // the first quad after the turn
    item.upload();
    const std::vector<uint16_t> secondIndices = indicesOf(item);
    ASSERT_EQ(secondIndices.size(), size_t(pages[1].quads) * 6);
    EXPECT_EQ(secondIndices[0], 0);
    const size_t firstCount = size_t(pages[0].quads) * 6;
    const std::vector<uint16_t> first = uploadedIndices(item.getMeshBuffer().getGLIB(0), firstCount);
    // A quad's six indices end with its third corner, hence 4 times the last quad's number plus 2.
    EXPECT_EQ(first[firstCount - 1], uint16_t(4 * (pages[0].quads - 1) + 2));
    EXPECT_EQ(first[6], 4);
}

TEST_F(TextRenderGroupTest, ItemsKeepTheOrderTheirPagesWereFirstUsed) {
    // Made-up addresses that serve only as keys and must not be dereferenced. They are out of
    // ascending order, so sorting by address would fail the test.
    renderer::Texture2D* pages[3] = {reinterpret_cast<renderer::Texture2D*>(0x3000),
                                     reinterpret_cast<renderer::Texture2D*>(0x1000),
                                     reinterpret_cast<renderer::Texture2D*>(0x2000)};
    TextRenderGroup group;
    // The second round returns to known textures and must add to their items, giving 2 quads each
    // and not 6 items.
    for (int round = 0; round < 2; ++round) {
        for (renderer::Texture2D* page : pages) group.addQuad(page, Rect(0, 0, 1, 1), Rect(), Color4B(), false);
    }
    ASSERT_EQ(group.getItems().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group.getItems()[i]->getTexture(), pages[i]);
        EXPECT_EQ(group.getItems()[i]->getQuadCount(), 2);
    }
    group.reset();
    EXPECT_TRUE(group.getItems().empty());
}

}  // namespace
}  // namespace kite
