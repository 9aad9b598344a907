#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "publisher-sdk/view/QLNetPictureCache.h"

namespace kite {
namespace sdk {

// The button category Tool: image and title arranged around each other, and a button
// image from the network.
class UIButtonTool {
public:
    enum Style : uint32_t { ImageTop = 0, ImageLeft = 1, ImageBottom = 2, ImageRight = 3 };
    using Completion = std::function<void(host::Button&)>;

    static void layoutButtonWithEdgeInsetsStyle(host::Button& button, uint32_t style, double space);
    // The placeholder at once for the state; the picture and then the completion when it came.
    static void loadPicture(const std::shared_ptr<host::Button>& button, const std::string& address,
                            std::shared_ptr<host::Image> placeholder, uint32_t state, Completion completion);
    static QLNetPictureCache& cache();
};

}  // namespace sdk
}  // namespace kite
