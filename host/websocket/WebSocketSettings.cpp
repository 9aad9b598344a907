#include "host/websocket/WebSocketSettings.h"

namespace kite {
namespace host {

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

void WebSocketSettings::restoreDefaults() {
    std::lock_guard<std::mutex> lock(_mutex);
    _maxMessageBytes = kDefaultMaxMessageBytes;
    _openTimeout = kDefaultOpenTimeout;
    _closeTimeout = kDefaultCloseTimeout;
}

}  // namespace host
}  // namespace kite
