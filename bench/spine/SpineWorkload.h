#pragma once

#include <memory>
#include <string>
#include <vector>

#include "spine/runtime/Vector.h"
#include "tools/spine/SkeletonFiles.h"

namespace spine {
class AnimationState;
class AnimationStateData;
class Skeleton;
}  // namespace spine

namespace kite {
namespace bench {

// The benchmark's frame: for each of many skeletons of one data, update its animation
// state, apply it, pose the bones and compute every slot's world vertices.
class SpineWorkload {
public:
    SpineWorkload() = default;
    ~SpineWorkload();

    bool load(const std::string& skeletonPath, const std::string& atlasPath, const char* animation, int skeletons);
    void frame(float delta);
    size_t worldFloats() const { return _worldFloats; }

private:
    spinetool::SkeletonFiles _files;
    spine::AnimationStateData* _stateData = nullptr;
    std::vector<spine::Skeleton*> _skeletons;
    std::vector<spine::AnimationState*> _states;
    spine::Vector<float> _world;
    size_t _worldFloats = 0;
};

}  // namespace bench
}  // namespace kite
