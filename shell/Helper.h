#pragma once

#include <optional>
#include <string>

#include "foundation/Value.h"

// What every class of the shell shares: the answer to script, the JSON conversions, MD5
// texts, the crash reporter's start and the application version. Script reaches the
// class methods through the reflection bridge; the shell calls them directly.
class Helper {
public:
    static constexpr const char* kClassName = "Helper";

    // Enters the class and its script-callable selectors in the class runtime.
    static void registerClass();

    // Calls the global script function with the JSON text as its argument, or with none
    // when there is no text. Main thread only: the engine runs script nowhere else.
    static void doCallback(const std::string& function, const std::optional<std::string>& json);
    // The parsed value (maps for objects), or none when the text is missing or not JSON.
    static std::optional<kite::Value> jsonStrToDict(const std::optional<std::string>& text);
    // Indented JSON, one member per line; "{}" for a value that is no map or vector.
    static std::string dictToJsonStr(const kite::Value& dictionary);
    // Keys "0", "1", ... for the elements; none for no array.
    static std::optional<kite::ValueMap> arrayToDict(const kite::ValueVector* array);
    // 32 lower-case hexadecimal digits of the file's MD5; "" when it cannot be read.
    static std::string md5(const std::string& path);
    // The same of the bytes; none for no bytes.
    static std::optional<std::string> getMd5(const std::optional<std::string>& bytes);
    static void initCrashReporter(const std::string& appId, bool debug);
    // The bundle's "CFBundleShortVersionString"; none when it is not set.
    static std::optional<std::string> getAppVersion();
};
