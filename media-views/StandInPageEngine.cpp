/*
 * Loads pages by itself: every load, reload and history step goes through navigate, which asks the
 * client for its policy, then through fetch unless the document was given, and ends in commit or
 * failProvisional unless refused or overtaken. Commit updates the back-forward list, tells the
 * client and follows a meta refresh with a new navigation. Each navigation takes a new
 * _generation, and the steps that run later check it and the _alive token first, so a late answer
 * is dropped.
 */
#include "media-views/StandInPageEngine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>

#include "foundation/BackgroundThreads.h"
#include "foundation/ThreadGroup.h"
#include "host/app/RunLoop.h"
#include "host/urlsession/SynchronousFetch.h"
#include "media-views/MetaRefresh.h"
#include "media-views/PercentEncoding.h"

namespace kite {

namespace {

constexpr double kFetchTimeoutSeconds = 15.0;

// Every view's fetches: a view that goes does not wait for its own, but the end of the
// runtime cancels them all and waits, so none posts to a run loop being torn down.
struct PageFetches {
    ThreadGroup threads;
    std::atomic<bool> stopping{false};
    // Declared last, so the members its callback uses exist before it. The flag is raised before
    // the join to cut the fetches short and lowered after it, so later ones can run.
    BackgroundThreads::Listing listing{[this] {
        stopping = true;
        threads.joinAll();
        stopping = false;
    }};
};

// Never destroyed: its listing must outlive every view.
PageFetches& pageFetches() {
    static PageFetches* fetches = new PageFetches();
    return *fetches;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool readLocalFile(const std::string& url, std::string* content) {
    std::string path = url.substr(std::string("file://").size());
    std::string decoded;
    if (removePercentEncoding(path, &decoded)) path = decoded;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *content = bytes.str();
    return true;
}

// Collects six bits per character and emits a byte whenever eight are there. "TQ" brings 19 and
// 16, twelve bits, whose top eight are 77, "M"; the other four are dropped. Padding ends the text,
// and any other character outside the alphabet, a space included, fails it.
bool decodeBase64(const std::string& text, std::string* out) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const size_t value = kAlphabet.find(c);
        if (value == std::string::npos) return false;
        buffer = (buffer << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out->push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return true;
}

bool readDataUrl(const std::string& url, std::string* content) {
    const size_t comma = url.find(',');
    if (comma == std::string::npos) return false;
    // The 5 skips "data:". Of the header only a trailing ";base64" matters; the media type is
    // ignored.
    const std::string header = lowerCase(url.substr(5, comma - 5));
    const std::string payload = url.substr(comma + 1);
    if (header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0) return decodeBase64(payload, content);
    return removePercentEncoding(payload, content);
}

// The target of a relative reference from a page's URL (scheme-relative forms aside).
std::string resolveReference(const std::string& base, const std::string& reference) {
    if (!urlScheme(reference).empty()) return reference;
    const size_t authority = base.find("://");
    if (authority == std::string::npos) return reference;
    if (!reference.empty() && reference[0] == '/') {
        const size_t pathStart = base.find('/', authority + 3);
        return base.substr(0, pathStart) + reference;
    }
    // Replaces what follows the last slash: a base ending in /a/b and the reference c give /a/c.
    const size_t lastSlash = base.rfind('/');
    return base.substr(0, std::max(lastSlash, authority + 2) + 1) + reference;
}

}  // namespace

StandInPageEngine::StandInPageEngine(Client& client) : _client(client), _alive(std::make_shared<bool>(true)) {}

StandInPageEngine::~StandInPageEngine() = default;

void StandInPageEngine::loadRequest(const std::string& url) { navigate(url, std::nullopt, HistoryStep::Push); }

// The document goes along, so nothing is fetched; baseUrl becomes the page's URL and the base of a
// refresh target.
void StandInPageEngine::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    navigate(baseUrl, html, HistoryStep::Push);
}

void StandInPageEngine::loadData(const std::string& data, const std::string&, const std::string&,
                           const std::string& baseUrl) {
    navigate(baseUrl, data, HistoryStep::Push);
}

// Makes a navigation under way stale; the client gets no report of it.
void StandInPageEngine::stopLoading() { ++_generation; }

void StandInPageEngine::reload() {
    if (!_url.empty()) navigate(_url, std::nullopt, HistoryStep::Stay);
}

// The index moves only in commit, so a refused or failed step leaves the list as it was.
void StandInPageEngine::goBack() {
    if (canGoBack()) navigate(_history[static_cast<size_t>(_historyIndex - 1)], std::nullopt, HistoryStep::Back);
}

void StandInPageEngine::goForward() {
    if (canGoForward()) navigate(_history[static_cast<size_t>(_historyIndex + 1)], std::nullopt, HistoryStep::Forward);
}

// The work is posted, so the client is not called from inside the load call. The url and document
// are captured by value because the references may end with that call.
void StandInPageEngine::navigate(const std::string& url, std::optional<std::string> document, HistoryStep step) {
    const uint64_t generation = ++_generation;
    std::weak_ptr<bool> alive = _alive;
    host::RunLoop::getMain().post([this, alive, generation, url, document, step] {
        if (alive.expired() || !isCurrent(generation)) return;
        auto proceed = [this, alive, generation, url, document, step](bool allowed) {
            // Checked again because the client may answer much later. A refusal ends the
            // navigation without a report.
            if (alive.expired() || !isCurrent(generation) || !allowed) return;
            if (document) {
                commit(url, *document, step);
            } else {
                fetch(generation, url, step);
            }
        };
        _client.decidePolicy(url, proceed);
    });
}

void StandInPageEngine::fetch(uint64_t generation, const std::string& url, HistoryStep step) {
    const std::string scheme = lowerCase(urlScheme(url));
    std::string content;
    if (scheme == "file" || scheme == "data" || scheme == "about") {
        // These are read at once, without a thread; of the about pages only about:blank is
        // accepted, with empty content.
        const bool read = scheme == "file" ? readLocalFile(url, &content)
                          : scheme == "data" ? readDataUrl(url, &content)
                                             : url == "about:blank";
        if (read) {
            commit(url, content, step);
        } else {
            failProvisional(generation, url);
        }
        return;
    }
    if (scheme != "http" && scheme != "https") {
        failProvisional(generation, url);
        return;
    }
    // The fetch holds nothing of the view: a view that goes, or a navigation that replaces
    // this one, leaves it to finish on its own and drops its answer on the main thread.
    std::weak_ptr<bool> alive = _alive;
    PageFetches& fetches = pageFetches();
    // The engine is captured only for the posted task, which tests alive first; the fetching
    // thread must not touch it.
    const bool started = fetches.threads.start([this, alive, generation, url, step, &fetches] {
        std::optional<host::SynchronousFetch::Answer> answer =
            host::SynchronousFetch::get(url, kFetchTimeoutSeconds, 0, &fetches.stopping);
        host::RunLoop::getMain().post([this, alive, generation, url, step, answer] {
            if (alive.expired() || !isCurrent(generation)) return;
            if (answer) {
                commit(url, answer->body, step);
            } else {
                failProvisional(generation, url);
            }
        });
    });
    if (!started) failProvisional(generation, url);
}

// The list, _url and _content stay, so the earlier page remains the current one.
void StandInPageEngine::failProvisional(uint64_t generation, const std::string& url) {
    if (!isCurrent(generation)) return;
    _client.didFailProvisionalNavigation(url);
}

void StandInPageEngine::commit(const std::string& url, const std::string& content, HistoryStep step) {
    switch (step) {
        case HistoryStep::Push:
            // A push drops the entries ahead: with A, B, C and index 1, pushing D leaves A, B, D
            // and index 2.
            _history.resize(static_cast<size_t>(_historyIndex + 1));
            _history.push_back(url);
            _historyIndex = static_cast<int>(_history.size()) - 1;
            break;
        case HistoryStep::Back: --_historyIndex; break;
        case HistoryStep::Forward: ++_historyIndex; break;
        case HistoryStep::Stay: break;
    }
    _url = url;
    _content = content;
    const uint64_t generation = _generation;
    _client.didFinishNavigation();
    // The delegate may have started another navigation or let go of the page.
    if (isCurrent(generation)) followRefresh();
}

void StandInPageEngine::followRefresh() {
    const std::optional<std::string> target = MetaRefresh::target(_content);
    if (!target) return;
    // Goes through the client's policy like any other load, without waiting for the refresh's
    // delay.
    navigate(resolveReference(_url, *target), std::nullopt, HistoryStep::Push);
}

}  // namespace kite
