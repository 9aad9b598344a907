#pragma once

#include <memory>
#include <string>

#include "publisher-sdk/widget/QLProgressHUD.h"

namespace kite {
namespace sdk {

// The SDK's message overlays: a short message that lets touches through and goes away
// after 2 seconds, and an activity overlay that holds touches until it is hidden. A null
// view means the key window.
class QLProgressHUDCategory {
public:
    static constexpr double kMessageSeconds = 2.0;

    static std::shared_ptr<QLProgressHUD> show(const std::string& message, const std::string& icon, host::View* view);
    static void showMessage(const std::string& message, host::View* view = nullptr);
    static void showError(const std::string& message, host::View* view = nullptr);
    static void showSuccess(const std::string& message, host::View* view = nullptr);
    static std::shared_ptr<QLProgressHUD> showActivityMessage(const std::string& message, host::View* view = nullptr);
    static void hideHUDForView(host::View* view);
    static void hideHUD() { hideHUDForView(nullptr); }

private:
    static host::View* orKeyWindow(host::View* view);
};

}  // namespace sdk
}  // namespace kite
