/*
 * Keeps a list of draw records over script-built render data and copies them into the batcher's
 * shared buffers. Script calls edit records through recordAt, which bumps the scene revision and
 * lets a bad range be reported again. The node is committed to the batcher in handle; fillBuffers
 * then takes one record, checks its range, reserves room, copies the vertices, applies opacity and
 * the world matrix to the copy, and rewrites the indices. The source render data is read but not
 * changed. The vertex format must be set first, since the stride and the attribute offsets come
 * from it.
 */
#include "renderer/scene/Assembler.h"

#include "foundation/Log.h"
#include "renderer/core/EffectBase.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/Pass.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/RetainedSlot.h"
#include "renderer/scene/BatchMeshBuffer.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/RenderDataList.h"

#include <cstring>

namespace kite {
namespace renderer {

namespace {
constexpr int32_t kBlendOne = 1;  // GL_ONE: the effect expects premultiplied colours

struct AttributeKeys {
    uint64_t position = hashName("a_position");
    uint64_t color = hashName("a_color");
};

const AttributeKeys& attributeKeys() {
    // Hashed on the first call, so the keys are ready even for code that runs before main.
    static const AttributeKeys keys;
    return keys;
}
}  // namespace

uint64_t Assembler::positionKey() { return attributeKeys().position; }
uint64_t Assembler::colorKey() { return attributeKeys().color; }

Assembler::~Assembler() {
    reset();
    if (_datas != nullptr) _datas->release();
    if (_vfmt != nullptr) _vfmt->release();
}

void Assembler::handle(NodeProxy* node, ModelBatcher* batcher, Scene*) {
    batcher->commit(node, this, node->getCullingMask());
}

// Gives back the effect references taken in updateEffect before dropping the records. The render
// data list and the vertex format stay set.
void Assembler::reset() {
    SceneRevision::bump();
    for (IARenderData& record : _iaDatas) {
        if (record.effect != nullptr) record.effect->release();
    }
    _iaDatas.clear();
}

Assembler::IARenderData& Assembler::recordAt(size_t index) {
    SceneRevision::bump();
    // Growing fills the gap with default records: index 3 on an empty list also creates records 0
    // to 2, with no effect and full ranges. A resize may move the records, so the returned
    // reference must not be kept across another recordAt call.
    if (index >= _iaDatas.size()) _iaDatas.resize(index + 1);
    IARenderData& record = _iaDatas[index];
    record.reported = false;
    return record;
}

void Assembler::updateEffect(size_t index, EffectBase* effect) {
    IARenderData& record = recordAt(index);
    assignRetained(record.effect, effect);
    // Null when the effect is null or not a variant. This pointer holds no reference of its own;
    // it lives as long as the one in record.effect, so the two must change together.
    record.variant = dynamic_cast<EffectVariant*>(effect);
}

void Assembler::updateMeshIndex(size_t index, int32_t meshIndex) { recordAt(index).meshIndex = meshIndex; }

void Assembler::updateVerticesRange(size_t index, int32_t start, int32_t count) {
    IARenderData& record = recordAt(index);
    record.verticesStart = start;
    record.verticesCount = count;
    // The flag stays up until updateOpacity has stored an opacity for a record.
    enableDirty(REAPPLY_OPACITY);
}

void Assembler::updateIndicesRange(size_t index, int32_t start, int32_t count) {
    IARenderData& record = recordAt(index);
    record.indicesStart = start;
    record.indicesCount = count;
}

void Assembler::setRenderDataList(RenderDataList* datas) {
    assignRetained(_datas, datas);
    SceneRevision::bump();
}

// Caches what the per-vertex loops need, so they do no lookups. The element pointers lead into the
// format itself, which is why it is retained and why they are cleared whenever it changes.
void Assembler::setVertexFormat(VertexFormat* format) {
    if (format == _vfmt) return;
    SceneRevision::bump();
    assignRetained(_vfmt, format);
    _vfPos = _vfColor = nullptr;
    _bytesPerVertex = _posOffset = _alphaOffset = 0;
    if (format == nullptr) return;
    _bytesPerVertex = format->_bytes;
    _vfPos = format->getElement(positionKey());
    // Counted in floats, not bytes: a position at byte 8 gives 2.
    _posOffset = _vfPos != nullptr ? static_cast<uint32_t>(_vfPos->offset / 4) : 0;
    _vfColor = format->getElement(colorKey());
    // The fourth byte of the colour is its alpha: with a_color at byte 16, this is 19.
    if (_vfColor != nullptr) _alphaOffset = static_cast<uint32_t>(_vfColor->offset + 3);
}

RenderData* Assembler::renderDataOf(size_t index) const {
    if (_datas == nullptr || index >= _iaDatas.size()) return nullptr;
    const int32_t mesh = _iaDatas[index].meshIndex;
    // A negative mesh index means the record uses the render data at its own position, so record 2
    // reads render data 2.
    return _datas->getRenderData(mesh < 0 ? index : static_cast<size_t>(mesh));
}

// Resolves open counts and checks every bound before anything is copied. With 100 vertices, a
// start of 40 and a count of -1 give 60 vertices; a start of 120 gives -20 and is refused. The
// sums use 64 bits, so large script values cannot wrap round into a valid range.
bool Assembler::resolveRange(size_t index, Range* range, uint32_t vertexBytes) {
    IARenderData& record = _iaDatas[index];
    range->data = renderDataOf(index);
    if (vertexBytes == 0) return false;
    const int64_t vertices = range->data != nullptr ? static_cast<int64_t>(range->data->getVBytes() / vertexBytes) : 0;
    const int64_t indices = range->data != nullptr ? static_cast<int64_t>(range->data->getIndexCount()) : 0;
    const int64_t vs = record.verticesStart;
    const int64_t vc = record.verticesCount < 0 ? vertices - vs : record.verticesCount;
    const int64_t is = record.indicesStart;
    const int64_t ic = record.indicesCount < 0 ? indices - is : record.indicesCount;
    bool fits = range->data != nullptr && vs >= 0 && vc >= 0 && vs + vc <= vertices && is >= 0 && ic >= 0 && is + ic <= indices &&
                vc <= BatchMeshBuffer::kMaxVertices;
    if (fits) {
        const uint16_t* source = range->data->getIndices() + is;
        // Source indices count from the start of the render data, so with the range 40 to 99 an
        // index of 39 or 100 fails. Without this check a draw would reach vertices that were not
        // copied.
        for (int64_t k = 0; k < ic && fits; ++k) fits = source[k] >= vs && source[k] < vs + vc;
    }
    if (!fits) {
        // Filling is repeated, so the flag keeps one bad record from logging each time; recordAt
        // clears it.
        if (!record.reported) {
            kite::log("Assembler:fillBuffers record %zu skipped: its vertex or index range leaves its render data",
                      index);
            record.reported = true;
        }
        return false;
    }
    range->vertexStart = static_cast<uint32_t>(vs);
    range->vertexCount = static_cast<uint32_t>(vc);
    range->indexStart = static_cast<uint32_t>(is);
    range->indexCount = static_cast<uint32_t>(ic);
    return true;
}

void Assembler::rebaseIndices(const uint16_t* source, uint32_t count, uint32_t vertexStart, uint32_t firstVertex,
                              uint16_t* out) {
    // Moves an index from the render data's numbering to the shared buffer's. If the range starts
    // at 40 and its copy at vertex 500, source index 42 becomes 502.
    for (uint32_t k = 0; k < count; ++k) out[k] = static_cast<uint16_t>(firstVertex + source[k] - vertexStart);
}

void Assembler::fillBuffers(NodeProxy* node, ModelBatcher* batcher, size_t index) {
    if (_datas == nullptr || _vfmt == nullptr || index >= _iaDatas.size()) return;
    BatchMeshBuffer* buffer = batcher->getBuffer(_vfmt);
    Range range;
    // Checked before the request, so a refused record takes no room in the shared buffer.
    if (!resolveRange(index, &range, _bytesPerVertex)) return;
    BatchMeshBuffer::OffsetInfo offset;
    if (!buffer->request(range.vertexCount, range.indexCount, &offset)) return;
    uint8_t* vertices = buffer->getVertexBytes() + offset.byteOffset;
    std::memcpy(vertices, range.data->getVertices() + range.vertexStart * _bytesPerVertex,
                range.vertexCount * _bytesPerVertex);
    applyOpacity(_iaDatas[index], vertices, range.vertexCount, _bytesPerVertex);
    // Positions stay local when the assembler uses a model or ignores the world matrix.
    if (!_useModel && !_ignoreWorldMatrix) transformPositions(node->getWorldMatrix(), vertices, range.vertexCount);
    rebaseIndices(range.data->getIndices() + range.indexStart, range.indexCount, range.vertexStart,
                  offset.vertexOffset, buffer->getIndices() + offset.indexOffset);
}

void Assembler::transformPoint(const Mat4& world, uint32_t components, const float* in, float* out) {
    const float* m = world.m;
    // The inputs are read into locals before any output is written, which is what allows in and
    // out to be the same array.
    const float x = in[0], y = in[1];
    if (components == 3) {
        const float z = in[2];
        // The matrix is stored by columns, with the translation in elements 12 to 14. The result
        // is divided by w.
        float w = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (w == 0.0f) w = 1.0f;
        out[0] = (m[0] * x + m[4] * y + m[8] * z + m[12]) / w;
        out[1] = (m[1] * x + m[5] * y + m[9] * z + m[13]) / w;
        out[2] = (m[2] * x + m[6] * y + m[10] * z + m[14]) / w;
    } else if (components == 2) {
        // (x, y, 0, 1); the float after the position is left as it is.
        out[0] = m[0] * x + m[4] * y + m[12];
        out[1] = m[1] * x + m[5] * y + m[13];
    }
}

void Assembler::transformPositions(const Mat4& world, uint8_t* vertices, size_t count) const {
    // Positions with another number of components stay as they were copied.
    if (_vfPos == nullptr || (_vfPos->num != 2 && _vfPos->num != 3)) return;
    const uint32_t stride = _bytesPerVertex / 4 * 4;
    for (size_t v = 0; v < count; ++v) {
        // The offset is added after the cast because it counts floats.
        float* p = reinterpret_cast<float*>(vertices + v * stride) + _posOffset;
        transformPoint(world, _vfPos->num, p, p);
    }
}

// Stores the opacity on the record without touching a vertex; fillBuffers applies it to each fresh
// copy. If there is no colour attribute or no render data it returns early and leaves the dirty
// flag up.
void Assembler::updateOpacity(size_t index, uint8_t opacity) {
    if (_vfColor == nullptr || _datas == nullptr || _vfmt == nullptr || renderDataOf(index) == nullptr) return;
    IARenderData& record = _iaDatas[index];
    record.premultiplied = false;
    if (record.effect != nullptr && !record.effect->getPasses().empty()) {
        // The first pass decides for the whole record whether its colours are taken as
        // premultiplied.
        record.premultiplied = record.effect->getPasses().at(0)->getState(Pass::BLEND_SRC) == kBlendOne;
    }
    record.opacity = opacity;
    record.opacitySet = true;
    disableDirty(REAPPLY_OPACITY);
}

void Assembler::applyOpacityTo(const IARenderData& record, bool hasColor, uint32_t alphaOffset, uint8_t* vertices,
                               size_t count, uint32_t stride) {
    // Applied to the copy in the batch store: the script's own colours stay as script
    // wrote them, so each change of opacity starts from them again.
    if (!opacityApplies(record.opacitySet, hasColor, alphaOffset, stride)) return;
    const uint8_t opacity = record.opacity;
    if (!record.premultiplied) {
        // Plain alpha blending multiplies the colour by alpha later, so replacing the alpha byte
        // is enough.
        for (size_t v = 0; v < count; ++v) vertices[v * stride + alphaOffset] = opacity;
        return;
    }
    const float factor = static_cast<float>(opacity / 255.0);
    for (size_t v = 0; v < count; ++v) {
        // Steps back from alpha to the first colour byte, so alphaOffset must be at least 3;
        // setVertexFormat ensures this by adding 3 to the colour's offset.
        uint8_t* color = vertices + v * stride + alphaOffset - 3;
        // Premultiplied colours must be scaled along with alpha. An opacity of 128 gives a factor
        // of about 0.502, so a channel of 200 becomes 100, rounded down. Alpha is replaced, not
        // scaled.
        color[0] = static_cast<uint8_t>(factor * color[0]);
        color[1] = static_cast<uint8_t>(factor * color[1]);
        color[2] = static_cast<uint8_t>(factor * color[2]);
        color[3] = opacity;
    }
}

}  // namespace renderer
}  // namespace kite
