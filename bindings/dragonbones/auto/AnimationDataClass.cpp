// Animation data on the `dragonBones` object: no BaseObject members on its prototype.
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureData.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// The free functions give the table plain signatures to point at, with self first and then the
// script's arguments. These pairs read and write the fields directly, so a new value takes effect
// without AnimationData being told of the change.
uint32_t frameCount(AnimationData* self) { return self->frameCount; }
void setFrameCount(AnimationData* self, uint32_t value) { self->frameCount = value; }
uint32_t playTimes(AnimationData* self) { return self->playTimes; }
void setPlayTimes(AnimationData* self, uint32_t value) { self->playTimes = value; }
float duration(AnimationData* self) { return self->duration; }
void setDuration(AnimationData* self, float value) { self->duration = value; }
float fadeInTime(AnimationData* self) { return self->fadeInTime; }
void setFadeInTime(AnimationData* self, float value) { self->fadeInTime = value; }
std::string animationName(AnimationData* self) { return self->name; }
// The string is this function's own copy, so it can be moved into the field rather than copied a
// second time.
void setAnimationName(AnimationData* self, std::string value) { self->name = std::move(value); }
// Returns the se::Value that plainCopyOf makes instead of a TimelineData pointer. The setter below
// is not its mirror image: it takes a TimelineData pointer, not a value of the kind returned here.
se::Value getActionTimeline(AnimationData* self) { return kb::plainCopyOf(self->getActionTimeline()); }
// Only the pointer is stored, with no copy of the timeline, so the timeline must stay alive as
// long as this field points at it.
void setActionTimeline(AnimationData* self, TimelineData* value) { self->actionTimeline = value; }
se::Value getSlotCachedFrameIndices(AnimationData* self, std::string name) {
    return kb::numberArrayOf(self->getSlotCachedFrameIndices(name));
}
// The entries in the row's args line up with the parameters after self: Required goes with the
// constraint and Std with the timeline.
void addConstraintTimeline(AnimationData* self, const ConstraintData* constraint, TimelineData* value) {
    self->addConstraintTimeline(constraint, value);
}
se::Value getBoneCachedFrameIndices(AnimationData* self, std::string name) {
    return kb::numberArrayOf(self->getBoneCachedFrameIndices(name));
}
se::Value getZOrderTimeline(AnimationData* self) { return kb::plainCopyOf(self->getZOrderTimeline()); }
void setZOrderTimeline(AnimationData* self, TimelineData* value) { self->zOrderTimeline = value; }

// The table gives script neither a constructor nor a finalizer. Rows whose function returns an
// se::Value also carry result<AsScriptValue>, so a change to such a return type has to be made in
// both places.
constexpr auto kAnimationData = kb::bindClass<DragonBonesModule, AnimationData>("AnimationData", kb::noConstructor,
                                                                               kb::noFinalizer)
    .rows(kb::property("frameCount", "frameCount", &frameCount, &setFrameCount),
          kb::property("playTimes", "playTimes", &playTimes, &setPlayTimes),
          kb::property("duration", "duration", &duration, &setDuration),
          kb::property("fadeInTime", "fadeInTime", &fadeInTime, &setFadeInTime),
          kb::property("name", "name", &animationName, &setAnimationName),
          kb::method("getActionTimeline", "getActionTimeline", &getActionTimeline).result<kb::AsScriptValue>(),
          kb::method("setParent", &AnimationData::setParent),
          kb::method("setActionTimeline", "setActionTimeline", &setActionTimeline),
          kb::method("getSlotCachedFrameIndices", "getSlotCachedFrameIndices", &getSlotCachedFrameIndices)
              .result<kb::AsScriptValue>(),
          kb::method("addConstraintTimeline", "addConstraintTimeline", &addConstraintTimeline)
              .args<kb::Required, kb::Std>(),
          kb::method("getBoneCachedFrameIndices", "getBoneCachedFrameIndices", &getBoneCachedFrameIndices)
              .result<kb::AsScriptValue>(),
          kb::method("getZOrderTimeline", "getZOrderTimeline", &getZOrderTimeline).result<kb::AsScriptValue>(),
          kb::method("setZOrderTimeline", "setZOrderTimeline", &setZOrderTimeline),
          kb::method("getParent", &AnimationData::getParent));

}  // namespace

// The table is a template argument and thus settled at compile time; ns is the only input at run
// time.
bool js_register_dragonbones_AnimationData(se::Object* ns) { return kb::registerClass<kAnimationData>(ns); }
