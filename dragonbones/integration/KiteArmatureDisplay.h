#pragma once

#include "dragonbones/integration/BatchEffects.h"
#include "dragonbones/integration/SlotVertex.h"
#include "dragonbones/runtime/geom/Matrix.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "foundation/Ref.h"
#include "foundation/math/Color4B.h"
#include "foundation/math/Color4F.h"
#include "foundation/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace se {
class Object;
}

namespace kite {
namespace middleware {
class SpriteFrame;
class Texture2D;
}  // namespace middleware
}  // namespace kite

namespace kite {
class Mat4;
namespace middleware {
class IOBuffer;
class IOTypedArray;
class MeshBuffer;
}  // namespace middleware
namespace renderer {
class CustomAssembler;
class EffectVariant;
class NodeProxy;
class Texture2D;
}  // namespace renderer
}  // namespace kite

namespace dragonBones {

class Armature;
class TextureData;
class AttachUtilBase;
class RealTimeAttachUtil;
class KiteSlot;

// The engine side of one armature: its proxy for the runtime (events, clearing,
// rendering) and, bound to a scene node with a material, the writer of its vertices into
// the shared mesh buffer, one draw batch per run of slots with one texture and blend mode.
class KiteArmatureDisplay : public kite::Ref, public IArmatureProxy {
public:
    using EventCallback = std::function<void(EventObject*)>;

    // 4 x bone count, then four floats per bone.
    static constexpr size_t kDebugBufferBytes = 409600;

    static KiteArmatureDisplay* create();

    KiteArmatureDisplay() = default;
    ~KiteArmatureDisplay() override;

    void dbInit(Armature* armature) override;
    void dbClear() override;
    // Builds the armature's vertices while its slots are still in cache from the advance.
    void dbUpdate() override;
    void dbRender() override;
    void dispose(bool disposeProxy = true) override;
    bool hasDBEventListener(const std::string& type) const override;
    void dispatchDBEvent(const std::string& type, EventObject* value) override;
    void addDBEventListener(const std::string& type, const std::function<void(EventObject*)>& listener) override;
    void removeDBEventListener(const std::string& type, const std::function<void(EventObject*)>& listener) override;
    unsigned int getRenderOrder() const override;
    Armature* getArmature() const override { return _armature; }
    Animation* getAnimation() const override;

    KiteArmatureDisplay* getRootDisplay();
    kite::Vec2 convertToRootSpace(const kite::Vec2& point) const;
    void setDBEventCallback(const EventCallback& callback) { _dbEventCallback = callback; }
    void setColor(const kite::Color4B& color);
    void setBatchEnabled(bool enabled) { _batchEnabled = enabled; }
    void setOpacityModifyRGB(bool value) { _opacityModifyRGB = value; }
    void setDebugBonesEnabled(bool enabled) { _debugBonesEnabled = enabled; }
    se::Object* getDebugData() const;
    kite::middleware::IOTypedArray* getDebugBuffer() const { return _debugBones; }
    void bindNodeProxy(kite::renderer::NodeProxy* node);
    void setEffect(kite::renderer::EffectVariant* effect);
    void setAttachUtil(AttachUtilBase* util);
    kite::renderer::NodeProxy* getNodeProxy() const { return _nodeProxy; }
    AttachUtilBase* getAttachUtil() const { return _attachUtil; }

private:
    // What one render pass writes with.
    struct Pass;
    // The texture a run of a block's slots resolved, checked again before the block is used.
    struct BlockTexture {
        TextureData* textureData = nullptr;
        kite::middleware::SpriteFrame* frame = nullptr;
        kite::middleware::Texture2D* texture = nullptr;
        kite::renderer::Texture2D* native = nullptr;
        uint32_t handle = 0;
    };
    // One drawn slot of a prepared block; its vertices and indices follow the slot before's.
    struct BlockSlot {
        KiteSlot* slot = nullptr;
        uint32_t texture = 0;  // place in Block::textures
        int32_t blendMode = 0;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
    };
    // The vertices of a root armature without child armatures as the next render would
    // write them, and what they were built from.
    struct Block {
        bool valid = false;
        Armature* armature = nullptr;
        unsigned int epoch = 0;
        float world[16] = {};
        float nodeOpacity = 0;
        kite::Color4F displayColor;
        bool batchEnabled = false;
        bool opacityModifyRGB = false;
        std::vector<BlockTexture> textures;
        std::vector<BlockSlot> slots;
        std::vector<SlotVertex> vertices;  // the first vertexCount are the block's
        size_t vertexCount = 0;
        std::vector<uint16_t> indices;  // the first indexCount, numbered from the block's first vertex
        size_t indexCount = 0;
    };

    void prepareBlock();
    bool blockHolds() const;
    // The common cases inline, the rest out of line: every prepared slot asks for both.
    inline uint32_t blockTexture(TextureData* textureData);
    uint32_t newBlockTexture(TextureData* textureData);
    void emitBlock(Pass& pass);
    // A node's world matrix as the slots' plane matrices are multiplied by it.
    struct WorldPlane;
    static WorldPlane worldPlane(const float* world);
    static Matrix slotPlane(const Matrix& s, const WorldPlane& world, bool batchEnabled);

    bool beginRender();
    void writeArmature(Pass& pass, Armature* armature, float parentOpacity);
    void writeSlot(Pass& pass, KiteSlot* slot, float parentOpacity);
    static void writeVertices(kite::middleware::IOBuffer& vb, const SlotVertex* local, size_t vertexCount,
                              const Matrix& m, const kite::Color4B& color);
    // The slot's local vertices placed by `m` and given `color`, written to `out` packed.
    static void transformVertices(const SlotVertex* local, size_t vertexCount, const Matrix& m,
                                  const kite::Color4B& color, uint8_t* out);
    static void writeIndices(kite::middleware::IOBuffer& ib, const uint16_t* indices, size_t indexCount,
                             size_t vertexOffset);
    inline kite::Color4B vertexColor(Pass& pass, const kite::Color4B& slotColor, float parentOpacity) const;
    kite::Color4B newVertexColor(Pass& pass, const kite::Color4B& slotColor, float parentOpacity) const;
    void startBatch(Pass& pass, int32_t blendMode, kite::renderer::Texture2D* texture);
    void closeBatch();
    void writeDebugBones();

    bool _debugBonesEnabled = false;
    Armature* _armature = nullptr;
    std::map<std::string, bool> _listenedTypes;
    kite::middleware::IOTypedArray* _debugBones = nullptr;
    kite::Color4F _displayColor{1, 1, 1, 1};
    int32_t _batchBlendMode = -1;
    int32_t _batchTextureIndex = -1;
    int32_t _slotTextureIndex = -1;
    int32_t _batchIndexStart = -1;
    int32_t _batchIndexCount = 0;
    int32_t _batchCount = 0;
    size_t _batchPage = 0;
    bool _batchEnabled = false;
    bool _opacityModifyRGB = false;
    EventCallback _dbEventCallback;
    kite::renderer::NodeProxy* _nodeProxy = nullptr;
    kite::renderer::EffectVariant* _effect = nullptr;
    kite::renderer::CustomAssembler* _assembler = nullptr;
    AttachUtilBase* _attachUtil = nullptr;
    RealTimeAttachUtil* _realTimeAttachUtil = nullptr;  // _attachUtil when it is one: asked once, not per frame
    BatchEffects _batchEffects;
    Block _block;
};

}  // namespace dragonBones
