/*
 * Declares the functions that bind the runtime's and the engine's classes for script, so that the
 * module's registration can call them from one place. Each takes the namespace object its class
 * goes on, except the one for the rectangles, which takes nothing. The order of declaration
 * carries no meaning: the calls run in another order, parents first, and that is the one to keep.
 * Each returns a bool, which registerDragonBonesModule does not look at.
 */
#pragma once

// The generated script classes of the `dragonBones` object, one registration function
// per class; registerDragonBonesModule (ModuleCallbacks.h) runs them in their order.
namespace se {
// Only pointers to it appear below, so this declaration is enough and the header needs no script
// engine include.
class Object;
}

bool js_register_dragonbones_BaseObject(se::Object* ns);
bool js_register_dragonbones_TransformObject(se::Object* ns);
bool js_register_dragonbones_Slot(se::Object* ns);
bool js_register_dragonbones_Matrix(se::Object* ns);
bool js_register_dragonbones_BoundingBoxData(se::Object* ns);
bool js_register_dragonbones_PolygonBoundingBoxData(se::Object* ns);
bool js_register_dragonbones_Transform(se::Object* ns);
bool js_register_dragonbones_Animation(se::Object* ns);
bool js_register_dragonbones_TextureData(se::Object* ns);
bool js_register_dragonbones_BaseFactory(se::Object* ns);
bool js_register_dragonbones_WorldClock(se::Object* ns);
bool js_register_dragonbones_TextureAtlasData(se::Object* ns);
bool js_register_dragonbones_AnimationState(se::Object* ns);
bool js_register_dragonbones_BoneData(se::Object* ns);
bool js_register_dragonbones_EllipseBoundingBoxData(se::Object* ns);
bool js_register_dragonbones_ArmatureData(se::Object* ns);
bool js_register_dragonbones_Armature(se::Object* ns);
bool js_register_dragonbones_Bone(se::Object* ns);
bool js_register_dragonbones_UserData(se::Object* ns);
bool js_register_dragonbones_RectangleBoundingBoxData(se::Object* ns);
bool js_register_dragonbones_SkinData(se::Object* ns);
bool js_register_dragonbones_EventObject(se::Object* ns);
bool js_register_dragonbones_SlotData(se::Object* ns);
bool js_register_dragonbones_DragonBonesData(se::Object* ns);
bool js_register_dragonbones_AnimationData(se::Object* ns);
// The engine's classes.
bool js_register_dragonbones_AttachUtilBase(se::Object* ns);
bool js_register_dragonbones_RealTimeAttachUtil(se::Object* ns);
bool js_register_dragonbones_KiteTextureData(se::Object* ns);
bool js_register_dragonbones_KiteFactory(se::Object* ns);
bool js_register_dragonbones_KiteArmatureDisplay(se::Object* ns);
bool js_register_dragonbones_KiteTextureAtlasData(se::Object* ns);
bool js_register_dragonbones_KiteSlot(se::Object* ns);
bool js_register_dragonbones_CacheModeAttachUtil(se::Object* ns);
bool js_register_dragonbones_ArmatureCacheMgr(se::Object* ns);
// Also the last call in registerDragonBonesModule, although the calls there mix the two groups.
bool js_register_dragonbones_KiteArmatureCacheDisplay(se::Object* ns);
// The runtime's rectangles, on an object of their own off the `dragonBones` object.
bool js_register_dragonbones_Rectangle();
