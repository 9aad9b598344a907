#pragma once

#include "renderer/scene/NodeMemPool.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kite {
namespace renderer {
class EffectBase;
class NodeProxy;
class RenderDataList;
}  // namespace renderer

namespace tools {

// Builds node trees and sprites in plain memory laid out as script lays out its shared
// arrays: pool units of node slots, and per sprite its vertices, indices, local
// rectangle and flag word. Everything lives as long as the builder. Its sprites mark the
// writes made to their vertices in place after they were added.
class SceneBuilder {
public:
    struct NodeDesc {
        float x = 0, y = 0;
        float scaleX = 1, scaleY = 1;
        float rotation = 0;  // degrees, counter-clockwise
        float skewX = 0, skewY = 0;
        uint8_t opacity = 255;
    };
    using Rect = std::array<float, 4>;  // left, bottom, right, top
    using Color = std::array<uint8_t, 4>;
    using UvRect = std::array<float, 4>;  // u, v at left-bottom, u, v at right-top

    SceneBuilder();
    ~SceneBuilder();

    // A live node under parent (a root for null).
    renderer::NodeProxy* addNode(renderer::NodeProxy* parent, const NodeDesc& desc);
    // A quad sprite of rect in local space, showing the uv part of its texture.
    void addSprite(renderer::NodeProxy* node, renderer::EffectBase* effect, const Rect& rect, const Color& color,
                   const UvRect& uv = {0, 0, 1, 1});
    // A mask whose own quad is the stencil shape; clearEffect draws the clear geometry.
    void addMask(renderer::NodeProxy* node, renderer::EffectBase* shapeEffect, renderer::EffectBase* clearEffect,
                 const Rect& rect, bool inverted);
    // Writes the colour of every vertex of the node's sprite in place, marking the write
    // as the builder's sprites promise to.
    void recolourSprite(renderer::NodeProxy* node, const Color& color);
    // Moves a node as script does: new position and the flag asking for a new matrix.
    void moveNode(renderer::NodeProxy* node, float x, float y);
    // Moves and turns a node (degrees, counter-clockwise) as script does.
    void placeNode(renderer::NodeProxy* node, float x, float y, float rotation);

    // Where a node's position, rotation and flag word live in its unit, as script holds
    // them: a scene update that took them once moves its nodes without reading the node
    // objects or the units again.
    struct Slot {
        float* trs = nullptr;
        uint32_t* dirty = nullptr;
    };
    Slot slotOf(const renderer::NodeProxy* node);
    // placeNode through a slot taken before.
    static void placeSlot(const Slot& slot, float x, float y, float rotation);

    size_t getNodeCount() const { return _nodes.size(); }

private:
    struct Unit;
    struct Sprite;
    static void moveSlot(const Slot& slot, float x, float y);

    Unit& unitFor(size_t* slot);
    Sprite& makeSpriteMemory(const Rect& rect, const Color& color, const UvRect& uv);
    template <typename SpriteAssembler>
    SpriteAssembler* makeSprite(renderer::EffectBase* effect, const Rect& rect, const Color& color,
                                const UvRect& uv = {0, 0, 1, 1});

    std::unique_ptr<renderer::NodeMemPool> _pool;
    std::vector<std::unique_ptr<Unit>> _units;
    std::vector<std::unique_ptr<Sprite>> _sprites;
    std::vector<renderer::NodeProxy*> _nodes;
};

}  // namespace tools
}  // namespace kite
