/*
 * Builds the window, the engine's application object and the root view controller at launch, then
 * passes later life-cycle notifications on to the engine and the SDK classes. The file-level app
 * pointer ties the handlers together: launch sets it, termination deletes and clears it, and pause
 * and resume check it first. Going to the background or foreground makes no engine call here and
 * reaches only the publisher SDK and SDKWrapper.
 */
#include "app/AppController.h"

#include <cstdlib>

#include "foundation/BackgroundThreads.h"
#include "host/app/HostApplication.h"
#include "host/device/HostDevice.h"
#include "host/device/Screen.h"
#include "host/runtime/ClassRegistry.h"
#include "platform/KiteEAGLView.h"
#include "platform/MainLoop.h"
#include "renderer/gfx/GLStateCache.h"
#include "app/RootViewController.h"
#include "runtime-src/Classes/AppDelegate.h"
#include "shell/SDKWrapper.h"

using kite::host::HostApplication;

namespace {

kite::Application* app = nullptr;

}  // namespace

void AppController::registerClass() {
    kite::host::ClassRegistry::getInstance().registerClass(kClassName).setInstanceType<AppController>();
}

AppController::AppController() : RuntimeObject(kClassName) {}

AppController::~AppController() = default;

kite::Application* AppController::getApplication() { return app; }

bool AppController::applicationDidFinishLaunchingWithOptions(HostApplication& application,
                                                             const kite::host::RuntimeValue& options) {
    // Goes out before the window and the application object are made, so a service that calls
    // getApplication() during this call still gets null.
    SDKWrapper::getInstance()->application(HostApplication::getSharedValue(), options);

    const kite::host::Screen& screen = kite::host::Screen::getMain();
    const float scale = static_cast<float>(screen.getScale());
    const kite::host::Rect bounds = screen.getBounds();
    _window = std::make_shared<kite::host::Window>(bounds);

    // Bounds are in points and the engine takes pixels: 375 by 667 points at scale 2 give 750 by
    // 1334. The cast drops any fraction.
    const auto width = static_cast<int32_t>(bounds.size.width * static_cast<double>(scale));
    const auto height = static_cast<int32_t>(bounds.size.height * static_cast<double>(scale));
    kite::MainLoop::setGLStateCacheReset(kite::renderer::glStateCache::reset);
    // Must come before the controller's view is loaded, because RootViewController::loadView looks
    // for the application and its view. The raw pointer is owned here and deleted in
    // applicationWillTerminate.
    app = new AppDelegate(width, height);
    app->setMultitouch(true);

    _viewController = std::make_shared<RootViewController>();
    _viewController->automaticallyAdjustsScrollViewInsets = false;
    _viewController->extendedLayoutIncludesOpaqueBars = false;
    _viewController->edgesForExtendedLayout = 15;

    // strtof stops at the second dot, so "5.1.1" reads as 5.1 and takes the subview branch, while
    // "12.4.1" reads as 12.4 and gets a root view controller.
    const float systemVersion = std::strtof(kite::host::HostDevice::getInstance().getSystemVersion().c_str(), nullptr);
    if (systemVersion < 6.0f) {
        _window->addSubview(_viewController->getView());
    } else {
        _window->setRootViewController(_viewController);
    }
    _window->makeKeyAndVisible();
    application.setStatusBarHidden(true);

    app->start();
    return true;
}

// Sends the selector with the shared application to the object that the class method "instance"
// returns. A missing class, method, object or selector ends the call quietly.
void AppController::tellPublisherSdk(const char* selector) {
    // Reached by name: the publisher SDK is a class of the runtime, present when the build includes it.
    kite::host::RuntimeClass* sdk = kite::host::ClassRegistry::getInstance().findClass("QuillanePort");
    const kite::host::RuntimeMethod* instance = sdk != nullptr ? sdk->findClassMethod("instance") : nullptr;
    if (instance == nullptr) return;
    kite::host::RuntimeObjectPtr facade = instance->invoke({}).getObject();
    if (facade && facade->respondsToSelector(selector)) {
        facade->performSelector(selector, {HostApplication::getSharedValue()});
    }
}

void AppController::applicationWillResignActive(HostApplication& application) {
    if (app != nullptr) app->onPause();
    SDKWrapper::getInstance()->applicationWillResignActive(HostApplication::getSharedValue());
}

void AppController::applicationDidBecomeActive(HostApplication& application) {
    if (app != nullptr) app->onResume();
    SDKWrapper::getInstance()->applicationDidBecomeActive(HostApplication::getSharedValue());
}

void AppController::applicationDidEnterBackground(HostApplication& application) {
    tellPublisherSdk(SDKWrapper::kDidEnterBackground);
    SDKWrapper::getInstance()->applicationDidEnterBackground(HostApplication::getSharedValue());
}

void AppController::applicationWillEnterForeground(HostApplication& application) {
    tellPublisherSdk(SDKWrapper::kWillEnterForeground);
    SDKWrapper::getInstance()->applicationWillEnterForeground(HostApplication::getSharedValue());
}

void AppController::applicationWillTerminate(HostApplication& application) {
    SDKWrapper::getInstance()->applicationWillTerminate(HostApplication::getSharedValue());
    // Before any part of the application goes: what the threads hand back on their stop
    // may still call into script and the services it uses.
    kite::BackgroundThreads::stopAll();
    // Clearing the pointer lets a later pause or resume skip the engine instead of using a deleted
    // object.
    if (app != nullptr) {
        delete app;
        app = nullptr;
    }
}
