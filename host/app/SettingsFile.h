#pragma once

#include <memory>
#include <map>
#include <string>
#include <vector>

namespace rapidjson {
template <typename Encoding, typename Allocator>
class GenericValue;
}

namespace kite {
namespace host {

// A JSON settings file of the game folder (an object of named values). Every value asked
// for has a default: a missing or malformed file, or a value of the wrong type, gives one
// log line naming the file and the key, and the default.
class SettingsFile {
public:
    // Reads the file at once; a missing file is logged once here.
    explicit SettingsFile(std::string path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::string& getPath() const { return _path; }
    bool isLoaded() const { return _loaded; }
    bool has(const std::string& key) const;

    std::string getString(const std::string& key, const std::string& fallback) const;
    long long getInteger(const std::string& key, long long fallback) const;
    bool getBool(const std::string& key, bool fallback) const;
    // A member of an object value: "carrier" / "mcc".
    std::string getNestedString(const std::string& key, const std::string& member, const std::string& fallback) const;
    bool getNestedBool(const std::string& key, const std::string& member, bool fallback) const;
    // The objects of an array member, each as its text members: "store" / "products".
    std::vector<std::map<std::string, std::string>> getNestedObjects(const std::string& key,
                                                                     const std::string& member) const;

private:
    struct Document;
    void logWrongType(const std::string& key, const char* expected) const;

    std::string _path;
    std::unique_ptr<Document> _document;
    bool _loaded = false;
};

}  // namespace host
}  // namespace kite
