/*
 * Gives script and the other shell classes their common conversions, digests and calls into the
 * script engine. The selector functions in the unnamed namespace translate between the class
 * runtime's values, which can be nil, and std::optional, so the public methods need no
 * RuntimeValue. registerClass binds those adapters under their selector names, while native code
 * calls the public methods directly.
 */
#include "shell/Helper.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdio>

#include "foundation/files/FileReader.h"
#include "host/app/Bundle.h"
#include "host/crypto/Digest.h"
#include "host/runtime/ClassRegistry.h"
#include "publisher-sdk/util/QLJson.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "shell/services/CrashReporter.h"

using kite::host::RuntimeValue;

namespace {

std::string hexOf(const kite::host::Digest::Md5& digest) {
    std::string text;
    // Room for two digits and the null that snprintf adds. The zero padding keeps two characters
    // per byte: 10 gives "0a", not "a".
    char pair[3];
    for (uint8_t byte : digest) {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        text += pair;
    }
    return text;
}

std::optional<std::string> textOf(const RuntimeValue& value) {
    // Nil is tested before the conversion so that an absent argument stays distinct from an empty
    // string.
    if (value.isNil()) return std::nullopt;
    return value.toString();
}

RuntimeValue optionalText(const std::optional<std::string>& text) {
    return text.has_value() ? RuntimeValue(*text) : RuntimeValue();
}

void doCallbackSelector(std::string function, RuntimeValue json) { Helper::doCallback(function, textOf(json)); }
std::string md5Selector(std::string path) { return Helper::md5(path); }
RuntimeValue getMd5Selector(RuntimeValue bytes) { return optionalText(Helper::getMd5(textOf(bytes))); }
void initCrashReporterSelector(std::string appId, bool debug) { Helper::initCrashReporter(appId, debug); }
RuntimeValue getAppVersionSelector() { return optionalText(Helper::getAppVersion()); }

}  // namespace

void Helper::registerClass() {
    kite::host::ClassRegistry::getInstance()
        .registerClass(kClassName)
        .addClassMethod("doCallback:ret:", &doCallbackSelector)
        .addClassMethod("md5:", &md5Selector)
        .addClassMethod("getMd5:", &getMd5Selector)
        .addClassMethod("initCrashReporter:debug:", &initCrashReporterSelector)
        .addClassMethod("getAppVersion", &getAppVersionSelector);
}

void Helper::doCallback(const std::string& function, const std::optional<std::string>& json) {
    // The JSON is pasted in as source text, so the script function receives a ready value and not
    // a string to parse: "done" with {"code":0} becomes done({"code":0}); and without text it
    // becomes done();
    const std::string script = function + "(" + json.value_or("") + ");";
    se::ScriptEngine::getInstance()->evalString(script.c_str(), -1, nullptr, nullptr);
}

std::optional<kite::Value> Helper::jsonStrToDict(const std::optional<std::string>& text) {
    if (!text.has_value()) return std::nullopt;
    return kite::sdk::QLJson::parse(*text);
}

std::string Helper::dictToJsonStr(const kite::Value& dictionary) {
    const kite::Value::Type type = dictionary.getType();
    if (type != kite::Value::Type::MAP && type != kite::Value::Type::VECTOR) return "{}";
    // QLJson writes the compact form only, so the text is parsed once more and PrettyWriter lays
    // it out from that document.
    rapidjson::Document document;
    const std::string compact = kite::sdk::QLJson::write(dictionary);
    document.Parse(compact.c_str(), compact.size());
    if (document.HasParseError()) return "{}";
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::optional<kite::ValueMap> Helper::arrayToDict(const kite::ValueVector* array) {
    if (array == nullptr) return std::nullopt;
    kite::ValueMap dictionary;
    // An empty array ends as an empty map, which callers can tell from the none that a null
    // pointer gives.
    for (size_t i = 0; i < array->size(); ++i) dictionary[std::to_string(i)] = (*array)[i];
    return dictionary;
}

std::string Helper::md5(const std::string& path) {
    std::string contents;
    std::string error;
    // Leaving before the hash keeps an unreadable file apart from an empty one, whose digest still
    // has 32 digits.
    if (!kite::FileReader::read(path, contents, error)) return "";
    return hexOf(kite::host::Digest::md5(contents));
}

std::optional<std::string> Helper::getMd5(const std::optional<std::string>& bytes) {
    if (!bytes.has_value()) return std::nullopt;
    return hexOf(kite::host::Digest::md5(*bytes));
}

// The debug flag is the game's wish only: the reporter has no debug mode.
void Helper::initCrashReporter(const std::string& appId, bool) { kite::shell::CrashReporter::getShared().start(appId); }

std::optional<std::string> Helper::getAppVersion() {
    const std::string version = kite::host::Bundle::getMain().getInfoValue(kite::host::Bundle::kShortVersionKey);
    // A version that reads as empty counts as not set.
    if (version.empty()) return std::nullopt;
    return version;
}
