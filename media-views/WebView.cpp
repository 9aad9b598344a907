/*
 * Gives callers one object for a web page and passes its calls on. Visibility and frame go through
 * `WebViewImpl`, which converts the frame's units, while loading, history and scripts go straight
 * to the wrapper it owns. The listeners are stored here and read by the impl when an event
 * arrives. Each view is also entered in a list of live views from construction to destruction.
 */
#include "media-views/WebView.h"

#include <algorithm>
#include <new>
#include <vector>

#include "foundation/files/FileUtils.h"
#include "media-views/UIWebViewWrapper.h"
#include "media-views/WebViewImpl.h"

namespace kite {

namespace {
// Built on first use, so the list exists as soon as the first view registers itself.
std::vector<WebView*>& liveWebViews() {
    static std::vector<WebView*> views;
    return views;
}
}  // namespace

WebView* WebView::create() {
    auto* webView = new (std::nothrow) WebView();
    // The caller gets an autoreleased object and must retain it to keep it beyond the pool's next
    // drain.
    if (webView != nullptr) webView->autorelease();
    return webView;
}

// Registration comes after the impl is made, so a constructor that throws there leaves no dangling
// pointer in the list.
WebView::WebView() : _impl(std::make_unique<WebViewImpl>(this)) { liveWebViews().push_back(this); }

// The view leaves the list first, so `forEachLive` cannot reach one that is being torn down. The
// impl goes next, ahead of the listeners, because its callbacks read them through this object.
WebView::~WebView() {
    auto& views = liveWebViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    _impl.reset();
    _onJSCallback = nullptr;
    _onDidFailLoading = nullptr;
    _onDidFinishLoading = nullptr;
    _onShouldStartLoading = nullptr;
}

void WebView::forEachLive(const std::function<void(WebView*)>& visit) {
    // Walks a copy, so a visit that creates a web view does not upset the loop. The new view is
    // not visited in this round.
    const std::vector<WebView*> views = liveWebViews();
    for (WebView* view : views) visit(view);
}

// Once they are empty, events are dropped and page loads are allowed without asking.
void WebView::clearListeners() {
    _onShouldStartLoading = nullptr;
    _onDidFinishLoading = nullptr;
    _onDidFailLoading = nullptr;
    _onJSCallback = nullptr;
}

void WebView::setVisible(bool visible) { _impl->setVisible(visible); }

void WebView::setFrame(float x, float y, float width, float height) { _impl->setFrame(x, y, width, height); }

void WebView::setBackgroundTransparent(bool transparent) { _impl->getWrapper().setBackgroundTransparent(transparent); }

void WebView::setJavascriptInterfaceScheme(const std::string& scheme) {
    _impl->getWrapper().setJavascriptInterfaceScheme(scheme);
}

void WebView::loadData(const Data& data, const std::string& mimeType, const std::string& encoding,
                       const std::string& baseUrl) {
    // Null or empty data still loads, as an empty page body. The explicit length keeps zero bytes
    // inside the data.
    std::string bytes;
    if (data.getBytes() != nullptr && data.getSize() > 0) {
        bytes.assign(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    }
    _impl->getWrapper().loadData(bytes, mimeType, encoding, baseUrl);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    _impl->getWrapper().loadHTMLString(html, baseUrl);
}

void WebView::loadURL(const std::string& url) { _impl->getWrapper().loadUrl(url); }

void WebView::loadFile(const std::string& fileName) {
    // The wrapper is given the resolved full path, not the name the caller passed.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    // A name no search path resolves loads nothing: the device would load the bundle's own folder.
    if (fullPath.empty()) return;
    _impl->getWrapper().loadFile(fullPath);
}

void WebView::stopLoading() { _impl->getWrapper().stopLoading(); }

void WebView::reload() { _impl->getWrapper().reload(); }

bool WebView::canGoBack() { return _impl->getWrapper().canGoBack(); }

bool WebView::canGoForward() { return _impl->getWrapper().canGoForward(); }

void WebView::goBack() { _impl->getWrapper().goBack(); }

void WebView::goForward() { _impl->getWrapper().goForward(); }

void WebView::evaluateJS(const std::string& script) { _impl->getWrapper().evaluateJS(script); }

void WebView::setScalesPageToFit(bool scalesPageToFit) { _impl->getWrapper().setScalesPageToFit(scalesPageToFit); }

void WebView::setBounces(bool bounces) { _impl->getWrapper().setBounces(bounces); }

}  // namespace kite
