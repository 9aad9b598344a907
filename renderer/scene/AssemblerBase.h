#pragma once

#include "foundation/Ref.h"
#include "foundation/math/Mat4.h"
#include "renderer/scene/SceneRevision.h"
#include "renderer/scene/SharedArray.h"

#include <cstdint>
#include <memory>

namespace kite {
namespace renderer {

class ModelBatcher;
class NodeProxy;
class Scene;

// The object attached to a node proxy that turns the node's geometry into batched draws.
class AssemblerBase : public Ref {
public:
    // Bits of the shared flag word.
    static constexpr uint32_t REAPPLY_OPACITY = 1u << 0;
    static constexpr uint32_t REBUILD_VERTICES = 1u << 1;
    // Raised by a script that raises VERTICES_WRITTEN each time it writes this sprite's
    // vertices or indices in place: a frame that reuses the last one's batches then reads
    // only the bytes of the sprites so marked, instead of comparing every sprite's.
    static constexpr uint32_t MARKS_WRITES = 1u << 2;
    // Raised by script with such a write; cleared once a frame has brought the bytes over.
    static constexpr uint32_t VERTICES_WRITTEN = 1u << 3;

    AssemblerBase() = default;
    ~AssemblerBase() override = default;

    virtual void handle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) {}
    virtual void postHandle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) {}
    virtual void reset() {}

    void setDirty(const SharedArray::Source& source) {
        _dirty.bind(source);
        SceneRevision::bump();
    }
    // The shared flag word, or null while no array of at least one word is bound.
    uint32_t* getDirtyFlags() const { return _dirty.element<uint32_t>(0); }
    // Asked for every sprite of every frame: defined here, so the walk inlines them.
    bool isDirty(uint32_t flag) const {
        const uint32_t* flags = getDirtyFlags();
        return flags != nullptr && (*flags & flag) != 0;
    }
    void disableDirty(uint32_t flag) {
        if (uint32_t* flags = getDirtyFlags()) *flags &= ~flag;
    }
    void enableDirty(uint32_t flag) {
        if (uint32_t* flags = getDirtyFlags()) *flags |= flag;
    }

    void setUseModel(bool useModel) {
        _useModel = useModel;
        SceneRevision::bump();
    }
    bool getUseModel() const { return _useModel; }

    void setCustomWorldMatrix(const Mat4& matrix);
    void clearCustomWorldMatrix() {
        _worldMatrix.reset();
        SceneRevision::bump();
    }
    // The assembler's own world matrix, or null to use the node's.
    const Mat4* getCustomWorldMatrix() const { return _worldMatrix.get(); }

    // Sprite assemblers keep world-space vertices; the node proxy mirrors this in its flags.
    bool isSpriteAssembler() const { return _isSprite; }

protected:
    void markAsSpriteAssembler() { _isSprite = true; }
    bool _useModel = false;

private:
    SharedArray _dirty;
    std::unique_ptr<Mat4> _worldMatrix;
    bool _isSprite = false;
};

}  // namespace renderer
}  // namespace kite
