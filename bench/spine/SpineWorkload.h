#pragma once

#include <chrono>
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

// Skeletons out of step start their tracks this many seconds apart: not a multiple of the
// frame, so no two of them ever ask a timeline for the same time.
constexpr float kOutOfStepStagger = 0.0137f;

// The seconds that frames() takes.
template <typename Frames>
double secondsOf(Frames frames) {
    const auto start = std::chrono::steady_clock::now();
    frames();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Microseconds of wall-clock time per unit. The reference runtime's loop that these figures
// are divided into is timed on the wall clock; a rate counter of the benchmark library would
// divide by the thread's CPU time instead, which leaves out the time the thread waited for a
// core, so on a busy machine the ratio grew with the load.
inline double wallMicrosecondsPer(double seconds, double units) { return seconds * 1e6 / units; }

// The benchmark's frame: for each of many skeletons of one data, update its animation
// state, apply it, pose the bones and compute every slot's world vertices.
class SpineWorkload {
public:
    SpineWorkload() = default;
    ~SpineWorkload();

    // Skeleton i's track starts `stagger` * i seconds in, so with a stagger the skeletons play
    // out of step, as in a game, and no two ask a timeline for the same time.
    bool load(const std::string& skeletonPath, const std::string& atlasPath, const char* animation, int skeletons,
              float stagger = 0);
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
