#pragma once

#include <map>
#include <string>
#include <vector>

#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/model/CachedBonePoses.h"

namespace dragonBones {

class ArmatureData;
class ConstraintData;
class TimelineData;

class AnimationData : public BaseObject {
    DRAGONBONES_POOLED_CLASS(AnimationData)

public:
    AnimationData() = default;
    ~AnimationData() override { clearObject(); }

    unsigned int frameIntOffset = 0;
    unsigned int frameFloatOffset = 0;
    unsigned int frameOffset = 0;
    unsigned int frameCount = 0;
    unsigned int playTimes = 1;
    float duration = 0.0f;
    // The duration in double precision, whole frames over the frame rate: a time that falls on
    // a key frame then lands on it, where in single precision it would land a little past it.
    double preciseDuration(double frameRate) const {
        return frameRate > 0.0 ? static_cast<double>(frameCount) / frameRate : static_cast<double>(duration);
    }
    float scale = 1.0f;
    // The scale as written, in double precision: a state's time is stretched by 1 over it as
    // the reference runtime stretches it, so a time that lands on a key frame lands on it.
    double preciseScale = 1.0;
    // 1 over the scale: a scale of 0.5 plays at double speed. A scale too close to 0 to give a
    // speed (the reference runtime plays one of 0 infinitely fast, its poses not numbers) plays
    // at the speed of 1.
    double timeScale() const { return preciseScale >= 1e-3 || preciseScale <= -1e-3 ? 1.0 / preciseScale : 1.0; }
    float fadeInTime = 0.0f;
    float cacheFrameRate = 0.0f;
    std::string name;
    std::vector<bool> cachedFrames;
    CachedBonePoses bonePoses;
    std::map<std::string, std::vector<TimelineData*>> boneTimelines;
    std::map<std::string, std::vector<TimelineData*>> slotTimelines;
    std::map<std::string, std::vector<TimelineData*>> constraintTimelines;
    std::map<std::string, std::vector<int>> boneCachedFrameIndices;
    std::map<std::string, std::vector<int>> slotCachedFrameIndices;
    TimelineData* actionTimeline = nullptr;
    TimelineData* zOrderTimeline = nullptr;
    ArmatureData* parent = nullptr;

    void addBoneTimeline(const std::string& boneName, TimelineData* value) { boneTimelines[boneName].push_back(value); }
    void addSlotTimeline(const std::string& slotName, TimelineData* value) { slotTimelines[slotName].push_back(value); }
    void addConstraintTimeline(const ConstraintData* constraint, TimelineData* value);
    const std::vector<TimelineData*>* getBoneTimelines(const std::string& boneName) const;
    const std::vector<TimelineData*>* getSlotTimelines(const std::string& slotName) const;
    std::vector<int>* getBoneCachedFrameIndices(const std::string& boneName);
    std::vector<int>* getSlotCachedFrameIndices(const std::string& slotName);
    TimelineData* getActionTimeline() const { return actionTimeline; }
    TimelineData* getZOrderTimeline() const { return zOrderTimeline; }
    ArmatureData* getParent() const { return parent; }
    void setParent(ArmatureData* value) { parent = value; }

protected:
    void clearObject() override;
};

}  // namespace dragonBones
