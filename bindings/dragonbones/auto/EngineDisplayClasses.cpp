// The engine's atlases, texture regions, slots and real-time armature displays on the
// `dragonBones` object.
#include "bindings/dragonbones/auto/EngineConversions.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "bindings/dragonbones/manual/ScriptEventCallback.h"
#include "dragonbones/integration/AttachUtilBase.h"
#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteSlot.h"
#include "dragonbones/integration/KiteTextureAtlasData.h"
#include "dragonbones/integration/KiteTextureData.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "middleware/IOTypedArray.h"
#include "middleware/Texture2D.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/NodeProxy.h"
#include "scripting/jswrapper/Object.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using kb::ScriptEventCallback;
using kite::middleware::Texture2D;
using namespace dragonBones;

// Script can neither construct nor free an atlas: it has no constructor and no finalizer, and the
// module pairs its objects as rooted. The texture from getRenderTexture is answered with AsHeld
// instead, so a newly made script object for it lives only while some script value holds it.
constexpr auto kKiteTextureAtlasData = kb::bindClass<DragonBonesModule, KiteTextureAtlasData, TextureAtlasData>(
    "KiteTextureAtlasData", kb::noConstructor, kb::noFinalizer)
    .rows(kb::method("setRenderTexture", &KiteTextureAtlasData::setRenderTexture),
          kb::method("getRenderTexture", &KiteTextureAtlasData::getRenderTexture).result<kb::AsHeld>());

// The row list is empty on purpose of form: the binding still gives texture regions a script class
// of their own, with TextureData named as the base, but adds no members to it.
constexpr auto kKiteTextureData = kb::bindClass<DragonBonesModule, KiteTextureData, TextureData>(
    "KiteTextureData", kb::noConstructor, kb::noFinalizer)
    .rows();

// As with the atlas, the texture is answered in the value-held form, while the slot itself keeps
// the module's rooted pairing. Mixing these up would tie the life of the texture's script object
// to the wrong holder.
constexpr auto kKiteSlot = kb::bindClass<DragonBonesModule, KiteSlot, Slot>("KiteSlot", kb::noConstructor,
                                                                            kb::noFinalizer)
    .rows(kb::method("getTexture", &KiteSlot::getTexture).result<kb::AsHeld>(),
          kb::method("updateWorldMatrix", &KiteSlot::updateWorldMatrix));

// The listener passed with a type is not kept by the display; a function is still tied
// to the display's script object, as every event callback made here is.
void addDBEventListener(KiteArmatureDisplay* self, std::string type, se::Value listener) {
    // The display is passed along with the listener because the conversion needs to know which
    // script object a function is to be tied to.
    self->addDBEventListener(type, ScriptEventCallback::from(self, listener));
}
// The listener goes through the same conversion as on adding, so the display receives a callback
// here too and not the raw script value.
void removeDBEventListener(KiteArmatureDisplay* self, std::string type, se::Value listener) {
    self->removeDBEventListener(type, ScriptEventCallback::from(self, listener));
}
// This callback comes without an event type, unlike the listeners above, so there is one setter
// and no matching remove function in the table.
void setDBEventCallback(KiteArmatureDisplay* self, se::Value callback) {
    self->setDBEventCallback(ScriptEventCallback::from(self, callback));
}
// The typed array of the debug bones itself, not rooted by the answer.
se::Value getDebugData(KiteArmatureDisplay* self) {
    // The pointer is tested before a value is made from it, so script reads null when there is no
    // debug data. The row uses AsScriptValue because the answer is already a script value and must
    // pass through unchanged.
    se::Object* data = self->getDebugData();
    return data != nullptr ? se::Value(data) : se::Value::Null;
}
// The row supplies true when script leaves the flag out, so dispose() means dispose(true) and only
// an explicit false reaches the display as false.
void dispose(KiteArmatureDisplay* self, bool disposeProxy) { self->dispose(disposeProxy); }
// The type is forwarded as given and is not compared with the event's own type field here, so the
// two may differ.
void dispatchDBEvent(KiteArmatureDisplay* self, std::string type, EventObject* event) {
    self->dispatchDBEvent(type, event);
}
bool hasDBEventListener(KiteArmatureDisplay* self, std::string type) { return self->hasDBEventListener(type); }
Animation* getAnimation(KiteArmatureDisplay* self) { return self->getAnimation(); }
Armature* getArmature(KiteArmatureDisplay* self) { return self->getArmature(); }
// A display is attached to its armature through this call; dbClear below uses the same runtime
// call with null to detach it.
void dbInit(KiteArmatureDisplay* self, Armature* armature) { self->dbInit(armature); }
// The runtime's clear hook, called by script: the display forgets its armature, but the
// reference the factory took for the armature is the runtime's to give back when it clears
// the armature, which still holds the display until then.
void dbClear(KiteArmatureDisplay* self) { self->dbInit(nullptr); }
void dbUpdate(KiteArmatureDisplay* self) { self->dbUpdate(); }
void dbRender(KiteArmatureDisplay* self) { self->dbRender(); }

// Unlike the three classes above, a display can be constructed by script and has a finalizer. The
// result forms differ by where the answer comes from: create hands out a new object,
// getRootDisplay answers with a value-held one, and getDebugData passes on a finished script
// value. In a row the first string is the name script sees, so getArmature is reached as
// armature(), a method and not a property.
constexpr auto kKiteArmatureDisplay = kb::bindClass<DragonBonesModule, KiteArmatureDisplay>(
    "KiteArmatureDisplay", kb::constructor<>, kb::finalizer)
    .rows(kb::method("dbInit", "dbInit", &dbInit),
          kb::method("addDBEventListener", "addDBEventListener", &addDBEventListener),
          kb::method("getRootDisplay", &KiteArmatureDisplay::getRootDisplay).result<kb::AsHeld>(),
          kb::method("setAttachUtil", &KiteArmatureDisplay::setAttachUtil),
          kb::method("removeDBEventListener", "removeDBEventListener", &removeDBEventListener),
          kb::method("setEffect", &KiteArmatureDisplay::setEffect),
          kb::method("dispose", "dispose", &dispose).defaults<0>(true),
          kb::method("setOpacityModifyRGB", &KiteArmatureDisplay::setOpacityModifyRGB),
          kb::method("dbClear", "dbClear", &dbClear),
          kb::method("dispatchDBEvent", "dispatchDBEvent", &dispatchDBEvent),
          kb::method("getDebugData", "getDebugData", &getDebugData).result<kb::AsScriptValue>(),
          kb::method("hasDBEventListener", "hasDBEventListener", &hasDBEventListener),
          kb::method("dbUpdate", "dbUpdate", &dbUpdate),
          kb::method("setDBEventCallback", "setDBEventCallback", &setDBEventCallback),
          kb::method("setDebugBonesEnabled", &KiteArmatureDisplay::setDebugBonesEnabled),
          kb::method("getAnimation", "getAnimation", &getAnimation),
          kb::method("setColor", &KiteArmatureDisplay::setColor),
          kb::method("bindNodeProxy", &KiteArmatureDisplay::bindNodeProxy),
          kb::method("setBatchEnabled", &KiteArmatureDisplay::setBatchEnabled),
          kb::method("dbRender", "dbRender", &dbRender),
          kb::method("armature", "getArmature", &getArmature),
          kb::method("convertToRootSpace", &KiteArmatureDisplay::convertToRootSpace),
          kb::staticFunction("create", &KiteArmatureDisplay::create).result<kb::AsNewObject>());

}  // namespace

// The tables sit in an unnamed namespace, so other files reach them only through these four
// functions. Each table is a template argument of registerClass, which is why the tables have to
// stay constexpr. The result is passed on unchanged for the caller to check.
bool js_register_dragonbones_KiteTextureAtlasData(se::Object* ns) { return kb::registerClass<kKiteTextureAtlasData>(ns); }
bool js_register_dragonbones_KiteTextureData(se::Object* ns) { return kb::registerClass<kKiteTextureData>(ns); }
bool js_register_dragonbones_KiteSlot(se::Object* ns) { return kb::registerClass<kKiteSlot>(ns); }
bool js_register_dragonbones_KiteArmatureDisplay(se::Object* ns) { return kb::registerClass<kKiteArmatureDisplay>(ns); }
