#pragma once

#include "NodePoolBuilder.h"

#include "../gfx/GfxTestSupport.h"
#include "renderer/scene/RenderDataList.h"

#include <array>
#include <memory>
#include <vector>

namespace kite {
namespace renderer {

class Assembler;
class AssemblerSprite;
class EffectBase;

namespace test {

// The script-side memory of one quad sprite: its four PosUvColor vertices, six indices,
// the local rectangle and the assembler's flag word.
struct SpriteMemory {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2};
    std::array<float, 8> local{};
    uint32_t flags = 0;
};

// Builds sprites as script does: a render data list over plain memory, an assembler
// with the PosUvColor format, one effect record, flags asking for a rebuild.
class SpriteScene : public NodePoolBuilder {
public:
    ~SpriteScene();

    // With a null node the assembler is only made (and kept until the scene goes).
    template <typename SpriteAssembler>
    SpriteAssembler* addSprite(NodeProxy* node, EffectBase* effect, float left, float bottom, float right, float top,
                               std::array<uint8_t, 4> color = {255, 255, 255, 255}) {
        auto* assembler = new SpriteAssembler();
        attach(node, assembler, effect, left, bottom, right, top, color);
        if (node != nullptr) {
            assembler->release();
        } else {
            assembler->autorelease();
        }
        return assembler;
    }

    // A node under parent (or a root) with RENDER set, at (x, y).
    NodeProxy* addRenderNode(NodeProxy* parent, float x, float y);
    SpriteMemory& memoryOf(const Assembler* assembler);

private:
    void attach(NodeProxy* node, AssemblerSprite* assembler, EffectBase* effect, float left, float bottom,
                float right, float top, std::array<uint8_t, 4> color);

    size_t _unit = SIZE_MAX;
    size_t _usedSlots = 0;
    std::vector<std::pair<const Assembler*, std::unique_ptr<SpriteMemory>>> _memories;
    std::vector<RenderDataList*> _lists;
};

template <typename T>
SharedArray::Source sourceOfVector(std::vector<T>& values) {
    SharedArray::Source source;
    source.data = values.data();
    source.byteLength = values.size() * sizeof(T);
    return source;
}

}  // namespace test
}  // namespace renderer
}  // namespace kite
