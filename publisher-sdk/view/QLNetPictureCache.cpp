/*
 * Serves pictures from an in-memory map and downloads the ones it lacks. A load looks in the map
 * on the serial queue; a hit goes straight to the main queue, while a miss starts a download
 * there, whose completion decodes the bytes, returns to the serial queue to store the picture and
 * then shows it on the main queue. All caches share one session and one delegate, which matches
 * bytes to requests by task identifier. A failed download ends silently: the callback is not
 * called.
 */
#include "publisher-sdk/view/QLNetPictureCache.h"

#include <map>

#include "foundation/Scheduler.h"
#include "host/urlsession/UrlSession.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "host/urlsession/UrlSessionDelegate.h"

namespace kite {
namespace sdk {

namespace {
constexpr double kPictureScale = 2.0;

// Without a main scheduler the block is dropped, and with it the picture it would have shown.
void onMainQueue(std::function<void()> block) {
    std::shared_ptr<Scheduler> scheduler = host::UrlSessionConfiguration::getMainScheduler();
    if (scheduler) scheduler->performInMainThread(std::move(block));
}

// Collects each picture's bytes and hands them over when the task completes; main thread.
class PictureDelegate : public host::UrlSessionDelegate {
public:
    using Done = std::function<void(const host::UrlResponse*, const host::UrlError*, std::vector<uint8_t>)>;

    void track(uint64_t task, Done done) { _pending[task] = Pending{std::move(done), {}}; }

    void didReceiveData(host::UrlSession&, const Task& task, std::vector<uint8_t>& data) override {
        auto found = _pending.find(task->getTaskIdentifier());
        // Data may come in several pieces, so each is appended to what the task already has; data
        // of an untracked task is ignored.
        if (found != _pending.end()) found->second.bytes.insert(found->second.bytes.end(), data.begin(), data.end());
    }

    void didCompleteWithError(host::UrlSession&, const Task& task, const host::UrlError* error) override {
        auto found = _pending.find(task->getTaskIdentifier());
        if (found == _pending.end()) return;
        // The entry is moved out and erased before the callback runs, so the callback may track
        // further tasks without touching an entry still in use.
        Pending pending = std::move(found->second);
        _pending.erase(found);
        pending.done(task->getResponse(), error, std::move(pending.bytes));
    }

private:
    struct Pending {
        Done done;
        std::vector<uint8_t> bytes;
    };
    std::map<uint64_t, Pending> _pending;
};

std::shared_ptr<PictureDelegate>& sharedDelegate() {
    static std::shared_ptr<PictureDelegate> delegate = std::make_shared<PictureDelegate>();
    return delegate;
}

host::UrlSession& sharedSession() {
    static std::shared_ptr<host::UrlSession> session =
        host::UrlSession::create(host::UrlSessionConfiguration::defaultConfiguration(), sharedDelegate());
    return *session;
}

bool isPicture(const host::UrlResponse* response) {
    // A prefix test: "image/png" passes, "text/html" does not, and neither does a missing
    // response.
    return response != nullptr && response->headerValue("Content-Type").rfind("image", 0) == 0;
}
}  // namespace

QLNetPictureCache::QLNetPictureCache() : _queue(kQueueLabel) {}

bool QLNetPictureCache::namesAFile(const std::string& address) {
    const size_t slash = address.rfind('/');
    // For "a/b.png" the slash is at 1 and 2 < 7 holds; for "a/" 2 < 2 fails. An address without a
    // slash passes.
    return !address.empty() && (slash == std::string::npos || slash + 1 < address.size());
}

void QLNetPictureCache::load(const std::string& address, Show show) {
    if (!namesAFile(address)) return;
    // The blocks hold a bare this, so the cache must outlive its queued work and its downloads.
    _queue.async([this, address, show = std::move(show)]() mutable {
        auto found = _pictures.find(address);
        if (found != _pictures.end()) {
            onMainQueue([picture = found->second, show] { show(picture); });
            return;
        }
        onMainQueue([this, address, show] { download(address, show); });
    });
}

void QLNetPictureCache::download(const std::string& address, Show show) {
    auto task = sharedSession().dataTask(host::UrlRequest(address));
    if (!task) return;
    // Counts the tasks created, whether or not they bring a picture; hits in the map leave it
    // alone.
    ++_downloads;
    sharedDelegate()->track(task->getTaskIdentifier(), [this, address, show](const host::UrlResponse* response,
                                                                            const host::UrlError* error,
                                                                            std::vector<uint8_t> bytes) {
        if (error != nullptr || !isPicture(response)) return;
        std::shared_ptr<host::Image> picture = host::Image::fromData(bytes, kPictureScale);
        if (!picture) return;
        _queue.async([this, address, picture, show] {
            _pictures[address] = picture;
            onMainQueue([picture, show] { show(picture); });
        });
    });
    // Started only after tracking, because the delegate drops bytes and completions of tasks it
    // does not know.
    task->resume();
}

}  // namespace sdk
}  // namespace kite
