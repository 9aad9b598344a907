/*
 * Carries runtime strings and lists of strings between the Spine runtime and script. Reading a
 * list is all or nothing: one element that is not a string fails the call with an empty list.
 */
#include "bindings/spine/manual/SpineConversions.h"

namespace kite {
namespace bindings {

bool spineStringToScript(const spine::String& text, se::Value* out) {
    if (text.isNull()) {
        out->setNull();
    } else {
        out->setString(std::string(text.buffer(), text.length()));
    }
    return true;
}

bool seval_to_spine_Vector_String(const se::Value& v, spine::Vector<spine::String>* out) {
    out->clear();
    uint32_t length = 0;
    if (!v.isObject() || !v.toObject()->getArrayLength(&length)) return false;
    for (uint32_t i = 0; i < length; ++i) {
        se::Value element;
        if (!v.toObject()->getArrayElement(i, &element) || !element.isString()) {
            out->clear();
            return false;
        }
        // Passed as a C string, so the text ends at its first NUL character, whereas
        // spineStringToScript passes an explicit length.
        out->add(spine::String(element.toString().c_str()));
    }
    return true;
}

bool spine_Vector_String_to_seval(const spine::Vector<spine::String>& v, se::Value* out) {
    return spineVectorToScriptArray(v, out);
}

}  // namespace bindings
}  // namespace kite
