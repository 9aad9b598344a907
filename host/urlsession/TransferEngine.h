#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>

#include "foundation/BackgroundThreads.h"
#include "host/urlsession/CurlTransfer.h"

namespace kite {
namespace host {

// The one transfer thread: every session's transfers run on it through one curl multi
// handle. The main thread hands it transfers to start and ids to cancel; the thread owns
// the transfers from then on, so nothing else touches a curl handle while it runs.
//
// The thread is listed with the runtime's background threads: the application's end and a
// restart of the script machine stop and join it, so it never runs on into the process's
// teardown, and the transfers it ran complete as cancelled. The next start or cancel
// starts the thread again.
class TransferEngine {
public:
    // Shared by all sessions; the thread stops when the last session lets it go.
    static std::shared_ptr<TransferEngine> shared();
    static uint64_t nextTransferId();

    TransferEngine();
    // Stops the thread; transfers still running are dropped without reports.
    ~TransferEngine();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // Any thread.
    void start(std::unique_ptr<CurlTransfer> transfer);
    // Any thread. A transfer that already ended is not affected.
    void cancel(uint64_t transferId, bool produceResumeData);
    // Main thread. Waits for the thread to return; every transfer handed over so far then
    // completes as cancelled.
    void stop();
    // Whether the thread runs now (for tests of the stop).
    bool isRunning();

private:
    struct Command {
        std::unique_ptr<CurlTransfer> transfer;  // set for a start
        uint64_t cancelId = 0;
        bool produceResumeData = false;
    };

    void run();
    // Starts the thread unless it runs or is being stopped (lock held); false when it
    // could not be started.
    bool ensureThread();
    void joinThread();
    // The thread is gone: the transfers it owned and the commands it never took end here.
    void cancelEverything(std::vector<Command> untaken);
    // False once the engine is stopping.
    bool runCommands();
    void startTransfer(std::unique_ptr<CurlTransfer> transfer);
    void cancelTransfer(uint64_t transferId, bool produceResumeData);
    void collectFinishedTransfers();
    void post(Command command);

    CURLM* _multi = nullptr;
    std::mutex _mutex;
    std::vector<Command> _commands;
    bool _stopping = false;
    // Transfer thread only.
    std::unordered_map<uint64_t, std::unique_ptr<CurlTransfer>> _transfers;
    std::thread _thread;
    // Last: removed from the list before what its stop reads goes.
    BackgroundThreads::Listing _listing{[this] { stop(); }};
};

}  // namespace host
}  // namespace kite
