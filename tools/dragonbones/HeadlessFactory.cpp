/*
 * Builds armatures, slots and atlases that draw nothing, and loads data files. The make methods
 * take runtime objects from the pool and connect them; the load methods read a whole file and hand
 * it to the base class's parsers.
 */
#include "tools/dragonbones/HeadlessFactory.h"

#include <fstream>
#include <iterator>

#include "dragonbones/runtime/armature/Armature.h"
#include "foundation/Log.h"
#include "foundation/files/FileReader.h"
#include "tools/dragonbones/HeadlessArmatureProxy.h"
#include "tools/dragonbones/HeadlessSlot.h"
#include "tools/dragonbones/HeadlessTextureAtlasData.h"

namespace dragonBones {

namespace {

bool readFile(const std::string& path, std::string& out) {
    std::string error;
    if (kite::FileReader::read(path, out, error)) return true;
    kite::log("DragonBones: %s", error.c_str());
    return false;
}

}  // namespace

HeadlessFactory::HeadlessFactory() : _instance(new DragonBones(nullptr)) {
    _dragonBones = _instance.get();
}

HeadlessFactory::~HeadlessFactory() {
    // Runs before _instance is destroyed, since members go after the destructor's body, so the
    // runtime is still there while the factory empties itself.
    clear(false);
}

TextureAtlasData* HeadlessFactory::makeTextureAtlasData(TextureAtlasData* textureAtlasData, void*) const {
    return textureAtlasData ? textureAtlasData : BaseObject::borrowObject<HeadlessTextureAtlasData>();
}

Armature* HeadlessFactory::makeArmature(const BuildArmaturePackage& dataPackage) const {
    Armature* armature = BaseObject::borrowObject<Armature>();
    // One object is passed as both proxy and display; it is freed by its own dbClear, not here.
    auto* proxy = new HeadlessArmatureProxy();
    armature->init(dataPackage.armature, proxy, proxy, _dragonBones);
    return armature;
}

Slot* HeadlessFactory::makeSlot(const BuildArmaturePackage&, const SlotData* slotData, Armature* armature) const {
    HeadlessSlot* slot = BaseObject::borrowObject<HeadlessSlot>();
    // The slot passes itself as both of its displays, so the two pointers are non-null and equal
    // without any drawable object.
    slot->init(slotData, armature, slot, slot);
    return slot;
}

bool HeadlessFactory::loadDragonBonesFile(const std::string& path, const std::string& name) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        return false;
    }
    return parseDragonBonesData(bytes.data(), bytes.size(), name) != nullptr;
}

bool HeadlessFactory::loadTextureAtlasFile(const std::string& path, const std::string& name) {
    std::string text;
    if (!readFile(path, text)) {
        return false;
    }
    return parseTextureAtlasData(text.c_str(), nullptr, name) != nullptr;
}

}  // namespace dragonBones
