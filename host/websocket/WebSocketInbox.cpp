#include "host/websocket/WebSocketInbox.h"

#include "host/app/RunLoop.h"
#include "host/websocket/WebSocketClient.h"
#include "host/websocket/WebSocketNetworkThread.h"

namespace kite {
namespace host {

namespace {

// Refreshes' worth of messages that may wait before reading pauses: enough that the
// socket is read ahead of the game, few enough that memory stays small.
constexpr uint64_t kRefreshesAhead = 4;

bool isMessage(const WebSocketEvent& event) {
    return event.kind == WebSocketEvent::Kind::Text || event.kind == WebSocketEvent::Kind::Data;
}

}  // namespace

WebSocketInbox::WebSocketInbox(std::weak_ptr<WebSocketClient> owner, WebSocketSettings::DeliveryBudget budget)
    : _owner(std::move(owner)), _budget(budget) {}

void WebSocketInbox::push(WebSocketEvent event) {
    std::vector<WebSocketEvent> one;
    one.push_back(std::move(event));
    pushAll(&one);
}

void WebSocketInbox::pushAll(std::vector<WebSocketEvent>* events) {
    if (events->empty()) return;
    uint64_t bytes = 0;
    size_t messages = 0;
    for (const WebSocketEvent& event : *events) {
        if (!isMessage(event)) continue;
        bytes += event.payload.size();
        ++messages;
    }
    bool schedule = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _waitingBytes.fetch_add(bytes, std::memory_order_acq_rel);
        _waitingMessages.fetch_add(messages, std::memory_order_acq_rel);
        for (WebSocketEvent& event : *events) _events.push_back(std::move(event));
        schedule = !_deliveryScheduled;
        _deliveryScheduled = true;
    }
    events->clear();
    if (schedule) scheduleDelivery(false);
}

bool WebSocketInbox::pausesReading() {
    // Flagged before the second look: either that look sees the room the main queue made,
    // or the main queue sees the flag and wakes the thread.
    _readingPaused.store(true);
    if (isFull()) return true;
    _readingPaused.store(false);
    return false;
}

bool WebSocketInbox::isFull() const {
    const bool bytesFull = _budget.bytes != 0 && getWaitingBytes() >= kRefreshesAhead * _budget.bytes;
    const bool countFull = _budget.messages != 0 &&
                           _waitingMessages.load(std::memory_order_acquire) >= kRefreshesAhead * _budget.messages;
    return bytesFull || countFull;
}

void WebSocketInbox::scheduleDelivery(bool afterNextRefresh) {
    // The connection may be gone by the time the block runs; what waits here is not.
    RunLoop::Block block = [inbox = shared_from_this()] { inbox->deliverWithinBudget(); };
    if (afterNextRefresh) {
        RunLoop::getMain().postAfterNextRefresh(std::move(block));
    } else {
        RunLoop::getMain().post(std::move(block));
    }
}

void WebSocketInbox::deliverWithinBudget() {
    const uint64_t refresh = RunLoop::getMain().getRefreshCount();
    if (refresh != _budgetRefresh) {
        _budgetRefresh = refresh;
        _messagesThisRefresh = 0;
        _bytesThisRefresh = 0;
    }
    bool budgetSpent = false;
    bool clientGone = false;
    // What arrives while a batch is handed on joins the next one, within the same budget.
    while (!clientGone && takeWithinBudget(&budgetSpent)) {
        for (const WebSocketEvent& event : _taken) {
            // The delegate may let the client go; then nobody hears of the rest.
            std::shared_ptr<WebSocketClient> client = _owner.lock();
            if (!client) {
                clientGone = true;
                break;
            }
            client->deliver(event);
        }
        _taken.clear();
    }
    if (_readingPaused.load() && !isFull() && _readingPaused.exchange(false)) WebSocketNetworkThread::getShared().wake();
    if (budgetSpent) scheduleDelivery(true);
}

bool WebSocketInbox::takeWithinBudget(bool* budgetSpent) {
    std::lock_guard<std::mutex> lock(_mutex);
    while (!_events.empty()) {
        if (!spendBudget(_events.front())) {
            // Still scheduled: the block after the next refresh goes on from here.
            *budgetSpent = true;
            break;
        }
        countTaken(_events.front());
        _taken.push_back(std::move(_events.front()));
        _events.pop_front();
    }
    if (_events.empty()) _deliveryScheduled = false;
    return !_taken.empty();
}

void WebSocketInbox::countTaken(const WebSocketEvent& event) {
    if (!isMessage(event)) return;
    _waitingBytes.fetch_sub(event.payload.size(), std::memory_order_acq_rel);
    _waitingMessages.fetch_sub(1, std::memory_order_acq_rel);
}

bool WebSocketInbox::spendBudget(const WebSocketEvent& event) {
    if (!isMessage(event)) return true;
    if (_messagesThisRefresh > 0) {
        if (_budget.messages != 0 && _messagesThisRefresh >= _budget.messages) return false;
        if (_budget.bytes != 0 && _bytesThisRefresh + event.payload.size() > _budget.bytes) return false;
    }
    ++_messagesThisRefresh;
    _bytesThisRefresh += event.payload.size();
    return true;
}

}  // namespace host
}  // namespace kite
