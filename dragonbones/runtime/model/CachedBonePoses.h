#pragma once

#include <vector>

#include "dragonbones/runtime/geom/Matrix.h"
#include "dragonbones/runtime/geom/Transform.h"

namespace dragonBones {

// The world pose of every bone of an armature at each cached frame of one animation,
// shared by every armature of that data playing it alone.
class CachedBonePoses {
public:
    struct Pose {
        Matrix matrix;
        Transform global;
    };

    // Sized once for the frame count and bone count; a change of either starts over.
    void prepare(unsigned int frameCount, unsigned int boneCount);
    bool has(unsigned int frame) const { return frame < _filled.size() && _filled[frame]; }
    unsigned int frameCount() const { return static_cast<unsigned int>(_filled.size()); }
    Pose* frame(unsigned int index) { return &_poses[static_cast<std::size_t>(index) * _boneCount]; }
    void markFilled(unsigned int index) { _filled[index] = 1; }

private:
    unsigned int _boneCount = 0;
    std::vector<char> _filled;
    std::vector<Pose> _poses;
};

}  // namespace dragonBones
