#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/View.h"

namespace kite {

// A web page in a view: what the device's web view does for the engine, short of a
// browser engine. It navigates file, http(s), data and about URLs and documents handed
// over as text, asks its delegate before every navigation, keeps the back-forward list,
// follows the page's own refresh navigations (<meta http-equiv="refresh">), and reports
// finished and failed loads. Script text handed to the page is kept, not run: there is no
// script engine for pages here, so pages raise no alerts either. Main thread only; each
// step of a navigation is posted to the main run loop, as the device delivers them.
class WebPageView : public host::View {
public:
    class NavigationDelegate {
    public:
        virtual ~NavigationDelegate() = default;
        // Answers through `decide` (true allows).
        virtual void decidePolicy(const std::string& url, const std::function<void(bool)>& decide) = 0;
        virtual void didFinishNavigation() = 0;
        virtual void didFailProvisionalNavigation(const std::string& failingUrl) = 0;
    };

    WebPageView();
    ~WebPageView() override;

    void setNavigationDelegate(NavigationDelegate* delegate) { _delegate = delegate; }

    void loadRequest(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseUrl);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseUrl);
    void evaluateJavaScript(const std::string& script) { _scripts.push_back(script); }
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const { return _historyIndex > 0; }
    bool canGoForward() const { return _historyIndex + 1 < static_cast<int>(_history.size()); }

    // The committed page's URL, escapes as given; empty before the first page.
    const std::string& getURL() const { return _url; }
    const std::string& getContent() const { return _content; }
    const std::vector<std::string>& getBackForwardList() const { return _history; }
    int getHistoryIndex() const { return _historyIndex; }
    const std::vector<std::string>& getEvaluatedScripts() const { return _scripts; }
    bool getBounces() const { return _bounces; }
    void setBounces(bool bounces) { _bounces = bounces; }

private:
    enum class HistoryStep { Push, Back, Forward, Stay };
    void navigate(const std::string& url, std::optional<std::string> document, HistoryStep step);
    void fetch(uint64_t generation, const std::string& url, HistoryStep step);
    void commit(const std::string& url, const std::string& content, HistoryStep step);
    void failProvisional(uint64_t generation, const std::string& url);
    void followRefresh();
    bool isCurrent(uint64_t generation) const { return generation == _generation; }

    NavigationDelegate* _delegate = nullptr;
    std::string _url;
    std::string _content;
    std::vector<std::string> _history;
    int _historyIndex = -1;
    std::vector<std::string> _scripts;
    bool _bounces = true;
    // Each navigation (and stopLoading) starts a new generation; steps of older ones are dropped.
    uint64_t _generation = 0;
    std::shared_ptr<bool> _alive;
};

}  // namespace kite
