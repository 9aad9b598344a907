/*
 * Keeps the process-wide WebSocket limits and timeouts in one shared object, with a single mutex
 * around each read and write. Getters hand back copies, so a caller's value does not follow later
 * changes. Two getter calls take the lock separately and may straddle a change made between them.
 */
#include "host/websocket/WebSocketSettings.h"

namespace kite {
namespace host {

// Built on the first call; the language makes that initialisation happen once even when threads
// race to it.
WebSocketSettings& WebSocketSettings::getShared() {
    static WebSocketSettings settings;
    return settings;
}

void WebSocketSettings::setMaxMessageBytes(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _maxMessageBytes = bytes;
}

uint64_t WebSocketSettings::getMaxMessageBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _maxMessageBytes;
}

void WebSocketSettings::setOpenTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> lock(_mutex);
    _openTimeout = timeout;
}

std::chrono::milliseconds WebSocketSettings::getOpenTimeout() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _openTimeout;
}

void WebSocketSettings::setCloseTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> lock(_mutex);
    _closeTimeout = timeout;
}

std::chrono::milliseconds WebSocketSettings::getCloseTimeout() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _closeTimeout;
}

// Both fields change under one lock, so a reader cannot get the count of one budget with the bytes
// of another. A zero field switches that bound off in WebSocketInbox, which keeps the budget it
// was built with.
void WebSocketSettings::setDeliveryBudget(DeliveryBudget budget) {
    std::lock_guard<std::mutex> lock(_mutex);
    _deliveryBudget = budget;
}

WebSocketSettings::DeliveryBudget WebSocketSettings::getDeliveryBudget() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _deliveryBudget;
}

// With the defaults, reading pauses at 4 x 2 MiB = 8 MiB waiting; a largest message of 64 MiB on
// top makes 72, below the 96 allowed. Raising the message limit does not move this bound.
void WebSocketSettings::setMaxReceivedBytes(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _maxReceivedBytes = bytes;
}

uint64_t WebSocketSettings::getMaxReceivedBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _maxReceivedBytes;
}

void WebSocketSettings::setMaxQueuedBytes(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _maxQueuedBytes = bytes;
}

uint64_t WebSocketSettings::getMaxQueuedBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _maxQueuedBytes;
}

// Assigns the fields directly: calling the setters here would lock the non-recursive mutex twice.
void WebSocketSettings::restoreDefaults() {
    std::lock_guard<std::mutex> lock(_mutex);
    _maxMessageBytes = kDefaultMaxMessageBytes;
    _openTimeout = kDefaultOpenTimeout;
    _closeTimeout = kDefaultCloseTimeout;
    _deliveryBudget = kDefaultDeliveryBudget;
    _maxReceivedBytes = kDefaultMaxReceivedBytes;
    _maxQueuedBytes = kDefaultMaxQueuedBytes;
}

}  // namespace host
}  // namespace kite
