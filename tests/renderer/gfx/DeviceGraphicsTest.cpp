/*
 * Watches the GL calls and log lines the device produces, to pin down which state it commits for a
 * draw, which it skips and which it refuses. The device compares a draw's description with the
 * previous draw and with what glStateCache says GL holds, and sends the difference. Tests
 * therefore often draw once to settle the state, start a recorder, describe again and look at what
 * the second draw adds. Render state, buffers and textures have to be described for every draw,
 * while uniform values stay until they are set again. A description left out is itself a change,
 * back to the default.
 */
#include "GfxTestSupport.h"

#include "renderer/gfx/GLCallRecorder.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

#include <gmock/gmock.h>

namespace kite {
namespace renderer {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds an expected entry with the recorder's own formatter, so both sides are compared as equal
// text. Casts such as GLboolean(1) and suffixes such as 0xFFu at the call sites fix the argument
// types that formatter is given.
template <typename... Args>
std::string call(const char* name, Args... args) {
    return GLCallRecorder::format(name, args...);
}

// A device drawing a quad of vertex colours into an 8 x 8 offscreen target.
class DeviceGraphicsTest : public test::GfxTest {
protected:
    // The quad covers the whole target with six vertices, so tests can also draw only its first or
    // second triangle. It is made once and reused, which lets a repeated description be identical
    // to the one before.
    void SetUp() override {
        test::GfxTest::SetUp();
        target = std::make_unique<test::OffscreenTarget>(device, 8, 8);
        device->setFrameBuffer(target->frameBuffer());
        program = test::makeProgram(device, test::kColorVertexShader, test::kColorFragmentShader);
        texturedProgram = test::makeProgram(device, test::kColorVertexShader, test::kTextureFragmentShader);
        const std::vector<test::Vertex> vertices = test::quadTriangles(-1, -1, 1, 1, {255, 0, 0, 255});
        quad = VertexBuffer::create(device, VertexFormat::PosUvColor, GL_STATIC_DRAW, vertices.data(),
                                    vertices.size() * sizeof(test::Vertex), 6);
    }
    // The target depends on the device and is released before the base class tears down.
    void TearDown() override {
        target.reset();
        test::GfxTest::TearDown();
    }
    // Supplies the least a draw needs: a vertex stream and a program. It has to be repeated before
    // a further draw, and whatever else the test sets belongs to that draw alone. The start counts
    // vertices, not bytes.
    void describeQuad(Program* with = nullptr, int32_t start = 0) {
        device->setVertexBuffer(0, quad, start);
        device->setProgram(with ? with : program);
    }
    // Default options are enough, since these tests look at handles and bindings and not at
    // texels.
    Texture2D* texture() {
        auto* made = new Texture2D();
        Texture::Options options;
        made->init(device, options);
        made->autorelease();
        return made;
    }
    // Asks GL directly, as locations are the linker's choice and may differ between the two
    // programs for the same name.
    GLint location(Program* of, const char* name) { return glGetUniformLocation(of->getHandle(), name); }

    std::unique_ptr<test::OffscreenTarget> target;
    Program* program = nullptr;
    Program* texturedProgram = nullptr;
    VertexBuffer* quad = nullptr;
};

TEST_F(DeviceGraphicsTest, StartUpWritesTheCapabilitiesLine) {
    // The target is made with the device, so it has to go before the device does.
    target.reset();
    DeviceGraphics::destroy();
    GLint vertexTextures = 0, fragmentUniforms = 0, textureUnits = 0, attributes = 0;
    // The limits differ between drivers, so the expected line is assembled from what this context
    // reports. The wording and spelling of the text must match the device's output exactly.
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexTextures);
    glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_VECTORS, &fragmentUniforms);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &textureUnits);
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    char expected[256];
    snprintf(expected, sizeof(expected),
             "D/renderer (626): Device caps: maxVextexTextures: %d, maxFragUniforms: %d, maxTextureUints: %d, "
             "maxVertexAttributes: %d, maxDrawBuffers: 1, maxColorAttatchments: 1\n",
             vertexTextures, fragmentUniforms, textureUnits, attributes);
    test::CapturedLog log;
    // The line is written while a new instance starts up, so the capture has to begin before this
    // call. The fixture's pointer is replaced as well, because the old instance is gone.
    device = DeviceGraphics::getInstance();
    EXPECT_EQ(log.text(), expected);
    EXPECT_EQ(device->getCapacity().maxTextureUints, textureUnits);
}

TEST_F(DeviceGraphicsTest, SecondIdenticalDrawCommitsNoState) {
    device->setUniform(hashName("u_depth"), 0.0f);
    describeQuad();
    device->draw(0, 6);
    // The first draw has committed everything. An identical description must then cost nothing but
    // the draw call itself, including the uniform, whose value did not change.
    GLCallRecorder recorder;
    describeQuad();
    device->draw(0, 6);
    EXPECT_THAT(recorder.calls(), ElementsAre(call("DrawArrays", GL_TRIANGLES, 0, 6)));
}

TEST_F(DeviceGraphicsTest, StateCacheDropsTheRedundantBindsOfANewOffset) {
    describeQuad();
    device->draw(0, 3);
    GLCallRecorder recorder;
    // Only the start vertex differs from the previous draw. The same buffer stays bound and the
    // same arrays stay enabled, so the attribute pointers are all that has to be sent.
    describeQuad(nullptr, 3);
    device->draw(0, 3);
    EXPECT_EQ(recorder.countNamed("BindBuffer"), 0u);
    EXPECT_EQ(recorder.countNamed("EnableVertexAttribArray"), 0u);
    EXPECT_EQ(recorder.countNamed("DisableVertexAttribArray"), 0u);
    // The pointer is the byte offset of the colour in vertex 3: 3 * 20 = 60 for the vertices
    // skipped, plus 16 for the position and texture coordinate ahead of it, makes 76.
    EXPECT_THAT(recorder.calls(), Contains(call("VertexAttribPointer", GLuint(glGetAttribLocation(program->getHandle(), "a_color")), 4,
                                                GL_UNSIGNED_BYTE, GLboolean(1), 20, static_cast<const void*>(reinterpret_cast<void*>(76)))));
}

TEST_F(DeviceGraphicsTest, UniformsAreSentWhenChangedOrWhenTheProgramChanges) {
    const uint64_t depth = hashName("u_depth");
    device->setUniform(depth, 0.25f);
    describeQuad();
    device->draw(0, 6);
    GLCallRecorder recorder;
    describeQuad();
    device->draw(0, 6);
    EXPECT_EQ(recorder.countNamed("Uniform1f"), 0u);
    // The same value again, yet it is sent: setting a uniform marks it as changed without
    // comparing it to the old value. The draw before this one shows that without a set nothing is
    // sent.
    device->setUniform(depth, 0.25f);
    describeQuad();
    device->draw(0, 6);
    EXPECT_THAT(recorder.callsNamed("Uniform1f"), ElementsAre(call("Uniform1f", location(program, "u_depth"), 0.25f)));
    recorder.clear();
    // GL keeps uniform values per program, so the second program has not received the value yet.
    // It is sent on the switch although nobody set it again, to that program's own location.
    describeQuad(texturedProgram);
    device->draw(0, 6);
    EXPECT_THAT(recorder.callsNamed("Uniform1f"),
                ElementsAre(call("Uniform1f", location(texturedProgram, "u_depth"), 0.25f)));
}

TEST_F(DeviceGraphicsTest, UniformTakesTheElementTypeOfTheLatestValue) {
    const uint64_t sampler = hashName("u_texture");
    device->setUniform(sampler, 2.7f);
    // The second set changes the type from float to integer as well as the value. Were the old
    // type kept, the sampler would be sent through Uniform1f, which GL does not accept for
    // samplers.
    device->setUniform(sampler, int32_t(3));
    describeQuad(texturedProgram);
    GLCallRecorder recorder;
    device->draw(0, 6);
    EXPECT_THAT(recorder.callsNamed("Uniform1i"), ElementsAre(call("Uniform1i", location(texturedProgram, "u_texture"), 3)));
}

TEST_F(DeviceGraphicsTest, DepthWritesWithoutTheTestUseAnAlwaysPassingTest) {
    describeQuad();
    device->draw(0, 6);
    GLCallRecorder recorder;
    describeQuad();
    // GL writes no depth while the depth test is disabled. To honour writes without a test, the
    // device enables the test with GL_ALWAYS, which lets all fragments pass.
    device->enableDepthWrite();
    device->draw(0, 6);
    EXPECT_THAT(recorder.calls(), Contains(call("DepthMask", GLboolean(1))));
    EXPECT_THAT(recorder.calls(), Contains(call("Enable", GL_DEPTH_TEST)));
    EXPECT_THAT(recorder.calls(), Contains(call("DepthFunc", GL_ALWAYS)));
    recorder.clear();
    // This description asks for neither test nor writes, so the test enabled on the device's own
    // account has to be switched off again.
    describeQuad();
    device->draw(0, 6);
    EXPECT_THAT(recorder.calls(), Contains(call("Disable", GL_DEPTH_TEST)));
}

TEST_F(DeviceGraphicsTest, LastBlendSetterDecidesSeparation) {
    describeQuad();
    device->enableBlend();
    device->setBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    // The equation is set without separation and comes last, which turns separation off for the
    // functions too. The colour pair is then used for alpha as well, and the GL_ONE, GL_ZERO given
    // for alpha has no effect.
    device->setBlendEquation(GL_FUNC_SUBTRACT);
    GLCallRecorder recorder;
    device->draw(0, 6);
    EXPECT_THAT(recorder.calls(), Contains(call("BlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)));
    EXPECT_THAT(recorder.calls(), Contains(call("BlendEquation", GL_FUNC_SUBTRACT)));
    EXPECT_EQ(recorder.countNamed("BlendFuncSeparate"), 0u);
}

TEST_F(DeviceGraphicsTest, BlendColourIsSentOnlyForFactorsThatReadIt) {
    struct Case {
        uint16_t factor;
        size_t blendColorCalls;
    };
    // Blending with a constant alpha against whatever colour GL held last draws wrong.
    for (const Case& c : {Case{GL_SRC_ALPHA, 0}, Case{GL_CONSTANT_ALPHA, 1}, Case{GL_ONE_MINUS_CONSTANT_ALPHA, 1},
                          Case{GL_CONSTANT_COLOR, 1}, Case{GL_ONE_MINUS_CONSTANT_COLOR, 1}}) {
        // Going through the cache keeps cache and GL in agreement on the other colour. A matching
        // colour would let the cache drop the call, and the count would say nothing about the
        // factor.
        glStateCache::blendColor(0, 0, 0, 0);  // GL holds another colour than the one asked for
        describeQuad();
        // A draw without blending in between makes the next one turn blending on afresh, so a case
        // does not depend on the blend state left by the one before.
        device->draw(0, 6);  // blend off
        describeQuad();
        device->enableBlend();
        // Components are given as bytes and reach GL as fractions of 255: 255 becomes 1.0 and 51
        // becomes 0.2.
        device->setBlendColor(255, 0, 51, 255);
        device->setBlendFunc(c.factor, GL_ZERO);
        GLCallRecorder recorder;
        device->draw(0, 6);
        EXPECT_EQ(recorder.countNamed("BlendColor"), c.blendColorCalls) << c.factor;
        if (c.blendColorCalls) {
            EXPECT_THAT(recorder.calls(), Contains(call("BlendColor", 1.0f, 0.0f, 0.2f, 1.0f)));
        }
    }
    // Only the separate alpha pair reads it.
    glStateCache::blendColor(0, 0, 0, 0);
    describeQuad();
    device->draw(0, 6);
    describeQuad();
    device->enableBlend();
    device->setBlendColor(255, 0, 51, 255);
    // Three of the four factors ignore the constant colour and only the source alpha factor reads
    // it, so looking at the colour pair alone would miss that it is needed.
    device->setBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ZERO);
    GLCallRecorder recorder;
    device->draw(0, 6);
    EXPECT_EQ(recorder.countNamed("BlendColor"), 1u);
}

TEST_F(DeviceGraphicsTest, SeparateStencilFacesAreCommittedPerFace) {
    describeQuad();
    device->enableStencilTest();
    // Setting a single face separates front and back, so the calls have to name the face they
    // apply to.
    device->setStencilFuncFront(GL_EQUAL, 1, 0xFF);
    device->setStencilOpBack(GL_KEEP, GL_KEEP, GL_REPLACE, 0x0F);
    GLCallRecorder recorder;
    device->draw(0, 6);
    EXPECT_THAT(recorder.calls(), Contains(call("StencilFuncSeparate", GL_FRONT, GL_EQUAL, 1, 0xFFu)));
    EXPECT_THAT(recorder.calls(), Contains(call("StencilOpSeparate", GL_BACK, GL_KEEP, GL_KEEP, GL_REPLACE)));
    EXPECT_THAT(recorder.calls(), Contains(call("StencilMaskSeparate", GL_BACK, 0x0Fu)));
    recorder.clear();
    describeQuad();
    device->enableStencilTest();
    // Only the front reference value differs from the previous draw, 2 in place of 1. One call for
    // the front face is expected, and the unchanged operations of the back face are not sent
    // again.
    device->setStencilFuncFront(GL_EQUAL, 2, 0xFF);
    device->setStencilOpBack(GL_KEEP, GL_KEEP, GL_REPLACE, 0x0F);
    device->draw(0, 6);
    EXPECT_THAT(recorder.callsNamed("StencilFuncSeparate"),
                ElementsAre(call("StencilFuncSeparate", GL_FRONT, GL_EQUAL, 2, 0xFFu)));
    EXPECT_EQ(recorder.countNamed("StencilOpSeparate"), 0u);
}

TEST_F(DeviceGraphicsTest, TextureUnitsOutsideTheDeviceAreRefused) {
    const int32_t units = device->getCapacity().maxTextureUints;
    Texture2D* t = texture();
    test::CapturedLog log;
    // Units are counted from 0, so the number of units is the first index out of range; -1 tests
    // the other end.
    device->setTexture(7, t, units);
    device->setTexture(7, t, -1);
    device->setTextureArray(9, std::vector<Texture*>(static_cast<size_t>(units), t),
                            std::vector<int32_t>(static_cast<size_t>(units), 0));
    // Two textures with one unit between them: the lists have to be equally long, as textures and
    // units are matched by position.
    device->setTextureArray(9, {t, t}, {0});
    device->setTextureArray(9, {t}, {units});
    const std::string u = std::to_string(units);
    // The log is compared whole, one line for each of the five calls in their order, so a call
    // that was accepted or reported twice would show.
    EXPECT_EQ(log.text(),
              "W/renderer (352): Can not set texture 7 at stage " + u + ", max texture exceed: " + u + "\n" +
              "W/renderer (352): Can not set texture 7 at stage -1, max texture exceed: " + u + "\n" +
              "W/renderer (366): Can not set " + u + " textures for 9, max texture exceed: " + u + "\n" +
              "W/renderer (370): Can not set 2 textures for 9 with 1 texture units\n" +
              "W/renderer (375): Can not set textures for 9 at stage " + u + ", max texture exceed: " + u + "\n");
    // The count is still the one from creation, so none of the refused calls kept a reference to
    // the texture.
    EXPECT_EQ(t->referenceCount(), 1);
}

TEST_F(DeviceGraphicsTest, TextureArrayFillsTheUnitsAndTheirUniform) {
    Texture2D* first = texture();
    Texture2D* second = texture();
    describeQuad(texturedProgram);
    // Textures and units are paired by position: first goes to unit 2 and second to unit 5.
    device->setTextureArray(hashName("u_texture"), {first, second}, {2, 5});
    GLCallRecorder recorder;
    device->draw(0, 6);
    EXPECT_THAT(recorder.calls(), Contains(call("BindTexture", GL_TEXTURE_2D, second->getHandle())));
    EXPECT_THAT(recorder.calls(), Contains(call("ActiveTexture", GL_TEXTURE0 + 5)));
    // A single integer is sent, the first unit of the array, because the program's u_texture takes
    // one sampler.
    EXPECT_THAT(recorder.callsNamed("Uniform1i"),
                ElementsAre(call("Uniform1i", location(texturedProgram, "u_texture"), 2)));
}

TEST_F(DeviceGraphicsTest, UnitThatBecameEmptyIsUnbound) {
    Texture2D* t = texture();
    describeQuad(texturedProgram);
    device->setTexture(hashName("u_texture"), t, 1);
    device->draw(0, 6);
    GLCallRecorder recorder;
    // Unit 1 is left out of this description. The device has to select that unit and bind 0 there,
    // or the texture of the previous draw would stay bound.
    describeQuad(texturedProgram);
    device->draw(0, 6);
    EXPECT_THAT(recorder.calls(), Contains(call("ActiveTexture", GL_TEXTURE1)));
    EXPECT_THAT(recorder.calls(), Contains(call("BindTexture", GL_TEXTURE_2D, 0u)));
}

// Script binds through the same cache between the device's draws (`__gl`): the device
// draws with its own textures again, and its later binds land on the unit it means.
TEST_F(DeviceGraphicsTest, TexturesBoundBetweenDrawsThroughTheCacheAreBoundBack) {
    Texture2D* mine = texture();
    Texture2D* theirs = texture();
    describeQuad(texturedProgram);
    device->setTexture(hashName("u_texture"), mine, 0);
    device->draw(0, 6);
    glStateCache::activeTexture(GL_TEXTURE0);
    glStateCache::bindTexture(GL_TEXTURE_2D, theirs->getHandle());
    // Leaves unit 3 active with a foreign texture on unit 0. A device that trusted its own memory
    // of the last draw would skip the bind as unchanged, and one that assumed unit 0 was still
    // active would bind its texture on unit 3.
    glStateCache::activeTexture(GL_TEXTURE3);
    GLCallRecorder recorder;
    describeQuad(texturedProgram);
    device->setTexture(hashName("u_texture"), mine, 0);
    device->draw(0, 6);
    EXPECT_THAT(recorder.calls(), Contains(call("ActiveTexture", GL_TEXTURE0)));
    EXPECT_THAT(recorder.calls(), Contains(call("BindTexture", GL_TEXTURE_2D, mine->getHandle())));
    // The cache confirms both halves: the device's texture is back on unit 0, and unit 0 is the
    // active one.
    EXPECT_EQ(glStateCache::getBoundTexture(0).name, mine->getHandle());
    EXPECT_EQ(glStateCache::getActiveTextureUnit(), 0u);
}

// Script sets render state through the same cache between the device's draws: the next
// draw of the device asks for its own again, and only for what script changed.
TEST_F(DeviceGraphicsTest, RenderStateSetBetweenDrawsThroughTheCacheIsSetBack) {
    describeQuad();
    device->draw(0, 6);
    glStateCache::enable(GL_BLEND);
    glStateCache::cullFace(GL_FRONT);
    // Narrows the write mask, which the next draw has to widen to 0xFF although the device itself
    // did not touch it.
    glStateCache::stencilMask(0x0F);
    GLCallRecorder recorder;
    describeQuad();
    device->draw(0, 6);
    // The list is exact: one call for each of the three changed states, then the draw. An
    // additional call would mean the device resends its state wholesale instead of only where the
    // cache differs.
    EXPECT_THAT(recorder.calls(), ElementsAre(call("Disable", GL_BLEND), call("StencilMask", 0xFFu),
                                              call("CullFace", GL_BACK), call("DrawArrays", GL_TRIANGLES, 0, 6)));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(DeviceGraphicsTest, ClearingDepthRestoresTheDepthStateScriptSetSinceTheLastDraw) {
    describeQuad();
    device->enableDepthTest();
    device->draw(0, 6);
    // These replace the depth function and mask the last draw left. What the clear puts back is
    // the state in force when it starts, not the state of that draw.
    glStateCache::depthFunc(GL_GREATER);
    glStateCache::depthMask(GL_TRUE);
    GLCallRecorder recorder;
    device->clear(DeviceGraphics::kClearDepth, nullptr, 1.0, 0);
    // The mask is already on and the test already enabled, so neither needs a call. Only the
    // function is switched to GL_ALWAYS for the clear and then returned to GL_GREATER.
    EXPECT_THAT(recorder.calls(), ElementsAre(call("ClearDepthf", 1.0f), call("DepthFunc", GL_ALWAYS),
                                              call("Clear", GLbitfield(GL_DEPTH_BUFFER_BIT)),
                                              call("DepthFunc", GL_GREATER)));
}

TEST_F(DeviceGraphicsTest, AProgramUsedBetweenDrawsThroughTheCacheIsUsedBack) {
    describeQuad();
    device->draw(0, 6);
    // The description below is the same as that of the last draw, so comparing the two would find
    // no change. Only the cache knows that another program is in use by now.
    glStateCache::useProgram(texturedProgram->getHandle());
    GLCallRecorder recorder;
    describeQuad();
    device->draw(0, 6);
    EXPECT_THAT(recorder.calls(), Contains(call("UseProgram", program->getHandle())));
    GLint inUse = 0;
    // Asks GL as well, because the recorder shows that a call was made and this shows which
    // program is in effect after the draw.
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    EXPECT_EQ(GLuint(inUse), program->getHandle());
}

TEST_F(DeviceGraphicsTest, ClearingDepthRestoresTheDepthStateOfTheLastDraw) {
    describeQuad();
    // Tests depth but does not write it, so the depth mask is off when the clear begins. GL
    // applies that mask to clears too, and the depth would otherwise stay as it was.
    device->enableDepthTest();
    device->setDepthFunc(GL_LEQUAL);
    device->draw(0, 6);
    GLCallRecorder recorder;
    device->clear(DeviceGraphics::kClearDepth, nullptr, 1.0, 0);
    // The mask and the function are changed before the clear and returned to 0 and GL_LEQUAL after
    // it. The depth test was enabled throughout and needs no call.
    EXPECT_THAT(recorder.calls(),
                ElementsAre(call("ClearDepthf", 1.0f), call("DepthMask", GLboolean(1)),
                            call("DepthFunc", GL_ALWAYS), call("Clear", GLbitfield(GL_DEPTH_BUFFER_BIT)),
                            call("DepthMask", GLboolean(0)), call("DepthFunc", GL_LEQUAL)));
}

TEST_F(DeviceGraphicsTest, ClearingDepthWithoutTheTestOnlyDisablesIt) {
    describeQuad();
    device->draw(0, 6);
    const float colour[4] = {0, 0, 0, 1};
    GLCallRecorder recorder;
    device->clear(DeviceGraphics::kClearDepth | DeviceGraphics::kClearColor | DeviceGraphics::kClearStencil, colour,
                  1.0, 3);
    // The last draw had the depth test off. The clear turns it on for its own purposes, so
    // disabling it has to be the final call, with no other depth state restored after it.
    EXPECT_THAT(recorder.calls().back(), call("Disable", GL_DEPTH_TEST));
    EXPECT_THAT(recorder.calls(), Contains(call("ClearStencil", 3)));
    // The three flags are combined into one glClear, not issued as three clears.
    EXPECT_THAT(recorder.calls(),
                Contains(call("Clear", GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))));
}

TEST_F(DeviceGraphicsTest, IndexedDrawStartsAtTheByteOffsetOfTheBase) {
    const std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5, 0, 1, 2};
    IndexBuffer* buffer = IndexBuffer::create(device, GL_UNSIGNED_SHORT, GL_STATIC_DRAW, indices.data(), 18, 9);
    describeQuad();
    device->setIndexBuffer(buffer);
    GLCallRecorder recorder;
    device->draw(6, 3);
    // The base of 6 counts indices, while GL wants a byte offset into the bound index buffer: 6 *
    // 2 = 12 for 16-bit indices.
    EXPECT_EQ(recorder.calls().back(),
              call("DrawElements", GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, static_cast<const void*>(reinterpret_cast<void*>(12))));
}

TEST_F(DeviceGraphicsTest, AnotherFrameBufferForgetsTheViewport) {
    device->setViewport(0, 0, 8, 8);
    test::OffscreenTarget other(device, 8, 8);
    GLCallRecorder recorder;
    // The fixture already made this frame buffer current and the same viewport was set above, so
    // repeating both must produce no calls.
    device->setFrameBuffer(target->frameBuffer());
    device->setViewport(0, 0, 8, 8);
    EXPECT_THAT(recorder.calls(), IsEmpty());
    device->setFrameBuffer(other.frameBuffer());
    // The rectangle has the same numbers as before but is sent once more, because the change of
    // frame buffer discarded the remembered viewport.
    device->setViewport(0, 0, 8, 8);
    EXPECT_EQ(recorder.countNamed("Viewport"), 1u);
    // Null selects the default frame buffer, whose handle is asked of the device since it need not
    // be 0. It also lets go of the other target before that leaves scope.
    device->setFrameBuffer(nullptr);
    EXPECT_EQ(recorder.calls().back(), call("BindFramebuffer", GL_FRAMEBUFFER, GLuint(device->getDefaultFramebuffer())));
}

TEST_F(DeviceGraphicsTest, DepthStencilBufferIsAttached) {
    // The fixture has already set the target, and setting the current frame buffer again does
    // nothing. Going through the default one first makes the device attach everything anew while
    // the recorder listens.
    device->setFrameBuffer(nullptr);
    test::CapturedLog log;
    GLCallRecorder recorder;
    device->setFrameBuffer(target->frameBuffer());
    EXPECT_THAT(recorder.calls(), Contains(call("FramebufferRenderbuffer", GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                                GL_RENDERBUFFER, target->frameBuffer()->getDepthStencilBuffer()->getHandle())));
    EXPECT_EQ(log.text(), "");
    // One combined attachment has to serve stencil as well as depth. GL is asked about the stencil
    // part alone, and the empty log above shows that the frame buffer was found complete.
    GLint stencilBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    EXPECT_EQ(stencilBits, 8);
}

TEST_F(DeviceGraphicsTest, IncompleteFrameBufferIsReported) {
    FrameBuffer empty;
    empty.init(device, 4, 4);
    test::CapturedLog log;
    // It has a size but no attachments, which GL does not accept as complete. The status from GL
    // is logged in hexadecimal.
    device->setFrameBuffer(&empty);
    EXPECT_EQ(log.text(), "E/renderer (127): Framebuffer status error: 0x8cd7\n");
    // The frame buffer lives on the stack, so the device has to let go of it before the test ends.
    device->setFrameBuffer(nullptr);
}

TEST_F(DeviceGraphicsTest, DrawWithoutProgramFailsWithALogLine) {
    device->setVertexBuffer(0, quad);
    test::CapturedLog log;
    GLCallRecorder recorder;
    device->draw(0, 6);
    EXPECT_EQ(log.text(), "W/renderer (400): Failed to draw: no program is set.\n");
    EXPECT_THAT(recorder.calls(), IsEmpty());
    // The failed draw made no GL calls but is counted all the same.
    EXPECT_EQ(device->getDrawCalls(), 1);
    // Describing the draw in full is enough to recover; the failure leaves nothing behind that
    // blocks the next one.
    describeQuad();
    device->draw(0, 6);
    EXPECT_EQ(recorder.countNamed("DrawArrays"), 1u);
}

TEST_F(DeviceGraphicsTest, DrawsThatWarnAreStillIssuedAndCounted) {
    Program unlinked;
    // Initialised but not linked, so the device has a program to work with that GL cannot use.
    // Unlike a missing program this only warns.
    unlinked.init(device, "", "");
    device->setProgram(&unlinked);
    test::CapturedLog log;
    GLCallRecorder recorder;
    device->draw(0, 3);
    EXPECT_EQ(log.text(),
              "W/renderer (1014): VertexBuffer not assigned, please call setVertexBuffer before every draw.\n"
              "W/renderer (406): Failed to use program: has not linked yet.\n");
    // Both problems are reported and the draw goes ahead, in contrast to a draw with no program at
    // all, which stops before reaching GL.
    EXPECT_EQ(recorder.countNamed("DrawArrays"), 1u);
    EXPECT_EQ(device->getDrawCalls(), 1);
    device->resetDrawCalls();
    EXPECT_EQ(device->getDrawCalls(), 0);
    describeQuad();
    device->draw(0, 6);  // leaves the unlinked program behind before it goes away
}

TEST_F(DeviceGraphicsTest, DrawWithoutVertexBufferReadsNoArrayOfADeletedBuffer) {
    describeQuad();
    device->draw(0, 6);
    quad->destroy();  // GL now takes the enabled arrays for client memory
    // Only the program is set, so this draw has no vertex stream to read from. The arrays the
    // first draw enabled are the danger: with their buffer deleted, GL would read them from an
    // address in the program's memory.
    device->setProgram(program);
    GLCallRecorder recorder;
    test::CapturedLog log;
    device->draw(0, 6);
    // One call for each attribute of the program, as the first draw had enabled an array for each
    // of them.
    EXPECT_EQ(recorder.countNamed("DisableVertexAttribArray"), program->getAttributes().size());
    EXPECT_EQ(recorder.countNamed("DrawArrays"), 1u);
}

TEST_F(DeviceGraphicsTest, StreamsBeyondTheAttributesAreRefused) {
    const int32_t streams = device->getCapacity().maxVertexAttributes;
    test::CapturedLog log;
    // Streams run from 0 to the number of attributes less one, so the count itself is the first
    // index refused; -1 covers the lower end.
    device->setVertexBuffer(streams, quad);
    device->setVertexBuffer(-1, quad);
    const std::string last = std::to_string(streams - 1);
    EXPECT_EQ(log.text(), "W/renderer (330): Can not set vertex buffer at stream " + std::to_string(streams) +
                              ", max stream: " + last + "\n" +
                              "W/renderer (330): Can not set vertex buffer at stream -1, max stream: " + last + "\n");
    // A refused buffer is not retained.
    EXPECT_EQ(quad->referenceCount(), 1);
}

TEST_F(DeviceGraphicsTest, AttributeMissingFromTheFormatIsReported) {
    // Has position and texture coordinate but not the a_color the program reads, so one attribute
    // of the program finds no counterpart in the stream.
    auto* positionsOnly = new VertexFormat({{"a_position", 2, GL_FLOAT, false}, {"a_uv0", 2, GL_FLOAT, false}});
    VertexBuffer* buffer = VertexBuffer::create(device, positionsOnly, GL_STATIC_DRAW, nullptr, 0, 6);
    // The buffer holds a reference of its own by now, so the format lives on without the test's.
    positionsOnly->release();
    device->setVertexBuffer(0, buffer);
    device->setProgram(program);
    test::CapturedLog log;
    device->draw(0, 6);
    // The missing attribute is named in a single line, and the two that the format does have are
    // not mentioned.
    EXPECT_EQ(log.text(), "W/renderer (1058): Can not find vertex attribute: a_color\n");
}

}  // namespace
}  // namespace renderer
}  // namespace kite
