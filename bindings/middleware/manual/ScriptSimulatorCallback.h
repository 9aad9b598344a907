#pragma once

#include "scripting/jswrapper/Value.h"

#include <memory>

namespace kite {
class ParticleSimulator;

namespace bindings {

// A simulator's stop or finished callback made of a script function: the function stays
// rooted while a copy of the callback lives, and is called with the simulator's script
// object (not rooted by the callback) as `this`.
class ScriptSimulatorCallback {
public:
    ScriptSimulatorCallback(se::Object* simulator, se::Object* function);
    void operator()() const;
    se::Object* function() const { return _held->function.toObject(); }

private:
    struct Held {
        se::Value simulator;
        se::Value function;
    };
    std::shared_ptr<const Held> _held;
};

// The rows' setters: a function becomes the callback and is tied to the simulator's
// script object; anything else clears it without a message.
void setStopCallbackFromScript(ParticleSimulator* simulator, const se::Value& function);
void setFinishedCallbackFromScript(ParticleSimulator* simulator, const se::Value& function);

}  // namespace bindings
}  // namespace kite
