/*
 * Runs one blocking GET on a curl handle of its own and gathers the body in a local Answer. The
 * write callback enforces the size bound and the progress callback the cancel flag, each stopping
 * curl through its return value. Both then look like a transport error to get, which returns none.
 * An HTTP status such as 404 is still an answer.
 */
#include "host/urlsession/SynchronousFetch.h"

#include <curl/curl.h>

#include <memory>

#include "host/urlsession/TransportSettings.h"

namespace kite {
namespace host {

namespace {
struct BoundedBody {
    std::string* body;
    uint64_t maxBytes;  // 0: no bound
};

// Anything but the length handed over makes curl fail the transfer: an answer that never
// ends must not fill the memory during the time-out.
size_t appendBody(char* bytes, size_t size, size_t count, void* target) {
    auto* bounded = static_cast<BoundedBody*>(target);
    const size_t length = size * count;
    // The body never grows past maxBytes, so the subtraction cannot wrap. With a bound of 100 and
    // 90 bytes held, 10 more fit and 11 fail the transfer.
    if (bounded->maxBytes != 0 && length > bounded->maxBytes - bounded->body->size()) return 0;
    bounded->body->append(bytes, length);
    return length;
}

// Curl asks at least once a second, even while nothing arrives.
int stopWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

struct EasyFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
}  // namespace

std::optional<SynchronousFetch::Answer> SynchronousFetch::get(const std::string& url, double timeoutSeconds,
                                                              uint64_t maxBodyBytes,
                                                              const std::atomic<bool>* cancelled) {
    if (cancelled != nullptr && cancelled->load()) return std::nullopt;
    std::unique_ptr<CURL, EasyFree> handle(curl_easy_init());
    if (!handle) return std::nullopt;
    Answer answer;
    BoundedBody target{&answer.body,
                       TransportSettings::tighterBound(TransportSettings::getShared().getMaxResponseBytes(), maxBodyBytes)};
    const long timeoutMs = static_cast<long>(timeoutSeconds * 1000.0);
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its time-outs, which would be unsuitable on a background
    // thread.
    curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle.get(), CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &target);
    if (cancelled != nullptr) {
        // Curl leaves the progress callback uncalled unless this is set to 0.
        curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
        // The cast only fits curl's untyped pointer; the callback restores the const and just
        // reads the flag.
        curl_easy_setopt(handle.get(), CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancelled));
    }
    if (curl_easy_perform(handle.get()) != CURLE_OK) return std::nullopt;
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    answer.statusCode = static_cast<int>(status);
    return answer;
}

}  // namespace host
}  // namespace kite
