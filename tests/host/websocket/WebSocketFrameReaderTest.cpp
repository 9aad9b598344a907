// The frame reader fed a server's stream in every cut: whole, byte by byte, and with
// control frames between the fragments of a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/websocket/WebSocketFrameReader.h"

namespace kite {
namespace host {
namespace {

// Builds one unmasked frame, as a server sends it; first holds the FIN bit and opcode. The
// shortest length form is used: 2 bytes take a single length byte, 300 becomes 126, 0x01, 0x2C,
// and 70000 becomes 127 followed by eight bytes, high byte first.
std::string frame(uint8_t first, const std::string& payload) {
    std::string out(1, static_cast<char>(first));
    const uint64_t length = payload.size();
    if (length < 126) {
        out.push_back(static_cast<char>(length));
    } else if (length <= 0xFFFF) {
        out.push_back(126);
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(length & 0xFF));
    } else {
        out.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    return out + payload;
}

// Everything the reader yields, as "kind:payload" (close frames as "close:code:reason").
std::vector<std::string> readAll(const std::string& stream, size_t step, uint64_t bound = 1 << 20) {
    // The step must be above zero, or the loop would never advance.
    WebSocketFrameReader reader(bound);
    std::vector<std::string> items;
    for (size_t at = 0; at < stream.size(); at += step) {
        reader.append(stream.data() + at, std::min(step, stream.size() - at));
        // One append can complete several frames, so the reader is drained until it asks for more.
        for (;;) {
            WebSocketInbound inbound;
            std::string failure;
            uint16_t code = 0;
            const auto status = reader.next(&inbound, &failure, &code);
            if (status == WebSocketFrameReader::Status::NeedMore) break;
            // A failure ends the run; the items read before it stay in the list.
            if (status == WebSocketFrameReader::Status::Failed) {
                items.push_back("failed:" + std::to_string(code));
                return items;
            }
            // Indexed by the numeric value of Kind, so the order here must match that enum.
            static const char* const kinds[] = {"text", "binary", "ping", "pong", "close"};
            std::string item = kinds[static_cast<int>(inbound.kind)];
            if (inbound.kind == WebSocketInbound::Kind::Close) {
                item += ":" + std::to_string(inbound.closeCode) + ":" + inbound.closeReason;
            } else {
                // The size and first 8 bytes identify a payload while keeping the expected strings
                // short.
                item += ":" + std::to_string(inbound.payload.size()) + ":" + inbound.payload.substr(0, 8);
            }
            items.push_back(item);
        }
    }
    return items;
}

// 0x01 opens a text message without FIN, 0x00 continues it and 0x80 ends it, so "frag", "ment" and
// "ed" join into 10 bytes. The ping sent between the fragments is expected before the joined text.
// In the first close frame, 0x03 0xE8 is code 1000; the empty one reports code 0.
TEST(WebSocketFrameReader, MessagesOfEveryLengthFormInAnyCut) {
    const std::string medium(300, 'm');
    const std::string large(70000, 'L');
    const std::string stream = frame(0x81, "hi") + frame(0x82, medium) + frame(0x82, large) +
                               frame(0x01, "frag") + frame(0x89, "p") + frame(0x00, "ment") + frame(0x80, "ed") +
                               frame(0x8A, "") + frame(0x81, "") + frame(0x88, std::string("\x03\xE8", 2) + "bye") +
                               frame(0x88, "");
    const std::vector<std::string> expected{
        "text:2:hi",  "binary:300:mmmmmmmm", "binary:70000:LLLLLLLL", "ping:1:p", "text:10:fragment",
        "pong:0:",    "text:0:",            "close:1000:bye",        "close:0:"};
    // Steps of 1 and 7 split headers and length fields as well as payloads.
    for (size_t step : {stream.size(), size_t(1), size_t(7), size_t(4096)}) {
        EXPECT_EQ(readAll(stream, step), expected) << "step " << step;
    }
}

// With a bound of 100, 100 bytes pass and 101 fail; fragments of 60 and 41 fail together though
// each fits alone. The last stream is only a header claiming 2^40 bytes, and its explicit size of
// 10 keeps the string from ending at the first zero byte.
TEST(WebSocketFrameReader, TheBoundCountsTheWholeMessage) {
    EXPECT_EQ(readAll(frame(0x82, std::string(100, 'x')), 1000, 100), std::vector<std::string>{"binary:100:xxxxxxxx"});
    EXPECT_EQ(readAll(frame(0x82, std::string(101, 'x')), 1000, 100), std::vector<std::string>{"failed:1009"});
    EXPECT_EQ(readAll(frame(0x02, std::string(60, 'x')) + frame(0x80, std::string(41, 'x')), 1000, 100),
              std::vector<std::string>{"failed:1009"});
    // The bound is checked from the header: a claimed length fails before any payload.
    EXPECT_EQ(readAll(std::string("\x82\x7F\x00\x00\x01\x00\x00\x00\x00\x00", 10), 1000, 100),
              std::vector<std::string>{"failed:1009"});
}

}  // namespace
}  // namespace host
}  // namespace kite
