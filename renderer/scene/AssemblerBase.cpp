#include "renderer/scene/AssemblerBase.h"

namespace kite {
namespace renderer {

bool AssemblerBase::isDirty(uint32_t flag) const {
    const uint32_t* flags = getDirtyFlags();
    return flags != nullptr && (*flags & flag) != 0;
}

void AssemblerBase::disableDirty(uint32_t flag) {
    if (uint32_t* flags = getDirtyFlags()) *flags &= ~flag;
}

void AssemblerBase::enableDirty(uint32_t flag) {
    if (uint32_t* flags = getDirtyFlags()) *flags |= flag;
}

void AssemblerBase::setCustomWorldMatrix(const Mat4& matrix) {
    if (!_worldMatrix) _worldMatrix.reset(new Mat4());
    _worldMatrix->set(matrix);
}

}  // namespace renderer
}  // namespace kite
