// The roots of the `dragonBones` classes: BaseObject (the runtime's pools), Matrix and
// Transform (views of members inside runtime objects), and the rectangle class kept off
// the namespace.
#include <cmath>
#include <cstdio>

#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/geom/Matrix.h"
#include "dragonbones/runtime/geom/Rectangle.h"
#include "dragonbones/runtime/geom/Transform.h"
#include "dragonbones/runtime/model/TextureData.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"
#include "scripting/jswrapper/RootedObject.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// What script may hand back to the pool: what it made itself, a texture data no atlas
// holds yet, and an armature that is neither a child armature nor queued for release.
// Anything else is still used by the runtime, which would return it again or read it.
bool runtimeStillUses(BaseObject* object) {
    if (se::CtorCreatedNativePtrMap::find(object) != se::CtorCreatedNativePtrMap::end()) return false;
    if (auto* texture = dynamic_cast<TextureData*>(object)) return texture->getParent() != nullptr;
    if (auto* armature = dynamic_cast<Armature*>(object)) return armature->getParent() != nullptr || armature->_lockUpdate;
    return true;
}

void returnToPool(BaseObject* object) {
    if (runtimeStillUses(object)) {
        fprintf(stderr, "js_kite_dragonbones_BaseObject_returnToPool : the runtime still uses this object\n");
        fflush(stderr);
        return;
    }
    object->returnToPool();
}

void clearPool(long typeIndex) { BaseObject::clearPool(static_cast<std::size_t>(typeIndex)); }
void setMaxCount(long typeIndex, uint32_t maxCount) {
    BaseObject::setMaxCount(static_cast<std::size_t>(typeIndex), maxCount);
}

constexpr auto kBaseObject = kb::bindClass<DragonBonesModule, BaseObject>("BaseObject", kb::noConstructor,
                                                                         kb::noFinalizer)
    .rows(kb::method("returnToPool", "returnToPool", &returnToPool),
          kb::staticFunction("clearPool", "clearPool", &clearPool).defaults<0>(0L),
          kb::staticFunction("setMaxCount", "setMaxCount", &setMaxCount));

#define KITE_FLOAT_FIELD(Type, field)                                         \
    float get_##field(Type* self) { return self->field; }                     \
    void set_##field(Type* self, float value) { self->field = value; }

KITE_FLOAT_FIELD(Matrix, a)
KITE_FLOAT_FIELD(Matrix, b)
KITE_FLOAT_FIELD(Matrix, c)
KITE_FLOAT_FIELD(Matrix, d)
KITE_FLOAT_FIELD(Matrix, tx)
KITE_FLOAT_FIELD(Matrix, ty)
KITE_FLOAT_FIELD(Transform, x)
KITE_FLOAT_FIELD(Transform, y)
KITE_FLOAT_FIELD(Transform, skew)
KITE_FLOAT_FIELD(Transform, rotation)
KITE_FLOAT_FIELD(Transform, scaleX)
KITE_FLOAT_FIELD(Transform, scaleY)
KITE_FLOAT_FIELD(Rectangle, width)
KITE_FLOAT_FIELD(Rectangle, height)
#undef KITE_FLOAT_FIELD

// Rectangle x and y differ from Transform's only by the class.
float rectangleX(Rectangle* self) { return self->x; }
void setRectangleX(Rectangle* self, float value) { self->x = value; }
float rectangleY(Rectangle* self) { return self->y; }
void setRectangleY(Rectangle* self, float value) { self->y = value; }

#define KITE_FLOAT_PROPERTY(name) kb::property(#name, #name, &get_##name, &set_##name)

constexpr auto kMatrix = kb::bindClass<DragonBonesModule, Matrix>("Matrix", kb::noConstructor, kb::noFinalizer)
    .rows(kb::property("a", "a", static_cast<float (*)(Matrix*)>(&get_a), static_cast<void (*)(Matrix*, float)>(&set_a)),
          kb::property("b", "b", &get_b, &set_b), kb::property("c", "c", &get_c, &set_c),
          kb::property("d", "d", &get_d, &set_d), kb::property("tx", "tx", &get_tx, &set_tx),
          kb::property("ty", "ty", &get_ty, &set_ty));

float normalizeRadian(float value) { return Transform::normalizeRadian(value); }

constexpr auto kTransform = kb::bindClass<DragonBonesModule, Transform>("Transform", kb::noConstructor,
                                                                       kb::noFinalizer)
    .rows(kb::property("x", "x", static_cast<float (*)(Transform*)>(&get_x),
                       static_cast<void (*)(Transform*, float)>(&set_x)),
          kb::property("y", "y", static_cast<float (*)(Transform*)>(&get_y),
                       static_cast<void (*)(Transform*, float)>(&set_y)),
          KITE_FLOAT_PROPERTY(skew), KITE_FLOAT_PROPERTY(rotation), KITE_FLOAT_PROPERTY(scaleX),
          KITE_FLOAT_PROPERTY(scaleY),
          kb::staticFunction("normalizeRadian", "normalizeRadian", &normalizeRadian));

// A rectangle script made with createRectangle is deleted by its finalizer unless a
// texture data took it as its frame.
constexpr auto kRectangle = kb::bindClass<DragonBonesModule, Rectangle>("Rectangle", kb::noConstructor,
                                                                       kb::finalizer)
    .rows(kb::property("x", "x", &rectangleX, &setRectangleX), kb::property("y", "y", &rectangleY, &setRectangleY),
          KITE_FLOAT_PROPERTY(width), KITE_FLOAT_PROPERTY(height));

#undef KITE_FLOAT_PROPERTY

}  // namespace

bool js_register_dragonbones_BaseObject(se::Object* ns) { return kb::registerClass<kBaseObject>(ns); }
bool js_register_dragonbones_Matrix(se::Object* ns) { return kb::registerClass<kMatrix>(ns); }
bool js_register_dragonbones_Transform(se::Object* ns) { return kb::registerClass<kTransform>(ns); }

bool js_register_dragonbones_Rectangle() {
    // The class lives on an object of its own, held by the class's prototype chain only.
    se::RootedObject holder(se::Object::createPlainObject());
    return kb::registerClass<kRectangle>(holder.get());
}
