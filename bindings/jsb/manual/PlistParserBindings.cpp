/*
 * Connects script's PlistParser to the native property list reader. getInstance hands out the
 * script object paired with the delegator's parser, and parse sends a text through the delegator,
 * which answers in JSON, and lets the engine's JSON reader build the result. Both go through the
 * one __JSPlistDelegator of the process.
 */
#include "bindings/jsb/manual/PlistParserBindings.h"

#include <algorithm>
#include <string>

#include "bindings/core/KeptClass.h"
#include "bindings/core/NativeObjects.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/jsb/manual/JSPlistDelegator.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "scripting/jswrapper/SeApi.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kEngineManualSource.path;

namespace kb = kite::bindings;

namespace {

// The same object for the whole machine: rooted for good when made.
bool js_PlistParser_getInstance(se::State& s) {
    __JSPlistDelegator* delegator = __JSPlistDelegator::getInstance();
    if (delegator == nullptr) return true;
    return kb::nativeToScriptObject(delegator->parser(), kb::KeptClass<kite::SAXParser>::cls, &s.rval(),
                                    kb::Pairing::Root);
}
SE_BIND_FUNC(js_PlistParser_getInstance)

bool js_PlistParser_parse(se::State& s) {
    const auto& args = s.args();
    if (args.size() != 1) {
        SE_REPORT_ERROR("js_PlistParser_parse : wrong number of arguments: %d, was expecting %d",
                        static_cast<int>(args.size()), 1);
        return false;
    }
    std::string text;
    SE_PRECONDITION2(seval_to_std_string(args[0], &text), false, "Error processing arguments");
    __JSPlistDelegator* delegator = __JSPlistDelegator::getInstance();
    std::string json = delegator != nullptr ? delegator->plistToJsonText(text) : std::string();
    // JSON forbids a raw line feed inside a string but allows a space, and between tokens the two
    // mean the same.
    std::replace(json.begin(), json.end(), '\n', ' ');
    se::Object* parsed = json.empty() ? nullptr : se::Object::createJSONObject(json);
    if (parsed == nullptr) {
        s.rval().setNull();
        return true;
    }
    s.rval().setObject(parsed);
    // Gives back the reference from creation, once the return value has the object.
    parsed->decRef();
    return true;
}
SE_BIND_FUNC(js_PlistParser_parse)

}  // namespace

void registerPlistParserManualBindings(se::Object* jsb) {
    se::Value constructor;
    // Each half is skipped when its target is absent, so the class must be registered first for
    // script to get both functions.
    if (jsb->getProperty("PlistParser", &constructor) && constructor.isObject()) {
        constructor.toObject()->defineFunction("getInstance", _SE(js_PlistParser_getInstance));
    }
    se::Object* proto = kb::KeptClass<kite::SAXParser>::proto;
    if (proto != nullptr) proto->defineFunction("parse", _SE(js_PlistParser_parse));
}
