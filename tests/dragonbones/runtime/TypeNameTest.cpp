// Script bindings key their classes by typeid(T).name(): these names must not drift.
#include <gtest/gtest.h>

#include <type_traits>
#include <typeinfo>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/EllipseBoundingBoxData.h"
#include "dragonbones/runtime/model/PolygonBoundingBoxData.h"
#include "dragonbones/runtime/model/RectangleBoundingBoxData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/TextureAtlasData.h"
#include "dragonbones/runtime/model/TextureData.h"
#include "dragonbones/runtime/model/UserData.h"
#include "tools/dragonbones/HeadlessSlot.h"

namespace dragonBones {
namespace {

// The expected strings follow the Itanium C++ ABI, which GCC and Clang use. A name inside a
// namespace is written as N, then its parts, each with its length in front, then E. So dragonBones
// (11 letters) and Slot (4 letters) give N11dragonBones4SlotE. Renaming a class or moving it to
// another namespace changes its key and fails here, and so does a compiler that has another naming
// scheme.
TEST(TypeNameTest, RegistryKeysOfTheRuntimeClasses) {
    const struct {
        // Both members only point at strings of static storage, so the table owns nothing.
        const char* actual;
        const char* expected;
    } names[] = {
        {typeid(BaseObject).name(), "N11dragonBones10BaseObjectE"},
        {typeid(TransformObject).name(), "N11dragonBones15TransformObjectE"},
        {typeid(Slot).name(), "N11dragonBones4SlotE"},
        {typeid(Bone).name(), "N11dragonBones4BoneE"},
        {typeid(Armature).name(), "N11dragonBones8ArmatureE"},
        {typeid(Matrix).name(), "N11dragonBones6MatrixE"},
        {typeid(Transform).name(), "N11dragonBones9TransformE"},
        {typeid(BoundingBoxData).name(), "N11dragonBones15BoundingBoxDataE"},
        {typeid(RectangleBoundingBoxData).name(), "N11dragonBones24RectangleBoundingBoxDataE"},
        {typeid(EllipseBoundingBoxData).name(), "N11dragonBones22EllipseBoundingBoxDataE"},
        {typeid(PolygonBoundingBoxData).name(), "N11dragonBones22PolygonBoundingBoxDataE"},
        {typeid(TextureData).name(), "N11dragonBones11TextureDataE"},
        {typeid(TextureAtlasData).name(), "N11dragonBones16TextureAtlasDataE"},
        {typeid(UserData).name(), "N11dragonBones8UserDataE"},
        {typeid(BoneData).name(), "N11dragonBones8BoneDataE"},
        {typeid(SlotData).name(), "N11dragonBones8SlotDataE"},
        {typeid(SkinData).name(), "N11dragonBones8SkinDataE"},
        {typeid(ArmatureData).name(), "N11dragonBones12ArmatureDataE"},
        {typeid(DragonBonesData).name(), "N11dragonBones15DragonBonesDataE"},
        {typeid(AnimationData).name(), "N11dragonBones13AnimationDataE"},
        {typeid(EventObject).name(), "N11dragonBones11EventObjectE"},
    };
    for (const auto& entry : names) {
        // Compares the characters, not the pointers. The check is non-fatal, so one run reports
        // all the names that have drifted.
        EXPECT_STREQ(entry.actual, entry.expected);
    }
}

// Pins facts about the class layout that the name table cannot show. A base class or a virtual
// function can change without changing the name.
TEST(TypeNameTest, ShapeTheBindingsRelyOn) {
    // Matrix and Transform are bound by address inside other objects: no vtable.
    EXPECT_FALSE(std::is_polymorphic<Matrix>::value);
    EXPECT_FALSE(std::is_polymorphic<Transform>::value);
    // The doubled parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((std::is_base_of<TransformObject, Bone>::value));
    EXPECT_TRUE((std::is_base_of<TransformObject, Slot>::value));
    EXPECT_TRUE((std::is_base_of<IAnimatable, Armature>::value));
    EXPECT_TRUE((std::is_base_of<IEventDispatcher, IArmatureProxy>::value));
    // The registry is asked with the object's own type.
    Slot* slot = BaseObject::borrowObject<HeadlessSlot>();
    // Slot is polymorphic, so typeid of the dereferenced pointer looks at the object itself and
    // gives HeadlessSlot, although the pointer is declared as Slot. Without a virtual function in
    // Slot it would give the static type, and a lookup by name would find the wrong class.
    EXPECT_STREQ(typeid(*slot).name(), typeid(HeadlessSlot).name());
    // The object was borrowed from a pool, so it is handed back instead of deleted.
    slot->returnToPool();
}

}  // namespace
}  // namespace dragonBones
