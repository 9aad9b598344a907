#pragma once

#include <cstddef>
#include <cstdint>

#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"

namespace dragonBones {

class TimelineData;

// Reads one timeline record of the data's arrays: the key frame at a time and the tweened
// values between it and the next.
class TimelineSampler {
public:
    void init(const DragonBonesData* data, const AnimationData* animation, const TimelineData* timeline,
              float frameRate);
    bool isReady() const { return _data != nullptr; }
    unsigned int valueCount() const;
    // The values at `time` seconds: valueCount floats, as many of them as out holds. The last
    // key frame, when it lasts, tweens on to the first only where the play goes round again (wraps).
    template <unsigned int N>
    void sample(double time, float (&out)[N], bool wraps = false) const {
        sampleInto(time, out, N, wraps);
    }
    // The key frame at `time` and, for tweened integer values, the progress towards the next.
    unsigned int keyFrameAt(double time, float& progress, bool wraps = false) const;
    // The values between a key frame and the next at the tweened progress keyFrameAt gave:
    // sample() is keyFrameAt, then this. The file decides the value count, the caller the
    // buffer: no more than the buffer holds is written.
    template <unsigned int N>
    void valuesAt(unsigned int keyFrame, float progress, float (&out)[N]) const {
        valuesInto(keyFrame, progress, out, N);
    }
    // The key frame a key frame tweens to: the next, and from the last the first.
    unsigned int nextKeyFrame(unsigned int keyFrame) const { return keyFrame + 1 < _keyFrames ? keyFrame + 1 : 0; }
    // Whether the other timeline's key frames lie at the same positions with the same tweens,
    // so that at any time both find the same key frame and progress. For tweened kinds, whose
    // tween fields the parser checked.
    bool sameTiming(const TimelineSampler& other) const;
    unsigned int keyFrameCount() const { return header(2); }
    // Deform timelines: the mesh record they move, how many values the mesh's deform has
    // (0 for a timeline that does not fit the arrays), and the values at `time` times
    // `share` added to out (deformCount floats; key frames may hold a run of them).
    int deformMeshOffset() const { return deformField(0); }
    unsigned int deformCount() const;
    void addDeform(double time, float share, float* out, bool wraps = false) const;
    // Field of a key frame's record in the frame array (0 position, 1 value or tween type).
    int frameField(unsigned int keyFrame, unsigned int field) const;
    // Integer value of a key frame among the frame integers.
    int frameInteger(unsigned int keyFrame) const;

    // Records of a timeline outside the arrays would make sampling read past them.
    // Tweened timelines also have their tween fields and float values checked.
    static bool fitsArrays(const DragonBonesData& data, const AnimationData& animation, const TimelineData& timeline,
                           bool tweened);

    // The value count each kind of timeline is sampled with; -1 for kinds whose field holds
    // something else (deforms) or that are never sampled.
    static int valueCountOf(TimelineType kind);

private:
    void sampleInto(double time, float* out, unsigned int capacity, bool wraps) const;
    void valuesInto(unsigned int keyFrame, float progress, float* out, unsigned int capacity) const {
        if (_keyFrames == 0) return;
        const float* values = frameFloats() + _valueOffset;
        const float* from = values + static_cast<std::size_t>(keyFrame) * _valueCount;
        const unsigned int count = _valueCount < capacity ? _valueCount : capacity;
        if (progress == 0.0f) {
            for (unsigned int i = 0; i < count; ++i) out[i] = from[i];
            return;
        }
        const unsigned int next = nextKeyFrame(keyFrame);
        const float* to = values + static_cast<std::size_t>(next) * _valueCount;
        if (_valueCount == 2 && capacity >= 2) {  // bone timelines: the loop below, unrolled
            // Key rotations are kept each the shortest way from the one before; from the last
            // to the first the tween takes the shortest way too.
            const float turn = next == 0 && _rotates ? wrapTurn(to[0] - from[0]) : to[0] - from[0];
            out[0] = from[0] + turn * progress;
            out[1] = from[1] + (to[1] - from[1]) * progress;
            return;
        }
        for (unsigned int i = 0; i < count; ++i) out[i] = from[i] + (to[i] - from[i]) * progress;
    }
    unsigned int header(unsigned int field) const;
    const float* frameFloats() const { return _data->frameFloatArray.data() + _animation->frameFloatOffset; }
    unsigned int locate(const uint16_t* record, unsigned int keyFrames, double time, float& progress, bool wraps) const;
    int deformField(unsigned int field) const;

    const DragonBonesData* _data = nullptr;
    const AnimationData* _animation = nullptr;
    const TimelineData* _timeline = nullptr;
    float _frameRate = 24.0f;
    double _endTime = 0.0;  // whole frames over the frame rate, as the state ends its passes
    // Where the last look-up landed: the next one usually lands there or just after.
    mutable unsigned int _lastKeyFrame = 0;
    // The record's key frame count, value count and value offset, read once: the arrays do
    // not change once parsed, and a sample then reads no header. (Kept small: a state holds
    // one sampler per timeline, and each frame walks them all.)
    uint16_t _keyFrames = 0;
    uint16_t _valueCount = 0;
    bool _rotates = false;  // a bone rotate timeline: its first value is a rotation in radians
    // An angle in radians brought within half a turn either way.
    static float wrapTurn(float radians);
    uint16_t _valueOffset = 0;
};

}  // namespace dragonBones
