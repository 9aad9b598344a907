#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "host/urlsession/UrlError.h"
#include "host/urlsession/UrlRequest.h"
#include "host/urlsession/UrlResponse.h"

namespace kite {
namespace host {

// One HTTP exchange for the thread that starts it: the transfer runs on that thread and
// every report of it arrives there, so the caller reads the results on the same thread
// once the exchange has finished. With a pinned certificate, the server must chain to
// that certificate alone.
class HttpAsynConnection {
public:
    // A status outside 200 to 299: not a failed exchange, but flagged.
    struct StatusError {
        std::string domain;
        long code = 0;
        std::string localizedDescription;
    };

    static constexpr const char* kStatusErrorDomain = "KiteBackendDomain";

    HttpAsynConnection() = default;
    HttpAsynConnection(const HttpAsynConnection&) = delete;
    HttpAsynConnection& operator=(const HttpAsynConnection&) = delete;

    void setSrcURL(const std::string& url) { _srcURL = url; }
    const std::string& getSrcURL() const { return _srcURL; }
    // Base name (no extension) of the "der" certificate in the bundle's resources; "" for no pinning.
    void setSslFile(const std::string& baseName) { _sslFile = baseName; }
    const std::string& getSslFile() const { return _sslFile; }

    // The body goes straight into this buffer of the caller's (which must outlive the
    // exchange) instead of the connection's own, so a large body is not copied again.
    void setResponseBuffer(std::vector<char>* buffer) { _body = buffer != nullptr ? buffer : &_ownBody; }
    // The most this request's body may hold, as announced or as it arrives, where it is
    // less than the process-wide bound; past it the exchange fails before the bytes are
    // kept. 0: the process-wide bound alone.
    void setMaxBodyBytes(uint64_t bytes) { _requestMaxBodyBytes = bytes; }

    // While the flag (which must outlive the exchange) is set, the exchange does not start,
    // and one under way ends as cancelled within about a second; null for none.
    void setCancelFlag(const std::atomic<bool>* cancelled) { _cancelled = cancelled; }
    // Resets the results and runs the exchange to its end; finished afterwards.
    void startRequest(const UrlRequest& request);

    bool isFinished() const { return _finish; }
    // The final response's fields in arrival order, repeated names joined with ", ".
    const std::vector<UrlResponse::Header>& getResponseHeader() const { return _responseHeader; }
    // The final response's body only (earlier bodies of redirects are dropped).
    const std::vector<char>& getResponseData() const { return *_body; }
    int64_t getResponseCode() const { return _responseCode; }
    const std::string& getStatusString() const { return _statusString; }
    const std::optional<StatusError>& getResponseError() const { return _responseError; }
    const std::optional<UrlError>& getConnError() const { return _connError; }

private:
    static size_t onHeader(char* buffer, size_t size, size_t count, void* self);
    static size_t onBody(char* buffer, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    bool isCancelled() const { return _cancelled != nullptr && _cancelled->load(); }
    // False once the body, as announced or as decoded so far, would pass the most a
    // response may hold; the transfer then ends before the bytes are kept.
    bool admitBody(size_t length);
    uint64_t boundOfThisExchange() const;
    void takeHeaderLine(const std::string& line);
    void didReceiveResponse(long status);
    void didFail(UrlError error);
    std::string pinnedCertificatePath() const;

    const std::atomic<bool>* _cancelled = nullptr;
    std::string _srcURL;
    std::string _sslFile;
    bool _finish = false;
    std::vector<UrlResponse::Header> _responseHeader;
    std::vector<char> _ownBody;
    std::vector<char>* _body = &_ownBody;
    // The final response's announced body size, 0 when it gave none.
    uint64_t _announcedLength = 0;
    uint64_t _requestMaxBodyBytes = 0;
    // The bound of the exchange under way: the smaller of the request's and the setting.
    uint64_t _maxBodyBytes = 0;
    bool _bodyTooLarge = false;
    int64_t _responseCode = 0;
    std::string _statusString;
    std::optional<StatusError> _responseError;
    std::optional<UrlError> _connError;
};

}  // namespace host
}  // namespace kite
