/*
 * Sets an assembler's own world matrix, allocated on first use, and bumps the scene revision.
 */
#include "renderer/scene/AssemblerBase.h"

namespace kite {
namespace renderer {

void AssemblerBase::setCustomWorldMatrix(const Mat4& matrix) {
    if (!_worldMatrix) _worldMatrix.reset(new Mat4());
    _worldMatrix->set(matrix);
    SceneRevision::bump();
}

}  // namespace renderer
}  // namespace kite
