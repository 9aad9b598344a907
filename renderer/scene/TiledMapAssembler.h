#pragma once

#include "renderer/scene/Assembler.h"

#include <map>
#include <string>
#include <vector>

namespace kite {
namespace renderer {

// A tiled layer whose child nodes draw between its draw ranges: the nodes registered
// under record i are drawn just before record i, and the normal traversal skips them.
class TiledMapAssembler final : public Assembler {
public:
    void handle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) override;
    void prepareFill(size_t index) override;

    void updateNodes(size_t index, const std::vector<std::string>& ids) { _nodes[index] = ids; }
    void clearNodes(size_t index) { _nodes.erase(index); }

private:
    void drawAttachedNodes(size_t index);

    std::map<size_t, std::vector<std::string>> _nodes;
    NodeProxy* _node = nullptr;
    ModelBatcher* _batcher = nullptr;
};

}  // namespace renderer
}  // namespace kite
