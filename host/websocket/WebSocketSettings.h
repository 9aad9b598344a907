#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace kite {
namespace host {

// Process settings of every WebSocket client: the largest frame or message a server may
// send (anything larger ends the connection before its bytes are buffered), how long
// the opening and the closing handshakes may take, how much of what arrived the main
// queue hands on per refresh, and how many bytes a connection may hold received and not
// yet handed on, or queued and not yet written (past either bound it fails). Read when a
// connection starts; any thread.
class WebSocketSettings {
public:
    // A refresh's share of messages and message bytes; one message always goes, however large.
    struct DeliveryBudget {
        uint32_t messages = 0;
        uint64_t bytes = 0;
    };

    static constexpr uint64_t kDefaultMaxMessageBytes = 64ull * 1024 * 1024;
    static constexpr DeliveryBudget kDefaultDeliveryBudget{512, 2ull * 1024 * 1024};
    // Room for the largest message on top of the few refreshes' worth after which reading
    // pauses, so that only a server that ignores the pause reaches it.
    static constexpr uint64_t kDefaultMaxReceivedBytes = 96ull * 1024 * 1024;
    static constexpr uint64_t kDefaultMaxQueuedBytes = 96ull * 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultOpenTimeout{30000};
    static constexpr std::chrono::milliseconds kDefaultCloseTimeout{5000};

    static WebSocketSettings& getShared();

    void setMaxMessageBytes(uint64_t bytes);
    uint64_t getMaxMessageBytes() const;
    void setOpenTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds getOpenTimeout() const;
    void setCloseTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds getCloseTimeout() const;
    void setDeliveryBudget(DeliveryBudget budget);
    DeliveryBudget getDeliveryBudget() const;
    void setMaxReceivedBytes(uint64_t bytes);
    uint64_t getMaxReceivedBytes() const;
    void setMaxQueuedBytes(uint64_t bytes);
    uint64_t getMaxQueuedBytes() const;
    void restoreDefaults();

private:
    WebSocketSettings() = default;

    mutable std::mutex _mutex;
    uint64_t _maxMessageBytes = kDefaultMaxMessageBytes;
    std::chrono::milliseconds _openTimeout = kDefaultOpenTimeout;
    std::chrono::milliseconds _closeTimeout = kDefaultCloseTimeout;
    DeliveryBudget _deliveryBudget = kDefaultDeliveryBudget;
    uint64_t _maxReceivedBytes = kDefaultMaxReceivedBytes;
    uint64_t _maxQueuedBytes = kDefaultMaxQueuedBytes;
};

}  // namespace host
}  // namespace kite
