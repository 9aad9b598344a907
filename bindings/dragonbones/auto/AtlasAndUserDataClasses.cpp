// Texture atlas data, texture data and user data on the `dragonBones` object.
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "bindings/dragonbones/manual/RecycleHook.h"
#include "dragonbones/runtime/model/TextureAtlasData.h"
#include "dragonbones/runtime/model/TextureData.h"
#include "dragonbones/runtime/model/UserData.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

std::string atlasName(TextureAtlasData* self) { return self->name; }
void setAtlasName(TextureAtlasData* self, std::string value) { self->name = std::move(value); }
// The atlas makes the texture data itself, so unlike addTexture there is no other holder to ask
// about.
TextureData* createTexture(TextureAtlasData* self) { return self->createTexture(); }
TextureData* getTexture(TextureAtlasData* self, std::string name) { return self->getTexture(name); }

// A name the atlas holds already keeps its texture, and a texture data another atlas
// holds stays there (two atlases would both free it).
void addTexture(TextureAtlasData* self, TextureData* value) {
    // Looks for the name, not the pointer, so adding the same texture twice ends here too. The
    // call is dropped without an error and the texture held first stays.
    if (self->getTexture(value->name) != nullptr) return;
    TextureAtlasData* holder = value->getParent();
    // With a texture "leaf" whose parent is atlas A, adding it to B stops here if A still finds
    // that same texture under "leaf". If A finds nothing or a different texture, the parent
    // pointer is only a leftover and the add goes on.
    if (holder != nullptr && holder->getTexture(value->name) == value) return;
    self->addTexture(value);
}

constexpr auto kTextureAtlasData = kb::bindClass<DragonBonesModule, TextureAtlasData, BaseObject>(
    "TextureAtlasData", kb::noConstructor, kb::noFinalizer)
    .rows(kb::property("name", "name", &atlasName, &setAtlasName),
          kb::method("createTexture", "createTexture", &createTexture),
          kb::method("getTexture", "getTexture", &getTexture),
          kb::method("addTexture", "addTexture", &addTexture).args<kb::Required>());

// Only a rectangle script made and still owns may become a frame: the texture data
// deletes its frame, so a region or another texture's frame must never be handed over.
struct AsScriptOwnedRectangle {
    // There are three outcomes: a value that does not convert is refused, a null pointer is
    // accepted and means no frame, and a rectangle is accepted only while CtorCreatedNativePtrMap
    // lists it. On refusal of a rectangle the pointer is cleared, so the caller is not left
    // holding it.
    static bool from(const se::Value& v, Rectangle** out) {
        if (!kb::nativeFromScript(v, out)) return false;
        if (*out == nullptr) return true;
        if (se::CtorCreatedNativePtrMap::find(*out) != se::CtorCreatedNativePtrMap::end()) return true;
        *out = nullptr;
        return false;
    }
};

void setFrame(TextureData* self, Rectangle* value) {
    // Setting the frame already in place must do nothing. Going on would unpair its script object
    // and then hand the same rectangle over as though it were new.
    if (self->getFrame() == value) return;
    // The old frame is deleted: its script object must not outlive it.
    if (self->getFrame() != nullptr) kb::RecycleHook::unpairScriptObjectOf(self->getFrame());
    // Ownership passes from script to the texture data. Erasing the entry means
    // AsScriptOwnedRectangle refuses this rectangle from now on, so a second texture data cannot
    // take it as well. A null value skips this and only drops the old frame.
    if (value != nullptr) {
        se::CtorCreatedNativePtrMap::erase(value);
        kb::DragonBonesViews::record(self, value);
    }
    // Comes last because the steps above still need getFrame() to return the old frame.
    self->setFrame(value);
}

TextureAtlasData* textureParent(TextureData* self) { return self->getParent(); }
void setTextureParent(TextureData* self, TextureAtlasData* value) { self->setParent(value); }
// The view is made without adding the region to CtorCreatedNativePtrMap, so passing it to setFrame
// is refused.
kb::View<Rectangle> getRegion(TextureData* self) { return kb::viewOf(self->getRegion(), self); }
kb::View<Rectangle> getFrame(TextureData* self) { return kb::viewOf(self->getFrame(), self); }

// Belongs to its script object until a texture data takes it.
kb::View<Rectangle> createRectangle() {
    Rectangle* made = TextureData::createRectangle();
    // This entry is what lets setFrame accept the rectangle later. The null owner given to viewOf
    // fits: no texture data stands behind the rectangle yet.
    se::CtorCreatedNativePtrMap::emplace(made);
    return kb::viewOf(made, nullptr);
}

// createRectangle is a static function because it needs no texture data. The usual order in script
// is to create a rectangle, fill it in and pass it to setFrame, whose row must keep
// AsScriptOwnedRectangle for the ownership check to run.
constexpr auto kTextureData = kb::bindClass<DragonBonesModule, TextureData, BaseObject>("TextureData",
                                                                                       kb::noConstructor,
                                                                                       kb::noFinalizer)
    .rows(kb::method("getParent", "getParent", &textureParent),
          kb::method("setFrame", "setFrame", &setFrame).args<AsScriptOwnedRectangle>(),
          kb::method("getRegion", "getRegion", &getRegion),
          kb::method("getFrame", "getFrame", &getFrame),
          kb::method("setParent", "setParent", &setTextureParent),
          kb::staticFunction("createRectangle", "createRectangle", &createRectangle));

float getFloat(UserData* self, uint32_t index) { return self->getFloat(index); }
// Floats and ints are passed by address to numberArrayOf and go out as an se::Value, while
// getStrings returns a copy of its vector and needs no result entry in its row.
se::Value getFloats(UserData* self) { return kb::numberArrayOf(&self->floats); }
std::string getString(UserData* self, uint32_t index) { return self->getString(index); }
se::Value getInts(UserData* self) { return kb::numberArrayOf(&self->ints); }
int32_t getInt(UserData* self, uint32_t index) { return self->getInt(index); }
void addInt(UserData* self, int32_t value) { self->addInt(value); }
std::vector<std::string> getStrings(UserData* self) { return self->strings; }
void addFloat(UserData* self, float value) { self->addFloat(value); }
void addString(UserData* self, std::string value) { self->addString(value); }

constexpr auto kUserData = kb::bindClass<DragonBonesModule, UserData, BaseObject>("UserData", kb::noConstructor,
                                                                                 kb::noFinalizer)
    .rows(kb::method("getFloat", "getFloat", &getFloat),
          kb::method("getFloats", "getFloats", &getFloats).result<kb::AsScriptValue>(),
          kb::method("getString", "getString", &getString),
          kb::method("getInts", "getInts", &getInts).result<kb::AsScriptValue>(),
          kb::method("getInt", "getInt", &getInt),
          kb::method("addInt", "addInt", &addInt),
          kb::method("getStrings", "getStrings", &getStrings),
          kb::method("addFloat", "addFloat", &addFloat),
          kb::method("addString", "addString", &addString));

}  // namespace

// The three tables of this file are registered one by one, each on the object given as ns.
bool js_register_dragonbones_TextureAtlasData(se::Object* ns) { return kb::registerClass<kTextureAtlasData>(ns); }
bool js_register_dragonbones_TextureData(se::Object* ns) { return kb::registerClass<kTextureData>(ns); }
bool js_register_dragonbones_UserData(se::Object* ns) { return kb::registerClass<kUserData>(ns); }
