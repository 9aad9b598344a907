// The shared mesh buffers: one per format id, and pages that turn when either stream is
// full, so no draw's indices are overwritten.
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"

#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

#include "../renderer/gfx/GfxTestSupport.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

namespace kite {
namespace middleware {
namespace {

using renderer::test::GfxTest;

// Goes through the copy-read binding, so the index buffer binding in use stays as it is. If
// mapping fails, the result is all zeros.
std::vector<uint16_t> readIndices(renderer::IndexBuffer* buffer, size_t count) {
    std::vector<uint16_t> out(count, 0);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer->getHandle());
    const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, count * 2, GL_MAP_READ_BIT);
    if (mapped != nullptr) std::memcpy(out.data(), mapped, count * 2);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return out;
}

class MeshBufferTest : public GfxTest {
protected:
    void TearDown() override {
        // The manager goes first, so its mesh buffers are released while the base class's set-up
        // still stands.
        MiddlewareManager::destroyInstance();
        GfxTest::TearDown();
    }
};

TEST_F(MeshBufferTest, OneBufferPerFormatId) {
    MiddlewareManager* manager = MiddlewareManager::getInstance();
    MeshBuffer* five = manager->getMeshBuffer(5);
    EXPECT_EQ(manager->getMeshBuffer(5), five);
    MeshBuffer* six = manager->getMeshBuffer(6);
    EXPECT_NE(six, five);
    // Room for 65535 vertices, at 20 bytes for id 5 and 24 for id 6, which is four bytes per unit
    // of the id.
    EXPECT_EQ(five->getVB().getCapacity(), 65535u * 20);
    EXPECT_EQ(six->getVB().getCapacity(), 65535u * 24);
    EXPECT_EQ(five->getGLVB(0)->getFormat(), renderer::VertexFormat::PosUvColor);
}

TEST_F(MeshBufferTest, FullVertexStreamUploadsThePageAndContinuesInTheNext) {
    MeshBuffer buffer(5);
    IOBuffer& vb = buffer.getVB();
    // Leaves 10 bytes, so the 20-byte vertex asked for below does not fit.
    vb.move(65535 * 20 - 10);
    buffer.getIB().writeUint16(3);
    EXPECT_TRUE(vb.checkSpace(20, true));
    EXPECT_EQ(buffer.getBufferPos(), 1u);
    EXPECT_EQ(buffer.getPageCount(), 2u);
    EXPECT_EQ(buffer.getIB().getCurPos(), 0u);
    // The 3 written before the turn is found in page 0: a full vertex stream uploads the indices
    // along with it, before their position returns to 0.
    EXPECT_EQ(readIndices(buffer.getGLIB(0), 1)[0], 3);

    buffer.reset();
    EXPECT_EQ(buffer.getBufferPos(), 0u);
    EXPECT_EQ(buffer.getPageCount(), 2u);  // pages stay for the next frame
}

TEST_F(MeshBufferTest, FullIndexStreamStartsANewPageInsteadOfOverwritingIndices) {
    MeshBuffer buffer(5);
    IOBuffer& ib = buffer.getIB();
    for (uint16_t i = 0; i < 8; ++i) ib.writeUint16(i);
    buffer.getVB().move(40);
    // The move counts from the current position, 16 bytes after eight indices, and so stops 2
    // bytes short of the limit. Three more indices need 6.
    ib.move(MeshBuffer::kMaxIndexBytes - ib.getCurPos() - 2);
    EXPECT_TRUE(ib.checkSpace(6, true));
    EXPECT_EQ(buffer.getBufferPos(), 1u);
    EXPECT_EQ(buffer.getVB().getCurPos(), 0u);  // vertex numbers restart with the page
    // These land at the start of the index stream again. In the same page they would replace 0, 1
    // and 2.
    for (uint16_t i = 0; i < 3; ++i) ib.writeUint16(100);
    // The second page is not full, so nothing has uploaded it yet.
    buffer.uploadIB();
    EXPECT_EQ(readIndices(buffer.getGLIB(0), 8), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(readIndices(buffer.getGLIB(1), 3), (std::vector<uint16_t>{100, 100, 100}));
}

}  // namespace
}  // namespace middleware
}  // namespace kite
