#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/BackgroundThreads.h"
#include "foundation/ThreadGroup.h"
#include "host/urlsession/UrlError.h"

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
//
// Its threads are joinable and listed with the runtime's background threads: stopping
// them ends the exchanges under way as cancelled and waits for every thread, so none
// still reads the transport settings while the process tears them down.
class HttpClient {
public:
    // Starts a thread of the group running the body; false when none could be started.
    using ThreadStarter = std::function<bool(ThreadGroup& group, std::function<void()> body)>;

    // Error texts are cut to the size of the client's error buffer.
    static constexpr size_t kErrorBufferSize = 256;

    // The single client, made on first use with the application's scheduler.
    static HttpClient* getInstance();

    explicit HttpClient(std::weak_ptr<Scheduler> scheduler, ThreadStarter threadStarter = startInGroup);
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread. Queued for the queue thread; delivered in the order sent.
    void send(HttpRequest* request);
    // Main thread. Runs at once on a worker that has nothing else to do.
    void sendImmediate(HttpRequest* request);
    // Pins every later exchange to "<name without extension>.der" of the game folder; "" for none.
    void setSslCaFile(const std::string& fileName);

    static bool startInGroup(ThreadGroup& group, std::function<void()> body);

    // Main thread. Cancels the exchanges under way, waits for every thread of the client
    // and delivers at once what they finished and, as cancelled, what they never took;
    // later requests start new threads.
    void stop();

    // Workers waiting for an immediate request (for tests of thread reuse).
    int getIdleWorkerCount();

private:
    void networkThread();
    // Runs its first request, then waits for further ones while few workers are idle.
    void immediateWorker(HttpResponse* first);
    // The next request for an idle worker; null when enough workers wait already.
    HttpResponse* nextImmediateRequest();
    void processTask(HttpResponse* response);
    // Delivers the oldest finished response; false when none waits (main thread).
    bool deliverQueuedResponse();
    // Hands a finished response to the main thread, in the one delivery queue.
    void queueForDelivery(HttpResponse* response);
    // Runs the response's callback and lets the request and the response go (main thread).
    void deliver(HttpResponse* response);
    // Posts the step to the main thread unless the scheduler is gone.
    void postToMainThread(std::function<void()> step);
    // A request no worker could take: delivered failed, as a failed exchange would be.
    void deliverUnstarted(HttpResponse* response);
    bool ensureQueueThread();
    std::string pinnedBaseName();
    void changeThreadCount(int delta);
    static void failResponse(HttpResponse* response, host::UrlErrorCode code);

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
    ThreadGroup _threads;
    // Set while stop() waits: the threads take no further request and end.
    std::atomic<bool> _stopping{false};
    // Last: removed from the list before the threads it stops go.
    BackgroundThreads::Listing _listing{[this] { stop(); }};
};

}  // namespace network
}  // namespace kite
