/*
 * Stands between the renderer and the gl table, remembers what was last set and drops many calls
 * that would change nothing. Most setters compare with the record, update it, raise a change
 * counter and then call GL; the getters answer from the record without asking GL. Unknown state is
 * kept apart from real values, by -1 or a flag, so that the first call after reset() reaches GL.
 * The file also keeps buffer sizes and optional copies of index data, and carries out the WebGL
 * unpack flags on pixel data in memory. State changed in GL without these functions leaves the
 * records stale.
 */
#include "renderer/gfx/GLStateCache.h"

#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLTypeSize.h"
#include "renderer/gfx/PixelLayout.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace kite {
namespace renderer {
namespace glStateCache {

// Raised when the program, a tracked buffer binding, a buffer's store or the vertex attribute
// state may have changed. A reader that kept an earlier value can compare the two instead of
// checking each record. bufferSubData does not raise it.
uint32_t detail::vertexInputChanges = 0;

namespace {

// For the bindings and the alignment, -1 means not known and 0 is a real value, such as no buffer
// bound. The enabled attributes are one bit per index, so kMaxVertexAttributes may not exceed 32.
struct CachedState {
    int32_t arrayBuffer = -1;
    // 64 bits wide, so that any GLuint name fits beside the -1.
    int64_t program = -1;
    int32_t elementArrayBuffer = -1;
    int32_t unpackAlignment = -1;
    uint32_t enabledAttributes = 0;
    VertexAttributeRecord attributes[kMaxVertexAttributes];
    uint8_t activeUnit = 0;
    TextureUnitRecord units[kMaxTextureUnits];
    // The two WebGL unpack flags are never sent to GL; flipPixelsY reads them and changes the
    // pixels itself.
    bool flipY = false;
    bool premultiplyAlpha = false;
};

CachedState state;

// Each group has its own known flag because any ref or mask is a legal value, which leaves no
// spare number to mean unknown. The values of a group count only while its flag is true.
struct StencilFaceRecord {
    bool funcKnown = false;
    GLenum func = 0;
    GLint ref = 0;
    GLuint mask = 0;
    bool writeMaskKnown = false;
    GLuint writeMask = 0;
    bool opKnown = false;
    GLenum fail = 0;
    GLenum zfail = 0;
    GLenum zpass = 0;
};

struct RenderStateRecord {
    // A bit in enabledCapabilities means something only when the same bit is set here. Known
    // without enabled means the capability is off; not known means GL's state has to be set again.
    uint32_t knownCapabilities = 0;
    uint32_t enabledCapabilities = 0;
    bool blendColorKnown = false;
    GLfloat blendColor[4] = {};
    bool blendFuncKnown = false;
    // In the order source RGB, destination RGB, source alpha, destination alpha. The blend
    // equations below are RGB, then alpha.
    GLenum blendFactors[4] = {};
    bool blendEquationKnown = false;
    GLenum blendEquations[2] = {};
    // This and the next two settings hold the GL value, or -1 while it is not known.
    int32_t depthFunc = -1;
    int32_t depthMask = -1;
    int32_t cullFace = -1;
    StencilFaceRecord faces[2];  // front, back
    // Counts recorded changes of render state and is carried over by reset(), so it does not start
    // again at zero.
    uint32_t changes = 0;
};

RenderStateRecord renderState;

struct BufferRecord {
    // Size of the store in bytes, -1 until a bufferData call with a size of 0 or more has been
    // recorded.
    int64_t size = -1;
    // Whether indices is a copy of the whole store.
    bool indicesKnown = false;
    // While indicesKnown is true, its length equals the store's size, which bufferSubData relies
    // on for its range check.
    std::vector<uint8_t> indices;
};

// By buffer name, only of buffers that exist: Mesa does not hand a deleted name out again
// soon, so a game that makes and deletes buffers every frame meets ever larger names, and
// a list indexed by name grew with every one of them.
std::unordered_map<GLuint, BufferRecord> buffers;

// Returns the record of the buffer bound to a tracked target and creates an empty one when there
// is none yet. Null means another target, a binding that is not known (-1) or no buffer (0), so
// callers must test it.
BufferRecord* boundBufferRecord(GLenum target) {
    if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER) return nullptr;
    const int32_t name = target == GL_ARRAY_BUFFER ? state.arrayBuffer : state.elementArrayBuffer;
    if (name <= 0) return nullptr;
    return &buffers[GLuint(name)];
}

// Looks up without creating a record, so that asking about an unknown name does not make the map
// grow.
const BufferRecord* recordOf(GLuint name) {
    auto found = buffers.find(name);
    return found == buffers.end() ? nullptr : &found->second;
}

// The bit of a capability the cache keeps, 0 for the others.
uint32_t capabilityBit(GLenum cap) {
    // The 0 for other capabilities makes each mask test fail: enable and disable then always reach
    // GL, and isEnabled answers -1.
    switch (cap) {
        case GL_BLEND: return 1u << 0;
        case GL_CULL_FACE: return 1u << 1;
        case GL_DEPTH_TEST: return 1u << 2;
        case GL_STENCIL_TEST: return 1u << 3;
        case GL_SCISSOR_TEST: return 1u << 4;
        case GL_POLYGON_OFFSET_FILL: return 1u << 5;
        default: return 0;
    }
}

// GL numbers the eight compare functions consecutively from GL_NEVER to GL_ALWAYS, so a range test
// covers them.
bool isCompareFunc(GLenum func) { return func >= GL_NEVER && func <= GL_ALWAYS; }

bool isFaceMode(GLenum mode) { return mode == GL_FRONT || mode == GL_BACK || mode == GL_FRONT_AND_BACK; }

// The checks in this group decide whether a value may be recorded. GL ignores a call with an
// invalid enum and keeps its old state, so recording such a value would make the cache disagree
// with GL.
bool isStencilOperation(GLenum op) {
    switch (op) {
        case GL_KEEP: case GL_ZERO: case GL_REPLACE: case GL_INCR: case GL_DECR: case GL_INVERT:
        case GL_INCR_WRAP: case GL_DECR_WRAP:
            return true;
        default:
            return false;
    }
}

bool isBlendFactor(GLenum factor) {
    // GL_ZERO and GL_ONE lie apart from the two consecutive ranges of the other factors, and so
    // they are tested singly.
    return factor == GL_ZERO || factor == GL_ONE || (factor >= GL_SRC_COLOR && factor <= GL_SRC_ALPHA_SATURATE) ||
           (factor >= GL_CONSTANT_COLOR && factor <= GL_ONE_MINUS_CONSTANT_ALPHA);
}

bool isBlendEquationMode(GLenum mode) {
    return mode == GL_FUNC_ADD || mode == GL_FUNC_SUBTRACT || mode == GL_FUNC_REVERSE_SUBTRACT || mode == GL_MIN ||
           mode == GL_MAX;
}

// Front is bit 0, back bit 1; 0 for a value that names no face.
uint32_t stencilFaces(GLenum face) {
    switch (face) {
        case GL_FRONT: return 1;
        case GL_BACK: return 2;
        case GL_FRONT_AND_BACK: return 3;
        default: return 0;
    }
}

// Whether every face of faces already holds what matches says; faces 0 is never held.
template <typename Matches>
bool facesHold(uint32_t faces, Matches matches) {
    // A face value GL does not accept is never treated as held, so the call still reaches GL and
    // GL can report the error.
    if (faces == 0) return false;
    for (uint32_t i = 0; i < 2; ++i) {
        if ((faces & (1u << i)) && !matches(renderState.faces[i])) return false;
    }
    return true;
}

// Records valid values in every face of faces; any face of an invalid call is forgotten.
template <typename Record>
void recordFaces(uint32_t faces, bool valid, Record record) {
    for (uint32_t i = 0; i < 2; ++i) {
        // With faces 0 both faces are visited and passed false, which marks both as not known.
        // With faces 2, for example, only faces[1] is touched.
        if (faces == 0 || (faces & (1u << i))) record(renderState.faces[i], valid && faces != 0);
    }
}

void countChange() { ++renderState.changes; }

// entry [a * 256 + c] = c premultiplied by a, rounded up like the WebGL reference.
const uint8_t* premultiplyTable() {
    // Built on first use and then kept, 65536 bytes in all. Adding 254 before dividing by 255
    // rounds up: a 128 and c 100 give 13054 / 255 = 51, where the exact value is about 50.2. Alpha
    // 0 gives 0, and alpha 255 leaves c as it is.
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> values(256 * 256);
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t c = 0; c < 256; ++c) values[a * 256 + c] = static_cast<uint8_t>((a * c + 254) / 255);
        }
        return values;
    }();
    return table.data();
}

// Swaps rows from the outside in, through one scratch row; with an odd count the middle row stays.
// It needs at least one row, since rows - 1 would wrap around at zero; flipPixelsY calls it with
// two or more. Padding between rows is not moved.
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

// Alpha is the last byte of the pixel, so 4 bytes mean three colour bytes and 2 mean one luminance
// byte. The alpha byte itself is left unchanged.
void premultiplyBytes(uint8_t* row, size_t pixels, uint32_t pixelBytes) {
    const uint8_t* table = premultiplyTable();
    const uint32_t alpha = pixelBytes - 1;
    for (size_t p = 0; p < pixels; ++p, row += pixelBytes) {
        // Picks the table's block of 256 entries for this alpha, so that each colour byte is a
        // plain index into it.
        const uint32_t base = row[alpha] * 256u;
        for (uint32_t c = 0; c < alpha; ++c) row[c] = table[base + row[c]];
    }
}

// Packed 16-bit pixels, read as GL reads them: one native-endian value per pixel.
void premultiplyShorts(uint8_t* row, size_t pixels, GLenum type) {
    for (size_t p = 0; p < pixels; ++p, row += 2) {
        uint16_t value;
        // Copied rather than read through a uint16_t pointer, because the row need not be aligned
        // for one.
        memcpy(&value, row, 2);
        if (type == GL_UNSIGNED_SHORT_4_4_4_4) {
            const uint32_t a = value & 0xF;
            uint16_t result = static_cast<uint16_t>(a);
            // Alpha is in the low four bits, and the three colours sit at shifts 4, 8 and 12.
            // Adding 14 before dividing by 15 rounds up. The value 0xF808 has alpha 8: its colours
            // 15, 8 and 0 become 8, 5 and 0, which gives 0x8508.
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

// Changes pixels only in the format and type pairs listed here, which carry an alpha channel;
// others are left as they are. It steps by strideBytes but touches width pixels in each row, so
// padding at the row ends keeps its bytes.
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

// Anything but GL_ARRAY_BUFFER yields the element array binding, so the target must have passed
// isTrackedBufferTarget first.
int32_t& cachedBinding(GLenum target) {
    return target == GL_ARRAY_BUFFER ? state.arrayBuffer : state.elementArrayBuffer;
}

}  // namespace

// Forgets recorded state so that the next setter calls go to GL again, as is needed when GL's
// state no longer matches the records. It makes no GL call itself.
void reset() {
    ++detail::vertexInputChanges;
    state.program = -1;
    state.arrayBuffer = -1;
    state.elementArrayBuffer = -1;
    // Attribute arrays have no unknown state: 0 says that they are disabled in GL. If one were
    // still enabled there, disableVertexAttribArray would skip its call and leave it on.
    state.enabledAttributes = 0;
    std::fill(std::begin(state.attributes), std::end(state.attributes), VertexAttributeRecord{});
    state.unpackAlignment = -1;
    state.flipY = false;
    state.premultiplyAlpha = false;
    buffers.clear();
    // The counter is carried over and raised, because the fresh record would set it to 0 and a
    // reader could then meet a value it had already seen.
    const uint32_t changes = renderState.changes + 1;
    renderState = RenderStateRecord{};
    renderState.changes = changes;
}

// Always forwarded, even for the program already in use, and always counted as a change of vertex
// input.
void useProgram(GLuint program) {
    ++detail::vertexInputChanges;
    state.program = program;
    gl.UseProgram(program);
}

int64_t getCurrentProgram() { return state.program; }

void activeTexture(GLenum unit) {
    // Unsigned subtraction turns a unit below GL_TEXTURE0 into a huge index, so one comparison
    // rejects both ends of the range. GL still receives the call and can report the error.
    const uint32_t index = unit - GL_TEXTURE0;
    if (index < kMaxTextureUnits) state.activeUnit = static_cast<uint8_t>(index);
    gl.ActiveTexture(unit);
}

void bindTexture(GLenum target, GLuint name) {
    // A unit has one record for all targets: binding a cube map after a 2D texture on the same
    // unit replaces the entry, although GL keeps both bindings.
    state.units[state.activeUnit] = TextureUnitRecord{target, name};
    gl.BindTexture(target, name);
}

const TextureUnitRecord& getBoundTexture(uint32_t unitIndex) {
    // An index past the end is answered with the last unit's record.
    return state.units[std::min(unitIndex, kMaxTextureUnits - 1)];
}

uint32_t getActiveTextureUnit() { return state.activeUnit; }

// Clears the name in every unit that holds a deleted texture, because GL unbinds it and may give
// the same name to a later texture. Name 0 is skipped, as GL ignores it too.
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

// For the two tracked targets, a binding that is already recorded returns before GL is called.
// Other targets always go through and leave the counter alone.
void bindBuffer(GLenum target, GLuint name) {
    if (isTrackedBufferTarget(target)) {
        int32_t& cached = cachedBinding(target);
        if (cached == static_cast<int32_t>(name)) return;
        cached = static_cast<int32_t>(name);
        ++detail::vertexInputChanges;
    }
    gl.BindBuffer(target, name);
}

void deleteBuffers(GLsizei count, const GLuint* names) {
    ++detail::vertexInputChanges;
    for (GLsizei i = 0; i < count; ++i) {
        const int32_t name = static_cast<int32_t>(names[i]);
        if (name == state.arrayBuffer) {
            state.arrayBuffer = -1;
        } else if (name == state.elementArrayBuffer) {
            state.elementArrayBuffer = -1;
        }
        // The record goes with the buffer, so that a new buffer which gets the same name does not
        // inherit its size or index copy.
        if (name > 0) buffers.erase(GLuint(name));
    }
    gl.DeleteBuffers(count, names);
}

// Replaces the store and its record. A copy of the bytes is kept only for the element array target
// with IndexCopy::KEPT; a later bufferData without it drops the copy again.
void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage, IndexCopy copy) {
    ++detail::vertexInputChanges;
    gl.BufferData(target, size, data, usage);
    BufferRecord* record = boundBufferRecord(target);
    if (record == nullptr) return;
    // GL refuses a negative size. The record goes back to not known, so getBufferSize answers -1.
    if (size < 0) {
        *record = BufferRecord{};
        return;
    }
    record->size = size;
    record->indicesKnown = target == GL_ELEMENT_ARRAY_BUFFER && copy == IndexCopy::KEPT;
    if (!record->indicesKnown) {
        // Swapping with an empty vector gives the memory back, whereas clear() would keep its
        // capacity.
        std::vector<uint8_t>().swap(record->indices);
        return;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes != nullptr) {
        record->indices.assign(bytes, bytes + size);
    } else {
        record->indices.assign(size_t(size), 0);  // GL's new store is undefined; zeros stand in
    }
}

void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data, IndexCopy copy) {
    gl.BufferSubData(target, offset, size, data);
    BufferRecord* record = boundBufferRecord(target);
    // The copy follows the store whichever target the bytes come through: a buffer bound
    // to both targets may be written through the array one.
    if (record == nullptr || !record->indicesKnown) return;
    // A write that is not copied makes the whole copy outdated, so it is dropped. Later writes
    // with KEPT do not bring it back; that takes a bufferData call with KEPT.
    if (copy == IndexCopy::NONE) {
        record->indicesKnown = false;
        std::vector<uint8_t>().swap(record->indices);
        return;
    }
    // GL refuses a range outside the store and leaves it as it was.
    if (offset < 0 || size < 0 || data == nullptr || uint64_t(offset) + uint64_t(size) > record->indices.size()) return;
    // The check above adds in 64 bits, so the sum of two non-negative values cannot wrap. In a
    // 12-byte store, offset 8 with size 4 is copied and size 5 is not.
    std::memcpy(record->indices.data() + offset, data, size_t(size));
}

int64_t getBufferSize(GLuint name) {
    const BufferRecord* record = recordOf(name);
    return record != nullptr ? record->size : -1;
}

// Null means that no copy is kept; an empty vector means a known store of size 0. The pointer
// leads into the record, so it must not be used after the buffer is deleted or reset() is called,
// and later buffer writes change what it shows.
const std::vector<uint8_t>* getElementBytes(GLuint name) {
    const BufferRecord* record = recordOf(name);
    if (record == nullptr || !record->indicesKnown) return nullptr;
    return &record->indices;
}

int32_t getBoundArrayBuffer() { return state.arrayBuffer; }
int32_t getBoundElementArrayBuffer() { return state.elementArrayBuffer; }

// An index beyond the cache's limit is dropped without a GL call, which also keeps the shift below
// in range. An array already enabled returns without a call or a count.
void enableVertexAttribArray(GLuint index) {
    if (index >= kMaxVertexAttributes) return;
    const uint32_t bit = 1u << index;
    if (state.enabledAttributes & bit) return;
    state.enabledAttributes |= bit;
    ++detail::vertexInputChanges;
    gl.EnableVertexAttribArray(index);
}

void disableVertexAttribArray(GLuint index) {
    if (index >= kMaxVertexAttributes) return;
    const uint32_t bit = 1u << index;
    if (!(state.enabledAttributes & bit)) return;
    gl.DisableVertexAttribArray(index);
    state.enabledAttributes &= ~bit;
    ++detail::vertexInputChanges;
}

// Records the layout together with the array buffer bound now, as GL itself does, so the buffer
// must be bound before this call; binding another one later does not alter the attribute. The call
// is always forwarded, even when nothing differs.
void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                         uint64_t pointer) {
    if (index >= kMaxVertexAttributes) return;
    ++detail::vertexInputChanges;
    VertexAttributeRecord& record = state.attributes[index];
    record.index = index;
    // A binding of -1 is stored as the largest uint32_t; getBoundVertexStride casts it back before
    // comparing.
    record.buffer = static_cast<uint32_t>(state.arrayBuffer);
    record.size = size;
    record.type = type;
    record.normalized = normalized != GL_FALSE;
    record.stride = stride;
    record.pointer = pointer;
    gl.VertexAttribPointer(index, size, type, normalized, stride,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(pointer)));
}

// Null for an index out of range or an array that is not enabled, even if its pointer was set
// earlier.
const VertexAttributeRecord* getEnabledVertexAttribPointer(GLuint index) {
    if (index >= kMaxVertexAttributes || !(state.enabledAttributes & (1u << index))) return nullptr;
    return &state.attributes[index];
}

// Adds up the bytes of the enabled attributes that read from the bound array buffer. It is the
// tightly packed size and ignores each attribute's own stride: three floats and four unsigned
// bytes give 3 * 4 + 4 * 1 = 16. The result is 0 when no attribute matches.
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

void enable(GLenum cap) {
    const uint32_t bit = capabilityBit(cap);
    // Both bits must be set for the call to be skipped. After reset() neither is, so the first
    // enable always reaches GL.
    if ((renderState.knownCapabilities & bit) && (renderState.enabledCapabilities & bit)) return;
    renderState.knownCapabilities |= bit;
    renderState.enabledCapabilities |= bit;
    countChange();
    gl.Enable(cap);
}

void disable(GLenum cap) {
    const uint32_t bit = capabilityBit(cap);
    if ((renderState.knownCapabilities & bit) && !(renderState.enabledCapabilities & bit)) return;
    renderState.knownCapabilities |= bit;
    renderState.enabledCapabilities &= ~bit;
    countChange();
    gl.Disable(cap);
}

// Has three answers: 1 for on, 0 for off and -1 when the cache does not know or does not keep the
// capability.
int32_t isEnabled(GLenum cap) {
    const uint32_t bit = capabilityBit(cap);
    if (!(renderState.knownCapabilities & bit)) return -1;
    return (renderState.enabledCapabilities & bit) ? 1 : 0;
}

void blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    const GLfloat* held = renderState.blendColor;
    // A NaN component is unequal to itself, so such a colour is never taken as held and is sent
    // each time.
    if (renderState.blendColorKnown && held[0] == red && held[1] == green && held[2] == blue && held[3] == alpha) {
        return;
    }
    renderState.blendColorKnown = true;
    renderState.blendColor[0] = red;
    renderState.blendColor[1] = green;
    renderState.blendColor[2] = blue;
    renderState.blendColor[3] = alpha;
    countChange();
    gl.BlendColor(red, green, blue, alpha);
}

namespace {

// Whether the blend factors are already held; otherwise records them (or forgets them when invalid).
bool holdsBlendFactors(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    // The values are stored even when one is invalid, but blendFuncKnown is then false, so the
    // next call is sent whatever it holds. Returning false tells the caller to make the GL call.
    const GLenum* held = renderState.blendFactors;
    if (renderState.blendFuncKnown && held[0] == srcRGB && held[1] == dstRGB && held[2] == srcAlpha &&
        held[3] == dstAlpha) {
        return true;
    }
    renderState.blendFuncKnown =
        isBlendFactor(srcRGB) && isBlendFactor(dstRGB) && isBlendFactor(srcAlpha) && isBlendFactor(dstAlpha);
    renderState.blendFactors[0] = srcRGB;
    renderState.blendFactors[1] = dstRGB;
    renderState.blendFactors[2] = srcAlpha;
    renderState.blendFactors[3] = dstAlpha;
    countChange();
    return false;
}

// Works like holdsBlendFactors: true means skip the GL call, and false means that the modes were
// recorded, or marked not known if either is invalid, and the call is due.
bool holdsBlendEquations(GLenum modeRGB, GLenum modeAlpha) {
    if (renderState.blendEquationKnown && renderState.blendEquations[0] == modeRGB &&
        renderState.blendEquations[1] == modeAlpha) {
        return true;
    }
    renderState.blendEquationKnown = isBlendEquationMode(modeRGB) && isBlendEquationMode(modeAlpha);
    renderState.blendEquations[0] = modeRGB;
    renderState.blendEquations[1] = modeAlpha;
    countChange();
    return false;
}

// Whether value is already held; otherwise records it, or -1 when invalid.
bool holdsSetting(int32_t& held, GLenum value, bool valid) {
    // held is a reference into renderState, so one function serves depth function, depth mask and
    // cull face. The test for >= 0 keeps -1 from matching a value that casts to -1.
    if (held >= 0 && held == static_cast<int32_t>(value)) return true;
    held = valid ? static_cast<int32_t>(value) : -1;
    countChange();
    return false;
}

}  // namespace

void blendFunc(GLenum src, GLenum dst) {
    // GL's two-factor form sets RGB and alpha alike, so it is compared as four factors. After
    // blendFuncSeparate(a, b, a, b), blendFunc(a, b) is skipped.
    if (!holdsBlendFactors(src, dst, src, dst)) gl.BlendFunc(src, dst);
}

void blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    if (!holdsBlendFactors(srcRGB, dstRGB, srcAlpha, dstAlpha)) gl.BlendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
}

void blendEquation(GLenum mode) {
    if (!holdsBlendEquations(mode, mode)) gl.BlendEquation(mode);
}

void blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
    if (!holdsBlendEquations(modeRGB, modeAlpha)) gl.BlendEquationSeparate(modeRGB, modeAlpha);
}

void depthFunc(GLenum func) {
    if (!holdsSetting(renderState.depthFunc, func, isCompareFunc(func))) gl.DepthFunc(func);
}

void depthMask(GLboolean flag) {
    // GL treats any nonzero flag as true. Reducing it to GL_TRUE or GL_FALSE first lets 1 and 5
    // count as the same setting.
    const GLboolean normalized = flag != GL_FALSE ? GL_TRUE : GL_FALSE;
    if (!holdsSetting(renderState.depthMask, normalized, true)) gl.DepthMask(normalized);
}

int32_t getDepthFunc() { return renderState.depthFunc; }
int32_t getDepthMask() { return renderState.depthMask; }

void cullFace(GLenum mode) {
    if (!holdsSetting(renderState.cullFace, mode, isFaceMode(mode))) gl.CullFace(mode);
}

namespace {

// True only if each named face already holds all three values. Otherwise the named faces are
// recorded together, even if one of them matched, and the caller must make the GL call.
bool holdsStencilFunc(uint32_t faces, GLenum func, GLint ref, GLuint mask) {
    if (facesHold(faces, [&](const StencilFaceRecord& f) {
            return f.funcKnown && f.func == func && f.ref == ref && f.mask == mask;
        })) {
        return true;
    }
    recordFaces(faces, isCompareFunc(func), [&](StencilFaceRecord& f, bool valid) {
        f.funcKnown = valid;
        f.func = func;
        f.ref = ref;
        f.mask = mask;
    });
    countChange();
    return false;
}

bool holdsStencilMask(uint32_t faces, GLuint mask) {
    if (facesHold(faces, [&](const StencilFaceRecord& f) { return f.writeMaskKnown && f.writeMask == mask; })) {
        return true;
    }
    // Any mask is legal, so valid is passed as true; an invalid face still marks both faces as not
    // known, through recordFaces.
    recordFaces(faces, true, [&](StencilFaceRecord& f, bool valid) {
        f.writeMaskKnown = valid;
        f.writeMask = mask;
    });
    countChange();
    return false;
}

bool holdsStencilOp(uint32_t faces, GLenum fail, GLenum zfail, GLenum zpass) {
    if (facesHold(faces, [&](const StencilFaceRecord& f) {
            return f.opKnown && f.fail == fail && f.zfail == zfail && f.zpass == zpass;
        })) {
        return true;
    }
    // One invalid operation makes GL refuse the whole call, so all three are recorded as known
    // together or not at all.
    const bool valid = isStencilOperation(fail) && isStencilOperation(zfail) && isStencilOperation(zpass);
    recordFaces(faces, valid, [&](StencilFaceRecord& f, bool known) {
        f.opKnown = known;
        f.fail = fail;
        f.zfail = zfail;
        f.zpass = zpass;
    });
    countChange();
    return false;
}

}  // namespace

void stencilFunc(GLenum func, GLint ref, GLuint mask) {
    // 3 sets the bits of both faces, as the call without a face applies to front and back. If just
    // one of them differs, the call is still sent.
    if (!holdsStencilFunc(3, func, ref, mask)) gl.StencilFunc(func, ref, mask);
}

void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    if (!holdsStencilFunc(stencilFaces(face), func, ref, mask)) gl.StencilFuncSeparate(face, func, ref, mask);
}

void stencilMask(GLuint mask) {
    if (!holdsStencilMask(3, mask)) gl.StencilMask(mask);
}

void stencilMaskSeparate(GLenum face, GLuint mask) {
    if (!holdsStencilMask(stencilFaces(face), mask)) gl.StencilMaskSeparate(face, mask);
}

void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    if (!holdsStencilOp(3, fail, zfail, zpass)) gl.StencilOp(fail, zfail, zpass);
}

void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass) {
    if (!holdsStencilOp(stencilFaces(face), fail, zfail, zpass)) gl.StencilOpSeparate(face, fail, zfail, zpass);
}

uint32_t getRenderStateChanges() { return renderState.changes; }

// Viewport and scissor rectangles are not cached, so these calls always reach GL and do not raise
// the change counter.
void viewport(GLint x, GLint y, GLsizei width, GLsizei height) { gl.Viewport(x, y, width, height); }
void scissor(GLint x, GLint y, GLsizei width, GLsizei height) { gl.Scissor(x, y, width, height); }

// Sends real GL parameters on and keeps the WebGL ones here, since GL ES does not know those names
// and would raise an error. The colour space setting is accepted and has no effect.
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

// Applies the two unpack flags to the caller's pixels in place, before they go to GL. Missing
// data, an empty size, a layout with rowBytes 0 or a buffer shorter than the layout needs leaves
// the data untouched, with no error reported.
void flipPixelsY(GLenum format, GLenum type, GLsizei width, GLsizei height, void* data, size_t byteLength) {
    if (data == nullptr || width <= 0 || height <= 0) return;
    if (!state.flipY && !state.premultiplyAlpha) return;
    const PixelRows layout = pixelRows(format, type, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                       state.unpackAlignment);
    // byteLength() is what the rows take up at the current alignment; this check keeps the row
    // loops inside the caller's memory.
    if (layout.rowBytes == 0 || byteLength < layout.byteLength()) return;
    uint8_t* pixels = static_cast<uint8_t*>(data);
    // Flipping moves whole rows and premultiplying works within single pixels, so the result does
    // not depend on their order. With fewer than two rows there is nothing to swap.
    if (state.flipY && layout.rows >= 2) flipRows(pixels, layout);
    if (state.premultiplyAlpha) premultiplyRows(pixels, format, type, layout, static_cast<size_t>(width));
}

}  // namespace glStateCache
}  // namespace renderer
}  // namespace kite
