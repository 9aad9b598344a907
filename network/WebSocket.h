#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Ref.h"

namespace kite {
namespace network {

class WebSocketImpl;

// The engine's WebSocket connection. The protocol work is the host's WebSocket client,
// reached through the WebSocketImpl adapter; every event reaches the delegate on the
// main thread. Main thread only.
class WebSocket : public Ref {
public:
    enum class State : int32_t { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };

    // One received message. The bytes are borrowed for the duration of onMessage.
    struct Data {
        char* bytes = nullptr;
        int64_t len = 0;
        bool isBinary = false;
    };

    // The adapter reports every failure as UNKNOWN.
    enum class ErrorCode : int32_t { TIME_OUT = 0, CONNECTION_FAILURE = 1, UNKNOWN = 2 };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* ws) = 0;
        virtual void onMessage(WebSocket* ws, const Data& data) = 0;
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    WebSocket();
    ~WebSocket() override;

    // Starts connecting and returns at once; false for an empty URL. The CA file is not
    // used: certificates are checked against the platform's trust store.
    bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr,
              const std::string& caFilePath = "");

    void send(const std::string& message);
    void send(const unsigned char* binaryMsg, unsigned int len);
    void closeAsync();
    // The code and reason are not sent: the peer always sees a normal closure.
    void closeAsync(int closeCode, const std::string& closeReason);

    State getReadyState() const;
    const std::string& getProtocol() const;
    Delegate* getDelegate() const;
    std::string getExtensions() const { return ""; }
    uint64_t getBufferedAmount() const { return 0; }

private:
    std::shared_ptr<WebSocketImpl> _impl;
};

}  // namespace network
}  // namespace kite
