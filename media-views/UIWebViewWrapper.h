#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media-views/WebPageView.h"

namespace kite {

// The platform side of a web view: owns the page view, places it in the GL view, decides
// its navigations (the interface scheme goes to the JS callback), reports its loads
// through four callables and shows the page's alerts.
class UIWebViewWrapper : public WebPageView::NavigationDelegate, public WebPageView::UIDelegate {
public:
    using ShouldStartLoading = std::function<bool(const std::string&)>;
    using UrlCallback = std::function<void(const std::string&)>;

    static std::unique_ptr<UIWebViewWrapper> webViewWrapper() { return std::make_unique<UIWebViewWrapper>(); }
    UIWebViewWrapper();
    ~UIWebViewWrapper() override;
    UIWebViewWrapper(const UIWebViewWrapper&) = delete;
    UIWebViewWrapper& operator=(const UIWebViewWrapper&) = delete;

    ShouldStartLoading shouldStartLoading;
    UrlCallback didFinishLoading;
    UrlCallback didFailLoading;
    UrlCallback onJsCallback;

    void setVisible(bool visible);
    void setBounces(bool bounces);
    void setFrame(float x, float y, float width, float height);
    void setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = scheme; }
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseUrl);
    void loadHTMLString(const std::string& html, const std::string& baseUrl);
    void loadUrl(const std::string& url);
    void loadFile(const std::string& path);
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    void evaluateJS(const std::string& script);
    void setScalesPageToFit(bool) {}
    void setBackgroundTransparent(bool transparent);

    const std::shared_ptr<WebPageView>& getPageView() const { return _uiWebView; }
    const std::optional<std::string>& getJsScheme() const { return _jsScheme; }

    void decidePolicy(const std::string& url, const std::function<void(bool)>& decide) override;
    void didFinishNavigation() override;
    void didFailProvisionalNavigation(const std::string& failingUrl) override;
    void runJavaScriptAlertPanel(const std::string& message, const std::function<void()>& completion) override;

private:
    void setupWebView();
    // The file URL of a path below the bundle's resource directory.
    static std::string bundleBaseUrl(const std::string& baseUrl);

    std::shared_ptr<WebPageView> _uiWebView;
    std::optional<std::string> _jsScheme;
};

}  // namespace kite
