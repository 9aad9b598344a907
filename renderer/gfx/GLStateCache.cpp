#include "renderer/gfx/GLStateCache.h"

#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLTypeSize.h"
#include "renderer/gfx/PixelLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kite {
namespace renderer {
namespace glStateCache {

namespace {

struct CachedState {
    int32_t arrayBuffer = -1;
    int64_t program = -1;
    int32_t elementArrayBuffer = -1;
    int32_t unpackAlignment = -1;
    uint32_t enabledAttributes = 0;
    VertexAttributeRecord attributes[kMaxVertexAttributes];
    uint8_t activeUnit = 0;
    TextureUnitRecord units[kMaxTextureUnits];
    bool flipY = false;
    bool premultiplyAlpha = false;
};

CachedState state;

// entry [a * 256 + c] = c premultiplied by a, rounded up like the WebGL reference.
const uint8_t* premultiplyTable() {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> values(256 * 256);
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t c = 0; c < 256; ++c) values[a * 256 + c] = static_cast<uint8_t>((a * c + 254) / 255);
        }
        return values;
    }();
    return table.data();
}

void flipRows(uint8_t* pixels, const PixelRows& layout) {
    std::vector<uint8_t> scratch(layout.rowBytes);
    for (size_t top = 0, bottom = layout.rows - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = pixels + top * layout.strideBytes;
        uint8_t* lower = pixels + bottom * layout.strideBytes;
        memcpy(scratch.data(), upper, layout.rowBytes);
        memcpy(upper, lower, layout.rowBytes);
        memcpy(lower, scratch.data(), layout.rowBytes);
    }
}

void premultiplyBytes(uint8_t* row, size_t pixels, uint32_t pixelBytes) {
    const uint8_t* table = premultiplyTable();
    const uint32_t alpha = pixelBytes - 1;
    for (size_t p = 0; p < pixels; ++p, row += pixelBytes) {
        const uint32_t base = row[alpha] * 256u;
        for (uint32_t c = 0; c < alpha; ++c) row[c] = table[base + row[c]];
    }
}

// Packed 16-bit pixels, read as GL reads them: one native-endian value per pixel.
void premultiplyShorts(uint8_t* row, size_t pixels, GLenum type) {
    for (size_t p = 0; p < pixels; ++p, row += 2) {
        uint16_t value;
        memcpy(&value, row, 2);
        if (type == GL_UNSIGNED_SHORT_4_4_4_4) {
            const uint32_t a = value & 0xF;
            uint16_t result = static_cast<uint16_t>(a);
            for (int shift = 4; shift <= 12; shift += 4) {
                const uint32_t c = (value >> shift) & 0xF;
                result |= static_cast<uint16_t>(((c * a + 14) / 15) << shift);
            }
            value = result;
        } else if ((value & 1) == 0) {  // 5_5_5_1 with alpha 0: no colour is left
            value = 0;
        }
        memcpy(row, &value, 2);
    }
}

void premultiplyRows(uint8_t* pixels, GLenum format, GLenum type, const PixelRows& layout, size_t width) {
    const bool byteChannels = type == GL_UNSIGNED_BYTE && (format == GL_RGBA || format == GL_LUMINANCE_ALPHA);
    const bool packedAlpha = format == GL_RGBA && (type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1);
    if (!byteChannels && !packedAlpha) return;
    for (size_t r = 0; r < layout.rows; ++r) {
        uint8_t* row = pixels + r * layout.strideBytes;
        if (byteChannels) {
            premultiplyBytes(row, width, format == GL_RGBA ? 4 : 2);
        } else {
            premultiplyShorts(row, width, type);
        }
    }
}

bool isTrackedBufferTarget(GLenum target) {
    return target == GL_ARRAY_BUFFER || target == GL_ELEMENT_ARRAY_BUFFER;
}

int32_t& cachedBinding(GLenum target) {
    return target == GL_ARRAY_BUFFER ? state.arrayBuffer : state.elementArrayBuffer;
}

}  // namespace

void reset() {
    state.program = -1;
    state.arrayBuffer = -1;
    state.elementArrayBuffer = -1;
    state.enabledAttributes = 0;
    std::fill(std::begin(state.attributes), std::end(state.attributes), VertexAttributeRecord{});
    state.unpackAlignment = -1;
    state.flipY = false;
    state.premultiplyAlpha = false;
}

void useProgram(GLuint program) {
    state.program = program;
    gl.UseProgram(program);
}

int64_t getCurrentProgram() { return state.program; }

void activeTexture(GLenum unit) {
    const uint32_t index = unit - GL_TEXTURE0;
    if (index < kMaxTextureUnits) state.activeUnit = static_cast<uint8_t>(index);
    gl.ActiveTexture(unit);
}

void bindTexture(GLenum target, GLuint name) {
    state.units[state.activeUnit] = TextureUnitRecord{target, name};
    gl.BindTexture(target, name);
}

const TextureUnitRecord& getBoundTexture(uint32_t unitIndex) {
    return state.units[std::min(unitIndex, kMaxTextureUnits - 1)];
}

uint32_t getActiveTextureUnit() { return state.activeUnit; }

void deleteTextures(GLsizei count, const GLuint* names) {
    for (GLsizei i = 0; i < count; ++i) {
        if (names[i] == 0) continue;
        for (TextureUnitRecord& unit : state.units) {
            if (unit.name == names[i]) unit.name = 0;
        }
    }
    gl.DeleteTextures(count, names);
}

void bindFramebuffer(GLenum target, GLuint name) { gl.BindFramebuffer(target, name); }

void bindBuffer(GLenum target, GLuint name) {
    if (isTrackedBufferTarget(target)) {
        int32_t& cached = cachedBinding(target);
        if (cached == static_cast<int32_t>(name)) return;
        cached = static_cast<int32_t>(name);
    }
    gl.BindBuffer(target, name);
}

void deleteBuffers(GLsizei count, const GLuint* names) {
    for (GLsizei i = 0; i < count; ++i) {
        const int32_t name = static_cast<int32_t>(names[i]);
        if (name == state.arrayBuffer) {
            state.arrayBuffer = -1;
        } else if (name == state.elementArrayBuffer) {
            state.elementArrayBuffer = -1;
        }
    }
    gl.DeleteBuffers(count, names);
}

int32_t getBoundArrayBuffer() { return state.arrayBuffer; }
int32_t getBoundElementArrayBuffer() { return state.elementArrayBuffer; }

void enableVertexAttribArray(GLuint index) {
    if (index >= kMaxVertexAttributes) return;
    const uint32_t bit = 1u << index;
    if (state.enabledAttributes & bit) return;
    state.enabledAttributes |= bit;
    gl.EnableVertexAttribArray(index);
}

void disableVertexAttribArray(GLuint index) {
    if (index >= kMaxVertexAttributes) return;
    const uint32_t bit = 1u << index;
    if (!(state.enabledAttributes & bit)) return;
    gl.DisableVertexAttribArray(index);
    state.enabledAttributes &= ~bit;
}

void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                         uint64_t pointer) {
    if (index >= kMaxVertexAttributes) return;
    VertexAttributeRecord& record = state.attributes[index];
    record.index = index;
    record.buffer = static_cast<uint32_t>(state.arrayBuffer);
    record.size = size;
    record.type = type;
    record.normalized = normalized != GL_FALSE;
    record.stride = stride;
    record.pointer = pointer;
    gl.VertexAttribPointer(index, size, type, normalized, stride,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(pointer)));
}

const VertexAttributeRecord* getEnabledVertexAttribPointer(GLuint index) {
    if (index >= kMaxVertexAttributes || !(state.enabledAttributes & (1u << index))) return nullptr;
    return &state.attributes[index];
}

uint32_t getBoundVertexStride() {
    uint32_t stride = 0;
    for (uint32_t i = 0; i < kMaxVertexAttributes; ++i) {
        const VertexAttributeRecord& record = state.attributes[i];
        const bool enabled = state.enabledAttributes & (1u << i);
        if (enabled && static_cast<int32_t>(record.buffer) == state.arrayBuffer) {
            stride += static_cast<uint32_t>(record.size) * glTypeSize(record.type);
        }
    }
    return stride;
}

void viewport(GLint x, GLint y, GLsizei width, GLsizei height) { gl.Viewport(x, y, width, height); }
void scissor(GLint x, GLint y, GLsizei width, GLsizei height) { gl.Scissor(x, y, width, height); }

void pixelStorei(GLenum pname, GLint value) {
    switch (pname) {
        case GL_UNPACK_ALIGNMENT:
            if (value == state.unpackAlignment) return;
            gl.PixelStorei(pname, value);
            state.unpackAlignment = value;
            return;
        case kUnpackFlipYWebGL:
            state.flipY = value != 0;
            return;
        case kUnpackPremultiplyAlphaWebGL:
            state.premultiplyAlpha = value != 0;
            return;
        case kUnpackColorspaceConversionWebGL:
            return;
        default:
            gl.PixelStorei(pname, value);
    }
}

bool isUnpackFlipY() { return state.flipY; }
bool isUnpackPremultiplyAlpha() { return state.premultiplyAlpha; }
int32_t getUnpackAlignment() { return state.unpackAlignment; }

void flipPixelsY(GLenum format, GLenum type, GLsizei width, GLsizei height, void* data, size_t byteLength) {
    if (data == nullptr || width <= 0 || height <= 0) return;
    if (!state.flipY && !state.premultiplyAlpha) return;
    const PixelRows layout = pixelRows(format, type, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                       state.unpackAlignment);
    if (layout.rowBytes == 0 || byteLength < layout.byteLength()) return;
    uint8_t* pixels = static_cast<uint8_t*>(data);
    if (state.flipY && layout.rows >= 2) flipRows(pixels, layout);
    if (state.premultiplyAlpha) premultiplyRows(pixels, format, type, layout, static_cast<size_t>(width));
}

}  // namespace glStateCache
}  // namespace renderer
}  // namespace kite
