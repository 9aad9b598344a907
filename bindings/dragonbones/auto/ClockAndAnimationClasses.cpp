// World clocks and animations on the `dragonBones` object.
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/animation/AnimationState.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/WorldClock.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// The argument is converted by AsAnimatable, which accepts an armature or a clock and turns null
// and undefined into a null pointer. The test here answers that null with false, so contains(null)
// from script is a valid question and not an error.
bool contains(WorldClock* self, const IAnimatable* value) { return value != nullptr && self->contains(value); }
// Returns the clock this one is attached to, not the clock itself; setParentClock sets the same
// link.
WorldClock* parentClock(WorldClock* self) { return self->getClock(); }
void advanceClock(WorldClock* self, float passedTime) { self->advanceTime(passedTime); }
void setParentClock(WorldClock* self, WorldClock* value) { self->setClock(value); }

// The contains row names its converter because IAnimatable is a shared base of two script classes.
// getStaticClock is a static row and needs no clock to be called on.
constexpr auto kWorldClock = kb::bindClass<DragonBonesModule, WorldClock>("WorldClock", kb::noConstructor,
                                                                         kb::noFinalizer)
    .rows(kb::method("render", &WorldClock::render),
          kb::method("clear", &WorldClock::clear),
          kb::method("contains", "contains", &contains).args<kb::AsAnimatable>(),
          kb::method("getClock", "getClock", &parentClock),
          kb::method("advanceTime", "advanceTime", &advanceClock),
          kb::method("setClock", "setClock", &setParentClock),
          kb::staticFunction("getStaticClock", &WorldClock::getStaticClock));

float timeScale(Animation* self) { return self->timeScale; }
// Writes the native field at once; no method of the animation runs, and the value is not limited
// to a range here.
void setTimeScale(Animation* self, float value) { self->timeScale = value; }
// The time and the play count are optional in script: a call with just a name arrives here with
// time 0 and playTimes -1.
AnimationState* gotoAndPlayByTime(Animation* self, std::string name, float time, int32_t playTimes) {
    return self->gotoAndPlayByTime(name, time, playTimes);
}
AnimationState* fadeIn(Animation* self, std::string name, float fadeInTime, int32_t playTimes, int32_t layer,
                       std::string group, int32_t fadeOutMode) {
    // Script passes the fade-out mode as a plain number. The cast does not check it, so the
    // numbers used by script must match the values of AnimationFadeOutMode.
    return self->fadeIn(name, fadeInTime, playTimes, layer, group, static_cast<AnimationFadeOutMode>(fadeOutMode));
}
// The defaults for this one start at index 0, so script may call play with no arguments at all. A
// call with only a name gets playTimes -1.
AnimationState* play(Animation* self, std::string name, int32_t playTimes) { return self->play(name, playTimes); }
AnimationState* getState(Animation* self, std::string name) { return self->getState(name); }
void stop(Animation* self, std::string name) { self->stop(name); }
std::string getLastAnimationName(Animation* self) { return self->getLastAnimationName(); }
// The list is returned by value, so script gets its own array and cannot reorder or extend the
// animation's list through it.
std::vector<std::string> getAnimationNames(Animation* self) { return self->getAnimationNames(); }
AnimationState* gotoAndPlayByProgress(Animation* self, std::string name, float progress, int32_t playTimes) {
    return self->gotoAndPlayByProgress(name, progress, playTimes);
}
// No script class stands for the configuration; the call still resets it.
se::Value getAnimationConfig(Animation* self) {
    // Called for its effect on the animation; the returned pointer is dropped on purpose.
    self->getAnimationConfig();
    // Script sees null, so code that wants to start a configured animation cannot take the
    // configuration from here.
    return se::Value::Null;
}
bool hasAnimation(Animation* self, std::string name) { return self->hasAnimation(name); }
AnimationState* gotoAndStopByTime(Animation* self, std::string name, float time) {
    return self->gotoAndStopByTime(name, time);
}
AnimationState* gotoAndStopByProgress(Animation* self, std::string name, float progress) {
    return self->gotoAndStopByProgress(name, progress);
}
// The frame is unsigned, which is why its default in the table is written 0u and not 0.
AnimationState* gotoAndPlayByFrame(Animation* self, std::string name, uint32_t frame, int32_t playTimes) {
    return self->gotoAndPlayByFrame(name, frame, playTimes);
}
// The stopping variants take no play count, so their rows have a single default for the position.
AnimationState* gotoAndStopByFrame(Animation* self, std::string name, uint32_t frame) {
    return self->gotoAndStopByFrame(name, frame);
}

// defaults<1> leaves the name required and fills the rest from index 1. A fadeIn call with a name
// and 0.5 keeps 0.5 as the fade time and takes -1 plays, layer 0 and fade-out mode 3 from the
// list. The defaults must stay in parameter order and agree with the wrapper's types.
constexpr auto kAnimation = kb::bindClass<DragonBonesModule, Animation, BaseObject>("Animation", kb::noConstructor,
                                                                                   kb::noFinalizer)
    .rows(kb::property("timeScale", "timeScale", &timeScale, &setTimeScale),
          kb::method("init", &Animation::init).args<kb::Required>(),
          kb::method("gotoAndPlayByTime", "gotoAndPlayByTime", &gotoAndPlayByTime).defaults<1>(0.0f, -1),
          kb::method("fadeIn", "fadeIn", &fadeIn).defaults<1>(-1.0f, -1, 0, "", 3),
          kb::method("playConfig", &Animation::playConfig).args<kb::Required>(),
          kb::method("isCompleted", &Animation::isCompleted),
          kb::method("play", "play", &play).defaults<0>("", -1),
          kb::method("getState", "getState", &getState),
          kb::method("stop", "stop", &stop),
          kb::method("getLastAnimationName", "getLastAnimationName", &getLastAnimationName),
          kb::method("getLastAnimationState", &Animation::getLastAnimationState),
          kb::method("getAnimationNames", "getAnimationNames", &getAnimationNames),
          kb::method("advanceTime", &Animation::advanceTime),
          kb::method("isPlaying", &Animation::isPlaying),
          kb::method("gotoAndPlayByProgress", "gotoAndPlayByProgress", &gotoAndPlayByProgress).defaults<1>(0.0f, -1),
          kb::method("getAnimationConfig", "getAnimationConfig", &getAnimationConfig).result<kb::AsScriptValue>(),
          kb::method("reset", &Animation::reset),
          kb::method("hasAnimation", "hasAnimation", &hasAnimation),
          kb::method("gotoAndStopByTime", "gotoAndStopByTime", &gotoAndStopByTime).defaults<1>(0.0f),
          kb::method("gotoAndStopByProgress", "gotoAndStopByProgress", &gotoAndStopByProgress).defaults<1>(0.0f),
          kb::method("gotoAndPlayByFrame", "gotoAndPlayByFrame", &gotoAndPlayByFrame).defaults<1>(0u, -1),
          kb::method("gotoAndStopByFrame", "gotoAndStopByFrame", &gotoAndStopByFrame).defaults<1>(0u));

}  // namespace

// The clock has no base class in its table, while Animation names BaseObject.
bool js_register_dragonbones_WorldClock(se::Object* ns) { return kb::registerClass<kWorldClock>(ns); }
bool js_register_dragonbones_Animation(se::Object* ns) { return kb::registerClass<kAnimation>(ns); }
