/*
 * Gives script a `JavaScriptObjCBridge` class whose `callStaticMethod` runs a native method found
 * by class name and method name. Registration builds the class and keeps it in `bridgeClass`,
 * which the constructor binding uses. Each call gets a fresh `BridgeCall`, which either fills the
 * return value or leaves a result code for the error message.
 */
#include "bindings/core/JavaScriptObjCBridge.h"

#include <string>

#include "scripting/jswrapper/SeApi.h"
#include "bindings/core/BridgeCall.h"
#include "bindings/core/CoreSources.h"
#include "bindings/core/ScriptConversions.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kGlobalSource.path;

namespace {

se::Class* bridgeClass = nullptr;

bool JavaScriptObjCBridge_finalize(se::State& s) { return se::releaseFinalizedNative<JavaScriptObjCBridge>(s); }
SE_BIND_FINALIZE_FUNC(JavaScriptObjCBridge_finalize)

bool JavaScriptObjCBridge_constructor(se::State& s) {
    // The script object takes over the new native one, and the finalizer above releases it when
    // the script object is collected.
    se::adoptConstructedNative(s, new JavaScriptObjCBridge());
    return true;
}
SE_BIND_CTOR(JavaScriptObjCBridge_constructor, bridgeClass, JavaScriptObjCBridge_finalize)

bool JavaScriptObjCBridge_callStaticMethod(se::State& s) {
    const auto& args = s.args();
    if (args.size() < 2) {
        SE_REPORT_ERROR("wrong number of arguments: %d, was expecting >=2", static_cast<int>(args.size()));
        return false;
    }
    std::string className;
    std::string methodName;
    seval_to_std_string(args[0], &className);
    seval_to_std_string(args[1], &methodName);
    BridgeCall call(className, methodName);
    // The full argument list is passed on, so the method's own arguments start at index 2.
    if (call.run(args, &s.rval())) return true;
    // Clears whatever a failed call may have written to the result.
    s.rval().setUndefined();
    SE_REPORT_ERROR("call (%s.%s) failed, result code: %d", className.c_str(), methodName.c_str(),
                    static_cast<int>(call.getResultCode()));
    return false;
}
SE_BIND_FUNC(JavaScriptObjCBridge_callStaticMethod)

}  // namespace

bool register_javascript_objc_bridge(se::Object* global) {
    se::Class* cls = se::Class::create("JavaScriptObjCBridge", global, nullptr, _SE(JavaScriptObjCBridge_constructor));
    if (cls == nullptr) return false;
    cls->defineFinalizeFunction(_SE(JavaScriptObjCBridge_finalize));
    cls->defineFunction("callStaticMethod", _SE(JavaScriptObjCBridge_callStaticMethod));
    cls->install();
    bridgeClass = cls;
    se::ScriptEngine::getInstance()->clearException();
    return true;
}
