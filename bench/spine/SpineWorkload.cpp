/*
 * Plays one animation on many skeletons with the bare runtime, without a renderer, as a baseline
 * for frame cost. Loading pairs each skeleton with an animation state at the same index, all built
 * on shared data. Each frame then poses every skeleton and computes the corners of its attachments
 * into one scratch buffer, keeping only a count of the floats.
 */
#include "bench/spine/SpineWorkload.h"

#include <typeinfo>

#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"

namespace kite {
namespace bench {

// The states go before the _stateData they were built on. The _files member is destroyed after
// this body, so its data is still there while the skeletons are deleted.
SpineWorkload::~SpineWorkload() {
    for (spine::AnimationState* state : _states) delete state;
    for (spine::Skeleton* skeleton : _skeletons) delete skeleton;
    delete _stateData;
}

bool SpineWorkload::load(const std::string& skeletonPath, const std::string& atlasPath, const char* animation,
                         int skeletons, float stagger) {
    if (!_files.load(skeletonPath, atlasPath)) return false;
    _stateData = new spine::AnimationStateData(_files.data());
    for (int i = 0; i < skeletons; ++i) {
        spine::Skeleton* skeleton = new spine::Skeleton(_files.data());
        spine::AnimationState* state = new spine::AnimationState(_stateData);
        if (!state->setAnimation(0, animation, true)) return false;
        // With a stagger of 0.5, skeleton 4 starts 2 seconds into the loop.
        if (stagger != 0) state->update(stagger * (float)i);
        _skeletons.push_back(skeleton);
        _states.push_back(state);
    }
    // Sized once here so that frame() need not grow it. Each attachment writes from index 0, so
    // the largest single one must fit: 4096 floats, or 2048 corners.
    _world.setSize(4096, 0);
    return true;
}

void SpineWorkload::frame(float delta) {
    _worldFloats = 0;
    for (size_t i = 0; i < _skeletons.size(); ++i) {
        spine::Skeleton& skeleton = *_skeletons[i];
        _states[i]->update(delta);
        _states[i]->apply(skeleton);
        skeleton.updateWorldTransform();
        spine::Vector<spine::Slot*>& order = skeleton.getDrawOrder();
        for (size_t s = 0; s < order.size(); ++s) {
            spine::Slot& slot = *order[s];
            spine::Attachment* attachment = slot.getAttachment();
            // An empty slot has to be skipped before the typeid below, which throws on a null
            // pointer.
            if (!attachment) continue;
            // Exact type checks, as a renderer makes them: cheaper than casts down a hierarchy.
            const std::type_info& type = typeid(*attachment);
            if (type == typeid(spine::RegionAttachment)) {
                // Four corners of x and y at a stride of 2 give the 8 floats counted next.
                static_cast<spine::RegionAttachment*>(attachment)->computeWorldVertices(slot.getBone(), _world.buffer(), 0, 2);
                _worldFloats += 8;
            } else if (type == typeid(spine::MeshAttachment)) {
                spine::MeshAttachment* mesh = static_cast<spine::MeshAttachment*>(attachment);
                mesh->computeWorldVertices(slot, 0, mesh->getWorldVerticesLength(), _world.buffer(), 0, 2);
                _worldFloats += mesh->getWorldVerticesLength();
            }
        }
    }
}

}  // namespace bench
}  // namespace kite
