#include "host/urlsession/TransferEngine.h"

#include <system_error>
#include <utility>

#include "foundation/ThreadCensus.h"

namespace kite {
namespace host {

namespace {

constexpr int kIdlePollMilliseconds = 1000;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::shared_ptr<TransferEngine> TransferEngine::shared() {
    static std::mutex mutex;
    static std::weak_ptr<TransferEngine> current;
    std::lock_guard<std::mutex> lock(mutex);
    auto engine = current.lock();
    if (!engine) {
        engine = std::make_shared<TransferEngine>();
        current = engine;
    }
    return engine;
}

uint64_t TransferEngine::nextTransferId() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

TransferEngine::TransferEngine() {
    initialiseCurlOnce();
    _multi = curl_multi_init();
}

TransferEngine::~TransferEngine() {
    joinThread();
    // The last session has gone: nobody is left to hear of these.
    for (auto& entry : _transfers) curl_multi_remove_handle(_multi, entry.second->getHandle());
    _transfers.clear();
    _commands.clear();
    curl_multi_cleanup(_multi);
}

// Marks the engine stopping, wakes its thread and waits for it to end.
void TransferEngine::joinThread() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        thread = std::move(_thread);
    }
    curl_multi_wakeup(_multi);
    if (thread.joinable()) thread.join();
}

bool TransferEngine::ensureThread() {
    if (_thread.joinable() || _stopping) return true;
    // Thread creation reports its failure by throwing; it stops here as a false.
    try {
        _thread = std::thread([this, counted = ThreadCensus::Member("URL session transfers")] { run(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void TransferEngine::stop() {
    joinThread();
    std::vector<Command> untaken;
    {
        // Commands posted while the thread was being joined are among these; those posted
        // from here on start the thread again.
        std::lock_guard<std::mutex> lock(_mutex);
        untaken.swap(_commands);
        _stopping = false;
    }
    cancelEverything(std::move(untaken));
}

bool TransferEngine::isRunning() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _thread.joinable();
}

void TransferEngine::cancelEverything(std::vector<Command> untaken) {
    // Every session hears of its transfers' end, as it would of a cancel: one that outlives
    // a restart does not wait for them for ever.
    for (auto& entry : _transfers) {
        curl_multi_remove_handle(_multi, entry.second->getHandle());
        entry.second->cancel(false);
    }
    _transfers.clear();
    for (Command& command : untaken) {
        if (command.transfer) command.transfer->cancel(false);
    }
}

void TransferEngine::start(std::unique_ptr<CurlTransfer> transfer) {
    Command command;
    command.transfer = std::move(transfer);
    post(std::move(command));
}

void TransferEngine::cancel(uint64_t transferId, bool produceResumeData) {
    Command command;
    command.cancelId = transferId;
    command.produceResumeData = produceResumeData;
    post(std::move(command));
}

void TransferEngine::post(Command command) {
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A stopped thread owns no transfer, so a cancel then has nothing to do; starting
        // the thread for it would start it in the middle of the application's end.
        if (!command.transfer && !_thread.joinable()) return;
        queued = ensureThread();
        if (queued) _commands.push_back(std::move(command));
    }
    if (queued) {
        curl_multi_wakeup(_multi);
    } else if (command.transfer) {
        // No thread to run it: the start fails as a transfer that could not begin would.
        command.transfer->finishWithError(UrlError(UrlErrorCode::Unknown));
    }
}

void TransferEngine::run() {
    while (runCommands()) {
        int running = 0;
        curl_multi_perform(_multi, &running);
        collectFinishedTransfers();
        curl_multi_poll(_multi, nullptr, 0, kIdlePollMilliseconds, nullptr);
    }
}

bool TransferEngine::runCommands() {
    std::vector<Command> commands;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) return false;
        commands.swap(_commands);
    }
    for (Command& command : commands) {
        if (command.transfer) {
            startTransfer(std::move(command.transfer));
        } else {
            cancelTransfer(command.cancelId, command.produceResumeData);
        }
    }
    return true;
}

void TransferEngine::startTransfer(std::unique_ptr<CurlTransfer> transfer) {
    if (auto error = transfer->prepare()) {
        transfer->finishWithError(std::move(*error));
        return;
    }
    if (curl_multi_add_handle(_multi, transfer->getHandle()) != CURLM_OK) {
        transfer->finishWithError(UrlError(UrlErrorCode::Unknown));
        return;
    }
    uint64_t id = transfer->getId();
    _transfers.emplace(id, std::move(transfer));
}

void TransferEngine::cancelTransfer(uint64_t transferId, bool produceResumeData) {
    auto found = _transfers.find(transferId);
    if (found == _transfers.end()) return;
    curl_multi_remove_handle(_multi, found->second->getHandle());
    found->second->cancel(produceResumeData);
    _transfers.erase(found);
}

void TransferEngine::collectFinishedTransfers() {
    int remaining = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &remaining)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* handle = message->easy_handle;
        CURLcode result = message->data.result;
        CurlTransfer* transfer = nullptr;
        curl_easy_getinfo(handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        curl_multi_remove_handle(_multi, handle);
        if (!transfer) continue;
        uint64_t id = transfer->getId();
        transfer->finish(result);
        _transfers.erase(id);
    }
}

}  // namespace host
}  // namespace kite
