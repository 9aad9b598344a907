#pragma once

#include <memory>
#include <vector>

#include "host/ui/Image.h"

namespace kite {
namespace sdk {

// Images the SDK draws itself: plain colours and horizontal gradients.
class QLViewTool {
public:
    // The rect's size at scale 1, not opaque; clipped to a rounded rectangle when radius > 0.
    static std::shared_ptr<host::Image> imageWithColor(const host::Color& color, const host::Rect& rect, int radius);
    // Opaque, scale 1: the colours from (0, 0) to (width, 0), held before and after.
    static std::shared_ptr<host::Image> createGradientImageWithRect(const host::Rect& rect,
                                                                   const std::vector<host::Color>& colors);
};

}  // namespace sdk
}  // namespace kite
