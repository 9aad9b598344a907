#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media-views/PageEngine.h"

namespace kite {

// The page engine where no browser engine can start: it navigates file, http(s), data
// and about URLs and documents handed over as text, asks before every navigation, keeps
// the back-forward list, follows the page's own refresh navigations
// (<meta http-equiv="refresh">) and reports finished and failed loads. It runs no page
// script, so pages raise no alerts, and it draws nothing. Each step of a navigation is
// posted to the main run loop, as a browser engine delivers them.
class StandInPageEngine : public PageEngine {
public:
    explicit StandInPageEngine(Client& client);
    ~StandInPageEngine() override;

    void loadRequest(const std::string& url) override;
    void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseUrl) override;
    void evaluateJavaScript(const std::string&) override {}
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override { return _historyIndex > 0; }
    bool canGoForward() const override { return _historyIndex + 1 < static_cast<int>(_history.size()); }
    std::string getURL() const override { return _url; }
    std::vector<std::string> getBackForwardList() const override { return _history; }
    int getHistoryIndex() const override { return _historyIndex; }
    void setViewport(int, int, double) override {}
    void setVisible(bool) override {}
    void setBackgroundTransparent(bool) override {}
    void finger(FingerPhase, double, double) override {}
    std::shared_ptr<host::Image> getPicture() const override { return nullptr; }

private:
    enum class HistoryStep { Push, Back, Forward, Stay };
    void navigate(const std::string& url, std::optional<std::string> document, HistoryStep step);
    void fetch(uint64_t generation, const std::string& url, HistoryStep step);
    void commit(const std::string& url, const std::string& content, HistoryStep step);
    void failProvisional(uint64_t generation, const std::string& url);
    void followRefresh();
    bool isCurrent(uint64_t generation) const { return generation == _generation; }

    Client& _client;
    std::string _url;
    std::string _content;
    std::vector<std::string> _history;
    int _historyIndex = -1;
    // Each navigation (and stopLoading) starts a new generation; steps of older ones are dropped.
    uint64_t _generation = 0;
    std::shared_ptr<bool> _alive;
};

}  // namespace kite
