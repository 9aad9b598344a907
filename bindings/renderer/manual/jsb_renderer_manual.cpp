// The hand-written `renderer` members: the render-stage registry's script entry points
// and the methods added to the generated classes' prototypes, in registration order.
#include "bindings/renderer/manual/jsb_renderer_manual.h"

#include <string>
#include <vector>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/renderer/manual/RendererManualMethods.h"
#include "renderer/core/Camera.h"
#include "renderer/core/Config.h"
#include "renderer/core/Effect.h"
#include "renderer/core/EffectBase.h"
#include "renderer/core/Light.h"
#include "renderer/core/View.h"
#include "bindings/renderer/manual/RendererModule.h"
#include "scripting/jswrapper/SeApi.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kRendererManualSource.path;

namespace {

namespace kb = kite::bindings;
using kite::renderer::Config;

// A stage name is any value's text: renderer.addStage(5) registers "5".
bool stageNameArgument(se::State& s, std::string* name) {
    const se::ValueArray& args = s.args();
    if (args.size() != 1) {
        SE_REPORT_WRONG_ARGC(args.size(), 1);
        return false;
    }
    // The conversion's result is not consulted, so a wrong argument count is the one failure this
    // helper reports.
    seval_to_std_string(args[0], name);
    return true;
}

bool js_renderer_addStage(se::State& s) {
    std::string name;
    if (!stageNameArgument(s, &name)) return false;
    Config::addStage(name);
    return true;
}
SE_BIND_FUNC(js_renderer_addStage)

bool js_renderer_Config_addStage(se::State& s) {
    // Ends in the same Config registry as the namespace's own addStage, so it makes no difference
    // to the registry which of the two script uses.
    std::string name;
    if (!stageNameArgument(s, &name)) return false;
    Config::addStage(name);
    return true;
}
SE_BIND_FUNC(js_renderer_Config_addStage)

bool js_renderer_getStageID(se::State& s) {
    std::string name;
    if (!stageNameArgument(s, &name)) return false;
    int32_to_seval(Config::getStageID(name), &s.rval());
    return true;
}
SE_BIND_FUNC(js_renderer_getStageID)

bool js_renderer_getStageIDs(se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.size() != 1) {
        SE_REPORT_WRONG_ARGC(args.size(), 1);
        return false;
    }
    std::vector<std::string> names;
    // A list that cannot be converted is refused before the lookup, and the return value stays
    // unset.
    SE_PRECONDITION2(seval_to_std_vector_string(args[0], &names), false, "Convert arg0 failed!");
    // Handed over as unsigned, unlike the single id from stageID: the bits 0x80000000 reach script
    // as 2147483648, not as a negative number.
    uint32_to_seval(static_cast<uint32_t>(Config::getStageIDs(names)), &s.rval());
    return true;
}
SE_BIND_FUNC(js_renderer_getStageIDs)

// "Config" only carries the static addStage; `new Config()` gives a plain object.
void defineConfigClass(se::Object* ns) {
    se::Class* cls = se::Class::create("Config", ns, nullptr, nullptr);
    // Without the class only Config.addStage is lost; the caller goes on with the namespace
    // functions and the prototypes.
    if (cls == nullptr) return;
    cls->defineStaticFunction("addStage", _SE(js_renderer_Config_addStage));
    cls->install();
    se::ClassRegistry::registerClass<Config>(cls);
    // Drops an exception left pending by the class setup, so that it does not surface in a later,
    // unrelated script call.
    se::ScriptEngine::getInstance()->clearException();
}

template <typename T>
se::Object* keptProto() {
    // Read when called, not at start-up, so it yields the prototype only once the generated class
    // has been registered.
    return kb::KeptClass<T>::proto;
}

}  // namespace

bool registerRendererManualBindings(se::Object* global) {
    using namespace kite::renderer;
    // Declared at function scope so that it outlives every use of ns, the raw pointer obtained
    // with it.
    se::Value holder;
    se::Object* ns = kb::namespaceObject(global, "renderer", &holder);
    if (ns == nullptr) return true;
    defineConfigClass(ns);
    // Effect's prototype is extended in two steps, here and by defineEffectInit further down, with
    // the namespace functions in between.
    kb::defineEffectSelf(keptProto<Effect>());
    kb::defineLightMethods(keptProto<Light>());
    kb::defineViewMethods(keptProto<View>());
    ns->defineFunction("addStage", _SE(js_renderer_addStage));
    ns->defineFunction("stageIDs", _SE(js_renderer_getStageIDs));
    ns->defineFunction("stageID", _SE(js_renderer_getStageID));
    kb::defineCameraMethods(keptProto<Camera>());
    kb::defineEffectInit(keptProto<Effect>());
    kb::defineEffectBaseSetProperty(keptProto<EffectBase>());
    return true;
}
