// Every text message is checked for UTF-8 on its way to the game. A check that built the
// decoded text made a copy four times the message's size per message: under a flood of
// long texts the game spent its frames allocating and decoding instead of playing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/websocket/WebSocketClient.h"
#include "network/WebSocket.h"
#include "network/WebSocketImpl.h"
#include "tests/support/CountingAllocator.h"

namespace kite {
namespace network {
namespace {

class CountingDelegate : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override {}
    void onMessage(WebSocket*, const WebSocket::Data& data) override {
        ++messages;
        bytes += static_cast<size_t>(data.len);
    }
    void onClose(WebSocket*) override {}
    void onError(WebSocket*, const WebSocket::ErrorCode&) override {}
    int messages = 0;
    size_t bytes = 0;
};

struct TextCase {
    const char* name;
    std::string text;
};

TEST(WebSocketTextAllocation, AReceivedTextReachesTheGameWithoutACopyBeingMade) {
    const TextCase cases[] = {
        {"a long ASCII text", std::string(60 * 1024, 'f')},
        {"a text with two-, three- and four-byte sequences", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80" + std::string(3000, 'x')},
        {"a short text", "hi"},
    };
    std::shared_ptr<host::WebSocketClient> client = host::WebSocketClient::create("ws://127.0.0.1:1/", {}, false);
    CountingDelegate delegate;
    WebSocketImpl adapter("ws://127.0.0.1:1/", nullptr, &delegate);
    for (const TextCase& c : cases) {
        const int messagesBefore = delegate.messages;
        const size_t allocationsBefore = heapAllocationCount();
        adapter.webSocketDidReceiveText(*client, c.text);
        EXPECT_EQ(heapAllocationCount() - allocationsBefore, 0u) << c.name;
        EXPECT_EQ(delegate.messages, messagesBefore + 1) << c.name;
    }
    // Still checked: bytes that are not UTF-8 do not reach the game.
    const int messagesBefore = delegate.messages;
    adapter.webSocketDidReceiveText(*client, std::string(100, 'x') + "\xC3\x28");
    EXPECT_EQ(delegate.messages, messagesBefore);
}

}  // namespace
}  // namespace network
}  // namespace kite
