#pragma once

#include <string>

namespace kite {
namespace host {

// The platform's UUIDs: random (version 4), in their upper-case text form.
class Uuid {
public:
    static std::string make();
};

}  // namespace host
}  // namespace kite
