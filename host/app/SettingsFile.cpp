/*
 * Loads one JSON file in the constructor, then answers typed questions about its top-level members
 * and those one level down. Each getter goes through has, which stays false unless a whole JSON
 * object was parsed, so a missing or broken file yields the caller's fallback or an empty list.
 * The getters for single values also log a value of the wrong type before they fall back.
 */
#include "host/app/SettingsFile.h"

#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "foundation/files/FileReader.h"
#include "host/app/SystemLog.h"

namespace kite {
namespace host {

struct SettingsFile::Document {
    rapidjson::Document json;
};

SettingsFile::SettingsFile(std::string path) : _path(std::move(path)), _document(new Document) {
    std::string content;
    std::string error;
    if (!FileReader::read(_path, content, error)) {
        // A file that is not there is an ordinary case and stays quiet; one that exists but cannot
        // be read is logged.
        if (!FileReader::isMissing(_path)) systemLog("%s, every setting takes its default", error.c_str());
        return;
    }
    _document->json.Parse(content.c_str(), content.size());
    // Valid JSON is not enough: a file holding [1] parses, but it has no members to look up, so
    // _loaded stays false.
    if (_document->json.HasParseError() || !_document->json.IsObject()) {
        systemLog("%s: not a JSON object, every setting takes its default", _path.c_str());
        return;
    }
    _loaded = true;
}

// Document is complete at this point, which deleting one requires.
SettingsFile::~SettingsFile() = default;

// _loaded is tested first because HasMember may be called only on a JSON object. A member set to
// null counts as present, so getString would log its type.
bool SettingsFile::has(const std::string& key) const { return _loaded && _document->json.HasMember(key.c_str()); }

void SettingsFile::logWrongType(const std::string& key, const char* expected) const {
    systemLog("%s: \"%s\" is not %s; using its default", _path.c_str(), key.c_str(), expected);
}

std::string SettingsFile::getString(const std::string& key, const std::string& fallback) const {
    if (!has(key)) return fallback;
    const auto& value = _document->json[key.c_str()];
    if (!value.IsString()) {
        logWrongType(key, "a text");
        return fallback;
    }
    // Built with the length, so a zero character inside the text does not cut it short.
    return std::string(value.GetString(), value.GetStringLength());
}

long long SettingsFile::getInteger(const std::string& key, long long fallback) const {
    if (!has(key)) return fallback;
    const auto& value = _document->json[key.c_str()];
    // Passes whole numbers that fit a signed 64-bit integer: 216 is taken, while 216.0 and "216"
    // fall back.
    if (!value.IsInt64()) {
        logWrongType(key, "a whole number");
        return fallback;
    }
    return value.GetInt64();
}

bool SettingsFile::getBool(const std::string& key, bool fallback) const {
    if (!has(key)) return fallback;
    const auto& value = _document->json[key.c_str()];
    if (!value.IsBool()) {
        logWrongType(key, "true or false");
        return fallback;
    }
    return value.GetBool();
}

std::string SettingsFile::getNestedString(const std::string& key, const std::string& member,
                                          const std::string& fallback) const {
    if (!has(key)) return fallback;
    const auto& value = _document->json[key.c_str()];
    // Dotted name for the log, such as "carrier.mcc".
    const std::string name = key + "." + member;
    if (!value.IsObject()) {
        logWrongType(key, "an object");
        return fallback;
    }
    if (!value.HasMember(member.c_str())) return fallback;
    if (!value[member.c_str()].IsString()) {
        logWrongType(name, "a text");
        return fallback;
    }
    return value[member.c_str()].GetString();
}

bool SettingsFile::getNestedBool(const std::string& key, const std::string& member, bool fallback) const {
    if (!has(key)) return fallback;
    const auto& value = _document->json[key.c_str()];
    if (!value.IsObject()) {
        logWrongType(key, "an object");
        return fallback;
    }
    // An absent member takes the fallback without a log line, unlike one of the wrong type.
    if (!value.HasMember(member.c_str())) return fallback;
    if (!value[member.c_str()].IsBool()) {
        logWrongType(key + "." + member, "true or false");
        return fallback;
    }
    return value[member.c_str()].GetBool();
}

std::vector<std::map<std::string, std::string>> SettingsFile::getNestedObjects(const std::string& key,
                                                                               const std::string& member) const {
    std::vector<std::map<std::string, std::string>> objects;
    if (!has(key) || !_document->json[key.c_str()].IsObject()) return objects;
    const auto& value = _document->json[key.c_str()];
    if (!value.HasMember(member.c_str())) return objects;
    if (!value[member.c_str()].IsArray()) {
        logWrongType(key + "." + member, "an array");
        return objects;
    }
    for (const auto& entry : value[member.c_str()].GetArray()) {
        // Other entries are passed over, so the result can be shorter than the array and positions
        // need not match.
        if (!entry.IsObject()) continue;
        std::map<std::string, std::string> texts;
        for (const auto& field : entry.GetObject()) {
            // Members that are not texts are left out: {"id": "a", "price": 3} yields only "id",
            // and the caller sees "price" as absent.
            if (field.value.IsString()) texts[field.name.GetString()] = field.value.GetString();
        }
        objects.push_back(std::move(texts));
    }
    return objects;
}

}  // namespace host
}  // namespace kite
