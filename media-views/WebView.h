#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Data.h"
#include "foundation/Ref.h"

namespace kite {

class WebViewImpl;

// A web page over the GL view, driven by script: it loads URLs, files, HTML text and
// data, navigates its history and tells its four listeners what happens. Main thread only.
class WebView : public Ref {
public:
    using ShouldStartLoading = std::function<bool(WebView* sender, const std::string& url)>;
    using UrlListener = std::function<void(WebView* sender, const std::string& url)>;

    // Autoreleased; null when it cannot be made.
    static WebView* create();
    WebView();
    ~WebView() override;

    virtual void setVisible(bool visible);
    virtual void setFrame(float x, float y, float width, float height);
    virtual void setBackgroundTransparent(bool transparent);

    void setJavascriptInterfaceScheme(const std::string& scheme);
    void loadData(const Data& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseUrl);
    void loadHTMLString(const std::string& html, const std::string& baseUrl);
    void loadURL(const std::string& url);
    void loadFile(const std::string& fileName);
    void stopLoading();
    void reload();
    bool canGoBack();
    bool canGoForward();
    void goBack();
    void goForward();
    void evaluateJS(const std::string& script);
    void setScalesPageToFit(bool scalesPageToFit);
    void setBounces(bool bounces);

    void setOnShouldStartLoading(const ShouldStartLoading& listener) { _onShouldStartLoading = listener; }
    ShouldStartLoading getOnShouldStartLoading() const { return _onShouldStartLoading; }
    const ShouldStartLoading& getOnShouldStartLoadingRef() const { return _onShouldStartLoading; }
    void setOnDidFinishLoading(const UrlListener& listener) { _onDidFinishLoading = listener; }
    UrlListener getOnDidFinishLoading() const { return _onDidFinishLoading; }
    void setOnDidFailLoading(const UrlListener& listener) { _onDidFailLoading = listener; }
    UrlListener getOnDidFailLoading() const { return _onDidFailLoading; }
    void setOnJSCallback(const UrlListener& listener) { _onJSCallback = listener; }
    UrlListener getOnJSCallback() const { return _onJSCallback; }

    // Drops the four listeners (their functions belong to a script machine that ends).
    void clearListeners();
    // Every web view not yet destroyed, oldest first.
    static void forEachLive(const std::function<void(WebView*)>& visit);
    WebViewImpl* getImpl() const { return _impl.get(); }

private:
    ShouldStartLoading _onShouldStartLoading;
    UrlListener _onDidFinishLoading;
    UrlListener _onDidFailLoading;
    UrlListener _onJSCallback;
    std::unique_ptr<WebViewImpl> _impl;
};

}  // namespace kite
