// registerDragonBonesModule: the `dragonBones` object and its classes, each parent
// before its subclasses.
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"

// Runs the class registrations one after another on the namespace object. Their results are not
// looked at, so true comes back whichever of them succeed. A class added here must come after the
// class it extends.
bool registerDragonBonesModule(se::Object* global) {
    se::Value holder;
    // holder is handed to the call that yields ns and stays in scope until the last registration
    // has used ns.
    se::Object* ns = kite::bindings::namespaceObject(global, "dragonBones", &holder);
    // Without the namespace object nothing is registered, Rectangle included, and the caller still
    // gets true.
    if (ns == nullptr) return true;
    js_register_dragonbones_Rectangle();
    js_register_dragonbones_BaseObject(ns);
    js_register_dragonbones_TransformObject(ns);
    js_register_dragonbones_Slot(ns);
    js_register_dragonbones_AttachUtilBase(ns);
    // Has to stay below AttachUtilBase, as does CacheModeAttachUtil further down.
    js_register_dragonbones_RealTimeAttachUtil(ns);
    js_register_dragonbones_Matrix(ns);
    js_register_dragonbones_BoundingBoxData(ns);
    js_register_dragonbones_PolygonBoundingBoxData(ns);
    js_register_dragonbones_Transform(ns);
    js_register_dragonbones_Animation(ns);
    js_register_dragonbones_TextureData(ns);
    // The engine's classes stand after the runtime classes they build on: this one after
    // TextureData, KiteFactory after BaseFactory, KiteSlot after Slot.
    js_register_dragonbones_KiteTextureData(ns);
    js_register_dragonbones_BaseFactory(ns);
    js_register_dragonbones_KiteFactory(ns);
    js_register_dragonbones_WorldClock(ns);
    js_register_dragonbones_TextureAtlasData(ns);
    js_register_dragonbones_KiteArmatureDisplay(ns);
    js_register_dragonbones_AnimationState(ns);
    js_register_dragonbones_BoneData(ns);
    js_register_dragonbones_EllipseBoundingBoxData(ns);
    js_register_dragonbones_ArmatureData(ns);
    js_register_dragonbones_KiteTextureAtlasData(ns);
    js_register_dragonbones_KiteSlot(ns);
    js_register_dragonbones_Armature(ns);
    js_register_dragonbones_Bone(ns);
    js_register_dragonbones_UserData(ns);
    js_register_dragonbones_RectangleBoundingBoxData(ns);
    js_register_dragonbones_CacheModeAttachUtil(ns);
    js_register_dragonbones_ArmatureCacheMgr(ns);
    js_register_dragonbones_SkinData(ns);
    js_register_dragonbones_EventObject(ns);
    js_register_dragonbones_SlotData(ns);
    js_register_dragonbones_DragonBonesData(ns);
    js_register_dragonbones_AnimationData(ns);
    js_register_dragonbones_KiteArmatureCacheDisplay(ns);
    return true;
}
