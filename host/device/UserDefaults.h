#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kite {
namespace host {

// The standard user defaults: small values by key. "AppleLanguages" holds the user's
// preferred languages, most preferred first; it is the system's, never stored. The
// application's own values are kept in a property list once a storage file is set, so
// they outlive the process, as on the device. Any thread: the platform's defaults are
// thread-safe, and the SDK reads them from its request queue.
class UserDefaults {
public:
    static constexpr const char* kLanguagesKey = "AppleLanguages";

    static UserDefaults& getStandard();

    // Value() when the key is not set.
    Value getValue(const std::string& key) const;
    void setValue(const std::string& key, const Value& value);
    void removeValue(const std::string& key);

    // The texts of an array value; empty when the key is missing or holds something else.
    std::vector<std::string> getStringArray(const std::string& key) const;
    void setStringArray(const std::string& key, const std::vector<std::string>& texts);

    // Loads the stored values from the file (when it exists) and writes every later change
    // to it. The folder must exist.
    void setStoragePath(const std::string& path);
    const std::string& getStoragePath() const { return _storagePath; }
    // Drops the application's values from memory (not from the file), as a new process
    // starts before it reads its storage file.
    void forgetValues();

    // The languages of a POSIX locale name ("en_US.UTF-8" gives "en-US"); "en" when none.
    static std::string languageFromLocale(const char* locale);

private:
    UserDefaults();
    void save() const;

    mutable std::recursive_mutex _mutex;
    ValueMap _values;
    std::string _storagePath;
};

}  // namespace host
}  // namespace kite
