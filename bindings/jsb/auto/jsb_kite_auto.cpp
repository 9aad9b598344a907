// The generated classes of the `jsb` object, wrappers named "js_engine_<Class>_<op>".
#include "bindings/jsb/auto/jsb_kite_auto.h"

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "bindings/jsb/manual/LabelRendererArguments.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/NodeProxy.h"
#include "text-and-canvas/label/LabelRenderer.h"

namespace {

namespace kb = kite::bindings;
using kb::EngineModule;
using kite::LabelRenderer;

// The label draws with an effect variant: the batcher tells its batches apart by the
// variant's hash, so any other effect object is refused.
constexpr auto kLabelRenderer =
    kb::bindClass<EngineModule, LabelRenderer>("LabelRenderer", kb::constructor<>, kb::finalizer)
        .rows(kb::method("setEffect", &LabelRenderer::setEffect),
              kb::method("bindNodeProxy", &LabelRenderer::bindNodeProxy),
              kb::method("render", &LabelRenderer::render),
              kb::method("setJsComponent", &LabelRenderer::setJsComponent).args<kb::OptionalScriptObject>(),
              kb::method("getJsComponent", &LabelRenderer::getJsComponent).result<kb::OptionalScriptObject>(),
              kb::scriptCtor());

}  // namespace

bool registerEngineModule(se::Object* global) { return kb::registerModule<EngineModule, kLabelRenderer>(global); }
