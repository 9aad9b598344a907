#pragma once

#include <string>

#include "foundation/Value.h"

namespace kite {
namespace sdk {

// The information dictionary that accompanies the SDK's events to the game's delegate.
class QuilaneSDKEventManager {
public:
    // Empty for an empty name; members without a value are left out.
    static ValueMap Ql_infoWithEventName(const std::string& eventName);
};

}  // namespace sdk
}  // namespace kite
