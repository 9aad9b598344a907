// Animation states on the `dragonBones` object.
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/runtime/animation/AnimationState.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/model/AnimationData.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// Makes a getter and a setter for one field: KITE_STATE_FIELD(float, weight) defines get_weight
// and set_weight. KITE_STATE_PROPERTY later builds the same two names from the field and uses its
// spelling as the property's name, so a field must be listed in both places under one spelling. A
// type containing a comma would be split into two macro arguments and needs an alias first.
#define KITE_STATE_FIELD(Type, field)                                       \
    Type get_##field(AnimationState* self) { return self->field; }         \
    void set_##field(AnimationState* self, Type value) { self->field = value; }
KITE_STATE_FIELD(bool, additiveBlending)
KITE_STATE_FIELD(bool, displayControl)
KITE_STATE_FIELD(uint32_t, playTimes)
KITE_STATE_FIELD(float, timeScale)
KITE_STATE_FIELD(float, weight)
KITE_STATE_FIELD(float, autoFadeOutTime)
KITE_STATE_FIELD(float, fadeTotalTime)
KITE_STATE_FIELD(std::string, name)
#undef KITE_STATE_FIELD
#define KITE_STATE_PROPERTY(field) kb::property(#field, #field, &get_##field, &set_##field)

std::string stateName(AnimationState* self) { return self->getName(); }
// The row's defaults<1>(true) keeps the first argument and fills in the second, so a script call
// that gives only a bone name arrives here with recursive true. The default lives in the table,
// not in this signature, because a function pointer carries no default arguments.
void addBoneMask(AnimationState* self, std::string name, bool recursive) { self->addBoneMask(name, recursive); }
void removeBoneMask(AnimationState* self, std::string name, bool recursive) { self->removeBoneMask(name, recursive); }
bool containsBoneMask(AnimationState* self, std::string name) { return self->containsBoneMask(name); }

// BaseObject is named as the third type, which AnimationData's table leaves out. The name is
// reachable in two ways: the property reads and writes the field itself, while getName goes
// through stateName to the state's own getter. For init, all three arguments are marked Required.
constexpr auto kAnimationState = kb::bindClass<DragonBonesModule, AnimationState, BaseObject>(
    "AnimationState", kb::noConstructor, kb::noFinalizer)
    .rows(KITE_STATE_PROPERTY(additiveBlending), KITE_STATE_PROPERTY(displayControl), KITE_STATE_PROPERTY(playTimes),
          KITE_STATE_PROPERTY(timeScale), KITE_STATE_PROPERTY(weight), KITE_STATE_PROPERTY(autoFadeOutTime),
          KITE_STATE_PROPERTY(fadeTotalTime), KITE_STATE_PROPERTY(name),
          kb::method("isCompleted", &AnimationState::isCompleted),
          kb::method("play", &AnimationState::play),
          kb::method("fadeOut", &AnimationState::fadeOut).defaults<1>(true),
          kb::method("getName", "getName", &stateName),
          kb::method("stop", &AnimationState::stop),
          kb::method("setCurrentTime", &AnimationState::setCurrentTime),
          kb::method("getCurrentTime", &AnimationState::getCurrentTime),
          kb::method("getTotalTime", &AnimationState::getTotalTime),
          kb::method("init", &AnimationState::init).args<kb::Required, kb::Required, kb::Required>(),
          kb::method("isFadeIn", &AnimationState::isFadeIn),
          kb::method("addBoneMask", "addBoneMask", &addBoneMask).defaults<1>(true),
          kb::method("containsBoneMask", "containsBoneMask", &containsBoneMask),
          kb::method("removeAllBoneMask", &AnimationState::removeAllBoneMask),
          kb::method("getAnimationData", &AnimationState::getAnimationData),
          kb::method("isFadeComplete", &AnimationState::isFadeComplete),
          kb::method("advanceTime", &AnimationState::advanceTime),
          kb::method("isPlaying", &AnimationState::isPlaying),
          kb::method("removeBoneMask", "removeBoneMask", &removeBoneMask).defaults<1>(true),
          kb::method("getCurrentPlayTimes", &AnimationState::getCurrentPlayTimes),
          kb::method("isFadeOut", &AnimationState::isFadeOut));
#undef KITE_STATE_PROPERTY

}  // namespace

// Stands outside the unnamed namespace so that other files can link to it, while the table and its
// helpers stay private to this one.
bool js_register_dragonbones_AnimationState(se::Object* ns) { return kb::registerClass<kAnimationState>(ns); }
