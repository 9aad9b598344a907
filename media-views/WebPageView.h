#pragma once

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/View.h"
#include "media-views/PageEngine.h"

namespace kite {

// A web page in a view, what the device's web view is to the engine: a browser engine
// (WPE WebKit) navigates, runs the page's script and draws the page, which this view shows
// at its bounds. Where no browser engine can start, a stand-in that runs no page script
// and draws nothing takes its place. Navigations are asked of the navigation delegate and
// the page's alerts are handed to the UI delegate. Main thread only.
class WebPageView : public host::View, public PageEngine::Client {
public:
    class NavigationDelegate {
    public:
        virtual ~NavigationDelegate() = default;
        // Answers through `decide` (true allows).
        virtual void decidePolicy(const std::string& url, const std::function<void(bool)>& decide) = 0;
        virtual void didFinishNavigation() = 0;
        virtual void didFailProvisionalNavigation(const std::string& failingUrl) = 0;
    };
    class UIDelegate {
    public:
        virtual ~UIDelegate() = default;
        // The page waits until `completion` runs.
        virtual void runJavaScriptAlertPanel(const std::string& message, const std::function<void()>& completion) = 0;
    };

    WebPageView();
    ~WebPageView() override;

    std::string getKind() const override { return "WKWebView"; }
    // The page's URL, its back-forward list, the scripts handed to it and its alerts, one a line.
    void describe(Attributes& attributes) const override;
    void layoutSubviews() override;
    void drawContent(cairo_t* context) const override;
    bool takesTouchesInsideRootView() const override { return true; }
    // The first finger on the view works the page; others are let go.
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

    void setNavigationDelegate(NavigationDelegate* delegate) { _delegate = delegate; }
    void setUIDelegate(UIDelegate* delegate) { _uiDelegate = delegate; }
    void setHidden(bool hidden);
    // Not opaque, with a clear background, and the page drawn without its own default one.
    void setBackgroundTransparent(bool transparent);

    void loadRequest(const std::string& url) { _engine->loadRequest(url); }
    void loadHTMLString(const std::string& html, const std::string& baseUrl) { _engine->loadHTMLString(html, baseUrl); }
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseUrl) {
        _engine->loadData(data, mimeType, encoding, baseUrl);
    }
    void evaluateJavaScript(const std::string& script);
    void stopLoading() { _engine->stopLoading(); }
    void reload() { _engine->reload(); }
    void goBack() { _engine->goBack(); }
    void goForward() { _engine->goForward(); }
    bool canGoBack() const { return _engine->canGoBack(); }
    bool canGoForward() const { return _engine->canGoForward(); }

    // The committed page's URL, escapes as given; empty before the first page.
    std::string getURL() const { return _engine->getURL(); }
    std::vector<std::string> getBackForwardList() const { return _engine->getBackForwardList(); }
    int getHistoryIndex() const { return _engine->getHistoryIndex(); }
    const std::vector<std::string>& getEvaluatedScripts() const { return _scripts; }
    const std::vector<std::string>& getAlerts() const { return _alerts; }
    // The latest picture of the page; null before the first (and always with the stand-in).
    std::shared_ptr<host::Image> getPicture() const { return _engine->getPicture(); }
    bool getBounces() const { return _bounces; }
    void setBounces(bool bounces) { _bounces = bounces; }

    // What the page engine reports.
    void decidePolicy(const std::string& url, const std::function<void(bool)>& decide) override;
    void didFinishNavigation() override;
    void didFailProvisionalNavigation(const std::string& failingUrl) override;
    void runAlert(const std::string& message, const std::function<void()>& done) override;
    void pageDrawn() override;

private:
    void forwardFinger(const TouchSet& touches, PageEngine::FingerPhase phase);

    std::unique_ptr<PageEngine> _engine;
    std::optional<int64_t> _finger;
    NavigationDelegate* _delegate = nullptr;
    UIDelegate* _uiDelegate = nullptr;
    std::vector<std::string> _scripts;
    std::vector<std::string> _alerts;
    bool _bounces = true;
};

}  // namespace kite
