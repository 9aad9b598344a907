// The audio engine on the `jsb` object: `AudioProfile`, a record script may make, read
// and hand to play2d, and `AudioEngine`, whose static functions are the facade's.
#include "bindings/jsb/auto/jsb_kite_audioengine_auto.h"

#include <functional>
#include <string>

#include "audio/AudioEngine.h"
#include "audio/AudioProfile.h"
#include "bindings/core/ClassBinding.h"
#include "bindings/jsb/manual/ScriptFunctionCallback.h"

namespace {

namespace kb = kite::bindings;
using kite::AudioEngine;
using kite::AudioProfile;

constexpr kite::bindings::SourceFile kAudioEngineSource = kite::bindings::sourceFile("kite/scripting/js-bindings/auto/jsb_kite_audioengine_auto.cpp");

struct AudioEngineModule {
    static constexpr const char* name = "jsb";
    static constexpr const char* prefix = "js_audioengine_";
    static constexpr const kite::bindings::SourceFile* source = &kAudioEngineSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr const kb::AccessorWording* accessors = &kb::kFieldAccessors;
    // Profiles handed out belong to the engine: their script objects are held only by
    // the values that carry them, and collecting one never frees the profile.
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

// Script functions become the engine's callbacks; anything else, an empty callback.
struct AsLoadCallback {
    static bool from(const se::Value& v, AudioEngine::LoadCallback* out) {
        *out = kb::ScriptFunctionCallback::loadCallback(v);
        return true;
    }
};
struct AsFinishCallback {
    static bool from(const se::Value& v, AudioEngine::FinishCallback* out) {
        *out = kb::ScriptFunctionCallback::finishCallback(v);
        return true;
    }
};

std::string profileName(AudioProfile* profile) { return profile->name; }
void setProfileName(AudioProfile* profile, std::string name) { profile->name = std::move(name); }
uint32_t profileMaxInstances(AudioProfile* profile) { return profile->maxInstances; }
void setProfileMaxInstances(AudioProfile* profile, uint32_t count) { profile->maxInstances = count; }
double profileMinDelay(AudioProfile* profile) { return profile->minDelay; }
void setProfileMinDelay(AudioProfile* profile, double seconds) { profile->minDelay = seconds; }

constexpr auto kAudioProfile = kb::bindClass<AudioEngineModule, AudioProfile>("AudioProfile", kb::constructor<>,
                                                                             kb::finalizer)
    .rows(kb::property("name", "name", &profileName, &setProfileName),
          kb::property("maxInstances", "maxInstances", &profileMaxInstances, &setProfileMaxInstances),
          kb::property("minDelay", "minDelay", &profileMinDelay, &setProfileMinDelay));

using PreloadPath = void (*)(const std::string&);
using PreloadWithCallback = void (*)(const std::string&, const AudioEngine::LoadCallback&);
using ProfileByName = AudioProfile* (*)(const std::string&);

constexpr auto kAudioEngine = kb::bindClass<AudioEngineModule, AudioEngine>("AudioEngine", kb::noConstructor,
                                                                           kb::noFinalizer)
    .rows(kb::staticFunction("lazyInit", &AudioEngine::lazyInit),
          kb::staticFunction("setCurrentTime", &AudioEngine::setCurrentTime),
          kb::staticFunction("getVolume", &AudioEngine::getVolume),
          kb::staticFunction("uncache", &AudioEngine::uncache),
          kb::staticFunction("resumeAll", &AudioEngine::resumeAll),
          kb::staticFunction("stopAll", &AudioEngine::stopAll),
          kb::staticFunction("pause", &AudioEngine::pause),
          kb::staticFunction("end", &AudioEngine::end),
          kb::staticFunction("getMaxAudioInstance", &AudioEngine::getMaxAudioInstance),
          kb::staticFunction("isEnabled", &AudioEngine::isEnabled),
          kb::staticFunction("getDurationFromFile", &AudioEngine::getDurationFromFile),
          kb::staticFunction("getCurrentTime", &AudioEngine::getCurrentTime),
          kb::staticFunction("setMaxAudioInstance", &AudioEngine::setMaxAudioInstance),
          kb::staticFunction("isLoop", &AudioEngine::isLoop),
          kb::staticFunction("pauseAll", &AudioEngine::pauseAll),
          kb::staticFunction("uncacheAll", &AudioEngine::uncacheAll),
          kb::staticFunction("setVolume", &AudioEngine::setVolume),
          kb::staticOverloads("preload", "preload")
              .of(kb::form(static_cast<PreloadPath>(&AudioEngine::preload)),
                  kb::form(static_cast<PreloadWithCallback>(&AudioEngine::preload)).args<kb::Std, AsLoadCallback>()),
          kb::staticFunction("setEnabled", &AudioEngine::setEnabled),
          kb::staticFunction("play2d", &AudioEngine::play2d).defaults<1>(false, 1.0f, nullptr),
          kb::staticFunction("getState", &AudioEngine::getState),
          kb::staticFunction("resume", &AudioEngine::resume),
          kb::staticFunction("stop", &AudioEngine::stop),
          kb::staticFunction("getDuration", &AudioEngine::getDuration),
          kb::staticFunction("setLoop", &AudioEngine::setLoop),
          kb::staticFunction("getDefaultProfile", &AudioEngine::getDefaultProfile),
          kb::staticFunction("setFinishCallback", &AudioEngine::setFinishCallback).args<kb::Std, AsFinishCallback>(),
          // By name only: a number is looked up as its text.
          kb::staticOverloads("getProfile", "getProfile").of(kb::form(static_cast<ProfileByName>(&AudioEngine::getProfile))),
          kb::staticFunction("getPlayingAudioCount", &AudioEngine::getPlayingAudioCount));

// The engine frees the default profile in `end`: the script object still bound to it is
// unbound first, so later use reports an invalid native object instead of reading freed
// memory.
void unbindFreedProfile(AudioProfile* profile) {
    if (!se::ScriptEngine::getInstance()->isValid()) return;
    auto bound = se::NativePtrToSeObjectMap::find(profile);
    if (bound == se::NativePtrToSeObjectMap::end()) return;
    kb::unpairNative<AudioProfile>(bound->second, AudioEngineModule::pairing, false);
}

// A machine that ends takes the engine down with it: no callback of its sounds may reach
// the next machine, and that one starts with a fresh engine. Hooks run once, so each
// start adds it again.
void endAudioWithTheMachine() {
    se::ScriptEngine::getInstance()->addBeforeCleanupHook([] { AudioEngine::end(); });
}

}  // namespace

bool registerAudioEngineModule(se::Object* global) {
    AudioEngine::setProfileFreedListener(&unbindFreedProfile);
    endAudioWithTheMachine();
    return kb::registerModule<AudioEngineModule, kAudioProfile, kAudioEngine>(global);
}
