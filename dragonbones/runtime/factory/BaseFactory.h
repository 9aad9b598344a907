#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/factory/BuildArmaturePackage.h"
#include "dragonbones/runtime/parser/BinaryDataParser.h"
#include "dragonbones/runtime/parser/JSONDataParser.h"

namespace dragonBones {

class Armature;
class ArmatureData;
class DisplayData;
class DragonBones;
class DragonBonesData;
class SlotData;
class TextureAtlasData;
class TextureData;

// Parses and keeps DragonBones data and texture atlases by name and builds armatures
// from them. Engines supply the three builders.
class BaseFactory {
public:
    explicit BaseFactory(DragonBones* dragonBones = nullptr) : _dragonBones(dragonBones) {}
    virtual ~BaseFactory() = default;
    BaseFactory(const BaseFactory&) = delete;
    BaseFactory& operator=(const BaseFactory&) = delete;

    bool autoSearch = false;

    // JSON text (NUL-terminated), or with a length also the binary form; null on failure. The data is kept under `name` (its own
    // name when empty) unless that name is taken.
    virtual DragonBonesData* parseDragonBonesData(const char* rawData, const std::string& name = "",
                                                  float scale = 1.0f);
    virtual DragonBonesData* parseDragonBonesData(const char* rawData, std::size_t length,
                                                  const std::string& name = "", float scale = 1.0f);
    virtual TextureAtlasData* parseTextureAtlasData(const char* rawData, void* textureAtlas,
                                                    const std::string& name = "", float scale = 1.0f);

    DragonBonesData* getDragonBonesData(const std::string& name) const;
    // The armature data by name, in the data of that name or, with no data name, in any.
    ArmatureData* getArmatureData(const std::string& name, const std::string& dragonBonesName = "") const;
    // Refuses a second data under one name (false; the caller keeps the data).
    bool addDragonBonesData(DragonBonesData* data, const std::string& name = "");
    virtual void removeDragonBonesData(const std::string& name, bool disposeData = true);
    const std::vector<TextureAtlasData*>* getTextureAtlasData(const std::string& name) const;
    void addTextureAtlasData(TextureAtlasData* data, const std::string& name = "");
    virtual void removeTextureAtlasData(const std::string& name, bool disposeData = true);
    virtual void clear(bool disposeData = true);

    // Shows in each slot (but the excluded ones) its displays of `skin`; a slot the skin
    // has none for keeps what it shows, or with isOverride shows those of the armature's
    // default skin (nothing when that has none either). False without armature or skin.
    bool replaceSkin(Armature* armature, SkinData* skin, bool isOverride = false,
                     const std::vector<std::string>& exclude = {}) const;
    bool changeSkin(Armature* armature, SkinData* skin, const std::vector<std::string>& exclude = {}) const {
        return replaceSkin(armature, skin, false, exclude);
    }
    // Plays the animations of `armatureData` on the armature: instead of its own with
    // isOverride, else added to them (a name both have plays the new one). False without
    // armature or animations to take.
    bool replaceAnimation(Armature* armature, ArmatureData* armatureData, bool isOverride = true) const;
    // Shows displayData at that display index of the slot (its current one when negative).
    void replaceDisplay(Slot* slot, DisplayData* displayData, int displayIndex = -1) const;
    // replaceDisplay with the display of that name in the slot's list of the armature's
    // default skin; false when any name is unknown.
    bool replaceSlotDisplay(const std::string& dragonBonesName, const std::string& armatureName,
                            const std::string& slotName, const std::string& displayName, Slot* slot,
                            int displayIndex = -1) const;

    // Null when a name is unknown.
    virtual Armature* buildArmature(const std::string& armatureName, const std::string& dragonBonesName = "",
                                    const std::string& skinName = "", const std::string& textureAtlasName = "");

    DragonBones* getDragonBonesInstance() const { return _dragonBones; }
    const std::map<std::string, DragonBonesData*>& getAllDragonBonesData() const { return _dragonBonesDataMap; }
    const std::map<std::string, std::vector<TextureAtlasData*>>& getAllTextureAtlasData() const {
        return _textureAtlasDataMap;
    }

    // Engine builders.
    virtual TextureAtlasData* makeTextureAtlasData(TextureAtlasData* textureAtlasData, void* textureAtlas) const = 0;
    virtual Armature* makeArmature(const BuildArmaturePackage& dataPackage) const = 0;
    virtual Slot* makeSlot(const BuildArmaturePackage& dataPackage, const SlotData* slotData,
                           Armature* armature) const = 0;

protected:
    virtual bool fillBuildArmaturePackage(BuildArmaturePackage& dataPackage, const std::string& dragonBonesName,
                                          const std::string& armatureName, const std::string& skinName,
                                          const std::string& textureAtlasName) const;
    virtual void buildBones(const BuildArmaturePackage& dataPackage, Armature* armature) const;
    virtual void buildSlots(const BuildArmaturePackage& dataPackage, Armature* armature) const;
    virtual void buildConstraints(const BuildArmaturePackage& dataPackage, Armature* armature) const;
    virtual Armature* buildChildArmature(const BuildArmaturePackage* dataPackage, Slot* slot,
                                         DisplayData* displayData) const;
    virtual Slot::DisplayEntry getSlotDisplay(const BuildArmaturePackage* dataPackage, DisplayData* displayData,
                                              DisplayData* rawDisplayData, Slot* slot) const;
    virtual TextureData* getTextureData(const std::string& textureAtlasName, const std::string& textureName) const;

    std::map<std::string, DragonBonesData*> _dragonBonesDataMap;
    std::map<std::string, std::vector<TextureAtlasData*>> _textureAtlasDataMap;
    DragonBones* _dragonBones = nullptr;
    JSONDataParser _dataParser;
    BinaryDataParser _binaryParser;
};

}  // namespace dragonBones
