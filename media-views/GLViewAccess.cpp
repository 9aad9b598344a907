/*
 * Finds the view through an override slot first and the application second, so the scale factor
 * follows whichever is in force.
 */
#include "media-views/GLViewAccess.h"

#include "platform/Application.h"
#include "platform/KiteEAGLView.h"

namespace kite {

namespace {
std::shared_ptr<host::View>& viewOverride() {
    // Built on first use, so an override set during static initialization finds the slot ready.
    static std::shared_ptr<host::View> view;
    return view;
}
}  // namespace

std::shared_ptr<host::View> GLViewAccess::getView() {
    if (viewOverride()) return viewOverride();
    Application* app = Application::getInstance();
    if (app == nullptr) return nullptr;
    return app->getView();
}

double GLViewAccess::getContentScaleFactor() {
    std::shared_ptr<host::View> view = getView();
    return view == nullptr ? 1.0 : view->getContentScaleFactor();
}

void GLViewAccess::setViewOverride(std::shared_ptr<host::View> view) { viewOverride() = std::move(view); }

}  // namespace kite
