#pragma once

#include <cstdint>
#include <memory>

#include "scripting/jswrapper/Value.h"

namespace kite {
namespace middleware {
class Texture2D;
}

namespace bindings {

// The texture-parameter callback made from a script function: calls the function with
// (index, minification filter, magnification filter, wrap S, wrap T) and the texture's
// script object as `this`. The function stays rooted while the callback lives; the
// texture's script object is held counted but not rooted, so the engine may still
// collect it, and then the call is refused. Failures are swallowed.
class ScriptTexParamCallback {
public:
    ScriptTexParamCallback(se::Object* texture, se::Object* function);

    void operator()(int32_t index, uint32_t minFilter, uint32_t magFilter, uint32_t wrapS, uint32_t wrapT) const;
    se::Object* function() const { return _held->function.toObject(); }

private:
    struct Held {
        se::Value texture;
        se::Value function;
    };
    // Copies of the callback share the one pair, so the function is rooted once.
    std::shared_ptr<const Held> _held;
};

// `setTexParamCallback` of `middleware.Texture2D`: a function becomes the texture's
// callback, anything else clears it. The tie that keeps the function reachable from the
// texture's script object is made for the new function and undone for the one replaced.
void setTexParamCallbackFromScript(middleware::Texture2D* texture, const se::Value& function);

}  // namespace bindings
}  // namespace kite
