#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

class EffectBase;
class NodeProxy;

// What a frame of plain sprites read outside the native objects, kept so that the next
// frame can tell in one flat pass whether it would batch exactly the same bytes: each
// walked node's flag word, and each sprite's culling mask, flag word, vertex and index
// bytes. Changes made through native calls are seen through SceneRevision instead.
// A frame is recorded only when every node it walks is rendered (not visited) and every
// assembler is a plain SimpleSprite2D drawn in world space; anything else stops the record.
class FrameReplay {
public:
    // Bits of a node's flag word that the walk reads; a frame is recorded only while the
    // changed-this-frame and reorder bits are clear.
    static const uint32_t kWatchedNodeBits;
    static const uint32_t kBlockingNodeBits;

    struct Model {
        EffectBase* effect;
        int32_t cullingMask;
    };

    void begin(const NodeProxy* root);
    void stop() { _recording = false; }
    // Forgets the last record: the next frame walks the tree.
    void forget() {
        _recording = false;
        _valid = false;
    }
    bool isRecording() const { return _recording; }

    void noteNode(const uint32_t* dirty);
    void noteSprite(const int32_t* cullingMask, const uint32_t* assemblerFlags, const uint8_t* vertices,
                    uint32_t vertexBytes, const uint16_t* indices, uint32_t indexCount);
    void noteModel(EffectBase* effect, int32_t cullingMask) { _models.push_back({effect, cullingMask}); }
    // The record holds once the frame ended without a stop.
    void finish(uint32_t renderOrderCount);

    // True when a walk of root now would read what the recorded one read.
    bool matches(const NodeProxy* root) const;

    const std::vector<Model>& getModels() const { return _models; }
    uint32_t getRenderOrderCount() const { return _renderOrderCount; }

private:
    struct NodeEntry {
        const uint32_t* dirty;
        uint32_t bits;
    };
    struct SpriteEntry {
        const int32_t* cullingMask;
        const uint32_t* assemblerFlags;
        const uint8_t* vertices;
        const uint16_t* indices;
        int32_t culling;
        uint32_t vertexBytes;
        uint32_t indexBytes;
        uint32_t copyOffset;
    };

    bool nodesHold() const;
    bool spritesHold() const;

    bool _recording = false;
    bool _valid = false;
    const NodeProxy* _root = nullptr;
    uint64_t _revision = 0;
    uint32_t _renderOrderCount = 0;
    std::vector<NodeEntry> _nodes;
    std::vector<SpriteEntry> _sprites;
    std::vector<Model> _models;
    // Each sprite's bytes as the walk copied them.
    std::vector<uint8_t> _copies;
};

}  // namespace renderer
}  // namespace kite
