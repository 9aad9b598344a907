// EffectNative's "self" and "init" and EffectBase's "setProperty".
#include <cstdint>
#include <string>

#include "bindings/core/NativeObjects.h"
#include "bindings/core/RendererConversions.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/renderer/manual/RendererManualMethods.h"
#include "foundation/RefVector.h"
#include "renderer/core/Effect.h"
#include "renderer/core/EffectBase.h"
#include "renderer/core/Technique.h"
#include "bindings/renderer/manual/RendererModule.h"
#include "scripting/jswrapper/SeApi.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kRendererManualSource.path;

namespace {

namespace kb = kite::bindings;
using kite::renderer::Effect;
using kite::renderer::EffectBase;
using kite::renderer::Technique;

// An opaque handle script compares effects by: the same number for the same effect.
bool js_renderer_Effect_self(se::State& s) {
    // The wrapper needs the native Effect behind the script `this`; without one it reports and
    // fails before anything is dereferenced. The arguments are neither counted nor read here.
    Effect* effect = kb::nativeThisAs<Effect>(s);
    SE_PRECONDITION2(effect != nullptr, false, "js_renderer_Effect_self : Invalid Native Object");
    // The address travels as a double, which holds whole numbers exactly up to 2^53, so two live
    // effects at addresses below that give different numbers.
    s.rval().setNumber(static_cast<double>(reinterpret_cast<uintptr_t>(effect)));
    return true;
}
SE_BIND_FUNC(js_renderer_Effect_self)

// Replaces the techniques from a description; a description that does not convert leaves
// the effect as it was.
bool js_renderer_Effect_init(se::State& s) {
    Effect* effect = kb::nativeThisAs<Effect>(s);
    SE_PRECONDITION2(effect != nullptr, false, "js_renderer_Effect_init : Invalid Native Object");
    const se::ValueArray& args = s.args();
    // The exact count is settled before args[0] is indexed, so the read below cannot run past the
    // end of the list.
    if (args.size() != 1) {
        SE_REPORT_WRONG_ARGC(args.size(), 1);
        return false;
    }
    // The description is converted into this local list first, and init runs only once the whole
    // conversion has succeeded. Passing the effect's own data to the conversion instead would lose
    // the guarantee above.
    kite::Vector<Technique> techniques;
    SE_PRECONDITION2(seval_to_EffectAsset(args[0], &techniques), false, "js_renderer_Effect_init : Error processing arguments");
    effect->init(techniques);
    return true;
}
SE_BIND_FUNC(js_renderer_Effect_init)

// setProperty(name, value, passIndex, directly).
bool js_renderer_EffectBase_setProperty(se::State& s) {
    // Unwrapped as EffectBase, not Effect as in the two wrappers above, because the method is
    // defined on the EffectBase prototype.
    EffectBase* effect = kb::nativeThisAs<EffectBase>(s);
    SE_PRECONDITION2(effect != nullptr, false, "js_renderer_EffectBase_setProperty : Invalid Native Object");
    const se::ValueArray& args = s.args();
    if (args.size() != 4) {
        SE_REPORT_WRONG_ARGC(args.size(), 4);
        return false;
    }
    std::string name;
    seval_to_std_string(args[0], &name);
    // The pass index is the only one of the three plain arguments whose failed conversion ends the
    // call; -1 is just the value before conversion.
    int32_t passIndex = -1;
    SE_PRECONDITION2(seval_to_int32(args[2], &passIndex), false, "js_renderer_EffectBase_setProperty : passIdx Error");
    bool directly = false;
    seval_to_boolean(args[3], &directly);
    // args[1] comes last, out of argument order: its conversion receives the effect together with
    // the name, pass index and flag, so those must be ready. No separate setter call follows, and
    // a false result fails the wrapper.
    SE_PRECONDITION2(seval_to_Effect_setProperty(name, args[1], effect, passIndex, directly), false,
                     "js_renderer_EffectBase_setProperty : Error processing arguments");
    return true;
}
SE_BIND_FUNC(js_renderer_EffectBase_setProperty)

}  // namespace

namespace kite {
namespace bindings {

void defineEffectSelf(se::Object* effectProto) {
    if (effectProto != nullptr) effectProto->defineFunction("self", _SE(js_renderer_Effect_self));
}

void defineEffectInit(se::Object* effectProto) {
    if (effectProto != nullptr) effectProto->defineFunction("init", _SE(js_renderer_Effect_init));
}

void defineEffectBaseSetProperty(se::Object* effectBaseProto) {
    if (effectBaseProto != nullptr) {
        effectBaseProto->defineFunction("setProperty", _SE(js_renderer_EffectBase_setProperty));
    }
}

}  // namespace bindings
}  // namespace kite
