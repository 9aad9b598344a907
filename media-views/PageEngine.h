#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/Image.h"

namespace kite {

// What shows a web page for a page view: it navigates, keeps the back-forward list,
// runs script in the page and draws it. The page view turns its reports into the
// delegate calls of the platform's web view. Main thread only.
class PageEngine {
public:
    class Client {
    public:
        virtual ~Client() = default;
        // Asked before every navigation; answers through `decide` (true allows), now or later.
        virtual void decidePolicy(const std::string& url, const std::function<void(bool)>& decide) = 0;
        virtual void didFinishNavigation() = 0;
        virtual void didFailProvisionalNavigation(const std::string& failingUrl) = 0;
        // The page's alert; the page waits until `done` runs.
        virtual void runAlert(const std::string& message, const std::function<void()>& done) = 0;
        // A new picture of the page is ready.
        virtual void pageDrawn() = 0;
    };

    enum class FingerPhase { Down, Move, Up };

    virtual ~PageEngine() = default;

    virtual void loadRequest(const std::string& url) = 0;
    virtual void loadHTMLString(const std::string& html, const std::string& baseUrl) = 0;
    virtual void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                          const std::string& baseUrl) = 0;
    // The result and any error of the script are dropped.
    virtual void evaluateJavaScript(const std::string& script) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // The committed page's URL, escapes as given; empty before the first page.
    virtual std::string getURL() const = 0;
    virtual std::vector<std::string> getBackForwardList() const = 0;
    virtual int getHistoryIndex() const = 0;
    // The page's size in points and the pixels per point it is drawn at.
    virtual void setViewport(int width, int height, double scale) = 0;
    virtual void setVisible(bool visible) = 0;
    // A transparent page lets what is below the view show where the page draws no background.
    virtual void setBackgroundTransparent(bool transparent) = 0;
    // A finger on the page, at a point of the page (in points).
    virtual void finger(FingerPhase phase, double x, double y) = 0;
    // The latest picture of the page; null before the first.
    virtual std::shared_ptr<host::Image> getPicture() const = 0;
};

}  // namespace kite
