#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace host {

// Why a WebSocket connection failed, as the client reports it to its delegate.
struct WebSocketError {
    enum Code : int32_t {
        kInvalidUrl = 1,
        kCannotFindHost = 2,
        kCannotConnect = 3,
        kTlsFailure = 4,
        kHandshakeRefused = 5,
        kTimedOut = 6,
        kProtocolViolation = 7,
        kConnectionLost = 8,
        kReceivedTooMuch = 9,
        kQueuedTooMuch = 10,
    };

    int32_t code = 0;
    std::string description;

    // The error as a log line shows it.
    std::string describe() const {
        return "Error Domain=KiteWebSocketErrorDomain Code=" + std::to_string(code) + " \"" + description + "\"";
    }
};

}  // namespace host
}  // namespace kite
