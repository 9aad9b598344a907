#pragma once

#include <sstream>
#include <string>

#include "host/ui/Geometry.h"

namespace kite {
namespace sdk {

// "x,y,w,h", so that a wrong frame shows whole in a failed expectation.
inline std::string frameText(const host::Rect& frame) {
    std::ostringstream text;
    text << frame.origin.x << "," << frame.origin.y << "," << frame.size.width << "," << frame.size.height;
    return text.str();
}

}  // namespace sdk
}  // namespace kite
