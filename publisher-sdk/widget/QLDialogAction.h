#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/ui/Geometry.h"

namespace kite {
namespace sdk {

class QLDialogBox;

// One button of a dialog box: its title, what a tap does, and whether the box goes away after.
class QLDialogAction {
public:
    using Handle = std::function<void(QLDialogBox&)>;

    static std::shared_ptr<QLDialogAction> initWithTitle(const std::string& title, Handle handle);

    std::string title;
    Handle handle;
    bool isHideBox = true;
    // The button's background; without one it gets the horizontal red gradient.
    std::optional<host::Color> btnColor;
};

}  // namespace sdk
}  // namespace kite
