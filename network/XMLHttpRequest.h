#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Data.h"
#include "foundation/Ref.h"

namespace kite {

class Scheduler;

namespace network {

class HttpClient;
class HttpRequest;
class HttpResponse;

// The browser's reusable request object over the HTTP client: one exchange at a time,
// the ready states 0, 1 and 4, seven events and a timer for the time-out. Main thread only.
class XMLHttpRequest : public Ref {
public:
    enum class ResponseType : uint8_t { STRING = 0, ARRAY_BUFFER = 1, BLOB = 2, DOCUMENT = 3, JSON = 4 };

    enum ReadyState : int8_t { UNSENT = 0, OPENED = 1, HEADERS_RECEIVED = 2, LOADING = 3, DONE = 4 };

    std::function<void()> onloadstart;
    std::function<void()> onload;
    std::function<void()> onloadend;
    std::function<void()> onreadystatechange;
    std::function<void()> onabort;
    std::function<void()> onerror;
    std::function<void()> ontimeout;

    // The scheduler and the client default to the application's.
    XMLHttpRequest();
    XMLHttpRequest(std::shared_ptr<Scheduler> scheduler, HttpClient* client);
    ~XMLHttpRequest() override;

    // False, changing nothing, unless the ready state is 0.
    bool open(const std::string& method, const std::string& url);
    void sendRequest();
    // For POST and PUT only; an empty body leaves the earlier one in place.
    void setRequestBody(const char* data, size_t length);
    void sendBytes(const Data& data);
    void abort();

    // A second value for the same name is joined to the first with ",".
    void setRequestHeader(const std::string& name, const std::string& value);
    std::string getResponseHeader(const std::string& name) const;
    std::string getAllResponseHeaders() const;
    void overrideMimeType(const std::string& mimeType) { _overrideMimeType = mimeType; }
    std::string getMimeType() const;

    // Milliseconds; the platform request itself gives up 2 seconds later.
    void setTimeout(uint64_t milliseconds);
    uint64_t getTimeout() const;

    int8_t getReadyState() const { return _readyState; }
    uint16_t getStatus() const { return _status; }
    const std::string& getStatusText() const { return _statusText; }
    const std::string& getResponseText() const { return _responseText; }
    // The body of an answer read as bytes (not as text).
    const std::vector<char>& getResponseBody() const { return _responseBody; }
    // Hands that body over, once per answer, to a caller that keeps it from then on.
    std::vector<char> takeResponseBody();
    // True from that hand-over until the next exchange's answer or open.
    bool isResponseBodyTaken() const { return _isResponseBodyTaken; }
    ResponseType getResponseType() const { return _responseType; }
    void setResponseType(ResponseType type) { _responseType = type; }
    bool hasError() const { return _errorFlag; }

    // The HTTP client's callback (main thread).
    void onResponse(HttpClient* client, HttpResponse* response);

private:
    void setReadyState(int8_t state);
    void onTimeout();
    void parseHeaderLine(const std::string& line);
    void parseStatusLine(const std::string& line);
    void failExchange(const std::string& errorBuffer);
    static void raise(const std::function<void()>& event);

    std::unordered_map<std::string, std::string> _responseHeaders;
    std::unordered_map<std::string, std::string> _requestHeaders;
    std::string _url;
    std::string _method;
    std::string _responseText;
    std::string _statusText;
    std::string _overrideMimeType;
    std::vector<char> _responseBody;
    HttpRequest* _httpRequest;
    std::shared_ptr<Scheduler> _scheduler;
    HttpClient* _client;
    uint64_t _timeoutInMilliseconds = 0;
    uint16_t _status = 0;
    ResponseType _responseType = ResponseType::STRING;
    int8_t _readyState = UNSENT;
    bool _errorFlag = false;
    bool _isAborted = false;
    bool _isLoadStart = false;
    bool _isLoadEnd = false;
    bool _isTimeout = false;
    bool _isSending = false;
    bool _isResponseBodyTaken = false;
};

}  // namespace network
}  // namespace kite
