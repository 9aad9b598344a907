#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace kite {
namespace host {

// Process settings of every WebSocket client: the largest frame or message a server may
// send (anything larger ends the connection before its bytes are buffered) and how long
// the opening and the closing handshakes may take. Read when a connection starts; any
// thread.
class WebSocketSettings {
public:
    static constexpr uint64_t kDefaultMaxMessageBytes = 64ull * 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultOpenTimeout{30000};
    static constexpr std::chrono::milliseconds kDefaultCloseTimeout{5000};

    static WebSocketSettings& getShared();

    void setMaxMessageBytes(uint64_t bytes);
    uint64_t getMaxMessageBytes() const;
    void setOpenTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds getOpenTimeout() const;
    void setCloseTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds getCloseTimeout() const;
    void restoreDefaults();

private:
    WebSocketSettings() = default;

    mutable std::mutex _mutex;
    uint64_t _maxMessageBytes = kDefaultMaxMessageBytes;
    std::chrono::milliseconds _openTimeout = kDefaultOpenTimeout;
    std::chrono::milliseconds _closeTimeout = kDefaultCloseTimeout;
};

}  // namespace host
}  // namespace kite
