#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media-views/PageEngine.h"
#include "media-views/PageEngineServices.h"

typedef struct _WebKitWebView WebKitWebView;
struct wpe_view_backend;

namespace kite {

// Pages shown by WPE WebKit, headless: the view backend hands each finished picture over
// in shared memory, which becomes the page's image. WebKit's main context is the GLib
// default one; the main run loop dispatches what is ready there on every turn, without
// ever waiting on it.
class WpePageEngine : public PageEngine {
public:
    // Null, with a line in the system log, when the browser engine cannot start here.
    static std::unique_ptr<PageEngine> create(Client& client, PageEngineServices& services);

    WpePageEngine(Client& client, PageEngineServices& services);
    ~WpePageEngine() override;
    WpePageEngine(const WpePageEngine&) = delete;
    WpePageEngine& operator=(const WpePageEngine&) = delete;

    void loadRequest(const std::string& url) override;
    void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseUrl) override;
    void evaluateJavaScript(const std::string& script) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    std::string getURL() const override;
    std::vector<std::string> getBackForwardList() const override;
    int getHistoryIndex() const override;
    void setViewport(int width, int height, double scale) override;
    void setVisible(bool visible) override;
    void setBackgroundTransparent(bool transparent) override;
    // Taps reach the page as the primary button of a pointer, which links and buttons answer.
    void finger(FingerPhase phase, double x, double y) override;
    std::shared_ptr<host::Image> getPicture() const override { return _picture; }

    // Called from WebKit's signal handlers and the view backend.
    void decideNavigation(const std::string& url, const std::function<void(bool)>& decide) {
        _client.decidePolicy(url, decide);
    }
    void loadStarted() { _failedProvisionally = false; }
    void loadFinished();
    void loadFailedProvisionally(const std::string& failingUrl, bool reported);
    void alert(const std::string& message, const std::function<void()>& done) { _client.runAlert(message, done); }
    // A finished picture of the page, in an ARGB32 surface of device pixels.
    void takePicture(cairo_surface_t* surface);
    PageEngineServices& getServices() const { return _services; }

private:
    struct BackendLink;
    static bool startEngine(PageEngineServices& services);

    Client& _client;
    PageEngineServices& _services;
    // Owned by the view backend, which may outlive this engine by a little.
    BackendLink* _link = nullptr;
    WebKitWebView* _view = nullptr;
    wpe_view_backend* _backend = nullptr;
    std::shared_ptr<host::Image> _picture;
    double _scale = 1.0;
    bool _failedProvisionally = false;
};

}  // namespace kite
