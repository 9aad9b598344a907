#include "platform/input/TextInputScriptCallback.h"

#include <cstdint>

#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/jswrapper/Value.h"

namespace kite {

namespace {

se::Value& cachedCallback() {
    static se::Value* callback = new se::Value();
    return *callback;
}

}  // namespace

void TextInputScriptCallback::lookUp() {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    se::Value jsb;
    if (!engine->getGlobalObject()->getProperty("jsb", &jsb) || !jsb.isObject()) return;
    jsb.toObject()->getProperty("onTextInput", &cachedCallback());
    // One hook per machine: while script has no callback every event looks again.
    static uint32_t hookedMachine = UINT32_MAX;
    if (hookedMachine == engine->getVMId()) return;
    hookedMachine = engine->getVMId();
    engine->addBeforeCleanupHook([] { cachedCallback().setUndefined(); });
}

void TextInputScriptCallback::send(const char* type, const std::string& text) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    // During cleanup the hook has run already: a lookup now would cache an object of
    // the machine that is going away.
    if (!engine->isValid() || engine->isInCleanup() || engine->getGlobalObject() == nullptr) return;
    se::AutoHandleScope scope;
    if (cachedCallback().isUndefined()) lookUp();
    if (!cachedCallback().isObject()) return;
    se::ValueArray args{se::Value(type), se::Value(text)};
    cachedCallback().toObject()->call(args, nullptr);
}

}  // namespace kite
