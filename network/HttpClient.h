#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kite {

class Scheduler;

namespace network {

class HttpRequest;
class HttpResponse;

// Sends HTTP requests on worker threads and hands every response to its request's
// callback on the main thread: sendImmediate on a worker of its own (an idle one kept from
// an earlier request, else a new thread), send through one queue thread in order. Callers release their request right after handing
// it over; the client keeps it until its callback has run.
//
// Every reference-count change of a request and its response happens on the main
// thread: the response is made before the hand-off and both are released by the
// delivery step, so workers only read and fill them.
class HttpClient {
public:
    // Starts a detached thread running the body; false when none could be started.
    using ThreadStarter = std::function<bool(std::function<void()> body)>;

    // Error texts are cut to the size of the client's error buffer.
    static constexpr size_t kErrorBufferSize = 256;

    // The single client, made on first use with the application's scheduler.
    static HttpClient* getInstance();

    explicit HttpClient(std::weak_ptr<Scheduler> scheduler, ThreadStarter threadStarter = startDetachedThread);
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread. Queued for the queue thread; delivered in the order sent.
    void send(HttpRequest* request);
    // Main thread. Runs at once on a worker that has nothing else to do.
    void sendImmediate(HttpRequest* request);
    // Pins every later exchange to "<name without extension>.der" of the game folder; "" for none.
    void setSslCaFile(const std::string& fileName);

    static bool startDetachedThread(std::function<void()> body);

    // Workers waiting for an immediate request (for tests of thread reuse).
    int getIdleWorkerCount();

private:
    void networkThread();
    // Runs its first request, then waits for further ones while few workers are idle.
    void immediateWorker(HttpResponse* first);
    // The next request for an idle worker; null when enough workers wait already.
    HttpResponse* nextImmediateRequest();
    void processTask(HttpResponse* response);
    void deliverQueuedResponse();
    // Runs the response's callback and lets the request and the response go (main thread).
    void deliver(HttpResponse* response);
    // Posts the step to the main thread unless the scheduler is gone.
    void postToMainThread(std::function<void()> step);
    // A request no worker could take: delivered failed, as a failed exchange would be.
    void deliverUnstarted(HttpResponse* response);
    bool ensureQueueThread();
    std::string pinnedBaseName();
    void changeThreadCount(int delta);

    bool _isInited = false;
    int _threadCount = 1;
    std::mutex _threadCountMutex;

    std::weak_ptr<Scheduler> _scheduler;
    std::mutex _schedulerMutex;

    std::deque<HttpResponse*> _requestQueue;
    std::mutex _requestQueueMutex;
    std::condition_variable _sleepCondition;

    // Requests handed to idle workers; _idleWorkers counts the waiting workers not yet
    // handed one, so every request here has a worker of its own.
    std::deque<HttpResponse*> _immediateQueue;
    int _idleWorkers = 0;
    std::mutex _immediateMutex;
    std::condition_variable _immediateSignal;

    std::deque<HttpResponse*> _responseQueue;
    std::mutex _responseQueueMutex;

    std::string _sslCaFilename;
    std::mutex _sslCaFileMutex;

    ThreadStarter _threadStarter;
};

}  // namespace network
}  // namespace kite
