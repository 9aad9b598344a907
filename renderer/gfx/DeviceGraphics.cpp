/*
 * Gathers the state of the coming draw in _nextState, commits it through glStateCache when draw is
 * called, then swaps it with _currentState, so that the following draw can be compared with the
 * last one. Setters for render state, buffers and the program only record; frame buffer, viewport,
 * scissor and clear act at once. _nextState is reset after every draw, so its settings must be
 * made again each time. Uniform values live in a map of their own, keyed by name hash, and last
 * across draws and programs.
 */
#include "renderer/gfx/DeviceGraphics.h"

#include "foundation/math/Mat4.h"
#include "foundation/math/Vec4.h"
#include "renderer/gfx/DrawState.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/Program.h"
#include "renderer/gfx/RendererLog.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kite {
namespace renderer {

namespace {

DeviceGraphics* instance = nullptr;

// The constant-alpha factors read the blend colour's alpha as much as the constant-colour
// ones read all of it, and a separate alpha pair reads it too: any of them needs the colour.
bool usesConstantColor(const DrawState& state) {
    // A range test is enough because GL numbers the four constant factors in a row, 0x8001 to
    // 0x8004; GL_SRC_ALPHA, 0x0302, falls below it.
    auto constant = [](uint16_t factor) { return factor >= GL_CONSTANT_COLOR && factor <= GL_ONE_MINUS_CONSTANT_ALPHA; };
    return constant(state.blendSrc) || constant(state.blendDst) ||
           (state.blendSeparation && (constant(state.blendSrcAlpha) || constant(state.blendDstAlpha)));
}

// One face's stencil settings, so front, back and both faces share one commit.
struct StencilFace {
    uint16_t func;
    int32_t ref;
    uint32_t mask;
    // The operations follow the order of glStencilOp: the stencil test fails, it passes but depth
    // fails, and both pass.
    uint16_t failOp;
    uint16_t zFailOp;
    uint16_t zPassOp;
    uint32_t writeMask;
};

StencilFace frontFace(const DrawState& s) {
    // Values are matched to StencilFace by position, so this order has to follow the struct's
    // fields.
    return {s.stencilFuncFront, s.stencilRefFront, s.stencilMaskFront, s.stencilFailOpFront,
            s.stencilZFailOpFront, s.stencilZPassOpFront, s.stencilWriteMaskFront};
}

StencilFace backFace(const DrawState& s) {
    return {s.stencilFuncBack, s.stencilRefBack, s.stencilMaskBack, s.stencilFailOpBack,
            s.stencilZFailOpBack, s.stencilZPassOpBack, s.stencilWriteMaskBack};
}

// The cache drops what GL already holds. GL_FRONT_AND_BACK uses the calls without a
// face, as when the faces are not separated.
void sendStencilFace(GLenum face, const StencilFace& next) {
    if (face == GL_FRONT_AND_BACK) {
        glStateCache::stencilFunc(next.func, next.ref, next.mask);
        glStateCache::stencilMask(next.writeMask);
        glStateCache::stencilOp(next.failOp, next.zFailOp, next.zPassOp);
        return;
    }
    glStateCache::stencilFuncSeparate(face, next.func, next.ref, next.mask);
    glStateCache::stencilMaskSeparate(face, next.writeMask);
    glStateCache::stencilOpSeparate(face, next.failOp, next.zFailOp, next.zPassOp);
}

}  // namespace

DeviceGraphics* DeviceGraphics::getInstance() {
    if (instance == nullptr) {
        instance = new (std::nothrow) DeviceGraphics();
        // With the creation reference this makes two, and destroy gives back both. A failed
        // allocation returns null and the next call tries again.
        if (instance) instance->retain();
    }
    return instance;
}

void DeviceGraphics::destroy() {
    if (instance == nullptr) return;
    DeviceGraphics* device = instance;
    // Cleared before the releases, so a getInstance call made while the device is being destroyed
    // does not return it. Others who retained the device keep it alive past this point.
    instance = nullptr;
    // The extra reference of getInstance and the creation reference.
    device->release();
    device->release();
}

DeviceGraphics::DeviceGraphics() {
    _uniforms.max_load_factor(1.0f);
    // Has to come first: the attribute lists and texture slots below are sized from these limits.
    queryCapacity();
    rendererLog('D', 626,
                "Device caps: maxVextexTextures: %d, maxFragUniforms: %d, maxTextureUints: %d, "
                "maxVertexAttributes: %d, maxDrawBuffers: %d, maxColorAttatchments: %d",
                _capacity.maxVextexTextures, _capacity.maxFragUniforms, _capacity.maxTextureUints,
                _capacity.maxVertexAttributes, _capacity.maxDrawBuffers, _capacity.maxColorAttatchments);
    setDefaultGLState();
    _enabledAttributes.assign(static_cast<size_t>(_capacity.maxVertexAttributes), 0);
    _newAttributes.assign(static_cast<size_t>(_capacity.maxVertexAttributes), 0);
    _currentState.reset(new DrawState());
    _nextState.reset(new DrawState());
    // One slot more than setTexture accepts: with 16 units there are 17 slots, while the valid
    // units are 0 to 15.
    const size_t units = static_cast<size_t>(_capacity.maxTextureUints) + 1;
    for (DrawState* state : {_currentState.get(), _nextState.get()}) {
        if (state->textures.size() < units) state->textures.resize(units, nullptr);
    }
    // The window's framebuffer is not 0 on every platform, so whatever is bound now is what
    // setFrameBuffer(nullptr) returns to. The device must therefore be made while that framebuffer
    // is bound.
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &_defaultFramebuffer);
}

DeviceGraphics::~DeviceGraphics() {
    if (_frameBuffer) _frameBuffer->release();
    _frameBuffer = nullptr;
}

void DeviceGraphics::queryCapacity() {
    gl.GetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &_capacity.maxVextexTextures);
    gl.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &_capacity.maxVertexAttributes);
    gl.GetIntegerv(GL_MAX_FRAGMENT_UNIFORM_VECTORS, &_capacity.maxFragUniforms);
    gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &_capacity.maxTextureUints);
    // Held at one whatever GL offers, which matches the single colour attachment that
    // attachFrameBuffer fills.
    _capacity.maxDrawBuffers = 1;
    _capacity.maxColorAttatchments = 1;
}

// The GL state that matches a freshly reset DrawState.
void DeviceGraphics::setDefaultGLState() {
    glStateCache::disable(GL_BLEND);
    glStateCache::blendFunc(GL_ONE, GL_ZERO);
    glStateCache::blendEquation(GL_FUNC_ADD);
    glStateCache::blendColor(1, 1, 1, 1);
    // The colour mask, depth range and clear values go straight to GL; the other settings pass
    // through the cache, so that its record starts out in step with GL.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStateCache::enable(GL_CULL_FACE);
    glStateCache::cullFace(GL_BACK);
    glStateCache::disable(GL_DEPTH_TEST);
    glStateCache::depthFunc(GL_LESS);
    glStateCache::depthMask(GL_FALSE);
    glStateCache::disable(GL_POLYGON_OFFSET_FILL);
    gl.DepthRangef(0, 1);
    glStateCache::disable(GL_STENCIL_TEST);
    glStateCache::stencilFunc(GL_ALWAYS, 0, 0xFF);
    glStateCache::stencilMask(0xFF);
    glStateCache::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl.ClearDepthf(1);
    gl.ClearColor(0, 0, 0, 0);
    gl.ClearStencil(0);
    glStateCache::disable(GL_SCISSOR_TEST);
}

// ---- targets and clearing ----

void DeviceGraphics::setFrameBuffer(FrameBuffer* frameBuffer) {
    // Setting the same object again does not attach its buffers again; attachments changed
    // meanwhile are taken up at the next switch to it.
    if (frameBuffer == _frameBuffer) return;
    // Forgets the viewport, so that the first setViewport for the new target is not dropped as a
    // repeat.
    _vx = _vy = _vw = _vh = 0;
    if (frameBuffer) frameBuffer->retain();
    if (_frameBuffer) _frameBuffer->release();
    _frameBuffer = frameBuffer;
    if (frameBuffer == nullptr) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_defaultFramebuffer));
        return;
    }
    attachFrameBuffer(frameBuffer);
}

void DeviceGraphics::attachFrameBuffer(FrameBuffer* frameBuffer) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getHandle());
    const std::vector<RenderTarget*>& colors = frameBuffer->getColorBuffers();
    // One colour attachment point: each entry replaces the one before, so the last stays.
    for (RenderTarget* color : colors) attachTarget(GL_COLOR_ATTACHMENT0, color);
    // Runs only for a frame buffer without colour entries: i starts at 0, below the limit of 1,
    // and attachment 0 is emptied. With one entry or more the loop does nothing.
    for (size_t i = colors.size(); i < static_cast<size_t>(_capacity.maxColorAttatchments); ++i) {
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), GL_TEXTURE_2D, 0, 0);
    }
    if (frameBuffer->getDepthBuffer()) attachTarget(GL_DEPTH_ATTACHMENT, frameBuffer->getDepthBuffer());
    if (frameBuffer->getStencilBuffer()) attachTarget(GL_STENCIL_ATTACHMENT, frameBuffer->getStencilBuffer());
    // Comes after the separate buffers because this attachment point stands for both depth and
    // stencil, so a combined buffer replaces them.
    if (frameBuffer->getDepthStencilBuffer()) {
        attachTarget(GL_DEPTH_STENCIL_ATTACHMENT, frameBuffer->getDepthStencilBuffer());
    }
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is only logged and stays bound.
    if (status != GL_FRAMEBUFFER_COMPLETE) rendererLog('E', 127, "Framebuffer status error: 0x%x", status);
}

// A null entry empties the attachment point.
void DeviceGraphics::attachTarget(GLenum attachment, RenderTarget* target) {
    if (target == nullptr) {
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    } else if (dynamic_cast<Texture2D*>(target)) {
        // Mip level 0 of a 2D texture. A target of any other class is taken to be a renderbuffer,
        // so a new kind of target needs its own branch.
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, target->getHandle(), 0);
    } else {
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, target->getHandle());
    }
}

void DeviceGraphics::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (_vx == x && _vy == y && _vw == width && _vh == height) return;
    _vx = x, _vy = y, _vw = width, _vh = height;
    glStateCache::viewport(x, y, width, height);
}

void DeviceGraphics::setScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Sets the rectangle only and leaves the scissor test as it is. Unlike the viewport, this
    // record survives a change of frame buffer.
    if (_sx == x && _sy == y && _sw == width && _sh == height) return;
    _sx = x, _sy = y, _sw = width, _sh = height;
    glStateCache::scissor(x, y, width, height);
}

void DeviceGraphics::clear(uint8_t flags, const float* color, double depth, int32_t stencil) {
    GLbitfield mask = 0;
    // A null colour skips the colour part even when its flag is set.
    if ((flags & kClearColor) && color) {
        gl.ClearColor(color[0], color[1], color[2], color[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    const bool clearsDepth = flags & kClearDepth;
    // The depth state from before the clear, as the cache holds it (script may have set its own since the
    // last draw); what it does not know comes from the last draw.
    const DrawState& current = *_currentState;
    // All three are read before the lines below change them; a negative answer means the cache
    // does not know.
    const int32_t testWas = glStateCache::isEnabled(GL_DEPTH_TEST);
    const int32_t maskWas = glStateCache::getDepthMask();
    const int32_t funcWas = glStateCache::getDepthFunc();
    if (clearsDepth) {
        mask |= GL_DEPTH_BUFFER_BIT;
        gl.ClearDepthf(static_cast<GLfloat>(depth));
        glStateCache::enable(GL_DEPTH_TEST);
        // glClear writes depth only where the depth mask allows it, so the mask must be open
        // whatever the last draw left.
        glStateCache::depthMask(GL_TRUE);
        glStateCache::depthFunc(GL_ALWAYS);
    }
    if (flags & kClearStencil) {
        mask |= GL_STENCIL_BUFFER_BIT;
        gl.ClearStencil(stencil);
    }
    gl.Clear(mask);
    if (!clearsDepth) return;
    // With the test off, draws neither test nor write depth, so the mask and function opened above
    // need not be put back. The next full commit sends the depth state it needs.
    if (testWas >= 0 ? testWas == 0 : !current.depthTest) {
        glStateCache::disable(GL_DEPTH_TEST);
        return;
    }
    glStateCache::depthMask(maskWas >= 0 ? GLboolean(maskWas) : GLboolean(current.depthWrite));
    glStateCache::depthFunc(funcWas >= 0 ? GLenum(funcWas) : GLenum(current.depthFunc));
}

// ---- next-state setters ----

void DeviceGraphics::enableBlend() { _nextState->blend = true; }
// Each of these settings lasts for one draw, because draw resets _nextState at its end; a draw
// that does not ask for the depth test gets the default.
void DeviceGraphics::enableDepthTest() { _nextState->depthTest = true; }
void DeviceGraphics::enableDepthWrite() { _nextState->depthWrite = true; }
void DeviceGraphics::enableStencilTest() { _nextState->stencilTest = true; }
void DeviceGraphics::setDepthFunc(uint16_t func) { _nextState->depthFunc = func; }
void DeviceGraphics::setCullMode(uint16_t mode) { _nextState->cullMode = mode; }
void DeviceGraphics::setPrimitiveType(uint16_t type) { _nextState->primitiveType = type; }
void DeviceGraphics::setBlendColor(uint32_t rgba) { _nextState->blendColor = rgba; }

void DeviceGraphics::setBlendColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Red sits in the top byte, the order sendBlendColor unpacks: 255, 128, 0, 255 becomes
    // 0xFF8000FF. The casts come first because shifting a promoted 255 left by 24 would overflow a
    // signed int.
    _nextState->blendColor = (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a;
}

void DeviceGraphics::setBlendFunc(uint16_t src, uint16_t dst) {
    // One flag covers both factors and equations, so the last blend setter called decides for
    // both. After setBlendEquationSeparate, this call makes the commit use blendEq for alpha too.
    _nextState->blendSeparation = false;
    _nextState->blendSrc = src;
    _nextState->blendDst = dst;
}

void DeviceGraphics::setBlendFuncSeparate(uint16_t src, uint16_t dst, uint16_t srcAlpha, uint16_t dstAlpha) {
    DrawState& next = *_nextState;
    next.blendSeparation = true;
    next.blendSrc = src;
    next.blendDst = dst;
    next.blendSrcAlpha = srcAlpha;
    next.blendDstAlpha = dstAlpha;
}

void DeviceGraphics::setBlendEquation(uint16_t eq) {
    _nextState->blendSeparation = false;
    _nextState->blendEq = eq;
}

void DeviceGraphics::setBlendEquationSeparate(uint16_t eq, uint16_t alphaEq) {
    // The shared flag also makes the commit use blendSrcAlpha and blendDstAlpha, so those should
    // come from setBlendFuncSeparate for the same draw.
    _nextState->blendSeparation = true;
    _nextState->blendEq = eq;
    _nextState->blendAlphaEq = alphaEq;
}

void DeviceGraphics::setStencilFunc(uint16_t func, int32_t ref, uint32_t mask) {
    DrawState& next = *_nextState;
    next.stencilSeparation = false;
    // Both faces are written, so a one-face setter called afterwards changes its own side and the
    // other keeps these values.
    next.stencilFuncFront = next.stencilFuncBack = func;
    next.stencilRefFront = next.stencilRefBack = ref;
    next.stencilMaskFront = next.stencilMaskBack = mask;
}

void DeviceGraphics::setStencilFuncFront(uint16_t func, int32_t ref, uint32_t mask) {
    DrawState& next = *_nextState;
    next.stencilSeparation = true;
    next.stencilFuncFront = func;
    next.stencilRefFront = ref;
    next.stencilMaskFront = mask;
}

void DeviceGraphics::setStencilFuncBack(uint16_t func, int32_t ref, uint32_t mask) {
    DrawState& next = *_nextState;
    next.stencilSeparation = true;
    next.stencilFuncBack = func;
    next.stencilRefBack = ref;
    next.stencilMaskBack = mask;
}

void DeviceGraphics::setStencilOp(uint16_t failOp, uint16_t zFailOp, uint16_t zPassOp, uint32_t writeMask) {
    DrawState& next = *_nextState;
    // stencilSeparation is left alone, unlike in setStencilFunc: after setStencilFuncFront the
    // faces still differ in their function and share these operations.
    next.stencilFailOpFront = next.stencilFailOpBack = failOp;
    next.stencilZFailOpFront = next.stencilZFailOpBack = zFailOp;
    next.stencilZPassOpFront = next.stencilZPassOpBack = zPassOp;
    next.stencilWriteMaskFront = next.stencilWriteMaskBack = writeMask;
}

void DeviceGraphics::setStencilOpFront(uint16_t failOp, uint16_t zFailOp, uint16_t zPassOp, uint32_t writeMask) {
    DrawState& next = *_nextState;
    next.stencilSeparation = true;
    next.stencilFailOpFront = failOp;
    next.stencilZFailOpFront = zFailOp;
    next.stencilZPassOpFront = zPassOp;
    next.stencilWriteMaskFront = writeMask;
}

void DeviceGraphics::setStencilOpBack(uint16_t failOp, uint16_t zFailOp, uint16_t zPassOp, uint32_t writeMask) {
    DrawState& next = *_nextState;
    next.stencilSeparation = true;
    next.stencilFailOpBack = failOp;
    next.stencilZFailOpBack = zFailOp;
    next.stencilZPassOpBack = zPassOp;
    next.stencilWriteMaskBack = writeMask;
}

void DeviceGraphics::setVertexBuffer(int32_t stream, VertexBuffer* buffer, int32_t start) {
    // Every stream feeds at least one attribute, so there are never more streams than
    // attributes; a larger number would only grow the lists without bound.
    if (stream < 0 || stream >= _capacity.maxVertexAttributes) {
        rendererLog('W', 330, "Can not set vertex buffer at stream %d, max stream: %d", stream,
                    _capacity.maxVertexAttributes - 1);
        return;
    }
    // start counts vertices, not bytes; setupStream multiplies it by the stride.
    _nextState->setVertexBuffer(stream, buffer, start);
}

void DeviceGraphics::setIndexBuffer(IndexBuffer* buffer) { _nextState->setIndexBuffer(buffer); }
void DeviceGraphics::setProgram(Program* program) { _nextState->setProgram(program); }

void DeviceGraphics::setTexture(uint64_t nameHash, Texture* texture, int32_t unit) {
    if (unit < 0 || unit >= _capacity.maxTextureUints) {
        rendererLog('W', 352, "Can not set texture %zu at stage %d, max texture exceed: %d",
                    static_cast<size_t>(nameHash), unit, _capacity.maxTextureUints);
        return;
    }
    _nextState->setTexture(static_cast<uint32_t>(unit), texture);
    // The sampler uniform receives the unit number, which is how the shader finds the texture. A
    // refused unit returns before either half is recorded.
    setUniform(nameHash, unit);
}

void DeviceGraphics::setTextureArray(uint64_t nameHash, const std::vector<Texture*>& textures,
                                     const std::vector<int32_t>& units) {
    const size_t count = textures.size();
    if (count >= static_cast<size_t>(_capacity.maxTextureUints)) {
        rendererLog('W', 366, "Can not set %d textures for %zu, max texture exceed: %d", static_cast<int>(count),
                    static_cast<size_t>(nameHash), _capacity.maxTextureUints);
        return;
    }
    if (units.size() != count) {
        rendererLog('W', 370, "Can not set %d textures for %zu with %d texture units", static_cast<int>(count),
                    static_cast<size_t>(nameHash), static_cast<int>(units.size()));
        return;
    }
    // Every unit is checked before the first texture is recorded, so a refused call changes
    // nothing.
    for (int32_t unit : units) {
        if (unit < 0 || unit >= _capacity.maxTextureUints) {
            rendererLog('W', 375, "Can not set textures for %zu at stage %d, max texture exceed: %d",
                        static_cast<size_t>(nameHash), unit, _capacity.maxTextureUints);
            return;
        }
    }
    for (size_t i = 0; i < count; ++i) _nextState->setTexture(static_cast<uint32_t>(units[i]), textures[i]);
    setUniformiv(nameHash, units.size(), units.data(), static_cast<int32_t>(units.size()));
}

// ---- uniforms ----

void DeviceGraphics::setUniform(uint64_t nameHash, int32_t value) {
    setUniform(nameHash, &value, sizeof(value), kUniformElementInt, 1);
}

void DeviceGraphics::setUniform(uint64_t nameHash, float value) {
    setUniform(nameHash, &value, sizeof(value), kUniformElementFloat, 1);
}

void DeviceGraphics::setUniformiv(uint64_t nameHash, size_t n, const int32_t* values, int32_t count) {
    setUniform(nameHash, values, static_cast<uint32_t>(n * sizeof(int32_t)), kUniformElementInt, count);
}

void DeviceGraphics::setUniformfv(uint64_t nameHash, size_t n, const float* values, int32_t count) {
    // n counts single floats and count counts array entries: two vec4 values have n = 8, count = 2
    // and 32 bytes.
    setUniform(nameHash, values, static_cast<uint32_t>(n * sizeof(float)), kUniformElementFloat, count);
}

void DeviceGraphics::setUniformVec4(uint64_t nameHash, const Vec4& value) {
    // Copied component by component, so nothing depends on how Vec4 lays out its members.
    const float values[4] = {value.x, value.y, value.z, value.w};
    setUniform(nameHash, values, sizeof(values), kUniformElementFloat, 1);
}

void DeviceGraphics::setUniformMat4(uint64_t nameHash, const Mat4& value) {
    setUniform(nameHash, value.m, sizeof(value.m), kUniformElementFloat, 1);
}

void DeviceGraphics::setUniform(uint64_t nameHash, const void* data, uint32_t byteSize, uint8_t elementType,
                                int32_t count) {
    // The first use of a hash creates its entry, whether or not a program has such a uniform; the
    // value waits until one that does is drawn with.
    UniformValue& uniform = _uniforms[nameHash];
    uniform.dirty = true;
    _uniformChanged = true;
    uniform.count = count;
    // Ints and floats differ in their bits: the value's type is the type it was set with.
    uniform.elementType = elementType;
    if (uniform.data.size() != byteSize) uniform.data.resize(byteSize);
    // Null data leaves the stored bytes alone, yet the entry is still marked for sending.
    if (byteSize > 0 && data) memcpy(uniform.data.data(), data, byteSize);
}

// ---- restoring ----

void DeviceGraphics::restoreTexture(uint32_t unit) {
    // Puts back what the last draw used, not what is recorded for the next. The active unit is not
    // switched here, so the caller must have made this unit active.
    const Texture* texture = _currentState->getTexture(unit);
    if (texture) {
        glStateCache::bindTexture(texture->getTarget(), texture->getHandle());
    } else {
        glStateCache::bindTexture(GL_TEXTURE_2D, 0);
    }
}

void DeviceGraphics::restoreIndexBuffer() {
    // Also taken from the last draw. commitIndexBuffer skips a buffer equal to that one, so code
    // that binds another in between has to call this.
    const IndexBuffer* buffer = _currentState->indexBuffer;
    glStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer ? buffer->getHandle() : 0);
}

// ---- drawing ----

void DeviceGraphics::draw(uint32_t base, int32_t count) {
    DrawState& next = *_nextState;
    if (next.program == nullptr) {
        // Attributes and uniforms are laid out by the program; there is nothing to draw.
        rendererLog('W', 400, "Failed to draw: no program is set.");
        // The refused draw is still counted, and its state is dropped so that none of it leaks
        // into the next one.
        ++_drawCalls;
        next.reset();
        return;
    }
    // A draw with the same program, state and vertex inputs as the last one skips all commits but
    // textures and changed uniforms.
    if (repeatsLastDraw()) {
        // Textures are still checked (script binds its own through the same cache), and
        // uniforms set since are sent again.
        commitTextures();
        if (_uniformChanged) commitUniforms(false);
    } else {
        commitBlendStates();
        commitDepthStates();
        commitStencilStates();
        commitCullMode();
        commitVertexAttributes();
        commitIndexBuffer();
        // Must come before commitUniforms, because glUniform calls write to the program in use.
        // The result says whether every uniform has to be sent or only the changed ones.
        const bool programChanged = commitProgram();
        commitTextures();
        commitUniforms(programChanged);
    }
    // Uniforms this program does not use keep their own dirty flag, and they are not lost: a
    // change of program sends all that the new one uses.
    _uniformChanged = false;

    if (next.indexBuffer) {
        const IndexBuffer* indices = next.indexBuffer;
        // base counts indices here and vertices in the other branch. With 2-byte indices, base 6
        // gives byte offset 12.
        const uintptr_t byteOffset = static_cast<uintptr_t>(base) * indices->_bytesPerIndex;
        gl.DrawElements(next.primitiveType, count, indices->_format, reinterpret_cast<const void*>(byteOffset));
    } else {
        gl.DrawArrays(next.primitiveType, static_cast<GLint>(base), count);
    }
    finishDraw();
}

bool DeviceGraphics::repeatsLastDraw() const {
    const DrawState& current = *_currentState;
    const DrawState& next = *_nextState;
    // A draw without vertex buffers never counts as a repeat, so it always reaches
    // commitVertexAttributes, which warns and switches off the old arrays.
    if (next.maxStream < 0 || next.indexBuffer != current.indexBuffer) return false;
    if (!next.program->isLinked() || glStateCache::getCurrentProgram() != int64_t(next.program->getHandle())) {
        return false;
    }
    // The render state is GL's as the cache holds it: nothing may have changed it since.
    if (glStateCache::getRenderStateChanges() != _renderStateChanges) return false;
    return next.sameFixedState(current) && vertexInputsUnchanged();
}

void DeviceGraphics::finishDraw() {
    ++_drawCalls;
    // Read after the commits, so this draw's own changes do not count as someone else's in
    // repeatsLastDraw.
    _renderStateChanges = glStateCache::getRenderStateChanges();
    // The state just drawn becomes the one to compare with, and the older object is reset and used
    // again instead of allocating a new one.
    std::swap(_nextState, _currentState);
    _nextState->reset();
}

void DeviceGraphics::sendBlendColor(uint32_t rgba) {
    glStateCache::blendColor(((rgba >> 24) & 0xff) / 255.0f, ((rgba >> 16) & 0xff) / 255.0f,
                             ((rgba >> 8) & 0xff) / 255.0f, (rgba & 0xff) / 255.0f);
}

// Every commit asks the cache for the whole state of its draw: the cache holds what GL
// has, whoever set it, and sends only what differs.
void DeviceGraphics::commitBlendStates() {
    const DrawState& next = *_nextState;
    // GL ignores factors and equations while blending is off, so they are not sent.
    if (!next.blend) {
        glStateCache::disable(GL_BLEND);
        return;
    }
    glStateCache::enable(GL_BLEND);
    if (usesConstantColor(next)) sendBlendColor(next.blendColor);
    if (next.blendSeparation) {
        glStateCache::blendFuncSeparate(next.blendSrc, next.blendDst, next.blendSrcAlpha, next.blendDstAlpha);
        glStateCache::blendEquationSeparate(next.blendEq, next.blendAlphaEq);
    } else {
        glStateCache::blendFunc(next.blendSrc, next.blendDst);
        glStateCache::blendEquation(next.blendEq);
    }
}

void DeviceGraphics::commitDepthStates() {
    DrawState& next = *_nextState;
    // The change is made in _nextState itself, so after the swap the record of the last draw,
    // which clear falls back on, matches what was sent.
    if (!next.depthTest && next.depthWrite) {
        // GL writes depth only while the test is on, so an always-passing test stands in.
        next.depthTest = true;
        next.depthFunc = GL_ALWAYS;
    }
    if (!next.depthTest) {
        glStateCache::disable(GL_DEPTH_TEST);
        glStateCache::depthMask(GL_FALSE);
        return;
    }
    glStateCache::enable(GL_DEPTH_TEST);
    glStateCache::depthFunc(next.depthFunc);
    glStateCache::depthMask(next.depthWrite);
}

void DeviceGraphics::commitStencilStates() {
    const DrawState& next = *_nextState;
    if (next.stencilTest) glStateCache::enable(GL_STENCIL_TEST);
    // Sent with the test off too: the write mask also limits clearing.
    if (next.stencilSeparation) {
        sendStencilFace(GL_FRONT, frontFace(next));
        sendStencilFace(GL_BACK, backFace(next));
    } else {
        // Without separation the front values stand for both faces.
        sendStencilFace(GL_FRONT_AND_BACK, frontFace(next));
    }
    if (!next.stencilTest) glStateCache::disable(GL_STENCIL_TEST);
}

void DeviceGraphics::commitCullMode() {
    const uint16_t mode = _nextState->cullMode;
    // 0 means no culling; it is not a GL face name and must not reach cullFace.
    if (mode == 0) {
        glStateCache::disable(GL_CULL_FACE);
        return;
    }
    glStateCache::enable(GL_CULL_FACE);
    glStateCache::cullFace(mode);
}

bool DeviceGraphics::vertexInputsUnchanged() const {
    const DrawState& current = *_currentState;
    const DrawState& next = *_nextState;
    // The program belongs to the comparison because it decides which attribute goes to which
    // location: the same buffers under another program need new pointers.
    if (current.maxStream != next.maxStream || current.program != next.program) return false;
    for (int32_t stream = 0; stream <= next.maxStream; ++stream) {
        const size_t s = static_cast<size_t>(stream);
        // The last draw's list may be shorter than the stream asked for.
        if (s >= current.vertexBuffers.size()) return false;
        if (current.vertexBuffers[s] != next.vertexBuffers[s] ||
            current.vertexBufferOffsets[s] != next.vertexBufferOffsets[s]) {
            return false;
        }
    }
    return true;
}

void DeviceGraphics::commitVertexAttributes() {
    const DrawState& next = *_nextState;
    if (next.maxStream == -1) {
        rendererLog('W', 1014, "VertexBuffer not assigned, please call setVertexBuffer before every draw.");
        // The arrays of earlier draws may point into buffers deleted since; GL would read
        // them as client memory, so no array stays enabled for this draw.
        disableAllAttributes();
        return;
    }
    if (vertexInputsUnchanged()) return;
    // _newAttributes marks what this draw uses, while _enabledAttributes records what is switched
    // on in GL.
    std::fill(_newAttributes.begin(), _newAttributes.end(), 0);
    for (int32_t stream = 0; stream <= next.maxStream; ++stream) setupStream(stream);
    for (size_t location = 0; location < _enabledAttributes.size(); ++location) {
        // setupStream sets both marks, so a difference means an array left on from an earlier
        // draw. If that draw used locations 0, 1 and 2 and this one uses 0 and 1, location 2 is
        // switched off.
        if (_enabledAttributes[location] != _newAttributes[location]) {
            glStateCache::disableVertexAttribArray(static_cast<GLuint>(location));
            _enabledAttributes[location] = 0;
        }
    }
}

void DeviceGraphics::disableAllAttributes() {
    for (size_t location = 0; location < _enabledAttributes.size(); ++location) {
        if (_enabledAttributes[location] == 0) continue;
        glStateCache::disableVertexAttribArray(static_cast<GLuint>(location));
        _enabledAttributes[location] = 0;
    }
}

void DeviceGraphics::setupStream(int32_t stream) {
    const DrawState& next = *_nextState;
    const VertexBuffer* buffer = next.vertexBuffers[static_cast<size_t>(stream)];
    // Stream numbers may have gaps; an empty one adds no attributes.
    if (buffer == nullptr) return;
    const int64_t startVertex = next.vertexBufferOffsets[static_cast<size_t>(stream)];
    // Has to precede the pointer calls, since glVertexAttribPointer takes its data from the buffer
    // bound at that moment.
    glStateCache::bindBuffer(GL_ARRAY_BUFFER, buffer->getHandle());
    // Each stream is matched against all of the program's attributes. If two streams carry the
    // same one, the higher stream wins, as its pointer is set last.
    for (const Program::Attribute& attribute : next.program->getAttributes()) {
        const VertexFormat::Element* element = buffer->_format ? buffer->_format->getElement(attribute.hashName) : nullptr;
        if (element == nullptr || element->type == 0) {
            rendererLog('W', 1058, "Can not find vertex attribute: %s", attribute.name.c_str());
            continue;
        }
        // Built-in inputs have no location, and GL has no more than the capacity.
        if (attribute.location < 0 || static_cast<size_t>(attribute.location) >= _enabledAttributes.size()) continue;
        const size_t location = static_cast<size_t>(attribute.location);
        if (_enabledAttributes[location] == 0) {
            glStateCache::enableVertexAttribArray(static_cast<GLuint>(location));
            _enabledAttributes[location] = 1;
        }
        _newAttributes[location] = 1;
        // Moves the start by whole vertices: offset 12, stride 32 and start 10 give 12 + 320 =
        // 332. The product is formed in 64 bits, so a large start does not overflow.
        const int64_t offset = static_cast<int64_t>(element->offset) + int64_t(element->stride) * startVertex;
        glStateCache::vertexAttribPointer(static_cast<GLuint>(location), static_cast<GLint>(element->num),
                                          element->type, element->normalize, static_cast<GLsizei>(element->stride),
                                          static_cast<uint64_t>(offset));
    }
}

void DeviceGraphics::commitIndexBuffer() {
    IndexBuffer* buffer = _nextState->indexBuffer;
    if (buffer == _currentState->indexBuffer) return;
    glStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer ? buffer->getHandle() : 0);
}

bool DeviceGraphics::commitProgram() {
    Program* program = _nextState->program;
    // Script may have used a program of its own since the last draw: what GL has in use
    // is the cache's record, not the last draw's state.
    const bool inUse = program->isLinked() && glStateCache::getCurrentProgram() == int64_t(program->getHandle());
    // An unlinked program that was also the last draw's stops here too, so the warning below is
    // not logged for each of its draws in a row.
    if (program == _currentState->program && (inUse || !program->isLinked())) return false;
    if (program->isLinked()) {
        if (!inUse) glStateCache::useProgram(program->getHandle());
    } else {
        rendererLog('W', 406, "Failed to use program: has not linked yet.");
    }
    // Also returned when the same program comes back into use after another one, so all its
    // uniforms are sent again.
    return true;
}

void DeviceGraphics::commitTextures() {
    const DrawState& current = *_currentState;
    const DrawState& next = *_nextState;
    // Takes the longer of the two lists, so units that only the last draw used are visited and
    // emptied, and stops where the cache's records end.
    const size_t units = std::min<size_t>(std::max(current.textures.size(), next.textures.size()),
                                          glStateCache::kMaxTextureUnits);
    // What the units hold is the cache's record, not the last draw's state: script binds
    // textures through the same cache between the device's draws.
    for (size_t unit = 0; unit < units; ++unit) {
        const Texture* wanted = next.getTexture(static_cast<uint32_t>(unit));
        const glStateCache::TextureUnitRecord& bound = glStateCache::getBoundTexture(static_cast<uint32_t>(unit));
        const GLuint wantedName = wanted ? wanted->getHandle() : 0;
        // The target is compared as well as the name because a unit has a separate binding for
        // each target. For an empty unit, name 0 is enough.
        if (bound.name == wantedName && (wanted == nullptr || bound.target == wanted->getTarget())) continue;
        // Binding acts on the active unit, so the switch comes first, and only for units that need
        // a change.
        glStateCache::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        // A unit left empty must not keep sampling the last draw's texture.
        glStateCache::bindTexture(wanted ? wanted->getTarget() : bound.target, wantedName);
    }
}

void DeviceGraphics::commitUniforms(bool programChanged) {
    // Walks the program's uniforms rather than the map, so values meant for other programs stay
    // stored and untouched.
    for (const Program::Uniform& uniform : _nextState->program->getUniforms()) {
        auto found = _uniforms.find(uniform.hashName);
        // A uniform that was never set is skipped and keeps the value the program already has.
        if (found == _uniforms.end()) continue;
        UniformValue& value = found->second;
        if (!programChanged && !value.dirty) continue;
        // One flag serves all programs. Another program with the same uniform still gets the
        // value, because a change of program sends it whatever the flag says.
        value.dirty = false;
        uniform.setUniform(value.data.data(), static_cast<uint32_t>(value.data.size()), value.elementType,
                           value.count);
    }
}

}  // namespace renderer
}  // namespace kite
