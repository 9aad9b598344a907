/*
 * Exercises vertex, index, frame and render buffers against a live GL context, comparing what an
 * object reports about itself with what GL holds or was asked to do. Contents are read back by
 * mapping the store, calls are seen through a GLCallRecorder, and refusals through a CapturedLog.
 * Both observers see only what happens after they are constructed, so where they stand in a test
 * decides what it proves. The bindings recorded by glStateCache are shared by all these objects,
 * which is why several tests ask the cache and GL the same question.
 */
#include "GfxTestSupport.h"

#include "renderer/gfx/GLCallRecorder.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/RenderBuffer.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

#include <gmock/gmock.h>

#include <vector>

namespace kite {
namespace renderer {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The bytes GL holds in the buffer bound at target.
std::vector<uint8_t> storeOf(GLenum target, GLuint buffer, size_t bytes) {
    // This bind goes straight to GL and glStateCache does not hear of it. The reset at the end is
    // therefore part of the read: without it the cache could drop a later bind as redundant while
    // GL has another buffer bound.
    glBindBuffer(target, buffer);
    const void* mapped = glMapBufferRange(target, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    std::vector<uint8_t> contents;
    // A failed mapping yields null and leaves the result empty, so a comparison with expected
    // bytes fails instead of reading through a null pointer.
    if (mapped) contents.assign(static_cast<const uint8_t*>(mapped), static_cast<const uint8_t*>(mapped) + bytes);
    glUnmapBuffer(target);
    glStateCache::reset();
    return contents;
}

// Counts upwards from first, wrapping past 255: sequence(3) is 1, 2, 3 and sequence(20, 100) runs
// from 100 to 119. Distinct neighbouring bytes make data written at a wrong offset show up in a
// comparison.
std::vector<uint8_t> sequence(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

class VertexBufferTest : public test::GfxTest {
protected:
    // 20 bytes per vertex.
    VertexFormat* format = VertexFormat::PosUvColor;
};

// Three vertices of 20 bytes need 60 bytes, exactly what is supplied, so the requested count and
// the data agree and the whole store can be compared.
TEST_F(VertexBufferTest, InitSizesTheStoreByTheFormat) {
    const std::vector<uint8_t> data = sequence(60);
    VertexBuffer* buffer = VertexBuffer::create(device, format, GL_DYNAMIC_DRAW, data.data(), data.size(), 3);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getBytes(), 60u);
    EXPECT_EQ(buffer->getCount(), 3u);
    EXPECT_EQ(buffer->getUsage(), GL_DYNAMIC_DRAW);
    EXPECT_EQ(buffer->getFormat(), format);
    EXPECT_EQ(storeOf(GL_ARRAY_BUFFER, buffer->getHandle(), 60), data);
}

TEST_F(VertexBufferTest, ShortFirstUploadIsNotReadPastItsEnd) {
    // Room for 4 vertices (80 bytes) but only one vertex of data.
    const std::vector<uint8_t> data = sequence(20);
    // Recording starts before create because the upload under test happens inside it.
    GLCallRecorder recorder;
    VertexBuffer* buffer = VertexBuffer::create(device, format, GL_STATIC_DRAW, data.data(), data.size(), 4);
    // Handing GL the data pointer with a size of 80 would make it read 60 bytes beyond the 20
    // supplied. The store is therefore allocated with a null pointer, and a single BufferSubData
    // then copies the bytes that exist.
    EXPECT_THAT(recorder.callsNamed("BufferData"),
                ElementsAre(GLCallRecorder::format("BufferData", GL_ARRAY_BUFFER, GLsizeiptr(80),
                                                   static_cast<const void*>(nullptr), GL_STATIC_DRAW)));
    EXPECT_EQ(recorder.countNamed("BufferSubData"), 1u);
    EXPECT_EQ(buffer->getBytes(), 80u);
    std::vector<uint8_t> store = storeOf(GL_ARRAY_BUFFER, buffer->getHandle(), 80);
    // Bytes 20 to 79 were allocated but not written, and GL leaves their contents undefined, so
    // only the first vertex is compared.
    store.resize(20);
    EXPECT_EQ(store, data);
}

// The first data to arrive goes to the second vertex, bytes 20 to 39 of a 40-byte store. An upload
// that treated the first write as a fresh start at offset 0 would lose that position. The first
// half is undefined and is left out of the comparison.
TEST_F(VertexBufferTest, FirstUploadAtAnOffsetKeepsItsPlace) {
    VertexBuffer* buffer = VertexBuffer::create(device, format, GL_STATIC_DRAW, nullptr, 0, 2);
    const std::vector<uint8_t> data = sequence(20, 100);
    buffer->update(20, data.data(), data.size());
    std::vector<uint8_t> store = storeOf(GL_ARRAY_BUFFER, buffer->getHandle(), 40);
    EXPECT_EQ(std::vector<uint8_t>(store.begin() + 20, store.end()), data);
}

// The store begins with room for one vertex, 20 bytes, and is given 100 at offset 0. It is
// reallocated to fit, and the count follows from the new size: 100 / 20 = 5.
TEST_F(VertexBufferTest, WriteAtZeroGrowsTheStore) {
    VertexBuffer* buffer = VertexBuffer::create(device, format, GL_STATIC_DRAW, nullptr, 0, 1);
    const std::vector<uint8_t> data = sequence(100);
    buffer->update(0, data.data(), data.size());
    EXPECT_EQ(buffer->getBytes(), 100u);
    EXPECT_EQ(buffer->getCount(), 5u);
    EXPECT_EQ(storeOf(GL_ARRAY_BUFFER, buffer->getHandle(), 100), data);
}

TEST_F(VertexBufferTest, WritePastTheEndAtAnOffsetIsRefused) {
    const std::vector<uint8_t> data = sequence(20);
    VertexBuffer* buffer = VertexBuffer::create(device, format, GL_STATIC_DRAW, data.data(), data.size(), 1);
    test::CapturedLog log;
    GLCallRecorder recorder;
    // The write would end at 4 + 20 = 24, beyond the 20 bytes of the store. Growing is only for
    // writes at offset 0, since a reallocation here would discard the bytes before the offset.
    buffer->update(4, data.data(), data.size());
    EXPECT_EQ(log.text(), "E/renderer (104): Failed to update vertex buffer data, bytes exceed.\n");
    // The refusal comes before any GL work: the recorder was started after create, so an empty
    // list speaks for the update alone.
    EXPECT_THAT(recorder.calls(), IsEmpty());
    EXPECT_EQ(buffer->getBytes(), 20u);
}

TEST_F(VertexBufferTest, LaterWritesThatFitUseSubData) {
    const std::vector<uint8_t> data = sequence(40);
    VertexBuffer* buffer = VertexBuffer::create(device, format, GL_STATIC_DRAW, data.data(), data.size(), 2);
    GLCallRecorder recorder;
    buffer->update(0, data.data(), 20);
    // This write ends at 20 + 20 = 40, exactly the size of the store, so the limit itself still
    // counts as fitting. Neither write may allocate again.
    buffer->update(20, data.data(), 20);
    EXPECT_EQ(recorder.countNamed("BufferData"), 0u);
    EXPECT_EQ(recorder.countNamed("BufferSubData"), 2u);
}

TEST_F(VertexBufferTest, UpdateLeavesNoArrayBufferBound) {
    const std::vector<uint8_t> data = sequence(20);
    VertexBuffer* buffer = VertexBuffer::create(device, format, GL_STATIC_DRAW, data.data(), data.size(), 1);
    buffer->update(0, data.data(), data.size());
    EXPECT_EQ(glStateCache::getBoundArrayBuffer(), 0);
    // Starts at a value GL would not report, so a query that wrote nothing cannot pass for an
    // unbound target.
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(VertexBufferTest, DestroyedBufferRefusesDataButIgnoresEmptyUpdates) {
    const std::vector<uint8_t> data = sequence(20);
    VertexBuffer* buffer = VertexBuffer::create(device, format, GL_STATIC_DRAW, data.data(), data.size(), 1);
    buffer->destroy();
    EXPECT_EQ(buffer->getHandle(), 0u);
    EXPECT_EQ(buffer->getFormat(), nullptr);
    test::CapturedLog log;
    // The empty update comes first and the log is compared whole, so the single line expected
    // below proves that this call was silent. An IndexBuffer behaves differently here and logs for
    // an empty update too.
    buffer->update(0, nullptr, 0);
    buffer->update(0, data.data(), data.size());
    EXPECT_EQ(log.text(), "E/renderer (86): The buffer is destroyed\n");
}

TEST_F(VertexBufferTest, FormatIsRetainedWhileHeld) {
    // Follows the count through the owners: 1 for the test after new, 2 once the buffer holds the
    // format, still 2 when the same format is set again, and 1 after another takes its place.
    // Setting the same format must neither leak a reference nor drop the one in use.
    auto* own = new VertexFormat({{"a_position", 2, GL_FLOAT, false}});
    VertexBuffer* buffer = VertexBuffer::create(device, own, GL_STATIC_DRAW, nullptr, 0, 0);
    EXPECT_EQ(own->referenceCount(), 2);
    buffer->setFormat(own);
    EXPECT_EQ(own->referenceCount(), 2);
    buffer->setFormat(format);
    EXPECT_EQ(own->referenceCount(), 1);
    // Gives up the test's own reference, the last one left now that the buffer holds the other
    // format.
    own->release();
}

class IndexBufferTest : public test::GfxTest {};

TEST_F(IndexBufferTest, IndexSizeFollowsTheFormat) {
    struct Case {
        uint16_t format;
        uint32_t bytesPerIndex;
    };
    // GL_FLOAT stands for a format that is no index type. Its index size is 0, so six such indices
    // ask for 6 * 0 = 0 bytes. The format streamed into the expectations tells which case failed.
    for (const Case& c : {Case{GL_UNSIGNED_BYTE, 1}, Case{GL_UNSIGNED_SHORT, 2}, Case{GL_UNSIGNED_INT, 4},
                          Case{GL_FLOAT, 0}}) {
        IndexBuffer* buffer = IndexBuffer::create(device, c.format, GL_STATIC_DRAW, nullptr, 0, 6);
        EXPECT_EQ(buffer->getBytesPerIndex(), c.bytesPerIndex) << c.format;
        EXPECT_EQ(buffer->getBytes(), 6 * c.bytesPerIndex) << c.format;
    }
}

TEST_F(IndexBufferTest, ShortFirstUploadIsNotReadPastItsEnd) {
    const std::vector<uint16_t> indices = {0, 1, 2};
    GLCallRecorder recorder;
    // Twelve 16-bit indices need 24 bytes but only 6 are supplied. As with vertex buffers, the
    // store is allocated from a null pointer so that GL does not read 18 bytes past the vector.
    IndexBuffer* buffer = IndexBuffer::create(device, GL_UNSIGNED_SHORT, GL_STATIC_DRAW, indices.data(), 6, 12);
    EXPECT_THAT(recorder.callsNamed("BufferData"),
                ElementsAre(GLCallRecorder::format("BufferData", GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(24),
                                                   static_cast<const void*>(nullptr), GL_STATIC_DRAW)));
    EXPECT_EQ(buffer->getCount(), 12u);
}

TEST_F(IndexBufferTest, WriteAtZeroGrowsAndRecountsButElsewhereIsRefused) {
    const std::vector<uint8_t> data = sequence(16);
    IndexBuffer* buffer = IndexBuffer::create(device, GL_UNSIGNED_SHORT, GL_STATIC_DRAW, data.data(), 4, 2);
    // A write at offset 0 may enlarge the store: 4 bytes become 16, and the count is worked out
    // again as 16 / 2 = 8.
    buffer->update(0, data.data(), 16);
    EXPECT_EQ(buffer->getBytes(), 16u);
    EXPECT_EQ(buffer->getCount(), 8u);
    test::CapturedLog log;
    // Ends at 4 + 16 = 20, beyond the 16 bytes now held, and is refused because it does not start
    // at 0. Size and contents stay as the previous update left them.
    buffer->update(4, data.data(), 16);
    EXPECT_EQ(log.text(), "E/renderer (97): Failed to update index buffer data, bytes exceed.\n");
    EXPECT_EQ(buffer->getBytes(), 16u);
}

// The renderer draws from its index buffers itself: the cache keeps their size but no copy
// of what they hold, whether made whole or written in part.
TEST_F(IndexBufferTest, UploadsLeaveTheCacheNoCopyOfTheIndices) {
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
    IndexBuffer* whole = IndexBuffer::create(device, GL_UNSIGNED_SHORT, GL_STATIC_DRAW, indices.data(), 12, 6);
    // Both buffers end up with 12 bytes by different routes: whole receives them at creation,
    // partly receives 6 then and the other 6 from the update at offset 6. The loop expects the
    // same record in the cache for both.
    IndexBuffer* partly = IndexBuffer::create(device, GL_UNSIGNED_SHORT, GL_STATIC_DRAW, indices.data(), 6, 6);
    partly->update(6, indices.data(), 6);
    for (IndexBuffer* buffer : {whole, partly}) {
        EXPECT_EQ(glStateCache::getBufferSize(buffer->getHandle()), 12);
        EXPECT_EQ(glStateCache::getElementBytes(buffer->getHandle()), nullptr);
    }
}

TEST_F(IndexBufferTest, UnknownFormatAllocatesWhatIsGivenWithNoIndices) {
    const std::vector<uint8_t> data = sequence(10);
    // With an index size of 0 the requested count of 4 asks for no bytes, so the 10 bytes supplied
    // set the size of the store. The count is 0, as no number of indices can be derived from a
    // size of 0.
    IndexBuffer* buffer = IndexBuffer::create(device, GL_FLOAT, GL_STATIC_DRAW, data.data(), data.size(), 4);
    EXPECT_EQ(buffer->getBytes(), 10u);
    EXPECT_EQ(buffer->getCount(), 0u);
}

TEST_F(IndexBufferTest, DestroyedBufferLogsEvenWithoutData) {
    IndexBuffer* buffer = IndexBuffer::create(device, GL_UNSIGNED_SHORT, GL_STATIC_DRAW, nullptr, 0, 3);
    buffer->destroy();
    test::CapturedLog log;
    // Destruction is reported before the missing data is considered, unlike in VertexBuffer, where
    // an empty update of a destroyed buffer says nothing.
    buffer->update(0, nullptr, 0);
    EXPECT_EQ(log.text(), "E/renderer (85): The buffer is destroyed\n");
}

TEST_F(IndexBufferTest, UpdateRebindsTheIndexBufferOfTheDrawState) {
    const std::vector<uint16_t> indices = {0, 1, 2};
    IndexBuffer* drawn = IndexBuffer::create(device, GL_UNSIGNED_SHORT, GL_STATIC_DRAW, indices.data(), 6, 3);
    IndexBuffer* other = IndexBuffer::create(device, GL_UNSIGNED_SHORT, GL_STATIC_DRAW, indices.data(), 6, 3);
    // Creating two index buffers with data has already bound both of them for their uploads, so
    // this also shows that an upload with no draw behind it ends with nothing bound.
    EXPECT_EQ(glStateCache::getBoundElementArrayBuffer(), 0);  // no draw yet

    test::OffscreenTarget target(device, 4, 4);
    device->setFrameBuffer(target.frameBuffer());
    Program* program = test::makeProgram(device, test::kColorVertexShader, test::kColorFragmentShader);
    // The vertices have no data and so undefined contents. That is enough here, because the draw
    // serves only to make drawn the index buffer of the draw state; no pixel is examined.
    VertexBuffer* vertices = VertexBuffer::create(device, VertexFormat::PosUvColor, GL_STATIC_DRAW, nullptr, 0, 3);
    device->setVertexBuffer(0, vertices);
    device->setIndexBuffer(drawn);
    device->setProgram(program);
    device->draw(0, 3);

    // Writing to other has to bind it at the element array target, the same binding an indexed
    // draw reads from. Unless drawn is bound again afterwards, a draw that skips the bind as
    // unchanged would take its indices from other.
    other->update(0, indices.data(), 6);
    EXPECT_EQ(glStateCache::getBoundElementArrayBuffer(), static_cast<int32_t>(drawn->getHandle()));
    GLint bound = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(drawn->getHandle()));
}

class FrameAndRenderBufferTest : public test::GfxTest {};

TEST_F(FrameAndRenderBufferTest, ColorBufferAtAnIndexLeavesNullsBeforeIt) {
    FrameBuffer frameBuffer;
    frameBuffer.init(device, 8, 8);
    RenderBuffer* colour = RenderBuffer::create(device, GL_RGBA8, 8, 8);
    // Placing one buffer at index 2 makes the list three long, with nulls at 0 and 1, so positions
    // in the list keep matching attachment indices. The second reference on the buffer is the
    // frame buffer's and goes away with destroy.
    frameBuffer.setColorBuffer(colour, 2);
    EXPECT_THAT(frameBuffer.getColorBuffers(), ElementsAre(nullptr, nullptr, colour));
    EXPECT_EQ(colour->referenceCount(), 2);
    frameBuffer.destroy();
    EXPECT_EQ(colour->referenceCount(), 1);
    EXPECT_THAT(frameBuffer.getColorBuffers(), IsEmpty());
    EXPECT_EQ(frameBuffer.getHandle(), 0u);
}

TEST_F(FrameAndRenderBufferTest, ReplacingAttachmentsMovesTheReferences) {
    FrameBuffer frameBuffer;
    frameBuffer.init(device, 8, 8);
    RenderBuffer* first = RenderBuffer::create(device, GL_RGBA8, 8, 8);
    RenderBuffer* second = RenderBuffer::create(device, GL_DEPTH24_STENCIL8, 8, 8);
    frameBuffer.setColorBuffers({first, second});
    // The new list shares second with the old one. First loses its reference, while second must
    // end at 2, neither counted twice nor released for good during the exchange.
    frameBuffer.setColorBuffers({second});
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(second->referenceCount(), 2);
    frameBuffer.setDepthStencilBuffer(second);
    // Setting the same attachment again adds nothing: second stands at 3, for its creation, the
    // colour slot and the depth-stencil slot. Null then gives back only the last of these.
    frameBuffer.setDepthStencilBuffer(second);
    EXPECT_EQ(second->referenceCount(), 3);
    frameBuffer.setDepthStencilBuffer(nullptr);
    EXPECT_EQ(second->referenceCount(), 2);
}

TEST_F(FrameAndRenderBufferTest, RenderBufferStorageKeepsTheCallersBinding) {
    GLuint outer = 0;
    glGenRenderbuffers(1, &outer);
    // Stands for a binding made by a caller outside the renderer's objects. Allocating storage
    // requires binding the new render buffer, so create has to put this one back.
    glBindRenderbuffer(GL_RENDERBUFFER, outer);
    RenderBuffer* buffer = RenderBuffer::create(device, GL_RGBA8, 6, 3);
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(outer));
    buffer->update(10, 5);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer->getHandle());
    GLint width = 0;
    // The width is asked of GL and the height of the object, so update must have changed both the
    // storage and the recorded size.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(buffer->getHeight(), 5);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &outer);
}

TEST_F(FrameAndRenderBufferTest, DeletingAnUninitialisedRenderBufferSaysItIsInvalid) {
    auto* buffer = new RenderBuffer();
    char address[32];
    // The address is written out before release, because the object is gone afterwards and the
    // expected log line still has to name it.
    snprintf(address, sizeof(address), "%p", static_cast<void*>(buffer));
    test::CapturedLog log;
    // Drops the only reference, which deletes the object. As init was not called there is no GL
    // render buffer to delete, and the destructor reports that with the object's address.
    buffer->release();
    EXPECT_EQ(log.text(), std::string("E/renderer (43): The render-buffer (") + address + ") is invalid!\n");
}

}  // namespace
}  // namespace renderer
}  // namespace kite
