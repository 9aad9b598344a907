/*
 * Wires the wrapper's four events to the listeners stored on the web view and converts frames from
 * pixels to points. An event looks up the current listener when it fires, so listeners can be set,
 * replaced or cleared at any time after construction. While a listener runs, the web view is held
 * by an extra reference.
 */
#include "media-views/WebViewImpl.h"

#include "media-views/GLViewAccess.h"
#include "media-views/UIWebViewWrapper.h"
#include "media-views/WebView.h"

namespace kite {

namespace {
// A listener may destroy its web view, and the page engine goes on with the view once the
// listener returns (it is inside the engine's own signal): the view stays until the
// frame's autorelease pool drains.
class HeldWhileListening {
public:
    explicit HeldWhileListening(WebView* webView) : _webView(webView) { _webView->retain(); }
    // Autorelease instead of release: dropping the last reference here would destroy the view at
    // once, while the engine's call is still on the stack.
    ~HeldWhileListening() { _webView->autorelease(); }
    HeldWhileListening(const HeldWhileListening&) = delete;
    HeldWhileListening& operator=(const HeldWhileListening&) = delete;

private:
    WebView* _webView;
};

// The callers pass a copy returned by the getter. It lives until this call ends, so a listener may
// replace or clear itself while it runs.
void callUrlListener(WebView* webView, const WebView::UrlListener& listener, const std::string& url) {
    if (!listener) return;
    HeldWhileListening held(webView);
    listener(webView, url);
}
}  // namespace

// The callbacks capture `this`. That holds because this object owns the wrapper and can be neither
// copied nor moved.
WebViewImpl::WebViewImpl(WebView* webView) : _uiWebViewWrapper(UIWebViewWrapper::webViewWrapper()), _webView(webView) {
    UIWebViewWrapper& wrapper = *_uiWebViewWrapper;
    wrapper.shouldStartLoading = [this](const std::string& url) {
        const WebView::ShouldStartLoading& listener = _webView->getOnShouldStartLoadingRef();
        // With no listener the load is allowed. Testing through the reference avoids copying an
        // empty function.
        if (!listener) return true;
        // The reference points at the web view's own member, so a copy is run: a listener that
        // resets itself would otherwise destroy the function being executed.
        WebView::ShouldStartLoading running = listener;
        HeldWhileListening held(_webView);
        return running(_webView, url);
    };
    wrapper.didFinishLoading = [this](const std::string& url) {
        callUrlListener(_webView, _webView->getOnDidFinishLoading(), url);
    };
    wrapper.didFailLoading = [this](const std::string& url) {
        callUrlListener(_webView, _webView->getOnDidFailLoading(), url);
    };
    wrapper.onJsCallback = [this](const std::string& url) { callUrlListener(_webView, _webView->getOnJSCallback(), url); };
}

// Defined here because the unique pointer needs the complete wrapper type to delete it, and the
// header only declares that type.
WebViewImpl::~WebViewImpl() = default;

void WebViewImpl::setVisible(bool visible) { _uiWebViewWrapper->setVisible(visible); }

// Divides by the content scale: at scale 2, a width of 640 pixels becomes 320 points. The division
// is done in double and narrowed once at the end.
void WebViewImpl::setFrame(float x, float y, float width, float height) {
    const double scale = GLViewAccess::getContentScaleFactor();
    _uiWebViewWrapper->setFrame(static_cast<float>(static_cast<double>(x) / scale),
                                static_cast<float>(static_cast<double>(y) / scale),
                                static_cast<float>(static_cast<double>(width) / scale),
                                static_cast<float>(static_cast<double>(height) / scale));
}

}  // namespace kite
