/*
 * Binds and unbinds a mesh's two arrays, and bumps the scene revision on each call, even when a
 * source without an array changes nothing, so the last frame's batches are not reused.
 */
#include "renderer/scene/RenderData.h"

#include "renderer/scene/SceneRevision.h"

namespace kite {
namespace renderer {

void RenderData::setVertices(const SharedArray::Source& source) {
    if (carriesArray(source)) _vertices.bind(source);
    SceneRevision::bump();
}

void RenderData::setIndices(const SharedArray::Source& source) {
    if (carriesArray(source)) _indices.bind(source);
    SceneRevision::bump();
}

void RenderData::clear() {
    _vertices.unbind();
    _indices.unbind();
    SceneRevision::bump();
}

}  // namespace renderer
}  // namespace kite
