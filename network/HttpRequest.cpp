#include "network/HttpRequest.h"

#include <atomic>

namespace kite {
namespace network {

// The body is swapped whole, never changed in place: a worker that took it keeps sending
// the bytes it took while the caller sets the next one.
void HttpRequest::setRequestData(const char* bytes, size_t length) {
    auto data = std::make_shared<const std::vector<char>>(bytes, bytes + length);
    std::atomic_store(&_requestData, std::shared_ptr<const std::vector<char>>(std::move(data)));
}

const std::vector<char>& HttpRequest::getRequestData() const {
    static const std::vector<char> kNone;
    return _requestData ? *_requestData : kNone;
}

std::shared_ptr<const std::vector<char>> HttpRequest::shareRequestData() const { return std::atomic_load(&_requestData); }

}  // namespace network
}  // namespace kite
