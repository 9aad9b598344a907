/*
 * Makes the running application's GL view, with a clear background, the controller's view, or
 * keeps the base class's view when there is none yet.
 */
#include "app/RootViewController.h"

#include "platform/Application.h"
#include "platform/KiteEAGLView.h"

void RootViewController::loadView() {
    kite::Application* application = kite::Application::getInstance();
    if (application == nullptr || !application->getView()) {
        ViewController::loadView();
        return;
    }
    std::shared_ptr<kite::KiteEAGLView> view = application->getView();
    setView(view);
    view->setBackgroundColor(kite::host::Color{0.0, 0.0, 0.0, 0.0});
    view->setOpaque(false);
}
