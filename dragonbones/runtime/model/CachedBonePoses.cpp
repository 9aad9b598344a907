/*
 * Sizes the pose cache.
 */
#include "dragonbones/runtime/model/CachedBonePoses.h"

namespace dragonBones {

void CachedBonePoses::prepare(unsigned int frameCount, unsigned int boneCount) {
    // With unchanged counts the poses and their filled marks stay, so repeated calls cost nothing
    // and lose nothing.
    if (frameCount == _filled.size() && boneCount == _boneCount) {
        return;
    }
    _boneCount = boneCount;
    _filled.assign(frameCount, 0);
    _poses.assign(static_cast<std::size_t>(frameCount) * boneCount, Pose());
}

}  // namespace dragonBones
