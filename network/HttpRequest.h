#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Ref.h"

namespace kite {
namespace network {

class HttpClient;
class HttpResponse;

// What one HTTP exchange sends and whom it tells. The client's worker reads it while the
// exchange runs; callers change it only between exchanges.
class HttpRequest : public Ref {
public:
    enum class Type : int32_t { GET = 0, POST, PUT, HEAD, DELETE, UNKNOWN };

    using ResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }
    // Sent only for POST and PUT. The exchange that runs keeps the body it started with, so
    // a new body may be set at any time; any thread.
    void setRequestData(const char* bytes, size_t length);
    const std::vector<char>& getRequestData() const;
    // The body without a copy of its bytes; null when none was ever set.
    std::shared_ptr<const std::vector<char>> shareRequestData() const;
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }
    // Called on the main thread once the response is ready.
    void setResponseCallback(const ResponseCallback& callback) { _responseCallback = callback; }
    const ResponseCallback& getResponseCallback() const { return _responseCallback; }
    // "Name: value" (or "Name:value") per header.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }
    // Seconds the platform request may stall.
    void setTimeout(float seconds) { _timeout = seconds; }
    float getTimeout() const { return _timeout; }
    // The most body bytes this exchange may hold; past it the exchange fails as it
    // arrives. 0: no bound of its own.
    void setMaxResponseBytes(uint64_t bytes) { _maxResponseBytes = bytes; }
    uint64_t getMaxResponseBytes() const { return _maxResponseBytes; }

private:
    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::shared_ptr<const std::vector<char>> _requestData;
    std::string _tag;
    ResponseCallback _responseCallback;
    std::vector<std::string> _headers;
    float _timeout = 10.0f;
    uint64_t _maxResponseBytes = 0;
};

}  // namespace network
}  // namespace kite
