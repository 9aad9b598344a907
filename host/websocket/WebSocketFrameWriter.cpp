#include "host/websocket/WebSocketFrameWriter.h"

#include <openssl/rand.h>

#include <cstring>

namespace kite {
namespace host {

namespace {

void maskInto(char* out, const char* payload, size_t length, const unsigned char key[4]) {
    // Eight bytes at a time: megabyte messages are masked at memory speed.
    uint64_t wide = 0;
    for (int i = 0; i < 8; ++i) reinterpret_cast<unsigned char*>(&wide)[i] = key[i % 4];
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, payload + i, 8);
        chunk ^= wide;
        std::memcpy(out + i, &chunk, 8);
    }
    for (; i < length; ++i) out[i] = static_cast<char>(payload[i] ^ key[i % 4]);
}

}  // namespace

std::string WebSocketFrameWriter::frame(uint8_t opcode, const char* payload, size_t length) {
    std::string out;
    out.reserve(length + 14);
    out.push_back(static_cast<char>(0x80 | opcode));
    if (length < 126) {
        out.push_back(static_cast<char>(0x80 | length));
    } else if (length <= 0xFFFF) {
        out.push_back(static_cast<char>(0x80 | 126));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(length & 0xFF));
    } else {
        out.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((uint64_t(length) >> shift) & 0xFF));
    }
    unsigned char key[4] = {0x5A, 0xC3, 0x3C, 0xA5};
    RAND_bytes(key, sizeof key);
    out.append(reinterpret_cast<const char*>(key), 4);
    const size_t start = out.size();
    out.resize(start + length);
    maskInto(&out[start], payload, length, key);
    return out;
}

std::string WebSocketFrameWriter::closeFrame(uint16_t code) {
    const char payload[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return frame(kClose, payload, sizeof payload);
}

}  // namespace host
}  // namespace kite
