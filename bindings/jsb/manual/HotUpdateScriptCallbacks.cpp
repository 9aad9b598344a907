/*
 * Turns script arguments into native hot-update objects, and script functions into the callbacks a
 * manager holds. The constructors check the argument count, choose the native form by it where
 * there are several, and tie the new object to the script object under construction. A callback
 * captures the script function and the manager's script object; when called, it opens a handle
 * scope, converts the native arguments and goes through callScript. Where an answer is expected, a
 * result that does not convert is logged and replaced by 0 or false.
 */
#include "bindings/jsb/manual/HotUpdateScriptCallbacks.h"

#include <cstdio>
#include <new>
#include <string>

#include "bindings/core/NativeObjects.h"
#include "bindings/core/ScriptConversions.h"
#include "hot-update/AssetsManagerEx.h"
#include "hot-update/EventAssetsManagerEx.h"
#include "hot-update/Manifest.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/NativeLifetime.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "scripting/jswrapper/ScriptEngine.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kEngineManualSource.path;

namespace kite {
namespace bindings {

namespace {

using extension::AssetsManagerEx;
using extension::EventAssetsManagerEx;
using extension::HotUpdateEventCode;
using extension::Manifest;
using extension::ManifestAsset;

bool isFunction(const se::Value& value) { return value.isObject() && value.toObject()->isFunction(); }

// The manager's script object, which keeps the function alive and is its `this`.
se::Value scriptObjectOf(AssetsManagerEx* manager) {
    // With no entry in the map the answer is a value that is no object: keepAlive then does
    // nothing and callScript uses the global object as `this`.
    auto found = se::NativePtrToSeObjectMap::find(manager);
    if (found == se::NativePtrToSeObjectMap::end()) return se::Value();
    return se::Value(found->second);
}

// `function` must already be known to be a function, as the callers check with isFunction; only
// `self` is checked here.
void keepAlive(const se::Value& self, const se::Value& function) {
    if (self.isObject()) self.toObject()->registerNativeRef(function.toObject());
}

// An exception in the script function is cleared; `result` is then undefined.
void callScript(const se::Value& self, const se::Value& function, const se::ValueArray& args, se::Value* result) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    // An exception still pending from earlier script is dropped first, so that it is not mixed up
    // with a failure of this call.
    engine->clearException();
    se::Object* thisObject = self.isObject() ? self.toObject() : engine->getGlobalObject();
    if (!function.toObject()->call(args, thisObject, result)) engine->clearException();
}

void reportReturnValue(const char* type) {
    // The line number and function name are fixed here, so this first line is the same for both
    // callers; the type in the second line tells a version compare ("int") from a verification
    // ("bool").
    std::fprintf(stderr, "jsb: ERROR: File %s: Line: %d, Function: %s\n", kMessageSource, __LINE__, "operator()");
    std::fprintf(stderr, "lambda function : Error processing return value with type %s", type);
    std::fflush(stderr);
}

extension::VersionCompareHandle compareHandleOf(const se::Value& self, const se::Value& function) {
    if (!isFunction(function)) return nullptr;
    keepAlive(self, function);
    return [self, function](const std::string& a, const std::string& b) {
        // Declared first so that it is destroyed last, after the script values made for this call.
        se::AutoHandleScope scope;
        se::ValueArray args{se::Value(a), se::Value(b)};
        se::Value result;
        callScript(self, function, args, &result);
        int32_t order = 0;
        if (!seval_to_int32(result, &order)) {
            reportReturnValue("int");
            return 0;
        }
        return static_cast<int>(order);
    };
}

}  // namespace

bool constructAssetsManager(se::State& state, const WrapperSite& site) {
    const se::ValueArray& args = state.args();
    if (args.size() != 2 && args.size() != 3) {
        site.reportWrongOverloadCount(args.size());
        return false;
    }
    std::string manifestUrl;
    std::string storagePath;
    seval_to_std_string(args[0], &manifestUrl);
    seval_to_std_string(args[1], &storagePath);
    AssetsManagerEx* manager = nullptr;
    if (args.size() == 2) {
        manager = new (std::nothrow) AssetsManagerEx(manifestUrl, storagePath);
    } else {
        // The handle is needed before the constructor returns: the local manifest is chosen there.
        se::Value self(state.thisObject());
        // There is no manager pointer to look up yet, so scriptObjectOf cannot serve here; the
        // script object under construction is passed as the later `this` instead.
        manager = new (std::nothrow) AssetsManagerEx(manifestUrl, storagePath, compareHandleOf(self, args[2]));
    }
    if (manager != nullptr) se::adoptConstructedNative(state, manager);
    return true;
}

bool constructEventAssetsManager(se::State& state, const WrapperSite& site) {
    const se::ValueArray& args = state.args();
    std::string eventName;
    AssetsManagerEx* manager = nullptr;
    int32_t code = 0;
    bool ok = args.size() == 3;
    if (ok) {
        ok = seval_to_std_string(args[0], &eventName);
        // The conversion stands before `&& ok` so that it runs even when an earlier argument
        // failed; the failure is still kept in `ok`.
        ok = nativeFromScript(args[1], &manager) && ok;
        ok = seval_to_int32(args[2], &code) && ok;
    }
    if (!ok) {
        site.reportBadArguments();
        return false;
    }
    se::adoptConstructedNative(
        state, new EventAssetsManagerEx(eventName, manager, static_cast<HotUpdateEventCode>(code)));
    return true;
}

bool constructManifest(se::State& state, const WrapperSite& site) {
    const se::ValueArray& args = state.args();
    std::string first;
    std::string second;
    Manifest* manifest = nullptr;
    switch (args.size()) {
        case 0:
            manifest = new Manifest();
            break;
        case 1:
            seval_to_std_string(args[0], &first);
            manifest = new Manifest(first);
            break;
        case 2:
            seval_to_std_string(args[0], &first);
            seval_to_std_string(args[1], &second);
            manifest = new Manifest(first, second);
            break;
        default:
            // Leaves before adoptConstructedNative, so a wrong count creates no manifest and ties
            // nothing to the script object.
            site.reportWrongOverloadCount(args.size());
            return false;
    }
    se::adoptConstructedNative(state, manifest);
    return true;
}

void setScriptEventCallback(AssetsManagerEx* manager, const se::Value& function) {
    if (!isFunction(function)) {
        manager->setEventCallback(nullptr);
        return;
    }
    // Looked up once and captured, so the calls themselves need no search in the map. A manager
    // without a script object at this moment keeps the global object as `this` for this callback.
    se::Value self = scriptObjectOf(manager);
    keepAlive(self, function);
    manager->setEventCallback([self, function](EventAssetsManagerEx* event) {
        se::AutoHandleScope scope;
        se::Value eventValue;
        nativeToScriptObject(event, &eventValue);
        se::ValueArray args{eventValue};
        se::Value ignored;
        callScript(self, function, args, &ignored);
    });
}

void setScriptVerifyCallback(AssetsManagerEx* manager, const se::Value& function) {
    if (!isFunction(function)) {
        manager->setVerifyCallback(nullptr);
        return;
    }
    se::Value self = scriptObjectOf(manager);
    keepAlive(self, function);
    manager->setVerifyCallback([self, function](const std::string& path, ManifestAsset asset) {
        se::AutoHandleScope scope;
        se::Value assetValue;
        ManifestAsset_to_seval(asset, &assetValue);
        se::ValueArray args{se::Value(path), assetValue};
        se::Value result;
        callScript(self, function, args, &result);
        bool accepted = false;
        // Accepting an asset takes a result that converts to true; a failed conversion counts as a
        // rejection.
        if (!seval_to_boolean(result, &accepted)) {
            reportReturnValue("bool");
            return false;
        }
        return accepted;
    });
}

void setScriptVersionCompareHandle(AssetsManagerEx* manager, const se::Value& function) {
    // A value that is no function becomes a null handle inside compareHandleOf, so clearing needs
    // no branch of its own here, unlike in the two setters above.
    manager->setVersionCompareHandle(compareHandleOf(scriptObjectOf(manager), function));
}

}  // namespace bindings
}  // namespace kite
