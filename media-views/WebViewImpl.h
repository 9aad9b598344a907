#pragma once

#include <memory>
#include <string>

namespace kite {

class UIWebViewWrapper;
class WebView;

// The platform implementation behind a web view: owns the wrapper and turns its events
// into calls of the web view's listeners.
class WebViewImpl {
public:
    explicit WebViewImpl(WebView* webView);
    virtual ~WebViewImpl();
    WebViewImpl(const WebViewImpl&) = delete;
    WebViewImpl& operator=(const WebViewImpl&) = delete;

    virtual void setVisible(bool visible);
    // Device pixels, origin top left of the GL view.
    virtual void setFrame(float x, float y, float width, float height);

    UIWebViewWrapper& getWrapper() const { return *_uiWebViewWrapper; }

private:
    std::unique_ptr<UIWebViewWrapper> _uiWebViewWrapper;
    WebView* _webView;
};

}  // namespace kite
