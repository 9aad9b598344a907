/*
 * Wraps the overlay in ready-made calls: short messages that vanish by themselves, and a busy
 * indicator that stays until hidden. The message calls go through show() and differ only in the
 * icon they pass. A null view means the key window, and if there is none either, nothing is shown.
 */
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Window.h"

namespace kite {
namespace sdk {

host::View* QLProgressHUDCategory::orKeyWindow(host::View* view) {
    return view != nullptr ? view : host::Window::getKeyWindow();
}

std::shared_ptr<QLProgressHUD> QLProgressHUDCategory::show(const std::string& message, const std::string& icon,
                                                           host::View* view) {
    host::View* target = orKeyWindow(view);
    if (target == nullptr) return nullptr;
    auto hud = QLProgressHUD::showHUDAddedTo(*target, true);
    // The overlay covers the whole view, so it is kept from taking touches while a message is up.
    hud->setUserInteractionEnabled(false);
    hud->getDetailsLabel().setText(message);
    if (!icon.empty()) {
        // A missing image leaves the custom view empty.
        auto image = host::Image::named("QuillaneSor.bundle/" + icon);
        // Still hidden at this point, as the overlay starts in indeterminate mode; the mode change
        // below reveals it.
        hud->setCustomView(image ? std::make_shared<host::ImageView>(image) : std::make_shared<host::ImageView>());
        hud->setMode(QLProgressHUD::Mode::CustomView);
    } else {
        hud->setMode(QLProgressHUD::Mode::Text);
    }
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimated(true, kMessageSeconds);
    return hud;
}

void QLProgressHUDCategory::showMessage(const std::string& message, host::View* view) { show(message, "", view); }

void QLProgressHUDCategory::showError(const std::string& message, host::View* view) { show(message, "QLError", view); }

void QLProgressHUDCategory::showSuccess(const std::string& message, host::View* view) {
    show(message, "QLSuccess", view);
}

std::shared_ptr<QLProgressHUD> QLProgressHUDCategory::showActivityMessage(const std::string& message,
                                                                          host::View* view) {
    host::View* target = orKeyWindow(view);
    if (target == nullptr) return nullptr;
    auto hud = QLProgressHUD::showHUDAddedTo(*target, true);
    hud->getLabel().setText(message);
    // Already the starting mode, but setting it lays the panel out again with the new text.
    hud->setMode(QLProgressHUD::Mode::Indeterminate);
    hud->setRemoveFromSuperViewOnHide(true);
    return hud;
}

// Pass the same view as when showing, since only that view's direct children are searched.
void QLProgressHUDCategory::hideHUDForView(host::View* view) {
    if (host::View* target = orKeyWindow(view)) QLProgressHUD::hideHUDForView(*target, true);
}

}  // namespace sdk
}  // namespace kite
