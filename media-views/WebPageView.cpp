/*
 * Connects a view of the host's tree to a page engine. Layout, visibility, touches and scripts go
 * down to the engine, and the engine reports back through the client methods, which pass
 * navigation and alerts on to the delegates. The engine is chosen once in the constructor and is
 * never null afterwards, so the other methods use it unchecked. Scripts and alerts are also
 * recorded here, for `describe` and the getters.
 */
#include "media-views/WebPageView.h"

#include <cmath>

#include "host/device/Screen.h"
#include "host/ui/ImageView.h"
#include "media-views/PageEngineModule.h"
#include "media-views/StandInPageEngine.h"

namespace kite {

namespace {

// The break goes before each line but the first: "a" and "b" give "a\nb", and an empty list gives
// an empty string.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : "\n") + line;
    return joined;
}

}  // namespace

// The view starts with an empty frame. The engine gets this view as its client, and the delegate
// pointers are already null by then, so a report made during creation finds no delegate.
WebPageView::WebPageView() : host::View(host::Rect{}) {
    _engine = PageEngineModule::create(*this);
    if (_engine == nullptr) _engine = std::make_unique<StandInPageEngine>(*this);
}

WebPageView::~WebPageView() = default;

void WebPageView::describe(Attributes& attributes) const {
    attributes.emplace_back("url", getURL());
    attributes.emplace_back("history", joinLines(getBackForwardList()));
    attributes.emplace_back("historyIndex", static_cast<double>(getHistoryIndex()));
    attributes.emplace_back("scripts", joinLines(_scripts));
    attributes.emplace_back("alerts", joinLines(_alerts));
}

// The engine takes whole numbers, so the size is rounded to the nearest one (320.4 becomes 320),
// and the screen's scale is passed separately.
void WebPageView::layoutSubviews() {
    const host::Size size = getBounds().size;
    _engine->setViewport(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)),
                         host::Screen::getMain().getScale());
}

void WebPageView::drawContent(cairo_t* context) const {
    std::shared_ptr<host::Image> picture = _engine->getPicture();
    if (picture != nullptr) host::ImageView::drawImage(context, *picture, getBounds());
}

void WebPageView::touchesBegan(const TouchSet& touches) {
    // Only a free slot is filled: a second finger that lands while the first is down does not
    // replace it.
    if (!_finger && !touches.empty()) _finger = touches.front()->getIdentifier();
    forwardFinger(touches, PageEngine::FingerPhase::Down);
}

void WebPageView::touchesMoved(const TouchSet& touches) { forwardFinger(touches, PageEngine::FingerPhase::Move); }

void WebPageView::touchesEnded(const TouchSet& touches) { forwardFinger(touches, PageEngine::FingerPhase::Up); }

// The engine is told of a cancelled touch as a lifted finger, which also frees `_finger` for the
// next touch.
void WebPageView::touchesCancelled(const TouchSet& touches) { forwardFinger(touches, PageEngine::FingerPhase::Up); }

// Sends on only the touch whose identifier is held in `_finger`, with its position converted to
// this view's coordinates. A set without that touch sends nothing. Up clears the identifier, so
// the next touch to begin can take over.
void WebPageView::forwardFinger(const TouchSet& touches, PageEngine::FingerPhase phase) {
    for (const host::Touch* touch : touches) {
        if (!_finger || touch->getIdentifier() != *_finger) continue;
        const host::Point point = convertFromWindow(touch->locationInView());
        _engine->finger(phase, point.x, point.y);
        if (phase == PageEngine::FingerPhase::Up) _finger.reset();
        return;
    }
}

void WebPageView::setHidden(bool hidden) {
    host::View::setHidden(hidden);
    _engine->setVisible(!hidden);
}

void WebPageView::setBackgroundTransparent(bool transparent) {
    setOpaque(!transparent);
    setBackgroundColor(transparent ? host::Color::clear() : host::Color::white());
    _engine->setBackgroundTransparent(transparent);
}

void WebPageView::evaluateJavaScript(const std::string& script) {
    _scripts.push_back(script);
    _engine->evaluateJavaScript(script);
}

// Without a delegate each navigation is allowed at once. Otherwise the delegate gives the answer
// through `decide`.
void WebPageView::decidePolicy(const std::string& url, const std::function<void(bool)>& decide) {
    if (_delegate == nullptr) {
        decide(true);
        return;
    }
    _delegate->decidePolicy(url, decide);
}

void WebPageView::didFinishNavigation() {
    if (_delegate != nullptr) _delegate->didFinishNavigation();
}

void WebPageView::didFailProvisionalNavigation(const std::string& failingUrl) {
    if (_delegate != nullptr) _delegate->didFailProvisionalNavigation(failingUrl);
}

void WebPageView::runAlert(const std::string& message, const std::function<void()>& done) {
    // The message is kept whether or not a delegate shows it.
    _alerts.push_back(message);
    // Without a UI delegate the page's alert goes unshown and the page carries on.
    if (_uiDelegate == nullptr) {
        done();
        return;
    }
    _uiDelegate->runJavaScriptAlertPanel(message, done);
}

void WebPageView::pageDrawn() { changed(); }

}  // namespace kite
