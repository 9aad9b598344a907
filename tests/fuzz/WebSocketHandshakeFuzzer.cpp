// A server's answer to the WebSocket opening handshake, in pieces: accepted, refused or
// still incomplete, never more than the head bound held. "@ACCEPT@" in the input stands
// for the right Sec-WebSocket-Accept value, so that answers can get past that check.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/websocket/WebSocketHandshake.h"
#include "host/websocket/WebSocketUrl.h"
#include "tests/fuzz/FuzzInput.h"

using kite::host::WebSocketHandshake;

namespace {

std::string keyOf(const std::string& request) {
    const std::string field = "Sec-WebSocket-Key: ";
    const size_t at = request.find(field);
    if (at == std::string::npos) return {};
    return request.substr(at + field.size(), request.find("\r\n", at) - at - field.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kite::fuzz::FuzzInput input(data, size);
    const uint8_t choice = input.byte();
    const size_t piece = 1 + (choice & 0x3f) * 3;
    const auto url = kite::host::WebSocketUrl::parse("ws://127.0.0.1:9/chat?room=1");
    if (!url) abort();
    WebSocketHandshake handshake(*url, (choice & 0x40) ? std::vector<std::string>{"chat", "superchat"}
                                                       : std::vector<std::string>{});
    std::string answer = input.rest();
    const std::string accept = WebSocketHandshake::acceptFor(keyOf(handshake.getRequest()));
    for (size_t at = answer.find("@ACCEPT@"); at != std::string::npos; at = answer.find("@ACCEPT@", at)) {
        answer.replace(at, 8, accept);
    }
    for (size_t at = 0; at < answer.size(); at += piece) {
        std::string rest, failure;
        const size_t length = answer.size() - at < piece ? answer.size() - at : piece;
        const WebSocketHandshake::Progress progress = handshake.feed(answer.data() + at, length, &rest, &failure);
        if (progress == WebSocketHandshake::Progress::Refused) break;
        if (progress == WebSocketHandshake::Progress::Accepted) {
            if (rest.size() > answer.size()) abort();
            break;
        }
        if (at + length > WebSocketHandshake::kMaxResponseHeadBytes + piece) abort();  // should have refused
    }
    return 0;
}
