// A server's WebSocket byte stream, delivered in pieces of any size: every message and
// control frame the reader takes out of it, messages within the reader's bound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/websocket/WebSocketFrameReader.h"
#include "tests/fuzz/FuzzInput.h"

using kite::host::WebSocketFrameReader;
using kite::host::WebSocketInbound;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kite::fuzz::FuzzInput input(data, size);
    // The first byte picks the message bound and how the stream is cut into reads.
    const uint8_t choice = input.byte();
    const uint64_t bound = 16u << (choice & 0x0f);
    const size_t piece = 1 + (choice >> 4) * 7;
    WebSocketFrameReader reader(bound);
    bool failed = false;
    while (!input.empty() && !failed) {
        const size_t length = input.remaining() < piece ? input.remaining() : piece;
        reader.append(reinterpret_cast<const char*>(input.here()), length);
        for (size_t i = 0; i < length; ++i) input.byte();
        WebSocketInbound message;
        std::string failure;
        uint16_t code = 0;
        for (;;) {
            const WebSocketFrameReader::Status status = reader.next(&message, &failure, &code);
            if (status == WebSocketFrameReader::Status::NeedMore) break;
            if (status == WebSocketFrameReader::Status::Failed) {
                if (code != 1002 && code != 1007 && code != 1009) abort();  // the codes it may name
                failed = true;
                break;
            }
            // Messages within the bound given, control frames within the protocol's 125 bytes.
            const bool isMessage = message.kind == WebSocketInbound::Kind::Text || message.kind == WebSocketInbound::Kind::Binary;
            if (message.payload.size() > (isMessage ? bound : 125)) abort();
        }
    }
    return 0;
}
