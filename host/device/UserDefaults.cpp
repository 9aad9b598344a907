/*
 * Keeps the values in a map under one mutex and, once a storage path is set, rewrites the whole
 * property list after a change to an application value. The language list is derived from the
 * environment's locale at construction and is left out of both loading and saving.
 */
#include "host/device/UserDefaults.h"

#include <cstdlib>

#include "foundation/files/FileUtils.h"

namespace kite {
namespace host {

UserDefaults& UserDefaults::getStandard() {
    // Never destroyed, like the run loop: views and other objects of the application that
    // static destructors or std::exit tear down still use it.
    static UserDefaults* defaults = new UserDefaults();
    return *defaults;
}

UserDefaults::UserDefaults() {
    const char* locale = std::getenv("LC_ALL");
    // An empty LC_ALL counts as unset, so LANG is asked next; languageFromLocale accepts a null
    // result.
    if (locale == nullptr || *locale == '\0') locale = std::getenv("LANG");
    setStringArray(kLanguagesKey, {languageFromLocale(locale)});
}

Value UserDefaults::getValue(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    auto found = _values.find(key);
    return found != _values.end() ? found->second : Value();
}

void UserDefaults::setValue(const std::string& key, const Value& value) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _values[key] = value;
    if (key != kLanguagesKey) save();
}

void UserDefaults::removeValue(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (_values.erase(key) != 0 && key != kLanguagesKey) save();
}

void UserDefaults::setStoragePath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _storagePath = path;
    // Nothing is written here: values set earlier stay in memory unless the file has the same key,
    // and reach the file with the next save.
    if (path.empty() || !FileUtils::getInstance()->isFileExist(path)) return;
    for (auto& entry : FileUtils::getInstance()->getValueMapFromFile(path)) {
        if (entry.first != kLanguagesKey) _values[entry.first] = std::move(entry.second);
    }
}

void UserDefaults::forgetValues() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // Only the constructor derives this list, so it is carried over the clear.
    Value languages = _values[kLanguagesKey];
    _values.clear();
    _values[kLanguagesKey] = languages;
}

// Runs with _mutex held by setValue or removeValue. It edits a copy, so the languages stay in
// memory.
void UserDefaults::save() const {
    if (_storagePath.empty()) return;
    ValueMap stored = _values;
    stored.erase(kLanguagesKey);
    FileUtils::getInstance()->writeValueMapToFile(stored, _storagePath);
}

std::vector<std::string> UserDefaults::getStringArray(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::vector<std::string> texts;
    auto found = _values.find(key);
    if (found == _values.end() || found->second.getType() != Value::Type::VECTOR) return texts;
    for (const Value& entry : found->second.getVector()) {
        if (entry.getType() == Value::Type::STRING) texts.push_back(entry.toString());
    }
    return texts;
}

void UserDefaults::setStringArray(const std::string& key, const std::vector<std::string>& texts) {
    ValueVector entries;
    for (const std::string& text : texts) entries.emplace_back(text);
    setValue(key, Value(entries));
}

std::string UserDefaults::languageFromLocale(const char* locale) {
    std::string name = locale != nullptr ? locale : "";
    // Cuts the encoding and the modifier: "sr_RS@latin" becomes "sr_RS" here and "sr-RS" below.
    // With neither mark, npos keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "en";
    for (char& c : name) {
        if (c == '_') c = '-';
    }
    return name;
}

}  // namespace host
}  // namespace kite
