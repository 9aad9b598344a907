/*
 * The frame is the main screen's bounds, read once at construction; black at 0.3 alpha keeps the
 * content behind visible.
 */
#include "publisher-sdk/widget/QLTransluctView.h"

#include "host/device/Screen.h"

namespace kite {
namespace sdk {

QLTransluctView::QLTransluctView() : View(host::Screen::getMain().getBounds()) {
    setBackgroundColor(host::Color{0.0, 0.0, 0.0, 0.3});
}

void QLTransluctView::touchesBegan(const TouchSet&) { endEditing(true); }

}  // namespace sdk
}  // namespace kite
