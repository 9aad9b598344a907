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
    const bool message = isMessage(event);
    bool schedule = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (message) {
            _waitingBytes.fetch_add(event.payload.size(), std::memory_order_acq_rel);
            _waitingMessages.fetch_add(1, std::memory_order_acq_rel);
        }
        _events.push_back(std::move(event));
        schedule = !_deliveryScheduled;
        _deliveryScheduled = true;
    }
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
    WebSocketEvent event;
    bool budgetSpent = false;
    while (takeNext(&event, &budgetSpent)) {
        // The delegate may let the client go; then nobody hears of the rest.
        std::shared_ptr<WebSocketClient> client = _owner.lock();
        if (client) client->deliver(event);
    }
    if (_readingPaused.load() && !isFull() && _readingPaused.exchange(false)) WebSocketNetworkThread::getShared().wake();
    if (budgetSpent) scheduleDelivery(true);
}

bool WebSocketInbox::takeNext(WebSocketEvent* event, bool* budgetSpent) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_events.empty()) {
        _deliveryScheduled = false;
        return false;
    }
    if (!spendBudget(_events.front())) {
        // Still scheduled: the block after the next refresh goes on from here.
        *budgetSpent = true;
        return false;
    }
    *event = std::move(_events.front());
    _events.pop_front();
    if (isMessage(*event)) {
        _waitingBytes.fetch_sub(event->payload.size(), std::memory_order_acq_rel);
        _waitingMessages.fetch_sub(1, std::memory_order_acq_rel);
    }
    return true;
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
