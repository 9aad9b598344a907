/*
 * Performs HTTP requests on background threads and passes the answers to the requests' callbacks
 * through the main thread. send() feeds a queue that one network thread works through in order,
 * while sendImmediate() wakes an idle worker or starts a new one. Both kinds of thread run
 * processTask and then queueForDelivery, which posts a step that delivers one response. The
 * request is retained and the response created when sending; deliver() releases both. stop()
 * raises _stopping, which ends the waits and serves as the cancel flag of running connections.
 */
#include "network/HttpClient.h"

#include <strings.h>

#include <string>
#include <utility>

#include "foundation/Scheduler.h"
#include "host/urlsession/HttpAsynConnection.h"
#include "host/urlsession/UrlRequest.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/Application.h"

namespace kite {
namespace network {

namespace {

const char* methodOf(HttpRequest::Type type) {
    switch (type) {
        case HttpRequest::Type::GET: return "GET";
        case HttpRequest::Type::POST: return "POST";
        case HttpRequest::Type::PUT: return "PUT";
        case HttpRequest::Type::HEAD: return "HEAD";
        case HttpRequest::Type::DELETE: return "DELETE";
        default: return "";
    }
}

// Split at the first ':'; the value keeps what follows it, a leading space included. A
// later field of the same name replaces the earlier one.
void addHeader(host::UrlRequest& request, const std::string& line) {
    const size_t colon = line.find(':');
    // A line without a colon is dropped. "Host: a:80" gives the name "Host" and the value " a:80".
    if (colon == std::string::npos) return;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    for (host::UrlRequest::Header& header : request.headers) {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) {
            header.second = std::move(value);
            return;
        }
    }
    request.headers.emplace_back(std::move(name), std::move(value));
}

host::UrlRequest platformRequestOf(const HttpRequest& request) {
    host::UrlRequest platform(request.getUrl());
    platform.httpMethod = methodOf(request.getRequestType());
    platform.timeoutInterval = request.getTimeout();
    for (const std::string& line : request.getHeaders()) addHeader(platform, line);
    // Data set on a request of another type is not sent.
    const bool sendsBody = platform.httpMethod == "POST" || platform.httpMethod == "PUT";
    if (sendsBody) {
        std::shared_ptr<const std::vector<char>> body = request.shareRequestData();
        if (body && !body->empty()) platform.sharedBody = std::move(body);
    }
    return platform;
}

// At most the buffer's size less its terminating zero, never cutting a UTF-8 character.
std::string fitErrorBuffer(const std::string& text) {
    const size_t limit = HttpClient::kErrorBufferSize - 1;
    if (text.size() <= limit) return text;
    // text[end] is the first byte to be cut off. If it continues a character, the loop steps back
    // to that character's lead byte, which is then cut as well. For a three-byte character
    // starting at limit - 1, end moves from limit to limit - 1 and the whole character goes.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string headerBlockOf(const host::HttpAsynConnection& connection) {
    std::string block = "HTTP/1.1 " + std::to_string(connection.getResponseCode()) + " " +
                        connection.getStatusString() + "\n";
    for (const auto& field : connection.getResponseHeader()) block += field.first + ": " + field.second + "\n";
    // Removes the last line break, so that lines are separated but not ended by one. The status
    // line is always there, so the block cannot be empty.
    block.pop_back();
    return block;
}

void appendTo(std::vector<char>* target, const std::string& text) { target->insert(target->end(), text.begin(), text.end()); }

}  // namespace

HttpClient* HttpClient::getInstance() {
    // Never destroyed: its threads are stopped with the runtime's background threads, and
    // a request made while the process ends still finds it.
    static HttpClient* instance = new HttpClient(Application::getScheduler());
    return instance;
}

HttpClient::HttpClient(std::weak_ptr<Scheduler> scheduler, ThreadStarter threadStarter)
    : _scheduler(std::move(scheduler)), _threadStarter(std::move(threadStarter)) {}

HttpClient::~HttpClient() { stop(); }

bool HttpClient::startInGroup(ThreadGroup& group, std::function<void()> body) { return group.start(std::move(body)); }

bool HttpClient::ensureQueueThread() {
    if (_isInited) return true;
    // A failed start leaves _isInited false, and the next send() tries again.
    _isInited = _threadStarter(_threads, [this] { networkThread(); });
    return _isInited;
}

void HttpClient::stop() {
    _stopping = true;
    {
        // Under each lock, so that a thread about to wait sees the flag or the signal.
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _sleepCondition.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(_immediateMutex);
        _immediateSignal.notify_all();
    }
    // Joined with no lock held, since the threads need those mutexes to leave their waits.
    _threads.joinAll();
    std::deque<HttpResponse*> untaken;
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        untaken.swap(_requestQueue);
    }
    {
        std::lock_guard<std::mutex> lock(_immediateMutex);
        untaken.insert(untaken.end(), _immediateQueue.begin(), _immediateQueue.end());
        _immediateQueue.clear();
        // Workers woken by _stopping leave without lowering the count, so it is reset here.
        // Otherwise sendImmediate would queue requests for workers that no longer exist.
        _idleWorkers = 0;
    }
    for (HttpResponse* response : untaken) {
        failResponse(response, host::UrlErrorCode::Cancelled);
        // Goes behind the responses already finished. The step posted along with it may later find
        // the queue empty, in which case it does nothing.
        queueForDelivery(response);
    }
    // Every answer comes, as its callers rely on: what the threads finished and what they
    // never took is delivered now, while the application still stands. Requests the
    // callbacks send wait in the queue for the next thread.
    while (deliverQueuedResponse()) {
    }
    // Both flags change only after the deliveries. Until then a set _isInited lets send() queue a
    // callback's request without starting a thread, and _stopping turns sendImmediate() towards
    // send().
    _isInited = false;
    _stopping = false;
}

void HttpClient::failResponse(HttpResponse* response, host::UrlErrorCode code) {
    response->setResponseCode(-1);
    response->setSucceed(false);
    response->setErrorBuffer(fitErrorBuffer(host::UrlError::describe(code)));
}

void HttpClient::queueForDelivery(HttpResponse* response) {
    {
        std::lock_guard<std::mutex> lock(_responseQueueMutex);
        _responseQueue.push_back(response);
    }
    postToMainThread([this] { deliverQueuedResponse(); });
}

void HttpClient::send(HttpRequest* request) {
    // Comes before the null test, so send(nullptr) just starts the network thread.
    const bool queueRuns = ensureQueueThread();
    if (request == nullptr) return;
    // Keeps the request alive while the threads use it; the matching release is in deliver().
    request->retain();
    auto* response = new HttpResponse(request);
    if (!queueRuns) {
        deliverUnstarted(response);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.push_back(response);
    }
    _sleepCondition.notify_one();
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (request == nullptr) return;
    if (_stopping) {
        // Sent from a callback that stop() delivers: it waits for the next thread.
        send(request);
        return;
    }
    request->retain();
    auto* response = new HttpResponse(request);
    {
        std::lock_guard<std::mutex> lock(_immediateMutex);
        if (_idleWorkers > 0) {
            // The sender, not the worker, takes the worker off the count. With one idle worker and
            // two quick calls, the first lowers the count to 0 and queues; the second sees 0 and
            // starts a thread. If the worker did it on waking, both requests could land on that
            // one worker, and the second would wait for the first.
            --_idleWorkers;
            _immediateQueue.push_back(response);
            _immediateSignal.notify_one();
            return;
        }
    }
    if (!_threadStarter(_threads, [this, response] { immediateWorker(response); })) deliverUnstarted(response);
}

void HttpClient::setSslCaFile(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(_sslCaFileMutex);
    _sslCaFilename = fileName;
}

std::string HttpClient::pinnedBaseName() {
    std::lock_guard<std::mutex> lock(_sslCaFileMutex);
    // Cuts the extension at the last dot: "ca.pem" gives "ca", and a name without a dot is
    // returned whole.
    const size_t dot = _sslCaFilename.rfind('.');
    return dot == std::string::npos ? _sslCaFilename : _sslCaFilename.substr(0, dot);
}

void HttpClient::changeThreadCount(int delta) {
    std::lock_guard<std::mutex> lock(_threadCountMutex);
    _threadCount += delta;
}

void HttpClient::networkThread() {
    changeThreadCount(1);
    for (;;) {
        HttpResponse* response = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            _sleepCondition.wait(lock, [this] { return _stopping || !_requestQueue.empty(); });
            // Tested before the queue is read, so requests still waiting are left for stop() to
            // fail and deliver.
            if (_stopping) break;
            response = _requestQueue.front();
            _requestQueue.pop_front();
        }
        // Runs outside the lock, so send() can go on queueing during a transfer.
        processTask(response);
        queueForDelivery(response);
    }
    changeThreadCount(-1);
}

void HttpClient::immediateWorker(HttpResponse* first) {
    changeThreadCount(1);
    for (HttpResponse* response = first; response != nullptr; response = nextImmediateRequest()) {
        processTask(response);
        queueForDelivery(response);
    }
    changeThreadCount(-1);
}

int HttpClient::getIdleWorkerCount() {
    std::lock_guard<std::mutex> lock(_immediateMutex);
    return _idleWorkers;
}

HttpResponse* HttpClient::nextImmediateRequest() {
    // A game's bursts of requests reuse their threads; past a few idle ones, the rest end.
    constexpr int kMostIdleWorkers = 4;
    std::unique_lock<std::mutex> lock(_immediateMutex);
    // Of ten workers that finish a burst with nothing more to do, four stay to wait and six end
    // here.
    if (_stopping || _idleWorkers >= kMostIdleWorkers) return nullptr;
    ++_idleWorkers;
    _immediateSignal.wait(lock, [this] { return _stopping || !_immediateQueue.empty(); });
    if (_stopping) return nullptr;
    HttpResponse* response = _immediateQueue.front();
    _immediateQueue.pop_front();
    return response;
}

void HttpClient::processTask(HttpResponse* response) {
    const HttpRequest& request = *response->getHttpRequest();
    const host::UrlRequest platform = platformRequestOf(request);
    host::HttpAsynConnection connection;
    connection.setSrcURL(request.getUrl());
    connection.setSslFile(pinnedBaseName());
    connection.setResponseBuffer(response->getResponseData());
    connection.setMaxBodyBytes(request.getMaxResponseBytes());
    // Points at the client's own flag, so that raising it in stop() reaches a connection already
    // under way.
    connection.setCancelFlag(&_stopping);
    connection.startRequest(platform);
    if (const auto& error = connection.getConnError()) {
        response->setResponseCode(-1);
        response->setSucceed(false);
        response->setErrorBuffer(fitErrorBuffer(error->getLocalizedDescription()));
        return;
    }
    response->setResponseCode(connection.getResponseCode());
    appendTo(response->getResponseHeader(), headerBlockOf(connection));
    // Success means that an answer arrived, whatever its status: a 404 gets here too, and the
    // callback has to look at the response code.
    response->setSucceed(true);
}

void HttpClient::postToMainThread(std::function<void()> step) {
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    // If the scheduler is gone the step is dropped, and the response stays in _responseQueue until
    // another step or stop() delivers it.
    if (std::shared_ptr<Scheduler> scheduler = _scheduler.lock()) scheduler->performInMainThread(std::move(step));
}

bool HttpClient::deliverQueuedResponse() {
    HttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(_responseQueueMutex);
        if (_responseQueue.empty()) return false;
        response = _responseQueue.front();
        _responseQueue.pop_front();
    }
    // Called after the lock is released: a callback whose new request cannot get a thread comes
    // back to queueForDelivery, which takes the same mutex.
    deliver(response);
    return true;
}

void HttpClient::deliver(HttpResponse* response) {
    HttpRequest* request = response->getHttpRequest();
    // A copy: the callback may clear or replace the request's own.
    const HttpRequest::ResponseCallback callback = request->getResponseCallback();
    if (callback) callback(this, response);
    // Gives up the references taken when sending, so a callback that needs either object later
    // must retain it.
    response->release();
    request->release();
}

void HttpClient::deliverUnstarted(HttpResponse* response) {
    failResponse(response, host::UrlErrorCode::Unknown);
    // Takes the same route as a finished transfer, so the caller learns of the failure through its
    // usual callback.
    queueForDelivery(response);
}

}  // namespace network
}  // namespace kite
