// `ParticleSimulator` on the `middleware` object: the emitter's properties as fields, its
// setters, the frame step and the two callbacks.
#include "bindings/middleware/auto/jsb_kite_particle_auto.h"

#include "bindings/core/ClassBinding.h"
#include "bindings/middleware/manual/ScriptSimulatorCallback.h"
#include "particle/ParticleSimulator.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/NodeProxy.h"

#include <vector>

namespace {

namespace kb = kite::bindings;
using kite::ParticleSimulator;

constexpr kite::bindings::SourceFile kParticleSource = kite::bindings::sourceFile("kite/scripting/js-bindings/auto/jsb_kite_particle_auto.cpp");

// Compile-time settings that the binding templates read for this class. The name puts it on the
// same `middleware` object that other modules add their classes to.
struct ParticleModule {
    static constexpr const char* name = "middleware";
    static constexpr const char* prefix = "js_kite_particle_";
    static constexpr const kite::bindings::SourceFile* source = &kParticleSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr const kb::AccessorWording* accessors = &kb::kFieldAccessors;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

// The member pointer is a template argument, so each field gets a plain function of its own whose
// address kb::property can take. readField<&ParticleSimulator::life> is the getter for `life`.
template <auto Field>
auto readField(ParticleSimulator* simulator) {
    // The auto return type drops references, so script receives a copy of the field's current
    // value.
    return simulator->*Field;
}

// The value's type is worked out from the field: the member access on declval yields a reference
// type, and decay_t strips it to the bare field type. A field whose type changes needs no edit
// here.
template <auto Field>
void writeField(ParticleSimulator* simulator, std::decay_t<decltype(std::declval<ParticleSimulator>().*Field)> value) {
    // A plain store: no setter of the simulator runs, so a new value takes effect when the
    // simulator next reads the field.
    simulator->*Field = value;
}

// A property over the simulator's field of the same name.
template <auto Field>
constexpr auto field(const char* name, int line = __builtin_LINE()) {
    // The name is passed twice, as the script name and as the operation name. The default argument
    // is evaluated where field() is called, so each row passes on its own line number and not the
    // one of this helper.
    return kb::property(name, name, &readField<Field>, &writeField<Field>, line);
}

// Argument converter named by the updateUVs row in place of the default one. Returning false marks
// the argument as not convertible.
struct AsFloatArray {
    static bool from(const se::Value& v, std::vector<float>* out) { return seval_to_std_vector_float(v, out); }
};

// Read as its low 32 bits, written as a 64-bit integer kept as it is.
uint32_t totalParticles(ParticleSimulator* simulator) { return static_cast<uint32_t>(simulator->totalParticles); }
// The cast keeps negative input as its 64-bit pattern: -1 is stored as 18446744073709551615, and
// totalParticles() reads it back as 4294967295.
void setTotalParticles(ParticleSimulator* simulator, long total) {
    simulator->totalParticles = static_cast<uint64_t>(total);
}

// This wrapper and the next two fix the parameter list that script's call is converted to. For
// render that is a single float.
void render(ParticleSimulator* simulator, float dt) { simulator->render(dt); }
void emitParticle(ParticleSimulator* simulator, kite::Vec3 pos) { simulator->emitParticle(pos); }
// The converted list belongs to this call and is destroyed when it returns, so the simulator must
// not keep a reference to it.
void updateUVs(ParticleSimulator* simulator, std::vector<float> uvs) { simulator->updateUVs(uvs); }

// One row for each name script can use. Most properties go straight to the field through field<>,
// so the member pointer and the string in a row must name the same field. totalParticles has its
// own pair of functions because its script type differs from the stored 64-bit one. Methods given
// by member pointer are called on the simulator directly, while render, emitParticle, updateUVs
// and the two callback setters go through free functions that take the simulator first.
constexpr auto kParticleSimulator =
    kb::bindClass<ParticleModule, ParticleSimulator>("ParticleSimulator", kb::constructor<>, kb::finalizer)
        .rows(field<&ParticleSimulator::positionType>("positionType"),
              field<&ParticleSimulator::emissionRate>("emissionRate"),
              kb::property("totalParticles", "totalParticles", &totalParticles, &setTotalParticles),
              field<&ParticleSimulator::duration>("duration"),
              field<&ParticleSimulator::emitterMode>("emitterMode"),
              field<&ParticleSimulator::life>("life"),
              field<&ParticleSimulator::lifeVar>("lifeVar"),
              field<&ParticleSimulator::startSize>("startSize"),
              field<&ParticleSimulator::startSizeVar>("startSizeVar"),
              field<&ParticleSimulator::endSize>("endSize"),
              field<&ParticleSimulator::endSizeVar>("endSizeVar"),
              field<&ParticleSimulator::startSpin>("startSpin"),
              field<&ParticleSimulator::startSpinVar>("startSpinVar"),
              field<&ParticleSimulator::endSpin>("endSpin"),
              field<&ParticleSimulator::endSpinVar>("endSpinVar"),
              field<&ParticleSimulator::angle>("angle"),
              field<&ParticleSimulator::angleVar>("angleVar"),
              field<&ParticleSimulator::speed>("speed"),
              field<&ParticleSimulator::speedVar>("speedVar"),
              field<&ParticleSimulator::radialAccel>("radialAccel"),
              field<&ParticleSimulator::radialAccelVar>("radialAccelVar"),
              field<&ParticleSimulator::tangentialAccel>("tangentialAccel"),
              field<&ParticleSimulator::tangentialAccelVar>("tangentialAccelVar"),
              field<&ParticleSimulator::rotationIsDir>("rotationIsDir"),
              field<&ParticleSimulator::startRadius>("startRadius"),
              field<&ParticleSimulator::startRadiusVar>("startRadiusVar"),
              field<&ParticleSimulator::endRadius>("endRadius"),
              field<&ParticleSimulator::endRadiusVar>("endRadiusVar"),
              field<&ParticleSimulator::rotatePerS>("rotatePerS"),
              field<&ParticleSimulator::rotatePerSVar>("rotatePerSVar"),
              field<&ParticleSimulator::aspectRatio>("aspectRatio"),
              kb::method("setGravity", &ParticleSimulator::setGravity),
              kb::method("render", "render", &render),
              kb::method("setSourcePos", &ParticleSimulator::setSourcePos),
              kb::method("onEnable", &ParticleSimulator::onEnable),
              kb::method("setEffect", &ParticleSimulator::setEffect),
              kb::method("setPosVar", &ParticleSimulator::setPosVar),
              kb::method("setEndColorVar", &ParticleSimulator::setEndColorVar),
              kb::method("getParticleCount", &ParticleSimulator::getParticleCount),
              kb::method("setStartColorVar", &ParticleSimulator::setStartColorVar),
              kb::method("emitParticle", "emitParticle", &emitParticle),
              kb::method("stop", &ParticleSimulator::stop),
              kb::method("update", &ParticleSimulator::update),
              kb::method("active", &ParticleSimulator::active),
              kb::method("updateUVs", "updateUVs", &updateUVs).args<AsFloatArray>(),
              kb::method("setStartColor", &ParticleSimulator::setStartColor),
              kb::method("reset", &ParticleSimulator::reset),
              kb::method("onDisable", &ParticleSimulator::onDisable),
              kb::method("bindNodeProxy", &ParticleSimulator::bindNodeProxy),
              kb::method("setEndColor", &ParticleSimulator::setEndColor),
              kb::method("setFinishedCallback", "setFinishedCallback", &kb::setFinishedCallbackFromScript),
              kb::method("setStopCallback", "setStopCallback", &kb::setStopCallbackFromScript),
              kb::scriptCtor());

}  // namespace

// Registers the single class table under the module's namespace. The table is a template argument,
// which is why it has to be constexpr.
bool registerParticleModule(se::Object* global) {
    return kb::registerModule<ParticleModule, kParticleSimulator>(global);
}
