#pragma once

// What crosses into the label renderer: its component (a script object kept as it is),
// and the records `init` makes and publishes.

#include "bindings/core/BindingRows.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
class LabelRenderer;

namespace bindings {

// A script object, or none for undefined and null; any other value is refused.
struct OptionalScriptObject {
    static bool from(const se::Value& v, se::Object** out) {
        *out = v.isObject() ? v.toObject() : nullptr;
        return v.isObject() || v.isNullOrUndefined();
    }
    static bool to(se::Object* object, se::Value* out) {
        if (object == nullptr) {
            out->setNull();
        } else {
            out->setObject(object);
        }
        return true;
    }
};

// The label renderer's `init(component)`: fresh records with their start values under
// "_cfg" and "_layout" of the renderer's script object, bound to the native renderer.
Outcome initLabelRenderer(LabelRenderer* renderer, const se::Value& component);

// `_cfgFields` and `_layoutFields` of `jsb.LabelRenderer` and `__isLittleEndian__` of `jsb`.
void publishLabelBlockFields(se::Object* global);

}  // namespace bindings
}  // namespace kite
