#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

class ArmatureData;
class UserData;

// One data file: its armatures and the number arrays that meshes, weights, paths and
// timelines point into (laid out as the binary form lays them out, also for JSON).
class DragonBonesData : public BaseObject {
    DRAGONBONES_POOLED_CLASS(DragonBonesData)

public:
    DragonBonesData() = default;
    ~DragonBonesData() override { clearObject(); }

    bool autoSearch = false;
    unsigned int frameRate = 0;
    std::string version;
    std::string name;
    std::vector<unsigned int> frameIndices;
    std::vector<float> cachedFrames;
    std::vector<std::string> armatureNames;
    std::map<std::string, ArmatureData*> armatures;
    std::vector<int16_t> intArray;
    std::vector<float> floatArray;
    std::vector<int16_t> frameIntArray;
    std::vector<float> frameFloatArray;
    std::vector<int16_t> frameArray;
    std::vector<uint16_t> timelineArray;
    UserData* userData = nullptr;

    // Refuses a second armature of the same name (false, the caller keeps it).
    bool addArmature(ArmatureData* value);
    ArmatureData* getArmature(const std::string& armatureName) const;
    const std::vector<std::string>& getArmatureNames() const { return armatureNames; }
    std::vector<unsigned int>* getFrameIndices() { return &frameIndices; }
    UserData* getUserData() const { return userData; }
    void setUserData(UserData* value) { userData = value; }

protected:
    void clearObject() override;
};

}  // namespace dragonBones
