#include "dragonbones/runtime/animation/TimelineSampler.h"

#include <algorithm>
#include <cmath>

#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "dragonbones/runtime/geom/Transform.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/TimelineData.h"

namespace dragonBones {

namespace {

// Timeline record: scale, offset, key frame count, value count, value offset, frame offsets.
constexpr unsigned int KeyFrameCount = 2;
constexpr unsigned int ValueCount = 3;
constexpr unsigned int ValueOffset = 4;
constexpr unsigned int FrameOffsets = 5;

// frame: the key frame's record in the frame array (position, tween type, easing or samples).
float tweenProgress(const int16_t* frame, float progress) {
    const auto tween = static_cast<TweenType>(frame[1]);
    switch (tween) {
        case TweenType::None:
            return 0.0f;
        case TweenType::Line:
            return progress;
        case TweenType::Curve: {
            const int samples = frame[2];
            if (samples <= 0) return progress;
            // Samples lie at x = (i + 1) / (samples + 1); the curve ends at (0, 0) and (1, 1).
            const float x = progress * static_cast<float>(samples + 1);
            const int below = static_cast<int>(std::floor(x));
            auto sampleAt = [&](int point) {  // point 0 and samples + 1 are the curve's ends
                if (point <= 0) return 0.0f;
                if (point > samples) return 1.0f;
                return frame[2 + point] * 0.0001f;
            };
            const float lowValue = sampleAt(below);
            const float highValue = sampleAt(below + 1);
            return lowValue + (highValue - lowValue) * (x - static_cast<float>(below));
        }
        default: {
            const float easing = frame[2] * 0.01f;
            float eased = progress;
            if (tween == TweenType::QuadIn) eased = progress * progress;
            else if (tween == TweenType::QuadOut) eased = 1.0f - (1.0f - progress) * (1.0f - progress);
            else if (tween == TweenType::QuadInOut) eased = 0.5f * (1.0f - std::cos(progress * Transform::PI));
            return progress + (eased - progress) * easing;
        }
    }
}

}  // namespace

void TimelineSampler::init(const DragonBonesData* data, const AnimationData* animation, const TimelineData* timeline,
                           float frameRate) {
    _data = data;
    _animation = animation;
    _timeline = timeline;
    _frameRate = frameRate > 0.0f ? frameRate : 24.0f;
    _endTime = animation->preciseDuration(frameRate);
    _lastKeyFrame = 0;
    const uint16_t* record = data->timelineArray.data() + timeline->offset;
    _keyFrames = record[KeyFrameCount];
    _valueCount = record[ValueCount];
    _valueOffset = record[ValueOffset];
    _rotates = timeline->type == TimelineType::BoneRotate;
}

float TimelineSampler::wrapTurn(float radians) {
    const float turn = 2.0f * Transform::PI;
    radians = std::fmod(radians, turn);
    if (radians > Transform::PI) radians -= turn;
    if (radians < -Transform::PI) radians += turn;
    return radians;
}

unsigned int TimelineSampler::header(unsigned int field) const {
    return _data->timelineArray[_timeline->offset + field];
}

unsigned int TimelineSampler::valueCount() const {
    return header(ValueCount);
}

unsigned int TimelineSampler::keyFrameAt(double time, float& progress, bool wraps) const {
    const uint16_t* record = _data->timelineArray.data() + _timeline->offset;
    return locate(record, record[KeyFrameCount], time, progress, wraps);
}

// The last key frame at or before the time, of a timeline record with key frames.
inline unsigned int TimelineSampler::locate(const uint16_t* record, unsigned int keyFrames, double time,
                                            float& progress, bool wraps) const {
    const int16_t* frames = _data->frameArray.data() + _animation->frameOffset;
    const uint16_t* frameOffsets = record + FrameOffsets;
    progress = 0.0f;
    if (keyFrames == 0) {
        return 0;
    }
    auto positionOf = [&](unsigned int keyFrame) { return frames[frameOffsets[keyFrame]]; };
    // At the animation's end the position is its last frame's: the time there times the frame
    // rate may fall just short of the frame count. Only the end in double precision is the
    // end: a time a hair before it (a seek to the end) stands in the frame before.
    const bool atEnd = _animation->duration > 0.0f && time >= _endTime;
    const double position = atEnd ? static_cast<double>(_animation->frameCount) : time * _frameRate;
    // The last key frame at or before the position. Playing mostly stays on the key frame
    // of the sample before or moves past it, so that one is tried first.
    unsigned int low = _lastKeyFrame < keyFrames ? _lastKeyFrame : 0;
    if (!(positionOf(low) <= position && (low + 1 >= keyFrames || position < positionOf(low + 1)))) {
        low = 0;
        unsigned int high = keyFrames - 1;
        while (low < high) {
            const unsigned int middle = (low + high + 1) / 2;
            if (positionOf(middle) <= position) low = middle;
            else high = middle - 1;
        }
    }
    _lastKeyFrame = low;
    if (low + 1 < keyFrames || (wraps && keyFrames > 1)) {
        // The last key frame, when it lasts, tweens to the first at the timeline's end.
        const double start = positionOf(low);
        const double length = (low + 1 < keyFrames ? positionOf(low + 1) : static_cast<double>(_animation->frameCount)) - start;
        if (length > 0.0) {
            progress = tweenProgress(frames + frameOffsets[low],
                                     static_cast<float>(std::min(1.0, std::max(0.0, (position - start) / length))));
        }
    }
    return low;
}

int TimelineSampler::frameField(unsigned int keyFrame, unsigned int field) const {
    const std::size_t frame = _animation->frameOffset + header(FrameOffsets + keyFrame) + field;
    return frame < _data->frameArray.size() ? _data->frameArray[frame] : 0;
}

int TimelineSampler::frameInteger(unsigned int keyFrame) const {
    const std::size_t index = _animation->frameIntOffset + header(ValueOffset) + keyFrame;
    return index < _data->frameIntArray.size() ? _data->frameIntArray[index] : 0;
}

// A deform record's head names where its frame integers start in the value-count field
// (and repeats where its floats start in the value-offset field), as the binary form has it.
int TimelineSampler::deformField(unsigned int field) const {
    const std::size_t index = _animation->frameIntOffset + header(ValueCount) + field;
    return index < _data->frameIntArray.size() ? static_cast<uint16_t>(_data->frameIntArray[index]) : -1;
}

unsigned int TimelineSampler::deformCount() const {
    const int count = deformField(1);
    const int perFrame = deformField(2);
    const int first = deformField(3);
    const int floatStart = deformField(4);
    // The values a key frame holds must fit the deform, and every key frame's values the
    // float block, or the timeline moves nothing.
    if (count <= 0 || perFrame < 0 || first < 0 || floatStart < 0 || first + perFrame > count) return 0;
    const std::size_t end = static_cast<std::size_t>(_animation->frameFloatOffset) + static_cast<std::size_t>(floatStart) +
                            static_cast<std::size_t>(keyFrameCount()) * static_cast<std::size_t>(perFrame);
    return end <= _data->frameFloatArray.size() ? static_cast<unsigned int>(count) : 0;
}

void TimelineSampler::addDeform(double time, float share, float* out, bool wraps) const {
    if (deformCount() == 0 || keyFrameCount() == 0) return;
    const auto perFrame = static_cast<unsigned int>(deformField(2));
    float progress = 0.0f;
    const unsigned int keyFrame = keyFrameAt(time, progress, wraps);
    const float* values = &_data->frameFloatArray[_animation->frameFloatOffset + static_cast<std::size_t>(deformField(4))];
    const float* from = values + static_cast<std::size_t>(keyFrame) * perFrame;
    const float* to = progress == 0.0f ? from : values + static_cast<std::size_t>(nextKeyFrame(keyFrame)) * perFrame;
    float* target = out + deformField(3);
    for (unsigned int i = 0; i < perFrame; ++i) {
        target[i] += (from[i] + (to[i] - from[i]) * progress) * share;
    }
}

void TimelineSampler::sampleInto(double time, float* out, unsigned int capacity, bool wraps) const {
    const uint16_t* record = _data->timelineArray.data() + _timeline->offset;
    const unsigned int keyFrames = record[KeyFrameCount];
    if (keyFrames == 0) {
        return;
    }
    float progress = 0.0f;
    const unsigned int keyFrame = locate(record, keyFrames, time, progress, wraps);
    valuesInto(keyFrame, progress, out, capacity);
}

int TimelineSampler::valueCountOf(TimelineType kind) {
    switch (kind) {
        case TimelineType::BoneTranslate:
        case TimelineType::BoneRotate:
        case TimelineType::BoneScale:
        case TimelineType::IKConstraint: return 2;  // x and y, rotation and skew; weight and bend
        case TimelineType::SlotColor: return 1;      // the colour record's place among the frame integers
        case TimelineType::Action:
        case TimelineType::ZOrder:
        case TimelineType::SlotDisplay: return 0;  // their key frames hold what they change
        default: return -1;
    }
}

bool TimelineSampler::sameTiming(const TimelineSampler& other) const {
    if (!isReady() || !other.isReady() || _data != other._data || _animation != other._animation ||
        _frameRate != other._frameRate) {
        return false;
    }
    const uint16_t* mine = _data->timelineArray.data() + _timeline->offset;
    const uint16_t* theirs = _data->timelineArray.data() + other._timeline->offset;
    const unsigned int keyFrames = mine[KeyFrameCount];
    if (theirs[KeyFrameCount] != keyFrames) {
        return false;
    }
    const auto& frames = _data->frameArray;
    const std::size_t base = _animation->frameOffset;
    // The fields locate() and the tween read: position, tween type, then the easing or the curve's samples.
    auto fieldCount = [&](std::size_t frame) -> std::size_t {
        const auto tween = static_cast<TweenType>(frames[frame + 1]);
        if (tween == TweenType::None || tween == TweenType::Line) return 2;
        if (tween == TweenType::Curve) return 3 + static_cast<std::size_t>(std::max<int>(0, frames[frame + 2]));
        return 3;
    };
    for (unsigned int k = 0; k < keyFrames; ++k) {
        const std::size_t a = base + mine[FrameOffsets + k];
        const std::size_t b = base + theirs[FrameOffsets + k];
        if (a == b) continue;
        if (a + 2 > frames.size() || b + 2 > frames.size()) return false;
        const std::size_t fields = fieldCount(a);
        if (fieldCount(b) != fields || a + fields > frames.size() || b + fields > frames.size()) return false;
        if (!std::equal(frames.begin() + static_cast<std::ptrdiff_t>(a),
                        frames.begin() + static_cast<std::ptrdiff_t>(a + fields),
                        frames.begin() + static_cast<std::ptrdiff_t>(b))) {
            return false;
        }
    }
    return true;
}

bool TimelineSampler::fitsArrays(const DragonBonesData& data, const AnimationData& animation,
                                 const TimelineData& timeline, bool tweened) {
    const auto& timelines = data.timelineArray;
    if (timeline.offset + FrameOffsets > timelines.size()) return false;
    const unsigned int keyFrames = timelines[timeline.offset + KeyFrameCount];
    const unsigned int count = timelines[timeline.offset + ValueCount];
    if (timeline.offset + FrameOffsets + keyFrames > timelines.size() || (tweened && count > 8)) return false;
    const std::size_t valueEnd = static_cast<std::size_t>(animation.frameFloatOffset) +
                                 timelines[timeline.offset + ValueOffset] + static_cast<std::size_t>(keyFrames) * count;
    if (tweened && valueEnd > data.frameFloatArray.size()) return false;
    int previous = -1;
    for (unsigned int k = 0; k < keyFrames; ++k) {
        const std::size_t frame = static_cast<std::size_t>(animation.frameOffset) + timelines[timeline.offset + FrameOffsets + k];
        if (frame + 2 > data.frameArray.size()) return false;
        const int position = data.frameArray[frame];
        if (position < previous) return false;
        previous = position;
        if (!tweened) continue;
        const auto tween = static_cast<TweenType>(data.frameArray[frame + 1]);
        if (tween == TweenType::Curve) {
            if (frame + 3 > data.frameArray.size()) return false;
            const int samples = data.frameArray[frame + 2];
            if (samples < 0 || frame + 3 + static_cast<std::size_t>(samples) > data.frameArray.size()) return false;
        } else if (tween != TweenType::None && tween != TweenType::Line && frame + 3 > data.frameArray.size()) {
            return false;
        }
    }
    return true;
}

}  // namespace dragonBones
