#pragma once

#include <functional>
#include <memory>

#include "scripting/jswrapper/Value.h"

namespace dragonBones {
class EventObject;
}

namespace kite {
namespace bindings {

// A display's event callback made of a script function: the function stays rooted while
// a copy of the callback lives and is called with the display's script object (not
// rooted by the callback) as `this` and the event's script object as its one argument.
class ScriptEventCallback {
public:
    using Callback = std::function<void(dragonBones::EventObject*)>;

    // A function becomes a callback tied to the display's script object (through the
    // start-up scripts' registerNativeRef); anything else gives an empty callback.
    static Callback from(void* display, const se::Value& argument);

    ScriptEventCallback(se::Object* display, se::Object* function);
    void operator()(dragonBones::EventObject* event) const;

private:
    struct Held {
        se::Value display;
        se::Value function;
    };
    std::shared_ptr<const Held> _held;
};

}  // namespace bindings
}  // namespace kite
