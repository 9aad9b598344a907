/*
 * Lists the global names of a context made just for this call, so additions to the running
 * context's global do not appear. Names that cannot be read or converted are skipped.
 */
#include "scripting/jswrapper/FreshContext.h"

#include <v8.h>

#include "scripting/jswrapper/ScriptEngine.h"

namespace se {

std::vector<std::string> FreshContext::globalNames() {
    std::vector<std::string> names;
    v8::Isolate* isolate = ScriptEngine::getInstance()->getIsolate();
    if (isolate == nullptr) return names;
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> fresh = v8::Context::New(isolate);
    v8::Context::Scope inFresh(fresh);
    v8::Local<v8::Array> keys;
    // ALL_PROPERTIES includes non-enumerable names, which built-ins such as Array are.
    if (!fresh->Global()->GetOwnPropertyNames(fresh, v8::ALL_PROPERTIES).ToLocal(&keys)) return names;
    for (uint32_t i = 0; i < keys->Length(); ++i) {
        v8::Local<v8::Value> key;
        if (!keys->Get(fresh, i).ToLocal(&key)) continue;
        v8::String::Utf8Value text(isolate, key);
        if (*text != nullptr) names.emplace_back(*text, text.length());
    }
    return names;
}

}  // namespace se
