#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kite {
namespace host {

// Frames as a client sends them: always final, always masked with a fresh key.
class WebSocketFrameWriter {
public:
    static constexpr uint8_t kText = 0x1;
    static constexpr uint8_t kBinary = 0x2;
    static constexpr uint8_t kClose = 0x8;
    static constexpr uint8_t kPing = 0x9;
    static constexpr uint8_t kPong = 0xA;

    static std::string frame(uint8_t opcode, const char* payload, size_t length);
    // The frame added to the end of out, so that many frames share one buffer.
    static void append(std::string* out, uint8_t opcode, const char* payload, size_t length);
    static size_t frameSize(size_t length);
    static std::string closeFrame(uint16_t code);
};

}  // namespace host
}  // namespace kite
