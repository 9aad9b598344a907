/*
 * Checks that the GL state cache sends a call on only when it changes something the cache tracks,
 * and that the cache forgets what may no longer hold. The tests call the cache, then compare
 * either the GL calls logged by a GLCallRecorder or the cache's own getters with what is expected.
 * A recorder logs calls made after its construction, so a test that needs an earlier state sets it
 * up first. The fixture adds two buffer names to the fresh device and the reset cache.
 */
#include "GfxTestSupport.h"

#include "renderer/gfx/GLCallRecorder.h"
#include "renderer/gfx/GLStateCache.h"
#include "tests/support/PeakResidentMemory.h"

#include <gmock/gmock.h>

namespace kite {
namespace renderer {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace cache = glStateCache;

// The two names come straight from GL, so the cache first hears of them when a test binds them.
// They are deleted through the cache, before the base TearDown destroys the device, so that no
// binding of a deleted name stays behind in it.
class GLStateCacheTest : public test::GfxTest {
protected:
    void SetUp() override {
        test::GfxTest::SetUp();
        gl.GenBuffers(2, buffers);
    }
    void TearDown() override {
        cache::deleteBuffers(2, buffers);
        test::GfxTest::TearDown();
    }
    GLuint buffers[2] = {};
};

TEST_F(GLStateCacheTest, DropsRebindsOfTheBoundBuffer) {
    GLCallRecorder recorder;
    cache::bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    cache::bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    cache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[0]);
    cache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[0]);
    // Four binds make two calls, one for each target: the same name on the other target is still a
    // change.
    EXPECT_EQ(recorder.countNamed("BindBuffer"), 2u);
    EXPECT_EQ(cache::getBoundArrayBuffer(), static_cast<int32_t>(buffers[0]));
    EXPECT_EQ(cache::getBoundElementArrayBuffer(), static_cast<int32_t>(buffers[0]));
}

// The device made the render state known; a repeat is dropped, a change sent, and a
// value GL refuses reaches GL every time (its error stays script's to see).
TEST_F(GLStateCacheTest, RenderStateRepeatsAreDroppedButRefusedValuesAlwaysReachGL) {
    GLCallRecorder recorder;
    // Dropped, because the device has already set GL_LESS; GL_LEQUAL differs and goes out as 515.
    // The stencil, blend, GL_BACK and GL_BLEND calls below also repeat known values, so they leave
    // no trace in the log.
    cache::depthFunc(GL_LESS);
    cache::depthFunc(GL_LEQUAL);
    cache::stencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, 0xFF);
    cache::stencilFunc(GL_ALWAYS, 0, 0xFF);
    cache::blendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    cache::cullFace(GL_BACK);
    cache::cullFace(GL_NONE);
    cache::cullFace(GL_NONE);
    cache::disable(GL_BLEND);
    // Both calls are expected in the log: this capability is passed through, not remembered.
    cache::enable(GL_DITHER);
    cache::enable(GL_DITHER);
    EXPECT_THAT(recorder.calls(), ElementsAre("DepthFunc(515)", "CullFace(0)", "CullFace(0)", "Enable(3024)",
                                              "Enable(3024)"));
    // Two refused calls leave a single error, since GL holds the flag until it is read. Reading it
    // here also clears it.
    EXPECT_EQ(gl.GetError(), GLenum(GL_INVALID_ENUM));
    recorder.clear();
    cache::cullFace(GL_BACK);  // GL still holds it, but the cache no longer knows
    EXPECT_THAT(recorder.calls(), ElementsAre("CullFace(1029)"));
}

TEST_F(GLStateCacheTest, OtherTargetsAreNeverCached) {
    GLCallRecorder recorder;
    cache::bindBuffer(GL_COPY_READ_BUFFER, buffers[0]);
    cache::bindBuffer(GL_COPY_READ_BUFFER, buffers[0]);
    EXPECT_EQ(recorder.countNamed("BindBuffer"), 2u);
}

TEST_F(GLStateCacheTest, DeletingTheBoundBufferForgetsIt) {
    GLuint doomed = 0;
    gl.GenBuffers(1, &doomed);
    cache::bindBuffer(GL_ARRAY_BUFFER, doomed);
    cache::deleteBuffers(1, &doomed);
    // -1 means unknown, which differs from 0, no buffer bound. If the cache kept the old name, the
    // bind below would pass for a repeat and be dropped, although deleting the buffer had unbound
    // it in GL.
    EXPECT_EQ(cache::getBoundArrayBuffer(), -1);
    GLCallRecorder recorder;
    cache::bindBuffer(GL_ARRAY_BUFFER, doomed);
    EXPECT_EQ(recorder.countNamed("BindBuffer"), 1u);
}

// Names only grow where a game makes and deletes buffers every frame; what the cache
// keeps must follow the buffers that exist, not the largest name seen.
TEST_F(GLStateCacheTest, RecordOfABufferIsAsSmallWhateverItsName) {
    const GLuint largeName = 8000000;  // a record per smaller name would take hundreds of MB
    const uint64_t before = kite::testing::PeakResidentMemory::currentBytes();
    // The peak is reset before the buffer calls and compared after them, so memory taken and freed
    // again in between still counts.
    if (!kite::testing::PeakResidentMemory::reset()) GTEST_SKIP() << "the peak resident size cannot be reset here";
    // GL ES accepts a name that GenBuffers never returned, so the test can pick a large one
    // directly.
    cache::bindBuffer(GL_ARRAY_BUFFER, largeName);
    cache::bufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STATIC_DRAW, cache::IndexCopy::NONE);
    EXPECT_EQ(cache::getBufferSize(largeName), 16);
    cache::deleteBuffers(1, &largeName);
    EXPECT_EQ(cache::getBufferSize(largeName), -1);
    // 32 MB over 8,000,000 names is about 4 bytes a name, so a table indexed by name would fail
    // even with 8-byte entries (64 MB).
    EXPECT_LT(kite::testing::PeakResidentMemory::growthAbove(before), 32u * 1024 * 1024);
}

TEST_F(GLStateCacheTest, ResetForgetsBindingsSoZeroIsBoundAgain) {
    cache::bindBuffer(GL_ARRAY_BUFFER, 0);
    // From here the binding is unknown rather than 0, so binding 0 has to reach GL again.
    cache::reset();
    GLCallRecorder recorder;
    cache::bindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_THAT(recorder.calls(), ElementsAre(GLCallRecorder::format("BindBuffer", GL_ARRAY_BUFFER, 0u)));
}

TEST_F(GLStateCacheTest, UnpackAlignmentIsSentOnlyWhenItChanges) {
    GLCallRecorder recorder;
    cache::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    cache::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EXPECT_EQ(recorder.countNamed("PixelStorei"), 1u);
    cache::reset();
    cache::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EXPECT_EQ(recorder.countNamed("PixelStorei"), 2u);
    // These parameters belong to WebGL and GL ES would refuse them, so they stay in the cache and
    // the count remains 2.
    cache::pixelStorei(cache::kUnpackFlipYWebGL, 1);
    cache::pixelStorei(cache::kUnpackColorspaceConversionWebGL, 0);
    EXPECT_EQ(recorder.countNamed("PixelStorei"), 2u);
    // The pack alignment is not cached, so the repeat goes out too: 2 + 2 = 4.
    cache::pixelStorei(GL_PACK_ALIGNMENT, 4);
    cache::pixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(recorder.countNamed("PixelStorei"), 4u);
}

TEST_F(GLStateCacheTest, AttributeEnablesAreSentOnlyOnChange) {
    GLCallRecorder recorder;
    // The fixture starts with the attributes disabled, so the first enable is a real change.
    cache::enableVertexAttribArray(3);
    cache::enableVertexAttribArray(3);
    cache::disableVertexAttribArray(3);
    cache::disableVertexAttribArray(3);
    EXPECT_THAT(recorder.calls(), ElementsAre("EnableVertexAttribArray(3)", "DisableVertexAttribArray(3)"));
}

TEST_F(GLStateCacheTest, AttributeIndicesAbove15AreIgnored) {
    GLCallRecorder recorder;
    cache::enableVertexAttribArray(16);
    cache::disableVertexAttribArray(16);
    cache::vertexAttribPointer(16, 2, GL_FLOAT, GL_FALSE, 8, 0);
    // Index 16 is one past the last one kept. As nothing reaches GL, GL raises no error for it
    // either.
    EXPECT_THAT(recorder.calls(), IsEmpty());
    EXPECT_EQ(cache::getEnabledVertexAttribPointer(16), nullptr);
}

TEST_F(GLStateCacheTest, RecordsPointersOfEnabledAttributes) {
    cache::bindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    cache::enableVertexAttribArray(3);
    // The record takes the array buffer bound at this moment, so the bind has to come first. The
    // last argument is a byte offset into that buffer.
    cache::vertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, 20, 16);
    const cache::VertexAttributeRecord* record = cache::getEnabledVertexAttribPointer(3);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->buffer, buffers[1]);
    EXPECT_EQ(record->size, 4);
    EXPECT_TRUE(record->normalized);
    EXPECT_EQ(record->stride, 20);
    EXPECT_EQ(record->pointer, 16u);
    cache::disableVertexAttribArray(3);
    EXPECT_EQ(cache::getEnabledVertexAttribPointer(3), nullptr);
}

TEST_F(GLStateCacheTest, BoundVertexStrideCountsEnabledAttributesOfTheBoundBuffer) {
    cache::bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    cache::enableVertexAttribArray(0);
    cache::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 20, 0);
    cache::enableVertexAttribArray(1);
    cache::vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 20, 16);
    cache::enableVertexAttribArray(2);
    cache::vertexAttribPointer(2, 3, GL_SHORT, GL_FALSE, 20, 8);
    cache::enableVertexAttribArray(3);
    cache::vertexAttribPointer(3, 2, GL_HALF_FLOAT, GL_FALSE, 20, 0);
    cache::enableVertexAttribArray(6);
    cache::vertexAttribPointer(6, 1, GL_UNSIGNED_INT, GL_FALSE, 20, 0);
    cache::vertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 16, 0);  // never enabled
    cache::bindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    cache::enableVertexAttribArray(5);
    cache::vertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, 16, 0);  // another buffer
    // The sum covers the buffer bound now, so the first one has to be bound again.
    cache::bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // The sum adds the attributes' own sizes and ignores the stride of 20: 2 floats are 8 bytes, 4
    // bytes are 4, 3 shorts are 6, 2 half floats are 4 and 1 unsigned int is 4, together 26.
    // Attributes 4 and 5 would each have added 16.
    EXPECT_EQ(cache::getBoundVertexStride(), 8u + 4u + 6u + 4u + 4u);
    for (GLuint i : {0u, 1u, 2u, 3u, 5u, 6u}) cache::disableVertexAttribArray(i);
}

TEST_F(GLStateCacheTest, RemembersTexturesPerActiveUnit) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    cache::activeTexture(GL_TEXTURE0 + 5);
    cache::bindTexture(GL_TEXTURE_2D, texture);
    cache::activeTexture(GL_TEXTURE0 + 40);  // not a unit the cache has: not remembered
    cache::bindTexture(GL_TEXTURE_2D, 0);
    // Unit 5 is still the active one for the cache, so the bind of 0 was recorded there. Had the
    // cache moved on to unit 40, unit 5 would still show the texture.
    EXPECT_EQ(cache::getBoundTexture(5).name, 0u);
    cache::activeTexture(GL_TEXTURE0 + 6);
    cache::bindTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(cache::getBoundTexture(6).name, texture);
    cache::reset();
    // Unlike the buffer bindings, the texture records survive a reset.
    EXPECT_EQ(cache::getBoundTexture(6).name, texture);
    // Unbinding through the cache before the delete keeps it from holding a dead name; unit 0 is
    // then made active again for later tests.
    cache::bindTexture(GL_TEXTURE_2D, 0);
    cache::activeTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
}

}  // namespace
}  // namespace renderer
}  // namespace kite
