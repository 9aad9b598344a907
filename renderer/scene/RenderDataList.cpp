/*
 * Keeps meshes by index: updating mesh 2 of an empty list creates three, and the first two stay
 * without arrays until they are updated themselves.
 */
#include "renderer/scene/RenderDataList.h"

namespace kite {
namespace renderer {

void RenderDataList::updateMesh(size_t index, const SharedArray::Source& vertices,
                                const SharedArray::Source& indices) {
    while (_datas.size() <= index) _datas.emplace_back(new RenderData());
    _datas[index]->setVertices(vertices);
    _datas[index]->setIndices(indices);
}

void RenderDataList::clear() {
    for (auto& data : _datas) data->clear();
    _datas.clear();
}

}  // namespace renderer
}  // namespace kite
