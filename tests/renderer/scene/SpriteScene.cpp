/*
 * Makes nodes and quad sprites over plain memory owned by the scene. Nodes fill one unit of slots
 * after another; a sprite's vertices, rectangle and flag word go into a SpriteMemory that its
 * render data list and assembler are pointed at. Tests can then change that memory through
 * memoryOf, as script would. Memory and lists are kept until the scene is destroyed.
 */
#include "SpriteScene.h"

#include "renderer/gfx/VertexFormat.h"
#include "renderer/scene/AssemblerSprite.h"

namespace kite {
namespace renderer {
namespace test {

namespace {
constexpr size_t kSlotsPerUnit = 1024;
}

SpriteScene::~SpriteScene() {
    for (RenderDataList* list : _lists) list->release();
}

NodeProxy* SpriteScene::addRenderNode(NodeProxy* parent, float x, float y) {
    // SIZE_MAX means no unit has been added yet; a full unit is left as it is and a new one begun.
    if (_unit == SIZE_MAX || _usedSlots == kSlotsPerUnit) {
        _unit = addUnit(kSlotsPerUnit);
        _usedSlots = 0;
    }
    ++_usedSlots;
    NodeProxy* node = addNode(_unit);
    if (parent != nullptr) setParent(node, parent);
    setPosition(node, x, y);
    dirty(node) |= NodeFlags::RENDER;
    return node;
}

SpriteMemory& SpriteScene::memoryOf(const Assembler* assembler) {
    for (auto& entry : _memories) {
        if (entry.first == assembler) return *entry.second;
    }
    // An assembler this scene did not attach gets one shared placeholder, so writes to it reach no
    // sprite.
    static SpriteMemory none;
    return none;
}

void SpriteScene::attach(NodeProxy* node, AssemblerSprite* assembler, EffectBase* effect, float left, float bottom,
                         float right, float top, std::array<uint8_t, 4> color) {
    // Allocated on its own, so the addresses handed out below stay valid when _memories grows and
    // moves its entries.
    auto memory = std::make_unique<SpriteMemory>();
    // Corners run bottom left, bottom right, top left, top right; the indices 0 1 2 and 1 3 2
    // split the quad along the diagonal between corners 1 and 2.
    memory->vertices = {{left, bottom, 0, 0, color}, {right, bottom, 1, 0, color}, {left, top, 0, 1, color},
                        {right, top, 1, 1, color}};
    memory->local = {left, bottom, right, top, 0, 0, 0, 0};
    memory->flags = AssemblerBase::REBUILD_VERTICES;
    auto* list = new RenderDataList();
    list->updateMesh(0, sourceOfVector(memory->vertices), sourceOfVector(memory->indices));
    _lists.push_back(list);
    SharedArray::Source local;
    local.data = memory->local.data();
    local.byteLength = 4 * sizeof(float);
    SharedArray::Source flags;
    flags.data = &memory->flags;
    flags.byteLength = sizeof(uint32_t);
    assembler->setVertexFormat(VertexFormat::PosUvColor);
    assembler->setRenderDataList(list);
    assembler->setLocalData(local);
    assembler->setDirty(flags);
    assembler->updateEffect(0, effect);
    if (node != nullptr) node->setAssembler(assembler);
    _memories.emplace_back(assembler, std::move(memory));
}

}  // namespace test
}  // namespace renderer
}  // namespace kite
