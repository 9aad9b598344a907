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
    if (bounded->maxBytes != 0 && length > bounded->maxBytes - bounded->body->size()) return 0;
    bounded->body->append(bytes, length);
    return length;
}

struct EasyFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
}  // namespace

std::optional<SynchronousFetch::Answer> SynchronousFetch::get(const std::string& url, double timeoutSeconds,
                                                              uint64_t maxBodyBytes) {
    std::unique_ptr<CURL, EasyFree> handle(curl_easy_init());
    if (!handle) return std::nullopt;
    Answer answer;
    BoundedBody target{&answer.body,
                       TransportSettings::tighterBound(TransportSettings::getShared().getMaxResponseBytes(), maxBodyBytes)};
    const long timeoutMs = static_cast<long>(timeoutSeconds * 1000.0);
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle.get(), CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &target);
    if (curl_easy_perform(handle.get()) != CURLE_OK) return std::nullopt;
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    answer.statusCode = static_cast<int>(status);
    return answer;
}

}  // namespace host
}  // namespace kite
