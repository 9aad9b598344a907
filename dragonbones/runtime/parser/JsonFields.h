#pragma once

#include <string>

#include <rapidjson/document.h>

namespace dragonBones {

// Typed reads of JSON members that remember the first thing wrong with the file, so a
// reader can go on without checks at every step and report one line at the end.
class JsonFields {
public:
    bool failed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }
    void fail(const std::string& message);

    bool has(const rapidjson::Value& object, const char* key) const;
    float number(const rapidjson::Value& object, const char* key, float fallback);
    // For values derived from before they are stored, so only the result is rounded.
    double precise(const rapidjson::Value& object, const char* key, double fallback);
    int integer(const rapidjson::Value& object, const char* key, int fallback);
    bool boolean(const rapidjson::Value& object, const char* key, bool fallback);
    std::string text(const rapidjson::Value& object, const char* key, const std::string& fallback = "");
    // Null when missing; a member of another type fails.
    const rapidjson::Value* array(const rapidjson::Value& object, const char* key);
    const rapidjson::Value* object(const rapidjson::Value& object, const char* key);
    // Element reads of an array already known to be one.
    float numberAt(const rapidjson::Value& array, rapidjson::SizeType index);
    int integerAt(const rapidjson::Value& array, rapidjson::SizeType index);

private:
    const rapidjson::Value* member(const rapidjson::Value& object, const char* key) const;
    std::string _error;
};

}  // namespace dragonBones
