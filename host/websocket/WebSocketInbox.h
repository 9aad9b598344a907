#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "host/websocket/WebSocketEvent.h"
#include "host/websocket/WebSocketSettings.h"

namespace kite {
namespace host {

class WebSocketClient;

// The events of one connection on their way from the network thread to the client on the
// main queue. Each refresh hands on at most the delivery budget of messages; the rest
// wait for the next refresh, so that a flooding server cannot hold the game's frame. And
// once a few refreshes' worth is waiting the network thread reads no more, so that the
// bytes stay in the socket and TCP slows the server down instead of memory filling up.
class WebSocketInbox : public std::enable_shared_from_this<WebSocketInbox> {
public:
    WebSocketInbox(std::weak_ptr<WebSocketClient> owner, WebSocketSettings::DeliveryBudget budget);
    WebSocketInbox(const WebSocketInbox&) = delete;
    WebSocketInbox& operator=(const WebSocketInbox&) = delete;

    // Network thread.
    void push(WebSocketEvent event);
    // The messages of one read, in order, under one lock; events is left empty.
    void pushAll(std::vector<WebSocketEvent>* events);
    // Whether the network thread should leave what else arrives in the socket for now;
    // when it says so, the main queue wakes the thread once there is room again.
    bool pausesReading();

    // Any thread: message bytes taken off the socket and not yet handed on.
    uint64_t getWaitingBytes() const { return _waitingBytes.load(std::memory_order_acquire); }

private:
    bool isFull() const;
    void scheduleDelivery(bool afterNextRefresh);
    // Main thread.
    void deliverWithinBudget();
    // Moves what the budget lets through into _taken, under one lock; false once nothing is
    // left to hand on this time.
    bool takeWithinBudget(bool* budgetSpent);
    void countTaken(const WebSocketEvent& event);
    bool spendBudget(const WebSocketEvent& event);

    const std::weak_ptr<WebSocketClient> _owner;
    const WebSocketSettings::DeliveryBudget _budget;

    mutable std::mutex _mutex;  // guards the queue and the scheduled flag
    std::deque<WebSocketEvent> _events;
    bool _deliveryScheduled = false;
    std::atomic<uint64_t> _waitingBytes{0};
    std::atomic<size_t> _waitingMessages{0};
    std::atomic<bool> _readingPaused{false};

    // Main thread: the events being handed on, and what the current refresh has handed on.
    std::vector<WebSocketEvent> _taken;
    uint64_t _budgetRefresh = UINT64_MAX;
    uint32_t _messagesThisRefresh = 0;
    uint64_t _bytesThisRefresh = 0;
};

}  // namespace host
}  // namespace kite
