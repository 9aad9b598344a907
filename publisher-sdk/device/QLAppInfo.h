#pragma once

#include <string>

namespace kite {
namespace sdk {

// The main bundle's name, version and build; the empty string when the entry is missing.
class QLAppInfo {
public:
    static std::string appName();
    static std::string appVersion();
    static std::string appBuild();
};

}  // namespace sdk
}  // namespace kite
