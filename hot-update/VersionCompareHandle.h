#pragma once

#include <functional>
#include <string>

namespace kite {
namespace extension {

// A game's own version order: negative, zero or positive as a is older, equal or newer than b.
using VersionCompareHandle = std::function<int(const std::string& versionA, const std::string& versionB)>;

}  // namespace extension
}  // namespace kite
