#include "renderer/scene/RenderData.h"

namespace kite {
namespace renderer {

void RenderData::setVertices(const SharedArray::Source& source) {
    if (carriesArray(source)) _vertices.bind(source);
}

void RenderData::setIndices(const SharedArray::Source& source) {
    if (carriesArray(source)) _indices.bind(source);
}

void RenderData::clear() {
    _vertices.unbind();
    _indices.unbind();
}

}  // namespace renderer
}  // namespace kite
