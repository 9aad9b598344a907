/*
 * Looks up an animation's timelines and cached frame indices by name and empties the animation for
 * reuse. Bone, slot and constraint timelines sit in maps of lists, so one name can carry several.
 * The animation owns the timelines it stores: clearObject, which the destructor also runs, hands
 * them back to the pool.
 */
#include "dragonbones/runtime/model/AnimationData.h"

#include "dragonbones/runtime/model/ConstraintData.h"
#include "dragonbones/runtime/model/TimelineData.h"

namespace dragonBones {

namespace {

// The pointer leads into the map itself, so it is good only while that entry exists. An unknown
// name gives null and, unlike operator[], adds no empty entry.
template <class Map>
const typename Map::mapped_type* findIn(const Map& map, const std::string& key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

void returnTimelines(std::map<std::string, std::vector<TimelineData*>>& timelines) {
    for (auto& entry : timelines) {
        for (TimelineData* timeline : entry.second) {
            timeline->returnToPool();
        }
    }
    timelines.clear();
}

}  // namespace

// With a null constraint the timeline is not stored, so it stays with the caller.
void AnimationData::addConstraintTimeline(const ConstraintData* constraint, TimelineData* value) {
    if (constraint) {
        constraintTimelines[constraint->name].push_back(value);
    }
}

const std::vector<TimelineData*>* AnimationData::getBoneTimelines(const std::string& boneName) const {
    return findIn(boneTimelines, boneName);
}

const std::vector<TimelineData*>* AnimationData::getSlotTimelines(const std::string& slotName) const {
    return findIn(slotTimelines, slotName);
}

std::vector<int>* AnimationData::getBoneCachedFrameIndices(const std::string& boneName) {
    auto found = boneCachedFrameIndices.find(boneName);
    return found == boneCachedFrameIndices.end() ? nullptr : &found->second;
}

std::vector<int>* AnimationData::getSlotCachedFrameIndices(const std::string& slotName) {
    auto found = slotCachedFrameIndices.find(slotName);
    return found == slotCachedFrameIndices.end() ? nullptr : &found->second;
}

// Timelines go back before their pointers are dropped; parent is only forgotten, as it is not
// owned here.
void AnimationData::clearObject() {
    returnTimelines(boneTimelines);
    returnTimelines(slotTimelines);
    returnTimelines(constraintTimelines);
    if (actionTimeline) {
        actionTimeline->returnToPool();
    }
    if (zOrderTimeline) {
        zOrderTimeline->returnToPool();
    }
    frameIntOffset = frameFloatOffset = frameOffset = frameCount = 0;
    playTimes = 1;
    duration = 0.0f;
    scale = 1.0f;
    preciseScale = 1.0;
    fadeInTime = 0.0f;
    cacheFrameRate = 0.0f;
    name.clear();
    cachedFrames.clear();
    bonePoses = CachedBonePoses();
    boneCachedFrameIndices.clear();
    slotCachedFrameIndices.clear();
    actionTimeline = zOrderTimeline = nullptr;
    parent = nullptr;
}

}  // namespace dragonBones
