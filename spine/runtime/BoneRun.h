#pragma once

#include <cstddef>

#include "spine/runtime/Bone.h"

namespace spine {

// A skeleton's bones as they lie in its bone block, one after another in the order of their
// data: bone i is at a fixed distance from the first. The frame's loops find a bone by that
// arithmetic instead of reading its pointer from the skeleton's list of bones, which would be
// one more run of lines per skeleton to wait for and one more load before each bone.
class BoneRun {
public:
    static constexpr size_t kStride = (sizeof(Bone) + alignof(Bone) - 1) / alignof(Bone) * alignof(Bone);

    BoneRun(char* first, size_t count) : _first(first), _count(count) {}

    size_t size() const { return _count; }
    Bone& operator[](size_t index) const { return *reinterpret_cast<Bone*>(_first + index * kStride); }

private:
    char* _first;
    size_t _count;
};

}  // namespace spine
