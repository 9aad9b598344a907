// The hand-written members of the `jsb` engine classes.
#include "bindings/jsb/manual/jsb_kite_manual.h"

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "bindings/jsb/manual/LabelRendererArguments.h"
#include "text-and-canvas/label/LabelRenderer.h"

namespace {

namespace kb = kite::bindings;

constexpr auto kLabelRendererMembers =
    kb::membersOf<kb::EngineModule, kite::LabelRenderer>().rows(kb::method("init", "init", &kb::initLabelRenderer));

}  // namespace

bool registerEngineManualBindings(se::Object* global) {
    kb::addMembers<kLabelRendererMembers>();
    kb::publishLabelBlockFields(global);
    se::ScriptEngine::getInstance()->clearException();
    return true;
}
