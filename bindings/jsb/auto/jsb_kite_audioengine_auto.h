#pragma once

namespace se {
class Object;
}

// The `AudioProfile` and `AudioEngine` classes on the `jsb` object.
bool registerAudioEngineModule(se::Object* global);
