#include "bindings/dragonbones/manual/EngineMembers.h"

#include "bindings/dragonbones/auto/EngineConversions.h"
#include "bindings/dragonbones/manual/DragonBonesTeardown.h"
#include "bindings/dragonbones/manual/ReplacedTextures.h"
#include "dragonbones/integration/ArmatureCacheMgr.h"
#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/factory/BaseFactory.h"
#include "dragonbones/runtime/model/TextureAtlasData.h"
#include "middleware/Texture2D.h"

namespace kite {
namespace bindings {

namespace {

using namespace dragonBones;

// The engine display of an armature, when the armature is drawn by one.
KiteArmatureDisplay* engineDisplayOf(Armature* armature) {
    if (armature == nullptr) return nullptr;
    auto* display = dynamic_cast<KiteArmatureDisplay*>(armature->getProxy());
    return display != nullptr && static_cast<void*>(display) == armature->getDisplay() ? display : nullptr;
}

// Only a child armature's display is an engine object script may hold; an image or mesh
// slot draws itself.
KiteArmatureDisplay* slotDisplay(Slot* self) {
    Armature* child = self->getChildArmature();
    return child != nullptr && self->getDisplay() == child ? engineDisplayOf(child) : nullptr;
}

// An armature shown in one of its own slots (or their parents') would draw itself forever.
bool holdsSlot(Armature* armature, const Slot* slot) {
    for (Armature* shown = slot->getArmature(); shown != nullptr;) {
        if (shown == armature) return true;
        Slot* parent = shown->getParent();
        shown = parent != nullptr ? parent->getArmature() : nullptr;
    }
    return false;
}

// A display shows its armature at the slot's current display; null empties that display.
void setSlotDisplay(Slot* self, KiteArmatureDisplay* display, DisplayType type) {
    Armature* child = display != nullptr ? display->getArmature() : nullptr;
    if (display != nullptr && (child == nullptr || holdsSlot(child, self))) return;
    const int index = self->getDisplayIndex() < 0 ? 0 : self->getDisplayIndex();
    std::vector<Slot::DisplayEntry> list = self->getDisplayList();
    if (list.size() <= static_cast<size_t>(index)) list.resize(static_cast<size_t>(index) + 1, {nullptr, type});
    list[static_cast<size_t>(index)] = child != nullptr ? Slot::DisplayEntry(child, DisplayType::Armature)
                                                        : Slot::DisplayEntry(nullptr, type);
    self->setDisplayList(list);
    if (self->getDisplayIndex() < 0) self->setDisplayIndex(index);
}

// Only an engine display (or null) may stand in a slot: any other bound object would be
// drawn as one.
struct AsSlotDisplay {
    static bool from(const se::Value& v, KiteArmatureDisplay** out, const char** refusal) {
        *refusal = "Convert se::Value to dragonBones::DBKiteSprite failed!";
        if (!v.isNullOrUndefined() && (expectedClassOf<KiteArmatureDisplay>() == nullptr || !v.isObject())) {
            *out = nullptr;
            return false;
        }
        return nativeFromScript(v, out);
    }
};
struct AsDisplayType {
    static bool from(const se::Value& v, DisplayType* out, const char** refusal) {
        *refusal = "Convert se::Value to dragonBones::DisplayType failed!";
        int32_t value = 0;
        const bool ok = seval_to_int32(v, &value);
        *out = static_cast<DisplayType>(value);
        return ok;
    }
};

constexpr auto kSlotMembers = membersOf<DragonBonesModule, Slot>().rows(
    method("getDisplay", "getDisplay", &slotDisplay).anyCount().result<AsHeld>(),
    method("setDisplay", "setDisplay", &setSlotDisplay).args<AsSlotDisplay, AsDisplayType>());

KiteArmatureDisplay* armatureDisplay(Armature* self) { return engineDisplayOf(self); }
void setReplacedTexture(Armature* self, middleware::Texture2D* texture) { ReplacedTextures::set(self, texture); }
// Only setReplacedTexture above stores one, always a middleware texture.
middleware::Texture2D* getReplacedTexture(Armature* self) {
    return static_cast<middleware::Texture2D*>(self->getReplacedTexture());
}

// A texture argument must be one: any other bound object would be kept as a texture.
struct AsMiddlewareTexture {
    static bool from(const se::Value& v, middleware::Texture2D** out) {
        *out = nullptr;
        if (!v.isNullOrUndefined() && expectedClassOf<middleware::Texture2D>() == nullptr) return false;
        return nativeFromScript(v, out);
    }
};

constexpr auto kArmatureMembers = membersOf<DragonBonesModule, Armature>().rows(
    method("getDisplay", "getDisplay", &armatureDisplay).result<AsHeld>(),
    method("setReplacedTexture", "setReplacedTexture", &setReplacedTexture).args<AsMiddlewareTexture>(),
    method("getReplacedTexture", "getReplacedTexture", &getReplacedTexture).result<AsHeld>());

TextureAtlasData* parseTextureAtlasData(BaseFactory* self, std::string rawData, middleware::Texture2D* texture,
                                        std::string name, float scale) {
    return self->parseTextureAtlasData(rawData.c_str(), texture, name, scale);
}

constexpr auto kBaseFactoryMembers = membersOf<DragonBonesModule, BaseFactory>().rows(
    method("parseTextureAtlasData", "parseTextureAtlasData", &parseTextureAtlasData)
        .args<Std, AsMiddlewareTexture>()
        .defaults<2>("", 1.0f));

bool factoryExists() { return KiteFactory::isInit(); }
void stopFactorySchedule() { KiteFactory::getFactory()->stopSchedule(); }
void returnFactoryPendingObjects() { KiteFactory::returnPendingObjects(); }
// The shared frame caches hold displays of the runtime that goes with the factory: a
// cache left to the next machine would give its new displays an armature that is gone.
void destroyFactory() {
    ArmatureCacheMgr::destroyInstance();
    KiteFactory::destroyFactory();
}

}  // namespace

void EngineMembers::install() {
    addMembers<kSlotMembers>();
    addMembers<kArmatureMembers>();
    addMembers<kBaseFactoryMembers>();
    if (!DragonBonesTeardown::hasFactoryLifetime()) {
        DragonBonesTeardown::setFactoryLifetime({&factoryExists, &stopFactorySchedule, &destroyFactory, &returnFactoryPendingObjects});
    }
}

}  // namespace bindings
}  // namespace kite
