#pragma once

#include <memory>
#include <string>

#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/factory/BaseFactory.h"

namespace dragonBones {

// A factory whose armatures, slots and atlases draw nothing: for tools and tests.
class HeadlessFactory : public BaseFactory {
public:
    HeadlessFactory();
    ~HeadlessFactory() override;

    TextureAtlasData* makeTextureAtlasData(TextureAtlasData* textureAtlasData, void* textureAtlas) const override;
    Armature* makeArmature(const BuildArmaturePackage& dataPackage) const override;
    Slot* makeSlot(const BuildArmaturePackage& dataPackage, const SlotData* slotData,
                   Armature* armature) const override;

    // Reads a file into the factory under `name`; false (with a log line) on failure.
    bool loadDragonBonesFile(const std::string& path, const std::string& name);
    bool loadTextureAtlasFile(const std::string& path, const std::string& name);

private:
    std::unique_ptr<DragonBones> _instance;
};

}  // namespace dragonBones
