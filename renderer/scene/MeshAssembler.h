#pragma once

#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/RenderDataList.h"
#include "renderer/scene/SharedArray.h"

namespace kite {
namespace renderer {

class NodeProxy;
class VertexFormat;

// A custom assembler over script meshes: each mesh is uploaded into its own static GPU
// buffers, drawn with the render node's matrix, and ends its own batch.
class MeshAssembler final : public CustomAssembler {
public:
    MeshAssembler();
    ~MeshAssembler() override;

    void handle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) override;
    void reset() override;

    void setNode(NodeProxy* node);
    void updateIAData(size_t index, VertexFormat* format, const SharedArray::Source& vertices,
                      const SharedArray::Source& indices);

private:
    NodeProxy* _renderNode = nullptr;
    RenderDataList _renderDatas;
};

}  // namespace renderer
}  // namespace kite
