/*
 * Runs one HTTP exchange at a time on a request object that is used again, and turns the outcome
 * into ready states and handler calls. The order is open(), then the body, then sending; the
 * client answers through onResponse, which stores the answer before it raises the events. The
 * time-out timer or abort() may end the exchange earlier, and the flags they leave behind make
 * onResponse ignore what the late answer contains.
 */
#include "network/XMLHttpRequest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/Scheduler.h"
#include "host/urlsession/HttpStatusText.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/Application.h"

namespace kite {
namespace network {

namespace {

constexpr const char* kTimerKey = "XMLHttpRequest";
// The platform request outlives the script's time-out by this much, so the timer fires first.
constexpr float kPlatformGraceSeconds = 2.0f;

// Only the all-lower and all-upper spellings count: "Get" gives UNKNOWN.
HttpRequest::Type requestTypeOf(const std::string& method) {
    if (method == "get" || method == "GET") return HttpRequest::Type::GET;
    if (method == "post" || method == "POST") return HttpRequest::Type::POST;
    if (method == "put" || method == "PUT") return HttpRequest::Type::PUT;
    if (method == "head" || method == "HEAD") return HttpRequest::Type::HEAD;
    if (method == "delete" || method == "DELETE") return HttpRequest::Type::DELETE;
    return HttpRequest::Type::UNKNOWN;
}

std::string lowered(std::string text) {
    // The parameter is unsigned because tolower is undefined for the negative values a plain char
    // can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

XMLHttpRequest::XMLHttpRequest() : XMLHttpRequest(Application::getScheduler(), HttpClient::getInstance()) {}

XMLHttpRequest::XMLHttpRequest(std::shared_ptr<Scheduler> scheduler, HttpClient* client)
    : _httpRequest(new HttpRequest()), _scheduler(std::move(scheduler)), _client(client) {
    // The platform's limit until setTimeout is called; the script's own timer stays off, as its
    // milliseconds are still 0.
    _httpRequest->setTimeout(10.0f);
}

XMLHttpRequest::~XMLHttpRequest() {
    // The timer's callback holds a bare this, so it must not outlive the object.
    if (_scheduler) _scheduler->unscheduleTarget(this);
    // The client may still hold the request; its answer must not reach a freed object.
    _httpRequest->setResponseCallback(nullptr);
    _httpRequest->release();
}

void XMLHttpRequest::raise(const std::function<void()>& event) {
    if (!event) return;
    // A copy: script may replace the handler, or drop the object, from inside it.
    std::function<void()> copy = event;
    copy();
}

// Raises the event only on a change. The steps back to UNSENT in onTimeout and abort() write the
// field directly, so handlers are not told of them.
void XMLHttpRequest::setReadyState(int8_t state) {
    if (_readyState == state) return;
    _readyState = state;
    raise(onreadystatechange);
}

bool XMLHttpRequest::open(const std::string& method, const std::string& url) {
    // A successful exchange leaves the state at DONE and a failed one leaves it at OPENED, so
    // abort() has to bring the object back to UNSENT before it can be opened again.
    if (_readyState != UNSENT) return false;
    _method = method;
    _url = url;
    _httpRequest->setRequestType(requestTypeOf(method));
    _httpRequest->setUrl(url);
    _status = 0;
    _isAborted = false;
    _isTimeout = false;
    _isResponseBodyTaken = false;
    setReadyState(OPENED);
    return true;
}

void XMLHttpRequest::sendRequest() {
    if (_isSending) return;
    _isTimeout = false;
    _isSending = true;
    // Zero means no timer. The division is done in float, so 1500 ms gives 1.5 seconds and not 1.
    if (_timeoutInMilliseconds != 0 && _scheduler) {
        _scheduler->schedule([this](float) { onTimeout(); }, this, _timeoutInMilliseconds / 1000.0f, 0, 0.0f, false,
                             kTimerKey);
    }
    std::vector<std::string> headers;
    for (const auto& header : _requestHeaders) headers.push_back(header.first + ": " + header.second);
    // An empty list is not passed on: the request then keeps the headers it has.
    if (!headers.empty()) _httpRequest->setHeaders(headers);
    _httpRequest->setResponseCallback(
        [this](HttpClient* client, HttpResponse* response) { onResponse(client, response); });
    _isLoadEnd = false;
    _client->sendImmediate(_httpRequest);
    raise(onloadstart);
    _isLoadStart = true;
}

void XMLHttpRequest::setRequestBody(const char* data, size_t length) {
    if (length == 0) return;
    // The test reads the method that open() stored, so a body given earlier, or for another
    // method, is dropped silently.
    if (_method == "post" || _method == "POST" || _method == "put" || _method == "PUT") {
        _httpRequest->setRequestData(data, length);
    }
}

void XMLHttpRequest::sendBytes(const Data& data) {
    setRequestBody(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    sendRequest();
}

void XMLHttpRequest::onResponse(HttpClient*, HttpResponse* response) {
    // The timer goes first, so no time-out can follow an answer that has arrived.
    if (_scheduler) _scheduler->unscheduleTarget(this);
    _isSending = false;
    // ontimeout was raised when the timer fired; only the closing onloadend is still due.
    if (_isTimeout) {
        _isLoadEnd = true;
        raise(onloadend);
        return;
    }
    if (_isAborted || _readyState == UNSENT) return;
    _responseText.clear();
    std::vector<char>().swap(_responseBody);  // clear() would keep the old answer's room
    _isResponseBodyTaken = false;
    // Only the latest answer's fields describe the response now held.
    _responseHeaders.clear();
    if (!response->isSucceed()) {
        std::printf("Response failed, error buffer: %s\n", response->getErrorBuffer().c_str());
        std::fflush(stdout);
        // Of the unsuccessful answers, only those with code 0 or -1 end in onerror. One with
        // another code, such as 404, is read like a success and ends in onload.
        if (response->getResponseCode() == 0 || response->getResponseCode() == -1) {
            failExchange(response->getErrorBuffer());
            return;
        }
    }
    const std::vector<char>& header = *response->getResponseHeader();
    const std::string block(header.begin(), header.end());
    size_t start = 0;
    // The <= lets the empty rest after a final newline through as one more line, which
    // parseHeaderLine ignores: "A: 1\nB: 2\n" gives "A: 1", "B: 2" and "".
    while (start <= block.size()) {
        const size_t end = block.find('\n', start);
        parseHeaderLine(block.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<char>& body = *response->getResponseData();
    if (_responseType == ResponseType::STRING || _responseType == ResponseType::JSON) {
        _responseText.assign(body.begin(), body.end());
    } else {
        // The answer is this object's alone: its room moves here instead of being copied.
        _responseBody.swap(body);
    }
    // Headers, body and status are all in place before the first event, so each handler sees the
    // complete answer.
    _status = static_cast<uint16_t>(response->getResponseCode());
    setReadyState(DONE);
    raise(onload);
    _isLoadEnd = true;
    raise(onloadend);
}

std::vector<char> XMLHttpRequest::takeResponseBody() {
    // The flag tells a body that was handed over from an answer that came with none.
    _isResponseBodyTaken = true;
    return std::move(_responseBody);
}

// The ready state is left alone, so onerror comes without an onreadystatechange before it.
void XMLHttpRequest::failExchange(const std::string&) {
    _errorFlag = true;
    _status = 0;
    _statusText.clear();
    raise(onerror);
    _isLoadEnd = true;
    raise(onloadend);
}

void XMLHttpRequest::parseHeaderLine(const std::string& line) {
    // The first colon splits the line, so "Date: 12:30" gives the name "date" and the value
    // "12:30". A line without one is either the status line or skipped.
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        if (line.rfind("HTTP", 0) == 0) parseStatusLine(line);
        return;
    }
    std::string value = line.substr(colon + 1);
    if (!value.empty() && value.back() == '\n') value.pop_back();
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    // The key is stored in lower case, as getResponseHeader looks it up; a name that comes twice
    // keeps its last value.
    _responseHeaders[lowered(line.substr(0, colon))] = value;
}

void XMLHttpRequest::parseStatusLine(const std::string& line) {
    int major = 0;
    int minor = 0;
    int code = 0;
    char reason[64] = {0};
    // At most 63 characters are read, which leaves room for the terminator. "HTTP/1.1 404 Not
    // Found" gives 404 and "Not Found"; without the words, the text is looked up from the code.
    std::sscanf(line.c_str(), "HTTP/%d.%d %d %63[^\n]", &major, &minor, &code, reason);
    _statusText = reason;
    if (_statusText.empty()) _statusText = host::HttpStatusText::forCode(code);
}

// Nothing is cancelled here: _isSending stays true, and a new send is ignored, until the client's
// answer reaches onResponse or abort() is called. onloadend is left to those two as well.
void XMLHttpRequest::onTimeout() {
    raise(ontimeout);
    _isTimeout = true;
    _readyState = UNSENT;
}

void XMLHttpRequest::abort() {
    if (!_isLoadStart) return;
    // An exchange that has ended only goes back to state 0, as in browsers: raising its
    // events again would have an abort from `onloadend` call itself without end.
    if (_isLoadEnd) {
        _readyState = UNSENT;
        return;
    }
    _isAborted = true;
    _isSending = false;
    setReadyState(DONE);
    raise(onabort);
    // Set before onloadend, so that an abort() from inside that handler takes the short way out
    // above.
    _isLoadEnd = true;
    raise(onloadend);
    _readyState = UNSENT;
    // Cuts off the late answer; the next sendRequest installs the callback again.
    _httpRequest->setResponseCallback(nullptr);
}

void XMLHttpRequest::setRequestHeader(const std::string& name, const std::string& value) {
    auto found = _requestHeaders.find(name);
    if (found == _requestHeaders.end()) {
        _requestHeaders.emplace(name, value);
    } else {
        found->second += "," + value;
    }
}

std::string XMLHttpRequest::getResponseHeader(const std::string& name) const {
    auto found = _responseHeaders.find(lowered(name));
    return found == _responseHeaders.end() ? std::string() : found->second;
}

std::string XMLHttpRequest::getAllResponseHeaders() const {
    std::string all;
    // The map is unordered, so the lines come in no fixed order, with their names in lower case.
    for (const auto& header : _responseHeaders) all += header.first + ": " + header.second + "\n";
    return all;
}

std::string XMLHttpRequest::getMimeType() const {
    if (!_overrideMimeType.empty()) return _overrideMimeType;
    std::string contentType = getResponseHeader("Content-Type");
    return contentType.empty() ? std::string("text") : contentType;
}

void XMLHttpRequest::setTimeout(uint64_t milliseconds) {
    _timeoutInMilliseconds = milliseconds;
    // 5000 ms gives the platform request a limit of 7 seconds.
    _httpRequest->setTimeout(milliseconds / 1000.0f + kPlatformGraceSeconds);
}

uint64_t XMLHttpRequest::getTimeout() const { return static_cast<uint64_t>(_httpRequest->getTimeout() * 1000.0f); }

}  // namespace network
}  // namespace kite
