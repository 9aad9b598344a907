/*
 * Checks how an InputAssembler picks its draw count, when two of them can be merged into one
 * range, and how it counts references to its buffers. The fixture's buffers belong to the test's
 * pool, which holds one reference to each, so the expected reference counts start from 1.
 */
#include "GfxTestSupport.h"

#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/InputAssembler.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

#include <gtest/gtest.h>

namespace kite {
namespace renderer {
namespace {

class InputAssemblerTest : public test::GfxTest {
protected:
    void SetUp() override {
        test::GfxTest::SetUp();
        // No data is needed, only sizes. 30 and 12 differ so that a count shows which buffer it
        // came from.
        vertices = VertexBuffer::create(device, VertexFormat::PosUvColor, GL_STATIC_DRAW, nullptr, 0, 30);
        indices = IndexBuffer::create(device, GL_UNSIGNED_SHORT, GL_STATIC_DRAW, nullptr, 0, 12);
    }
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
};

TEST_F(InputAssemblerTest, PrimitiveCountFallsBackToTheBuffers) {
    InputAssembler assembler;
    EXPECT_EQ(assembler.getPrimitiveCount(), 0u);
    assembler.setVertexBuffer(vertices);
    EXPECT_EQ(assembler.getPrimitiveCount(), 30u);
    assembler.setIndexBuffer(indices);
    // An index buffer takes precedence over the vertex buffer, and an explicit count of 6 then
    // takes precedence over both.
    EXPECT_EQ(assembler.getPrimitiveCount(), 12u);
    assembler.setCount(6);
    EXPECT_EQ(assembler.getPrimitiveCount(), 6u);
}

TEST_F(InputAssemblerTest, MergesOnlyARangeThatContinuesThisOne) {
    InputAssembler first;
    first.setVertexBuffer(vertices);
    first.setIndexBuffer(indices);
    first.setCount(6);
    InputAssembler next = first;
    // The first range covers indices 0 to 5, so one starting at 6 continues it, while 7 would
    // leave a gap.
    next.setStart(6);
    EXPECT_TRUE(first.isMergeable(next));
    next.setStart(7);
    EXPECT_FALSE(first.isMergeable(next));
    next.setStart(6);
    next.setIndexBuffer(nullptr);
    EXPECT_FALSE(first.isMergeable(next));
}

TEST_F(InputAssemblerTest, HoldsReferencesToItsBuffers) {
    {
        InputAssembler assembler;
        assembler.setVertexBuffer(vertices);
        // Setting the same buffer again must not add a reference: the pool's and the assembler's
        // make 2.
        assembler.setVertexBuffer(vertices);
        EXPECT_EQ(vertices->referenceCount(), 2);
        InputAssembler copy;
        copy = assembler;
        EXPECT_EQ(vertices->referenceCount(), 3);
        copy.clear();
        EXPECT_EQ(vertices->referenceCount(), 2);
        EXPECT_EQ(copy.getVertexBuffer(), nullptr);
        // -1 stands for no explicit count, which brings back the fallback to the buffers.
        EXPECT_EQ(copy.getCount(), -1);
        EXPECT_EQ(copy.getPrimitiveType(), static_cast<uint32_t>(GL_TRIANGLES));
    }
    EXPECT_EQ(vertices->referenceCount(), 1);
}

TEST_F(InputAssemblerTest, SettingTheOnlyReferenceAgainKeepsItAlive) {
    auto* own = new VertexBuffer();
    own->init(device, VertexFormat::PosUvColor, GL_STATIC_DRAW, nullptr, 0, 1);
    InputAssembler assembler;
    assembler.setVertexBuffer(own);
    own->release();  // the assembler holds the last reference
    // If the setter released the old buffer before retaining the new one, the count would reach 0
    // here and the buffer would be destroyed while being set.
    assembler.setVertexBuffer(own);
    EXPECT_EQ(own->referenceCount(), 1);
    EXPECT_EQ(assembler.getVertexBuffer()->getCount(), 1u);
}

}  // namespace
}  // namespace renderer
}  // namespace kite
