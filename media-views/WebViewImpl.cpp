#include "media-views/WebViewImpl.h"

#include "media-views/GLViewAccess.h"
#include "media-views/UIWebViewWrapper.h"
#include "media-views/WebView.h"

namespace kite {

WebViewImpl::WebViewImpl(WebView* webView) : _uiWebViewWrapper(UIWebViewWrapper::webViewWrapper()), _webView(webView) {
    UIWebViewWrapper& wrapper = *_uiWebViewWrapper;
    wrapper.shouldStartLoading = [this](const std::string& url) {
        const WebView::ShouldStartLoading& listener = _webView->getOnShouldStartLoadingRef();
        if (!listener) return true;
        WebView::ShouldStartLoading held = listener;
        return held(_webView, url);
    };
    wrapper.didFinishLoading = [this](const std::string& url) {
        WebView::UrlListener held = _webView->getOnDidFinishLoading();
        if (held) held(_webView, url);
    };
    wrapper.didFailLoading = [this](const std::string& url) {
        WebView::UrlListener held = _webView->getOnDidFailLoading();
        if (held) held(_webView, url);
    };
    wrapper.onJsCallback = [this](const std::string& url) {
        WebView::UrlListener held = _webView->getOnJSCallback();
        if (held) held(_webView, url);
    };
}

WebViewImpl::~WebViewImpl() = default;

void WebViewImpl::setVisible(bool visible) { _uiWebViewWrapper->setVisible(visible); }

void WebViewImpl::setFrame(float x, float y, float width, float height) {
    const double scale = GLViewAccess::getContentScaleFactor();
    _uiWebViewWrapper->setFrame(static_cast<float>(static_cast<double>(x) / scale),
                                static_cast<float>(static_cast<double>(y) / scale),
                                static_cast<float>(static_cast<double>(width) / scale),
                                static_cast<float>(static_cast<double>(height) / scale));
}

}  // namespace kite
