#pragma once

#include <map>
#include <string>

namespace kite {
namespace host {

// The application bundle: the folder its resources live in and its information
// entries ("CFBundleShortVersionString", ...).
class Bundle {
public:
    static constexpr const char* kShortVersionKey = "CFBundleShortVersionString";

    static Bundle& getMain();

    // Without a trailing "/".
    const std::string& getResourcePath() const { return _resourcePath; }
    void setResourcePath(const std::string& path);

    // Empty when the entry is not set.
    std::string getInfoValue(const std::string& key) const;
    void setInfoValue(const std::string& key, const std::string& value) { _info[key] = value; }

private:
    Bundle();

    std::string _resourcePath;
    std::map<std::string, std::string> _info;
};

}  // namespace host
}  // namespace kite
