/*
 * Holds parsed skeleton data and texture atlases by name and builds armatures from them.
 * buildArmature resolves names into a package, has makeArmature and makeSlot create the objects,
 * and fills in bones, slots and constraints. A slot whose display is itself an armature leads back
 * into buildArmature, with the package's data and atlas names handed down. The replace methods
 * change a finished armature through the same getSlotDisplay, but without a package. Slots are
 * handed pointers into the registered data, which must therefore outlast them.
 */
#include "dragonbones/runtime/factory/BaseFactory.h"

#include <algorithm>
#include <cstring>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/IKConstraint.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/ArmatureDisplayData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/ImageDisplayData.h"
#include "dragonbones/runtime/model/MeshDisplayData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/TextureAtlasData.h"
#include "dragonbones/runtime/model/TextureData.h"
#include "dragonbones/runtime/parser/BinaryDataParser.h"
#include "foundation/Log.h"

namespace dragonBones {

namespace {

// Armatures being built on this thread, outermost first: an armature that shows itself
// as a child (directly or through others) would otherwise be built without end.
std::vector<const ArmatureData*>& buildChain() {
    static thread_local std::vector<const ArmatureData*> chain;
    return chain;
}

// With a DragonBones instance the object goes to its buffer; without one it returns to the pool at
// once, so the caller must not use it afterwards.
void dispose(BaseObject* object, DragonBones* dragonBones) {
    if (dragonBones) {
        dragonBones->bufferObject(object);
    } else {
        object->returnToPool();
    }
}

}  // namespace

// The length ends at the first zero byte, so binary data, which can contain such bytes, belongs in
// the overload that takes a length.
DragonBonesData* BaseFactory::parseDragonBonesData(const char* rawData, const std::string& name, float scale) {
    return parseDragonBonesData(rawData, rawData ? std::strlen(rawData) : 0, name, scale);
}

DragonBonesData* BaseFactory::parseDragonBonesData(const char* rawData, std::size_t length, const std::string& name,
                                                   float scale) {
    DragonBonesData* data = BinaryDataParser::isBinary(rawData, length)
                                ? _binaryParser.parseDragonBonesData(rawData, length, scale)
                                : _dataParser.parseDragonBonesData(rawData, length, scale);
    if (!data) {
        return nullptr;
    }
    if (!addDragonBonesData(data, name)) {
        // A refused name leaves the data without an owner, so it goes back to the pool here and
        // the caller gets null, just as for a failed parse.
        data->returnToPool();
        return nullptr;
    }
    return data;
}

TextureAtlasData* BaseFactory::parseTextureAtlasData(const char* rawData, void* textureAtlas,
                                                     const std::string& name, float scale) {
    // makeTextureAtlasData is called twice: with nulls it supplies an atlas to parse into, and
    // after a good parse it receives that atlas again together with the caller's texture.
    TextureAtlasData* atlas = makeTextureAtlasData(nullptr, nullptr);
    if (!atlas) {
        return nullptr;
    }
    if (!_dataParser.parseTextureAtlasData(rawData, rawData ? std::strlen(rawData) : 0, *atlas, scale)) {
        atlas->returnToPool();
        return nullptr;
    }
    makeTextureAtlasData(atlas, textureAtlas);
    addTextureAtlasData(atlas, name);
    return atlas;
}

DragonBonesData* BaseFactory::getDragonBonesData(const std::string& name) const {
    auto found = _dragonBonesDataMap.find(name);
    return found == _dragonBonesDataMap.end() ? nullptr : found->second;
}

ArmatureData* BaseFactory::getArmatureData(const std::string& name, const std::string& dragonBonesName) const {
    // A given data name is binding here: unlike fillBuildArmaturePackage, this does not look
    // elsewhere when that data lacks the armature. Without a name the first match in map order
    // wins.
    if (!dragonBonesName.empty()) {
        DragonBonesData* data = getDragonBonesData(dragonBonesName);
        return data ? data->getArmature(name) : nullptr;
    }
    for (const auto& entry : _dragonBonesDataMap) {
        if (ArmatureData* found = entry.second->getArmature(name)) {
            return found;
        }
    }
    return nullptr;
}

bool BaseFactory::addDragonBonesData(DragonBonesData* data, const std::string& name) {
    if (!data) {
        return false;
    }
    const std::string& key = name.empty() ? data->name : name;
    auto found = _dragonBonesDataMap.find(key);
    if (found != _dragonBonesDataMap.end()) {
        // Adding the same data again under its key counts as success; only different data under a
        // taken key is refused, and the entry already there stays.
        if (found->second == data) {
            return true;
        }
        kite::log("DragonBones: can not add the same name data: %s", key.c_str());
        return false;
    }
    _dragonBonesDataMap[key] = data;
    return true;
}

void BaseFactory::removeDragonBonesData(const std::string& name, bool disposeData) {
    auto found = _dragonBonesDataMap.find(name);
    if (found == _dragonBonesDataMap.end()) {
        return;
    }
    if (disposeData) {
        dispose(found->second, _dragonBones);
    }
    // Erased by iterator, since name may refer to the data's own name, which disposal can clear.
    _dragonBonesDataMap.erase(found);
}

// The pointer leads into the map and goes stale once that name is removed or the factory is
// cleared.
const std::vector<TextureAtlasData*>* BaseFactory::getTextureAtlasData(const std::string& name) const {
    auto found = _textureAtlasDataMap.find(name);
    return found == _textureAtlasDataMap.end() ? nullptr : &found->second;
}

void BaseFactory::addTextureAtlasData(TextureAtlasData* data, const std::string& name) {
    if (!data) {
        return;
    }
    auto& list = _textureAtlasDataMap[name.empty() ? data->name : name];
    if (std::find(list.begin(), list.end(), data) == list.end()) {
        list.push_back(data);
    }
}

void BaseFactory::removeTextureAtlasData(const std::string& name, bool disposeData) {
    auto found = _textureAtlasDataMap.find(name);
    if (found == _textureAtlasDataMap.end()) {
        return;
    }
    if (disposeData) {
        for (TextureAtlasData* atlas : found->second) {
            dispose(atlas, _dragonBones);
        }
    }
    _textureAtlasDataMap.erase(found);
}

void BaseFactory::clear(bool disposeData) {
    if (disposeData) {
        for (auto& entry : _dragonBonesDataMap) {
            dispose(entry.second, _dragonBones);
        }
        for (auto& entry : _textureAtlasDataMap) {
            for (TextureAtlasData* atlas : entry.second) {
                dispose(atlas, _dragonBones);
            }
        }
    }
    _dragonBonesDataMap.clear();
    _textureAtlasDataMap.clear();
}

// Turns names into data pointers and returns false, with the package untouched, when no armature
// matches. The named data is tried first; the others follow only if no name was given or
// autoSearch is on.
bool BaseFactory::fillBuildArmaturePackage(BuildArmaturePackage& dataPackage, const std::string& dragonBonesName,
                                           const std::string& armatureName, const std::string& skinName,
                                           const std::string& textureAtlasName) const {
    DragonBonesData* data = nullptr;
    ArmatureData* armatureData = nullptr;
    std::string dataName = dragonBonesName;
    if (!dataName.empty()) {
        data = getDragonBonesData(dataName);
        armatureData = data ? data->getArmature(armatureName) : nullptr;
    }
    if (!armatureData && (dataName.empty() || autoSearch)) {
        for (const auto& entry : _dragonBonesDataMap) {
            if (ArmatureData* found = entry.second->getArmature(armatureName)) {
                data = entry.second;
                armatureData = found;
                // The name where the armature was found replaces the requested one, so the atlas
                // name below defaults to it. If "hero" is asked for but "npc" has the armature,
                // textures are sought under "npc" first.
                dataName = entry.first;
                break;
            }
        }
    }
    if (!armatureData) {
        return false;
    }
    dataPackage.dataName = dataName;
    dataPackage.textureAtlasName = textureAtlasName.empty() ? dataName : textureAtlasName;
    dataPackage.data = data;
    dataPackage.armature = armatureData;
    dataPackage.skin = skinName.empty() ? nullptr : armatureData->getSkin(skinName);
    // An unknown skin name ends up at the default skin just like an empty one. That can be null as
    // well, and buildSlots then makes no slots.
    if (!dataPackage.skin) {
        dataPackage.skin = armatureData->defaultSkin;
    }
    return true;
}

Armature* BaseFactory::buildArmature(const std::string& armatureName, const std::string& dragonBonesName,
                                     const std::string& skinName, const std::string& textureAtlasName) {
    BuildArmaturePackage dataPackage;
    if (!fillBuildArmaturePackage(dataPackage, dragonBonesName, armatureName, skinName, textureAtlasName)) {
        kite::log("DragonBones: no armature data: %s, %s", armatureName.c_str(), dragonBonesName.c_str());
        return nullptr;
    }
    auto& chain = buildChain();
    // Compares data pointers, not names, and only against builds still in progress. If A shows B
    // and B shows A, the inner build of A gets null and B keeps an empty display; two slots
    // showing the same B are fine, as B is popped after each.
    if (std::find(chain.begin(), chain.end(), dataPackage.armature) != chain.end()) {
        kite::log("DragonBones: armature \"%s\" shows itself as a child armature", armatureName.c_str());
        return nullptr;
    }
    chain.push_back(dataPackage.armature);
    Armature* armature = makeArmature(dataPackage);
    if (armature) {
        buildBones(dataPackage, armature);
        buildSlots(dataPackage, armature);
        buildConstraints(dataPackage, armature);
        armature->invalidUpdate("", true);
    }
    // Reached even when makeArmature gives null, so that a failed build does not block later ones
    // of the same data.
    chain.pop_back();
    return armature;
}

bool BaseFactory::replaceSkin(Armature* armature, SkinData* skin, bool isOverride,
                              const std::vector<std::string>& exclude) const {
    if (!armature || !skin || !armature->getArmatureData()) {
        return false;
    }
    const SkinData* defaultSkin = armature->getArmatureData()->defaultSkin;
    for (Slot* slot : armature->getSlots()) {
        if (std::find(exclude.begin(), exclude.end(), slot->getName()) != exclude.end()) {
            continue;
        }
        const std::vector<DisplayData*>* displays = skin->getDisplays(slot->getName());
        // A slot the skin does not mention is left alone, or with isOverride set takes the default
        // skin's displays. If the default skin is the one being applied or has none either,
        // displays stays null and the slot's list becomes empty.
        if (!displays) {
            if (!isOverride) {
                continue;
            }
            displays = defaultSkin && defaultSkin != skin ? defaultSkin->getDisplays(slot->getName()) : nullptr;
        }
        std::vector<Slot::DisplayEntry> displayList;
        if (displays) {
            for (DisplayData* displayData : *displays) {
                displayList.push_back(getSlotDisplay(nullptr, displayData, nullptr, slot));
            }
        }
        slot->setRawDisplayDatas(displays);
        slot->setDisplayList(displayList);
    }
    return true;
}

bool BaseFactory::replaceAnimation(Armature* armature, ArmatureData* armatureData, bool isOverride) const {
    if (!armature || !armature->getAnimation() || !armatureData || armatureData->animations.empty()) {
        return false;
    }
    std::map<std::string, AnimationData*> animations;
    // Starts from the armature's present animations unless overriding, and new ones win on equal
    // names: idle and walk plus walk and run give idle, the new walk, and run. With isOverride
    // only the new walk and run remain.
    if (!isOverride) {
        animations = armature->getAnimation()->getAnimations();
    }
    for (const auto& entry : armatureData->animations) {
        animations[entry.first] = entry.second;
    }
    armature->getAnimation()->setAnimations(animations);
    return true;
}

void BaseFactory::replaceDisplay(Slot* slot, DisplayData* displayData, int displayIndex) const {
    if (!slot) {
        return;
    }
    // A negative index means the display shown now, or the first one when the slot shows none.
    if (displayIndex < 0) {
        displayIndex = slot->getDisplayIndex() < 0 ? 0 : slot->getDisplayIndex();
    }
    slot->replaceDisplayData(displayData, displayIndex);
    std::vector<Slot::DisplayEntry> displayList = slot->getDisplayList();
    const auto index = static_cast<std::size_t>(displayIndex);
    // Fills the gap with empty entries: a list of one and index 3 grow to four, with 1 and 2 left
    // empty.
    if (displayList.size() <= index) {
        displayList.resize(index + 1, Slot::DisplayEntry(nullptr, DisplayType::Image));
    }
    displayList[index] = getSlotDisplay(nullptr, displayData, nullptr, slot);
    slot->setDisplayList(displayList);
}

bool BaseFactory::replaceSlotDisplay(const std::string& dragonBonesName, const std::string& armatureName,
                                     const std::string& slotName, const std::string& displayName, Slot* slot,
                                     int displayIndex) const {
    ArmatureData* armatureData = getArmatureData(armatureName, dragonBonesName);
    if (!slot || !armatureData || !armatureData->defaultSkin) {
        return false;
    }
    DisplayData* displayData = armatureData->defaultSkin->getDisplay(slotName, displayName);
    if (!displayData) {
        return false;
    }
    replaceDisplay(slot, displayData, displayIndex);
    return true;
}

void BaseFactory::buildBones(const BuildArmaturePackage& dataPackage, Armature* armature) const {
    for (const BoneData* boneData : dataPackage.armature->sortedBones) {
        Bone* bone = BaseObject::borrowObject<Bone>();
        bone->init(boneData, armature);
    }
}

// An armature without a skin has no slots, as the DragonBones runtime builds it.
void BaseFactory::buildSlots(const BuildArmaturePackage& dataPackage, Armature* armature) const {
    const SkinData* skin = dataPackage.skin;
    const SkinData* defaultSkin = dataPackage.armature->defaultSkin;
    if (!skin) {
        return;
    }
    for (const SlotData* slotData : dataPackage.armature->sortedSlots) {
        const std::vector<DisplayData*>* displays = skin ? skin->getDisplays(slotData->name) : nullptr;
        // The fallback is per slot: a skin that dresses only some slots leaves the rest to the
        // default skin.
        if (!displays && defaultSkin && defaultSkin != skin) {
            displays = defaultSkin->getDisplays(slotData->name);
        }
        Slot* slot = makeSlot(dataPackage, slotData, armature);
        if (!slot) {
            continue;
        }
        slot->setRawDisplayDatas(displays);
        std::vector<Slot::DisplayEntry> displayList;
        if (displays) {
            // One entry is made per display data, null ones included, so an index means the same
            // display in both lists.
            for (DisplayData* displayData : *displays) {
                displayList.push_back(getSlotDisplay(&dataPackage, displayData, nullptr, slot));
            }
        }
        slot->setDisplayList(displayList);
        slot->clampDisplayIndexToList();
    }
}

void BaseFactory::buildConstraints(const BuildArmaturePackage& dataPackage, Armature* armature) const {
    for (const auto& entry : dataPackage.armature->constraints) {
        IKConstraint* constraint = BaseObject::borrowObject<IKConstraint>();
        constraint->init(entry.second, armature);
    }
}

Armature* BaseFactory::buildChildArmature(const BuildArmaturePackage* dataPackage, Slot* slot,
                                          DisplayData* displayData) const {
    auto* self = const_cast<BaseFactory*>(this);
    // The display's path names the child armature. The parent's atlas name goes along, so the
    // child's textures are sought there first; without a package the search covers all registered
    // data.
    Armature* child = self->buildArmature(displayData->path, dataPackage ? dataPackage->dataName : "", "",
                                          dataPackage ? dataPackage->textureAtlasName : "");
    // Default actions are for armatures added to a parent; a display's own actions replace them.
    const auto* armatureDisplay = static_cast<const ArmatureDisplayData*>(displayData);
    // The child is null when, for instance, its data is not found or is already being built; the
    // caller then stores an entry of type Armature with no object.
    if (child) {
        child->_bufferActions(!armatureDisplay->actions.empty() ? armatureDisplay->actions
                                                                 : child->getArmatureData()->defaultActions,
                              true);
    }
    return child;
}

// Pairs a display object with its type for one position of a slot's list. Image entries take the
// slot's raw display and mesh entries its mesh display, so only armature displays have something
// new built for them.
Slot::DisplayEntry BaseFactory::getSlotDisplay(const BuildArmaturePackage* dataPackage, DisplayData* displayData,
                                               DisplayData* rawDisplayData, Slot* slot) const {
    const std::string atlasName = dataPackage ? dataPackage->textureAtlasName : "";
    if (!displayData) {
        return Slot::DisplayEntry(nullptr, DisplayType::Image);
    }
    switch (displayData->type) {
        case DisplayType::Image: {
            auto* image = static_cast<ImageDisplayData*>(displayData);
            // The texture found is stored in the display data, so later armatures built from the
            // same data skip the search; one not found is tried again next time.
            if (!image->texture) {
                image->texture = getTextureData(atlasName, image->path);
            }
            return Slot::DisplayEntry(slot->getRawDisplay(), DisplayType::Image);
        }
        case DisplayType::Mesh: {
            auto* mesh = static_cast<MeshDisplayData*>(displayData);
            if (!mesh->texture) {
                mesh->texture = getTextureData(atlasName, mesh->path);
            }
            return Slot::DisplayEntry(slot->getMeshDisplay(), DisplayType::Mesh);
        }
        case DisplayType::Armature:
            return Slot::DisplayEntry(buildChildArmature(dataPackage, slot, displayData), DisplayType::Armature);
        // Other kinds, such as bounding boxes and paths, get no display object but still take up a
        // position, so that later indexes stay right.
        default:
            return Slot::DisplayEntry(nullptr, displayData->type);
    }
}

TextureData* BaseFactory::getTextureData(const std::string& textureAtlasName, const std::string& textureName) const {
    if (const auto* atlases = getTextureAtlasData(textureAtlasName)) {
        for (const TextureAtlasData* atlas : *atlases) {
            if (TextureData* texture = atlas->getTexture(textureName)) {
                return texture;
            }
        }
    }
    // If the named atlases lack the texture, any registered atlas may supply it; the first match
    // in map order wins, so equal texture names in different atlases can stand in for one another.
    for (const auto& entry : _textureAtlasDataMap) {
        for (const TextureAtlasData* atlas : entry.second) {
            if (TextureData* texture = atlas->getTexture(textureName)) {
                return texture;
            }
        }
    }
    return nullptr;
}

}  // namespace dragonBones
