#include "host/urlsession/TransferEngine.h"

#include <utility>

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
    _thread = std::thread([this] { run(); });
}

TransferEngine::~TransferEngine() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    curl_multi_wakeup(_multi);
    _thread.join();
    for (auto& entry : _transfers) curl_multi_remove_handle(_multi, entry.second->getHandle());
    _transfers.clear();
    _commands.clear();
    curl_multi_cleanup(_multi);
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
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _commands.push_back(std::move(command));
    }
    curl_multi_wakeup(_multi);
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
