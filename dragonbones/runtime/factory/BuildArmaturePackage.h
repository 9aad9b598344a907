#pragma once

#include <string>

namespace dragonBones {

class ArmatureData;
class DragonBonesData;
class SkinData;

// What one build works from: the data, armature and skin found for the requested names.
class BuildArmaturePackage {
public:
    std::string dataName;
    std::string textureAtlasName;
    DragonBonesData* data = nullptr;
    ArmatureData* armature = nullptr;
    SkinData* skin = nullptr;
};

}  // namespace dragonBones
