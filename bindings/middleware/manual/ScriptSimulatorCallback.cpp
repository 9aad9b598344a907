/*
 * Lets a script function serve as a particle simulator's stop or finished callback. The two
 * setters share one helper, which moves the tie on the simulator's script object from the old
 * function to the new one and then stores a `ScriptSimulatorCallback` in the simulator. When the
 * simulator invokes that callback, the held function is called without arguments and its failure
 * ends there.
 */
#include "bindings/middleware/manual/ScriptSimulatorCallback.h"

#include "particle/ParticleSimulator.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

#include <functional>

namespace kite {
namespace bindings {

// `true` roots the function, while the simulator's object is held unrooted. Copies of the callback
// share one `Held`, so the function is rooted once however often the callback is copied.
ScriptSimulatorCallback::ScriptSimulatorCallback(se::Object* simulator, se::Object* function)
    : _held(std::make_shared<const Held>(Held{se::Value(simulator), se::Value(function, true)})) {}

void ScriptSimulatorCallback::operator()() const {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->clearException();
    // After the machine went, the function's handle is released and the call below says so.
    std::unique_ptr<se::AutoHandleScope> scope;
    // The scope may be made on a valid engine only, yet has to last until the call below is done,
    // hence a pointer declared outside the `if`.
    if (engine->isValid()) scope = std::make_unique<se::AutoHandleScope>();
    // Without a simulator object the global object stands in as `this`.
    se::Object* self = _held->simulator.isObject() ? _held->simulator.toObject() : engine->getGlobalObject();
    se::Value result;
    if (!_held->function.toObject()->call(se::EmptyValueArray, self, &result)) engine->clearException();
}

namespace {

using Setter = void (ParticleSimulator::*)(ParticleSimulator::Callback);

// `replaced` points into `current`, so it has to be used before `set` overwrites the simulator's
// callback. It is null when the present callback is empty or was not made from script, and then
// there is no tie to undo.
void setCallbackFromScript(ParticleSimulator* simulator, const se::Value& function,
                           const ParticleSimulator::Callback& current, Setter set) {
    se::Object* owner = se::Object::getObjectWithPtr(simulator);
    const auto* replaced = current.target<ScriptSimulatorCallback>();
    // The old tie is undone before the new one is made; the other way round, setting the same
    // function again could drop the tie just created.
    if (replaced != nullptr && owner != nullptr) owner->unregisterNativeRef(replaced->function());
    // Stays empty unless there is both a function and a script object to tie it to, and setting an
    // empty callback clears the slot.
    ParticleSimulator::Callback callback;
    se::Object* callable = function.isObject() && function.toObject()->isFunction() ? function.toObject() : nullptr;
    if (callable != nullptr && owner != nullptr) {
        owner->registerNativeRef(callable);
        callback = ScriptSimulatorCallback(owner, callable);
    }
    (simulator->*set)(std::move(callback));
    // Balances the reference that `getObjectWithPtr` handed out; each path with an owner must
    // reach this line.
    if (owner != nullptr) owner->decRef();
}

}  // namespace

void setStopCallbackFromScript(ParticleSimulator* simulator, const se::Value& function) {
    setCallbackFromScript(simulator, function, simulator->getStopCallback(), &ParticleSimulator::setStopCallback);
}

void setFinishedCallbackFromScript(ParticleSimulator* simulator, const se::Value& function) {
    setCallbackFromScript(simulator, function, simulator->getFinishedCallback(),
                          &ParticleSimulator::setFinishedCallback);
}

}  // namespace bindings
}  // namespace kite
