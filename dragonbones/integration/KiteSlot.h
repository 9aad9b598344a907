#pragma once

#include "dragonbones/integration/PlaneMatrix.h"
#include "dragonbones/integration/SlotVertex.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/core/Prefetch.h"
#include "foundation/math/Color4B.h"
#include "foundation/math/Mat4.h"
#include "foundation/math/Rect.h"

#include <cstdint>
#include <vector>

namespace kite {
namespace middleware {
class Texture2D;
}
}  // namespace kite

namespace dragonBones {

class KiteTextureData;

// The engine's slot: turns the runtime's frame, deformation, transform and colour changes
// into vertices in the one-colour middleware format, indices, a colour and a local matrix,
// which the displays and the frame cache read.
class KiteSlot : public Slot {
    DRAGONBONES_POOLED_CLASS(KiteSlot)

public:
    KiteSlot() = default;
    ~KiteSlot() override;

    kite::middleware::Texture2D* getTexture() const;
    // Brings the world matrix up to date, the parent armature's slot first.
    void updateWorldMatrix();
    // The same for a slot of an armature no slot holds, which has no parent slot to ask.
    void updateRootWorldMatrix() {
        if (_worldMatrixDirty) settleRootWorldMatrix();
    }
    // Records the plane matrix and colour a display drew the slot's vertices with; the
    // world vertices follow from them once they are asked for.
    void markDrawn(const Matrix& plane, const kite::Color4B& color) {
        _drawnMatrix = plane;
        _drawnColor = color;
        _worldVerticesPending = true;
    }
    void reserveTriangles(uint32_t vertexCount, uint32_t indexCount);
    void freeTriangles();

    kite::Mat4 getWorldMatrix() const { return planeToMat4(_worldMatrix); }
    kite::Mat4 getLocalMatrix() const { return planeToMat4(_localMatrixEngine); }
    // The world matrix as the renderers read it each frame, without building a 4x4 one.
    const Matrix& getWorldPlane() const { return _worldMatrix; }
    bool isWorldMatrixDirty() const { return _worldMatrixDirty; }
    void markWorldMatrixDirty() {
        _worldMatrixDirty = true;
        touchRenderState();
    }

    SlotVertex* getLocalVertices() { return _localVertices.data(); }
    SlotVertex* getWorldVertices() {
        if (_worldVerticesPending) settleWorldVertices();
        return _worldVertices.data();
    }
    const uint16_t* getIndices() const { return _indices.data(); }
    uint32_t getVertexCount() const { return _vertexCount; }
    uint32_t getIndexCount() const { return _indexCount; }
    const kite::Color4B& getColor() const { return _color; }
    // A display's walk asks for what it reads of the slots ahead: the fields first, the
    // vertices and indices (whose places are in the fields) a few slots later.
    void prefetchForRender() const {
        prefetchRange(&_displayDirty, static_cast<size_t>(reinterpret_cast<const char*>(&_localMatrix) -
                                                          reinterpret_cast<const char*>(&_displayDirty)));
        prefetchRange(&_worldMatrixDirty, static_cast<size_t>(reinterpret_cast<const char*>(&_worldVertices) -
                                                              reinterpret_cast<const char*>(&_worldMatrixDirty)));
    }
    void prefetchGeometry() const {
        __builtin_prefetch(_localVertices.data());
        __builtin_prefetch(reinterpret_cast<const char*>(_localVertices.data()) + 64);
        __builtin_prefetch(_indices.data());
    }
    const kite::Rect& getBoundsRect() const { return _boundsRect; }

    void initDisplay(void*, bool) override {}
    void disposeDisplay(void*, bool) override {}
    void onUpdateDisplay() override {}
    void addDisplay() override {
        _visible = true;
        touchRenderState();
    }
    void replaceDisplay(void*, bool) override {}
    void removeDisplay() override {
        _visible = false;
        touchRenderState();
    }
    void updateZOrder() override {}
    void rebuildFrame() override;
    void deformMesh() override;
    void updateLocalMatrix() override;
    void setIdentityTransform() override;
    void syncVisible() override;
    void propagateBlendMode() override;
    void _updateColor() override;

protected:
    void clearObject() override;

private:
    // The 16-bit and float arrays a mesh record lives in, with the record's place.
    struct MeshSource;

    bool readMeshSource(MeshSource* source) const;
    bool rebuildMesh(const MeshSource& source, const KiteTextureData& texture, float textureWidth,
                     float textureHeight);
    void rebuildQuad(const KiteTextureData& texture, float textureWidth, float textureHeight);
    bool deformWeighted(const MeshSource& source, std::vector<float>* positions) const;
    bool deformUnweighted(const MeshSource& source, std::vector<float>* positions) const;
    void storePositions(const std::vector<float>& positions);
    void resetBounds();
    void growBounds(float x, float y);
    void closeBounds();
    void computeWorldMatrix();
    void settleRootWorldMatrix();
    void settleWorldVertices();
    void reportBadMesh(const char* what) const;

    // Read by every frame's update and render, so first and together.
    bool _worldMatrixDirty = true;
    bool _worldVerticesPending = false;
    kite::Color4B _color;
    kite::Color4B _drawnColor;
    uint32_t _vertexCount = 0;
    uint32_t _indexCount = 0;
    Matrix _localMatrixEngine;
    Matrix _worldMatrix;
    Matrix _drawnMatrix;
    std::vector<SlotVertex> _localVertices;
    std::vector<uint16_t> _indices;
    std::vector<SlotVertex> _worldVertices;
    std::vector<float> _deformPositions;
    kite::Rect _boundsRect;
};

}  // namespace dragonBones
