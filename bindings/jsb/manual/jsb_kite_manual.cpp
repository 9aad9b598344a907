// The hand-written members of the `jsb` namespace, added to the classes that the
// generated registration installed: the plist parser's, the local storage, device motion,
// the canvas context's, the file utilities' recursive listing and `jsb.onError`.
#include <string>
#include <vector>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/jsb/manual/CanvasBindings.h"
#include "bindings/jsb/manual/DeviceMotionBindings.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "bindings/jsb/manual/LabelRendererArguments.h"
#include "bindings/jsb/manual/LocalStorageBindings.h"
#include "bindings/jsb/manual/PlistParserBindings.h"
#include "bindings/jsb/manual/ScriptErrorHandler.h"
#include "foundation/files/FileUtils.h"
#include "scripting/jswrapper/SeApi.h"
#include "text-and-canvas/label/LabelRenderer.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kEngineManualSource.path;

namespace kb = kite::bindings;

namespace {

// Script supplies the directory and an array of its own. The paths are written into that array,
// and no return value is set.
bool js_engine_FileUtils_listFilesRecursively(se::State& s) {
    auto* files = static_cast<kite::FileUtils*>(s.nativeThisObject());
    SE_PRECONDITION2(files != nullptr, false, "js_engine_FileUtils_listFilesRecursively : Invalid Native Object");
    const auto& args = s.args();
    if (args.size() != 2) {
        SE_REPORT_WRONG_ARGC(args.size(), 2);
        return false;
    }
    std::string directory;
    SE_PRECONDITION2(seval_to_std_string(args[0], &directory), false,
                     "js_engine_FileUtils_listFilesRecursively : Error processing arguments");
    std::vector<std::string> paths;
    // The whole list is gathered natively first, so the script's array is touched only when every
    // path is known.
    files->listFilesRecursively(directory, &paths);
    SE_PRECONDITION2(args[1].isObject() && args[1].toObject()->isArray(), false,
                     "js_engine_FileUtils_listFilesRecursively : 2nd argument should be an Array");
    se::Object* array = args[1].toObject();
    for (uint32_t i = 0; i < paths.size(); ++i) array->setArrayElement(i, se::Value(paths[i]));
    // The length is set explicitly because script may pass an array already in use: with 5 old
    // elements and 3 paths, it cuts off the 2 stale ones. With no paths it empties the array.
    array->setProperty("length", se::Value(static_cast<uint32_t>(paths.size())));
    return true;
}
SE_BIND_FUNC(js_engine_FileUtils_listFilesRecursively)

constexpr auto kLabelRendererMembers =
    kb::membersOf<kb::EngineModule, kite::LabelRenderer>().rows(kb::method("init", "init", &kb::initLabelRenderer));

}  // namespace

// Runs after the generated registration, because most steps extend classes that it installed.
bool registerEngineManualBindings(se::Object* global) {
    se::Value holder;
    se::Object* jsb = kb::namespaceObject(global, "jsb", &holder);
    // Without a `jsb` object there is nothing to extend, and the callback still reports success.
    if (jsb == nullptr) return true;
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    registerPlistParserManualBindings(jsb);
    // Cleared after a step so that an exception left pending by it does not carry over into the
    // next one.
    engine->clearException();
    register_sys_localStorage(global);
    engine->clearException();
    register_device(jsb);
    engine->clearException();
    kb::registerCanvasManualBindings();
    engine->clearException();
    // The prototype kept for FileUtils is null when that class was not registered; the function is
    // then left out and the remaining steps still run.
    if (se::Object* proto = kb::KeptClass<kite::FileUtils>::proto) {
        proto->defineFunction("listFilesRecursively", _SE(js_engine_FileUtils_listFilesRecursively));
    }
    registerScriptErrorHandler(jsb);
    engine->clearException();
    kb::addMembers<kLabelRendererMembers>();
    kb::publishLabelBlockFields(global);
    engine->clearException();
    return true;
}
