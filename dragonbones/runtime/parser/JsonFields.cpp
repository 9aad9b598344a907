/*
 * Reads members and elements out of a parsed rapidjson tree and converts each to a plain C++ type.
 * Member reads share one lookup that treats an absent key, an explicit null and a parent that is
 * no object alike, so the fallback covers all three. A value of the wrong type records an error
 * and still returns something usable, which lets the caller read on and ask failed() later.
 * Nothing here clears a recorded error.
 */
#include "dragonbones/runtime/parser/JsonFields.h"

#include <cmath>
#include <limits>

namespace dragonBones {

// Later errors are often consequences of the first, so they are discarded. failed() tests the text
// itself, so a message must not be empty.
void JsonFields::fail(const std::string& message) {
    if (_error.empty()) {
        _error = message;
    }
}

const rapidjson::Value* JsonFields::member(const rapidjson::Value& object, const char* key) const {
    // FindMember may only be called on an object, so the type is tested first.
    if (!object.IsObject()) {
        return nullptr;
    }
    auto found = object.FindMember(key);
    if (found == object.MemberEnd() || found->value.IsNull()) {
        return nullptr;
    }
    return &found->value;
}

bool JsonFields::has(const rapidjson::Value& object, const char* key) const {
    return member(object, key) != nullptr;
}

double JsonFields::precise(const rapidjson::Value& object, const char* key, double fallback) {
    const rapidjson::Value* value = member(object, key);
    if (!value) {
        return fallback;
    }
    if (!value->IsNumber() || !std::isfinite(value->GetDouble())) {
        fail(std::string("\"") + key + "\" is not a number");
        return fallback;
    }
    return value->GetDouble();
}

float JsonFields::number(const rapidjson::Value& object, const char* key, float fallback) {
    return static_cast<float>(precise(object, key, fallback));
}

int JsonFields::integer(const rapidjson::Value& object, const char* key, int fallback) {
    const rapidjson::Value* value = member(object, key);
    if (!value) {
        return fallback;
    }
    if (!value->IsNumber()) {
        fail(std::string("\"") + key + "\" is not a number");
        return fallback;
    }
    const double number = value->GetDouble();
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. A fraction is accepted and cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(number) || number > std::numeric_limits<int>::max() ||
        number < std::numeric_limits<int>::min()) {
        fail(std::string("\"") + key + "\" is out of range");
        return fallback;
    }
    return static_cast<int>(number);
}

bool JsonFields::boolean(const rapidjson::Value& object, const char* key, bool fallback) {
    const rapidjson::Value* value = member(object, key);
    if (!value) {
        return fallback;
    }
    if (value->IsBool()) {
        return value->GetBool();
    }
    if (value->IsNumber()) {
        return value->GetDouble() != 0.0;
    }
    // Some exporters write flags as text.
    if (value->IsString()) {
        const std::string flag(value->GetString(), value->GetStringLength());
        // Only these exact spellings count; "True" or "yes" falls through to the error below.
        if (flag == "true" || flag == "1") return true;
        if (flag == "false" || flag == "0" || flag.empty()) return false;
    }
    fail(std::string("\"") + key + "\" is not a boolean");
    return fallback;
}

std::string JsonFields::text(const rapidjson::Value& object, const char* key, const std::string& fallback) {
    const rapidjson::Value* value = member(object, key);
    if (!value) {
        return fallback;
    }
    if (!value->IsString()) {
        fail(std::string("\"") + key + "\" is not a string");
        return fallback;
    }
    // Passing the length keeps text that contains a null character whole.
    return std::string(value->GetString(), value->GetStringLength());
}

const rapidjson::Value* JsonFields::array(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    if (value && !value->IsArray()) {
        fail(std::string("\"") + key + "\" is not an array");
        return nullptr;
    }
    return value;
}

const rapidjson::Value* JsonFields::object(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    if (value && !value->IsObject()) {
        fail(std::string("\"") + key + "\" is not an object");
        return nullptr;
    }
    return value;
}

float JsonFields::numberAt(const rapidjson::Value& array, rapidjson::SizeType index) {
    // The index is tested first, since the element reads after it need a valid one.
    if (index >= array.Size() || !array[index].IsNumber() || !std::isfinite(array[index].GetDouble())) {
        fail("an array holds something other than numbers");
        return 0.0f;
    }
    return static_cast<float>(array[index].GetDouble());
}

int JsonFields::integerAt(const rapidjson::Value& array, rapidjson::SizeType index) {
    const float value = numberAt(array, index);
    // True after an error anywhere earlier too, so from then on each call returns 0, even for a
    // good element.
    if (failed()) {
        return 0;
    }
    // A float holds whole numbers exactly up to 16777216, so within this limit the cast below
    // loses nothing. 3.5 is refused, 12 passes.
    if (value != std::floor(value) || std::fabs(value) > 1.0e7f) {
        fail("an array holds something other than whole numbers");
        return 0;
    }
    return static_cast<int>(value);
}

}  // namespace dragonBones
