/*
 * Drives one page view on behalf of a web view and acts as its navigation and UI delegate. The
 * page view is made lazily by the calls that need one, while simple controls and queries do
 * nothing or answer false without it. Loads go down to the page view; its questions and results
 * come back through the delegate methods, which pass them to the public callables. URLs with the
 * interface scheme are handed to the JS callback and cancelled instead of being loaded.
 */
#include "media-views/UIWebViewWrapper.h"

#include <filesystem>

#include "host/app/Bundle.h"
#include "host/ui/AlertController.h"
#include "host/ui/Window.h"
#include "media-views/GLViewAccess.h"
#include "media-views/PercentEncoding.h"

namespace kite {

// onJsCallback gets no default and stays empty until set. The callables are public and can be
// emptied, so they are tested before use.
UIWebViewWrapper::UIWebViewWrapper()
    : shouldStartLoading([](const std::string&) { return true; }),
      didFinishLoading([](const std::string&) {}),
      didFailLoading([](const std::string&) {}) {}

UIWebViewWrapper::~UIWebViewWrapper() {
    if (_uiWebView == nullptr) return;
    // The page view is shared and may outlive this object through another holder, so the bare
    // delegate pointers back to it are cleared first.
    _uiWebView->setNavigationDelegate(nullptr);
    _uiWebView->setUIDelegate(nullptr);
    _uiWebView->removeFromSuperview();
    _uiWebView.reset();
    _jsScheme.reset();
}

// Creation and placement are checked separately: a view made while there was no GL view is
// attached by a later call, once one exists.
void UIWebViewWrapper::setupWebView() {
    if (_uiWebView == nullptr) {
        _uiWebView = std::make_shared<WebPageView>();
        _uiWebView->setNavigationDelegate(this);
        _uiWebView->setUIDelegate(this);
    }
    if (_uiWebView->getSuperview() == nullptr) {
        std::shared_ptr<host::View> glView = GLViewAccess::getView();
        if (glView != nullptr) glView->addSubview(_uiWebView);
    }
}

void UIWebViewWrapper::setVisible(bool visible) {
    if (_uiWebView != nullptr) _uiWebView->setHidden(!visible);
}

void UIWebViewWrapper::setBounces(bool bounces) {
    if (_uiWebView != nullptr) _uiWebView->setBounces(bounces);
}

void UIWebViewWrapper::setFrame(float x, float y, float width, float height) {
    // The view must exist before its frame is read below.
    setupWebView();
    const host::Rect frame{{x, y}, {width, height}};
    const host::Rect& current = _uiWebView->getFrame();
    // An unchanged frame returns early and so causes no layout.
    if (current.origin.x == frame.origin.x && current.origin.y == frame.origin.y &&
        current.size.width == frame.size.width && current.size.height == frame.size.height) {
        return;
    }
    _uiWebView->setFrame(frame);
    // The page takes its new size at once, as the device's does.
    _uiWebView->layoutIfNeeded();
}

std::string UIWebViewWrapper::bundleBaseUrl(const std::string& baseUrl) {
    std::string path = host::Bundle::getMain().getResourcePath();
    if (!baseUrl.empty()) path += "/" + baseUrl;
    // A folder's file URL ends in a slash, so relative references resolve inside it.
    std::error_code error;
    // With the error code overload a missing path gives false instead of throwing. If "web" is a
    // folder, the result ends in "web/"; "web/index.html" as a file gets no slash.
    if (std::filesystem::is_directory(path, error) && (path.empty() || path.back() != '/')) path += "/";
    return "file://" + path;
}

void UIWebViewWrapper::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                                const std::string& baseUrl) {
    // Unlike loadHTMLString, this does not create the page view, so data given before one exists
    // is dropped.
    if (_uiWebView == nullptr) return;
    _uiWebView->loadData(data, mimeType, encoding, bundleBaseUrl(baseUrl));
}

void UIWebViewWrapper::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    setupWebView();
    _uiWebView->loadHTMLString(html, bundleBaseUrl(baseUrl));
}

void UIWebViewWrapper::loadUrl(const std::string& url) {
    setupWebView();
    _uiWebView->loadRequest(url);
}

void UIWebViewWrapper::loadFile(const std::string& path) {
    setupWebView();
    _uiWebView->loadRequest("file://" + path);
}

void UIWebViewWrapper::stopLoading() {
    if (_uiWebView != nullptr) _uiWebView->stopLoading();
}

void UIWebViewWrapper::reload() {
    if (_uiWebView != nullptr) _uiWebView->reload();
}

void UIWebViewWrapper::goBack() {
    if (_uiWebView != nullptr) _uiWebView->goBack();
}

void UIWebViewWrapper::goForward() {
    if (_uiWebView != nullptr) _uiWebView->goForward();
}

bool UIWebViewWrapper::canGoBack() const { return _uiWebView != nullptr && _uiWebView->canGoBack(); }

bool UIWebViewWrapper::canGoForward() const { return _uiWebView != nullptr && _uiWebView->canGoForward(); }

void UIWebViewWrapper::evaluateJS(const std::string& script) {
    // A script may come before any load, so the view is created here if needed.
    setupWebView();
    _uiWebView->evaluateJavaScript(script);
}

void UIWebViewWrapper::setBackgroundTransparent(bool transparent) {
    setupWebView();
    _uiWebView->setBackgroundTransparent(transparent);
}

// Calls decide once on every path. The scheme is taken from the raw URL, while the callables
// receive the text with its percent escapes removed. The interface scheme is tested first, so
// shouldStartLoading is not asked about such URLs.
void UIWebViewWrapper::decidePolicy(const std::string& url, const std::function<void(bool)>& decide) {
    std::string text;
    const bool hasText = removePercentEncoding(url, &text);
    if (_jsScheme && urlScheme(url) == *_jsScheme) {
        // A URL whose escapes do not come off has no text to hand over: it is only cancelled.
        if (hasText && onJsCallback) onJsCallback(text);
        decide(false);
        return;
    }
    if (shouldStartLoading && hasText) {
        decide(shouldStartLoading(text));
        return;
    }
    // Reached when shouldStartLoading is empty or the URL has no decoded text; the navigation then
    // goes ahead.
    decide(true);
}

void UIWebViewWrapper::didFinishNavigation() {
    if (didFinishLoading) didFinishLoading(_uiWebView != nullptr ? _uiWebView->getURL() : std::string());
}

void UIWebViewWrapper::didFailProvisionalNavigation(const std::string& failingUrl) {
    if (didFailLoading) didFailLoading(failingUrl);
}

// The page waits for completion, so it must run on both paths: at once without a root controller,
// otherwise from the Ok button. The message is shown as the alert's title, with an empty body.
void UIWebViewWrapper::runJavaScriptAlertPanel(const std::string& message, const std::function<void()>& completion) {
    host::Window* window = host::Window::getKeyWindow();
    const std::shared_ptr<host::ViewController> root = window != nullptr ? window->getRootViewController() : nullptr;
    // With nothing on the screen to show it from, the page is not left waiting.
    if (root == nullptr) {
        completion();
        return;
    }
    std::shared_ptr<host::AlertController> alert =
        host::AlertController::alertControllerWithTitle(message, "", host::AlertController::Style::Alert);
    alert->addAction({"Ok", host::AlertController::Action::Style::Cancel, completion});
    root->presentViewController(alert, true, [] {});
}

}  // namespace kite
