#pragma once

#include <memory>

namespace kite {
namespace host {
class ViewController;
}  // namespace host

namespace sdk {

// The view-controller facts the SDK needs to show its pages.
class QLTool {
public:
    // The controller the SDK presents its pages on: the one owning the first subview of the
    // normal-level window (the key window, or the first normal-level window when the key
    // window is an alert or status-bar window), else that window's root view controller.
    // Null when no window is shown.
    static std::shared_ptr<host::ViewController> getCurrentVC();
};

}  // namespace sdk
}  // namespace kite
