/*
 * Turns a slot's display into vertices, indices, a colour and plane matrices. rebuildFrame lays
 * out a quad or a mesh, and deformMesh later moves the mesh vertices by bones or offsets. Stored
 * vertices have the opposite y sign to the runtime's, and the local matrix cancels that. World
 * matrices are computed on demand, from the outermost armature's slot inward, with a dirty flag
 * passed down to child slots. World vertices are lazier still: a draw is only recorded, and code
 * about to change local vertices must settle that record first.
 */
#include "dragonbones/integration/KiteSlot.h"

#include "dragonbones/integration/KiteTextureData.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/VerticesData.h"
#include "dragonbones/runtime/model/WeightData.h"
#include "foundation/Log.h"
#include "middleware/ColorByte.h"
#include "middleware/SpriteFrame.h"
#include "middleware/Texture2D.h"

#include <cstddef>

namespace dragonBones {

using kite::middleware::colorByte;

namespace {
// Bounds start inverted at this magnitude, so the first vertex replaces both minimum and maximum
// if its coordinates lie strictly between -999999 and 999999.
constexpr float kBoundsStart = 999999.0f;

}  // namespace

struct KiteSlot::MeshSource {
    const std::vector<int16_t>* ints = nullptr;
    const std::vector<float>* floats = nullptr;
    const VerticesData* vertices = nullptr;
    size_t offset = 0;
    // Read from the record once it is known to lie inside the integer array.
    size_t vertexCount = 0;
    size_t triangleCount = 0;
    size_t floatOffset = 0;
};

KiteSlot::~KiteSlot() { clearObject(); }

kite::middleware::Texture2D* KiteSlot::getTexture() const {
    const auto* texture = static_cast<const KiteTextureData*>(_textureData);
    if (texture == nullptr || texture->getSpriteFrame() == nullptr) return nullptr;
    return texture->getSpriteFrame()->getTexture();
}

// Growing past the current count resets every vertex to its default, so callers must write
// positions and texture coordinates afterwards. A pending draw is settled first because it needs
// the old count and the old positions.
void KiteSlot::reserveTriangles(uint32_t vertexCount, uint32_t indexCount) {
    touchRenderState();
    if (_worldVerticesPending) settleWorldVertices();
    if (vertexCount > _vertexCount) {
        _localVertices.assign(vertexCount, SlotVertex());
        _worldVertices.assign(vertexCount, SlotVertex());
    }
    if (indexCount > _indexCount) _indices.assign(indexCount, 0);
    // Arrays never shrink, so a later, larger request after a smaller one still fits.
    if (_localVertices.size() < vertexCount) {
        _localVertices.resize(vertexCount);
        _worldVertices.resize(vertexCount);
    }
    if (_indices.size() < indexCount) _indices.resize(indexCount);
    _vertexCount = vertexCount;
    _indexCount = indexCount;
}

// Swapping with empty temporaries gives the memory back, which clear() would not. The pending draw
// is dropped rather than settled, since its vertices are going away.
void KiteSlot::freeTriangles() {
    touchRenderState();
    _worldVerticesPending = false;
    std::vector<SlotVertex>().swap(_localVertices);
    std::vector<SlotVertex>().swap(_worldVertices);
    std::vector<uint16_t>().swap(_indices);
    _vertexCount = 0;
    _indexCount = 0;
}

void KiteSlot::reportBadMesh(const char* what) const {
    kite::log("DragonBones: slot \"%s\" has %s outside its data; it keeps its previous vertices",
              _slotData != nullptr ? _slotData->name.c_str() : "", what);
}

// Fails without a log line when vertex data is absent, the header does not fit or a count is
// negative. Only the header is checked; the callers check the ranges its counts lead to.
bool KiteSlot::readMeshSource(MeshSource* source) const {
    const VerticesData* vertices = _deformVertices != nullptr ? _deformVertices->verticesData : nullptr;
    if (vertices == nullptr || vertices->data == nullptr) return false;
    source->vertices = vertices;
    source->ints = &vertices->data->intArray;
    source->floats = &vertices->data->floatArray;
    source->offset = vertices->offset;
    const std::vector<int16_t>& ints = *source->ints;
    if (source->offset + MeshLayout::VertexIndices > ints.size()) return false;
    const int vertexCount = ints[source->offset + MeshLayout::VertexCount];
    const int triangleCount = ints[source->offset + MeshLayout::TriangleCount];
    if (vertexCount < 0 || triangleCount < 0) return false;
    source->vertexCount = static_cast<size_t>(vertexCount);
    source->triangleCount = static_cast<size_t>(triangleCount);
    source->floatOffset = static_cast<size_t>(unsignedOffset(ints[source->offset + MeshLayout::FloatOffset]));
    return true;
}

void KiteSlot::rebuildFrame() {
    touchRenderState();
    if (_worldVerticesPending) settleWorldVertices();
    if (_displayIndex < 0 || _display == nullptr || _textureData == nullptr) return;
    const auto* texture = static_cast<const KiteTextureData*>(_textureData);
    kite::middleware::SpriteFrame* frame = texture->getSpriteFrame();
    if (frame == nullptr) return;
    const float textureWidth = frame->getTexture() != nullptr ? frame->getTexture()->getPixelsWide() : 0;
    const float textureHeight = frame->getTexture() != nullptr ? frame->getTexture()->getPixelsHigh() : 0;
    MeshSource source;
    const bool showsMesh = _display == _meshDisplay && _deformVertices != nullptr &&
                           _deformVertices->verticesData != nullptr;
    if (showsMesh) {
        if (!readMeshSource(&source) || !rebuildMesh(source, *texture, textureWidth, textureHeight)) return;
    } else {
        rebuildQuad(*texture, textureWidth, textureHeight);
    }
    // The copy brings the texture coordinates along. settleWorldVertices later rewrites just
    // position and colour, so the coordinates in the world vertices come from here.
    for (uint32_t i = 0; i < _vertexCount; ++i) _worldVertices[i] = _localVertices[i];
    _visibleDirty = _blendModeDirty = _colorDirty = true;
}

// Checks everything before reserveTriangles touches the arrays, so a malformed mesh leaves the old
// one whole. Each vertex needs four floats: with 4 vertices, positions fill the first 8 floats
// from floatOffset and texture coordinates the next 8.
bool KiteSlot::rebuildMesh(const MeshSource& source, const KiteTextureData& texture, float textureWidth,
                           float textureHeight) {
    const std::vector<int16_t>& ints = *source.ints;
    const std::vector<float>& floats = *source.floats;
    const size_t n = source.vertexCount;
    const size_t indexCount = source.triangleCount * 3;
    if (source.floatOffset + 4 * n > floats.size()) {
        reportBadMesh("mesh vertices");
        return false;
    }
    if (source.offset + MeshLayout::VertexIndices + indexCount > ints.size()) {
        reportBadMesh("mesh triangles");
        return false;
    }
    // An index outside 0 to n - 1 would point past the vertices. Passing this check also means the
    // later cast to uint16_t keeps the value.
    for (size_t i = 0; i < indexCount; ++i) {
        const int16_t index = ints[source.offset + MeshLayout::VertexIndices + i];
        if (index < 0 || static_cast<size_t>(index) >= n) {
            reportBadMesh("a triangle index");
            return false;
        }
    }
    const Rectangle& region = texture.region;
    reserveTriangles(static_cast<uint32_t>(n), static_cast<uint32_t>(indexCount));
    resetBounds();
    const size_t f = source.floatOffset;
    for (size_t k = 0; k < n; ++k) {
        SlotVertex& vertex = _localVertices[k];
        vertex.x = floats[f + 2 * k];
        vertex.y = -floats[f + 2 * k + 1];
        const float u = floats[f + 2 * n + 2 * k];
        const float v = floats[f + 2 * n + 2 * k + 1];
        // In a turned region the image's v runs backwards along the width and u runs down the
        // height. For a region at (100, 40) sized 30 by 50, u = 0, v = 1 gives pixel (100, 40),
        // and u = 1, v = 0 gives (130, 90).
        if (texture.rotated) {
            vertex.u = (region.x + (1 - v) * region.width) / textureWidth;
            vertex.v = (region.y + u * region.height) / textureHeight;
        } else {
            vertex.u = (region.x + u * region.width) / textureWidth;
            vertex.v = (region.y + v * region.height) / textureHeight;
        }
        vertex.color = kite::Color4B(255, 255, 255, 255);
        growBounds(vertex.x, vertex.y);
    }
    closeBounds();
    for (size_t i = 0; i < indexCount; ++i) {
        _indices[i] = static_cast<uint16_t>(ints[source.offset + MeshLayout::VertexIndices + i]);
    }
    // Bones place weighted vertices directly in armature space, so the slot's own transform must
    // not be applied on top.
    if (source.vertices->weight != nullptr) setIdentityTransform();
    return true;
}

void KiteSlot::rebuildQuad(const KiteTextureData& texture, float textureWidth, float textureHeight) {
    const Rectangle& region = texture.region;
    reserveTriangles(4, 6);
    const float left = region.x / textureWidth;
    const float right = (region.x + region.width) / textureWidth;
    const float top = region.y / textureHeight;
    const float bottom = (region.y + region.height) / textureHeight;
    // A rotated region holds the image turned by 90 degrees: the image is as wide as the
    // region is high, and its left edge runs along the region's top.
    const float width = texture.rotated ? region.height : region.width;
    const float height = texture.rotated ? region.width : region.height;
    const float corners[4][4] = {{0, 0, left, bottom},
                                 {width, 0, right, bottom},
                                 {0, height, left, top},
                                 {width, height, right, top}};
    // Texture coordinates for the same four corners when the image lies turned. The corners at x =
    // 0, rows 0 and 2, run from left to right along the region's top edge.
    const float turned[4][2] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
    for (size_t i = 0; i < 4; ++i) {
        SlotVertex& vertex = _localVertices[i];
        vertex.x = corners[i][0];
        vertex.y = corners[i][1];
        vertex.u = texture.rotated ? turned[i][0] : corners[i][2];
        vertex.v = texture.rotated ? turned[i][1] : corners[i][3];
    }
    static const uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};
    for (size_t i = 0; i < 6; ++i) _indices[i] = kQuadIndices[i];
}

// Moves vertices only; indices and texture coordinates stay as rebuildFrame left them. Positions
// are collected in a scratch array first, so a failure partway through the weights leaves no
// half-moved mesh.
void KiteSlot::deformMesh() {
    touchRenderState();
    // The drawn vertices stay those of the vertices they were drawn from.
    if (_worldVerticesPending) settleWorldVertices();
    resetBounds();
    if (_textureData == nullptr) return;
    MeshSource source;
    if (!readMeshSource(&source)) return;
    // storePositions writes without a range check, so a mesh larger than the prepared arrays is
    // refused here, for example 10 vertices while a 4-vertex quad is in place.
    if (source.vertexCount > _vertexCount) return;
    // Reused from frame to frame: a deforming mesh allocates nothing once it has shown.
    std::vector<float>& positions = _deformPositions;
    positions.clear();
    const bool weighted = source.vertices->weight != nullptr;
    if (weighted) {
        if (!deformWeighted(source, &positions)) return;
    } else if (!_deformVertices->vertices.empty()) {
        if (!deformUnweighted(source, &positions)) return;
    }
    storePositions(positions);
    closeBounds();
    if (weighted) setIdentityTransform();
}

// Each influence stores its own x and y relative to its bone, and the vertex is the weighted sum
// of where the bones carry them. Weights 0.75 and 0.25 with results x = 10 and x = 30 give 7.5 +
// 7.5 = 15.
bool KiteSlot::deformWeighted(const MeshSource& source, std::vector<float>* positions) const {
    const std::vector<int16_t>& ints = *source.ints;
    const std::vector<float>& floats = *source.floats;
    const std::vector<float>& deform = _deformVertices->vertices;
    const std::vector<Bone*>& bones = _deformVertices->bones;
    const float scale = _armature->getArmatureData()->scale;
    const size_t weightOffset = source.vertices->weight->offset;
    if (weightOffset + WeightLayout::BoneIndices > ints.size()) {
        reportBadMesh("weights");
        return false;
    }
    // Three cursors advance together, so vertices must be read in order. p walks triples of
    // weight, x and y; q, once past the bone list, walks an influence count followed by that many
    // places in bones; e walks offset pairs. A vertex with 2 bones moves p by 6, q by 3 and, if
    // there are offsets, e by 4.
    size_t p = static_cast<size_t>(unsignedOffset(ints[weightOffset + WeightLayout::FloatOffset]));
    size_t q = weightOffset + WeightLayout::BoneIndices + bones.size();
    size_t e = 0;
    positions->assign(source.vertexCount * 2, 0.0f);
    for (size_t k = 0; k < source.vertexCount; ++k) {
        if (q >= ints.size() || ints[q] < 0) {
            reportBadMesh("weights");
            return false;
        }
        const auto entries = static_cast<size_t>(ints[q++]);
        float worldX = 0;
        float worldY = 0;
        for (size_t j = 0; j < entries; ++j) {
            if (q >= ints.size() || ints[q] < 0 || static_cast<size_t>(ints[q]) >= bones.size()) {
                reportBadMesh("a weight's bone");
                return false;
            }
            const Bone* bone = bones[static_cast<size_t>(ints[q++])];
            if (bone == nullptr) continue;
            if (p + 3 > floats.size()) {
                reportBadMesh("weights");
                return false;
            }
            const float weight = floats[p];
            float x = floats[p + 1] * scale;
            float y = floats[p + 2] * scale;
            p += 3;
            if (!deform.empty()) {
                if (e + 2 > deform.size()) {
                    reportBadMesh("deform offsets");
                    return false;
                }
                // Offsets come one pair per influence, not per vertex, and are added after
                // scaling, so the armature's scale does not affect them.
                x += deform[e];
                y += deform[e + 1];
                e += 2;
            }
            const Matrix& m = bone->globalTransformMatrix;
            worldX += (m.a * x + m.c * y + m.tx) * weight;
            worldY += (m.b * x + m.d * y + m.ty) * weight;
        }
        (*positions)[2 * k] = worldX;
        (*positions)[2 * k + 1] = -worldY;
    }
    return true;
}

// Offsets come one pair per vertex and are added after the position is scaled. With y = 10, scale
// 0.5 and an offset of 2, the result is -(5 + 2) = -7. Texture coordinates are not read, so 2 * n
// floats are enough.
bool KiteSlot::deformUnweighted(const MeshSource& source, std::vector<float>* positions) const {
    const std::vector<float>& floats = *source.floats;
    const std::vector<float>& deform = _deformVertices->vertices;
    const float scale = _armature->getArmatureData()->scale;
    const size_t n = source.vertexCount;
    const size_t f = source.floatOffset;
    if (f + 2 * n > floats.size()) {
        reportBadMesh("mesh vertices");
        return false;
    }
    if (2 * n > deform.size()) {
        reportBadMesh("deform offsets");
        return false;
    }
    positions->resize(2 * n);
    for (size_t k = 0; k < n; ++k) {
        (*positions)[2 * k] = floats[f + 2 * k] * scale + deform[2 * k];
        (*positions)[2 * k + 1] = -(floats[f + 2 * k + 1] * scale + deform[2 * k + 1]);
    }
    return true;
}

void KiteSlot::storePositions(const std::vector<float>& positions) {
    const size_t count = positions.size() / 2;
    for (size_t k = 0; k < count; ++k) {
        _localVertices[k].x = positions[2 * k];
        _localVertices[k].y = positions[2 * k + 1];
        growBounds(positions[2 * k], positions[2 * k + 1]);
    }
}

void KiteSlot::resetBounds() { _boundsRect = kite::Rect(kBoundsStart, kBoundsStart, -kBoundsStart, -kBoundsStart); }

// While vertices are added the rectangle holds min x, min y, max x and max y.
void KiteSlot::growBounds(float x, float y) {
    // Minimum and maximum are tested independently because the first vertex has to set both.
    if (x < _boundsRect.x) _boundsRect.x = x;
    if (x > _boundsRect.width) _boundsRect.width = x;
    if (y < _boundsRect.y) _boundsRect.y = y;
    if (y > _boundsRect.height) _boundsRect.height = y;
}

// Must run once per reset: corners (2, -3) and (10, 7) become width 8 and height 10, and a second
// call would subtract the origin again.
void KiteSlot::closeBounds() {
    _boundsRect.width -= _boundsRect.x;
    _boundsRect.height -= _boundsRect.y;
}

void KiteSlot::updateLocalMatrix() {
    touchRenderState();
    const Matrix& m = globalTransformMatrix;
    _localMatrixEngine.a = m.a;
    _localMatrixEngine.b = m.b;
    _localMatrixEngine.c = -m.c;
    _localMatrixEngine.d = -m.d;
    if (_childArmature != nullptr) {
        _localMatrixEngine.tx = m.tx;
        _localMatrixEngine.ty = m.ty;
    } else {
        // Shifts the origin so that the pivot lands on the runtime's translation. With a = d = 1,
        // b = c = 0, translation (100, 50) and pivot (20, 10), this gives (80, 60); the vertex
        // (20, 10) then maps to x = 20 + 80 = 100 and y = -10 + 60 = 50.
        _localMatrixEngine.tx = m.tx - (m.a * _pivotX - m.c * _pivotY);
        _localMatrixEngine.ty = m.ty - (m.b * _pivotX - m.d * _pivotY);
    }
    _worldMatrixDirty = true;
}

// Identity in the runtime's terms: d is -1 to cancel the negated y of stored vertices, so a stored
// -5 comes out as 5.
void KiteSlot::setIdentityTransform() {
    touchRenderState();
    _localMatrixEngine.a = 1;
    _localMatrixEngine.b = 0;
    _localMatrixEngine.c = -0.0f;
    _localMatrixEngine.d = -1;
    _localMatrixEngine.tx = 0;
    _localMatrixEngine.ty = 0;
    _worldMatrixDirty = true;
}

void KiteSlot::syncVisible() {
    touchRenderState();
    _visible = _parent == nullptr || _parent->getVisible();
}

// The child's value is set before the recursion, since the nested call passes on the child's own
// field.
void KiteSlot::propagateBlendMode() {
    if (_childArmature == nullptr) return;
    for (Slot* slot : _childArmature->getSlots()) {
        slot->_blendMode = _blendMode;
        slot->touchRenderState();
        slot->propagateBlendMode();
    }
}

void KiteSlot::_updateColor() {
    touchRenderState();
    _color.r = colorByte(_colorTransform.redMultiplier * 255.0f);
    _color.g = colorByte(_colorTransform.greenMultiplier * 255.0f);
    _color.b = colorByte(_colorTransform.blueMultiplier * 255.0f);
    _color.a = colorByte(_colorTransform.alphaMultiplier * 255.0f);
}

// The parent goes first because recomputing it marks this slot dirty; testing the flag earlier
// would miss that change. A recomputed slot marks its child armature's slots in the same way.
void KiteSlot::updateWorldMatrix() {
    if (_armature == nullptr) return;
    auto* parentSlot = static_cast<KiteSlot*>(_armature->getParent());
    if (parentSlot != nullptr) parentSlot->updateWorldMatrix();
    if (!_worldMatrixDirty) return;
    computeWorldMatrix();
    if (_childArmature == nullptr) return;
    for (Slot* slot : _childArmature->getSlots()) static_cast<KiteSlot*>(slot)->markWorldMatrixDirty();
}

void KiteSlot::settleRootWorldMatrix() {
    _worldMatrix = _localMatrixEngine;
    _worldMatrixDirty = false;
    if (_childArmature == nullptr) return;
    for (Slot* slot : _childArmature->getSlots()) static_cast<KiteSlot*>(slot)->markWorldMatrixDirty();
}

// The display's vertex loop, for whoever reads the drawn vertices back.
void KiteSlot::settleWorldVertices() {
    _worldVerticesPending = false;
    // Uses the matrix and colour saved at draw time, not the current ones, so the result matches
    // what was drawn even if the slot has moved since.
    const Matrix& m = _drawnMatrix;
    for (uint32_t i = 0; i < _vertexCount; ++i) {
        _worldVertices[i].x = m.a * _localVertices[i].x + m.c * _localVertices[i].y + m.tx;
        _worldVertices[i].y = m.b * _localVertices[i].x + m.d * _localVertices[i].y + m.ty;
        _worldVertices[i].color = _drawnColor;
    }
}

// Expects a non-null armature and an up-to-date parent matrix; updateWorldMatrix sees to both. The
// local matrix is applied first, then the parent's.
void KiteSlot::computeWorldMatrix() {
    auto* parentSlot = static_cast<KiteSlot*>(_armature->getParent());
    if (parentSlot != nullptr) {
        kite::Mat4 world;
        kite::Mat4::multiply(parentSlot->getWorldMatrix(), getLocalMatrix(), &world);
        _worldMatrix = planeOf(world);
    } else {
        _worldMatrix = _localMatrixEngine;
    }
    _worldMatrixDirty = false;
}

// Prepares the slot for reuse from the pool: the dirty flag makes the next update compute a world
// matrix instead of keeping the reset one.
void KiteSlot::clearObject() {
    Slot::clearObject();
    freeTriangles();
    _drawnColor = kite::Color4B();
    _worldMatrix = Matrix();
    _localMatrixEngine = Matrix();
    _worldMatrixDirty = true;
}

}  // namespace dragonBones
