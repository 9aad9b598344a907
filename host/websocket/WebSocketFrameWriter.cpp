/*
 * Builds masked client frames, either into a string of their own or at the end of a shared buffer.
 * Each path computes the exact size first, grows the string once, then writes header, key and
 * masked payload in that order. Mask keys come from a batch that each thread keeps for itself, so
 * threads framing at the same time need no lock here.
 */
#include "host/websocket/WebSocketFrameWriter.h"

#include <openssl/rand.h>

#include <cstring>

namespace kite {
namespace host {

namespace {

void maskInto(char* out, const char* payload, size_t length, const unsigned char key[4]) {
    // Eight bytes at a time: megabyte messages are masked at memory speed.
    uint64_t wide = 0;
    // The key is laid out twice byte by byte, so the wide XOR gives the same result on either byte
    // order.
    for (int i = 0; i < 8; ++i) reinterpret_cast<unsigned char*>(&wide)[i] = key[i % 4];
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, payload + i, 8);
        chunk ^= wide;
        std::memcpy(out + i, &chunk, 8);
    }
    // The wide loop stops at a multiple of eight, so i % 4 is still in step with the key: of 13
    // bytes, the last five start again at key[0].
    for (; i < length; ++i) out[i] = static_cast<char>(payload[i] ^ key[i % 4]);
}

// Keys come from the strong generator a few hundred at a time: one call per frame costs
// more than the masking of a small message.
void nextMaskKey(unsigned char key[4]) {
    constexpr size_t kKeysAtOnce = 256;
    thread_local unsigned char keys[kKeysAtOnce * 4];
    // Starting at the end of the batch makes a thread's first call fill it.
    thread_local size_t next = kKeysAtOnce;
    if (next == kKeysAtOnce) {
        RAND_bytes(keys, sizeof keys);
        next = 0;
    }
    std::memcpy(key, keys + next * 4, 4);
    ++next;
}

}  // namespace

std::string WebSocketFrameWriter::frame(uint8_t opcode, const char* payload, size_t length) {
    std::string out;
    out.reserve(frameSize(length));
    append(&out, opcode, payload, length);
    return out;
}

size_t WebSocketFrameWriter::frameSize(size_t length) {
    // The length field takes no extra bytes up to 125, two up to 65535 and eight above; the 4
    // added below is the mask key. A 5-byte payload makes an 11-byte frame.
    const size_t header = length < 126 ? 2 : length <= 0xFFFF ? 4 : 10;
    return header + 4 + length;
}

// The payload must not point into *out, since the resize may move that string's storage.
void WebSocketFrameWriter::append(std::string* out, uint8_t opcode, const char* payload, size_t length) {
    const size_t start = out->size();
    out->resize(start + frameSize(length));
    char* cursor = &(*out)[start];
    *cursor++ = static_cast<char>(0x80 | opcode);
    // These limits must match those in frameSize(), or the writes would not fill the resized space
    // exactly. The 0x80 in the first byte marks the frame final, and in the length byte it marks
    // it masked.
    if (length < 126) {
        *cursor++ = static_cast<char>(0x80 | length);
    } else if (length <= 0xFFFF) {
        *cursor++ = static_cast<char>(0x80 | 126);
        *cursor++ = static_cast<char>(length >> 8);
        *cursor++ = static_cast<char>(length & 0xFF);
    } else {
        *cursor++ = static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) *cursor++ = static_cast<char>((uint64_t(length) >> shift) & 0xFF);
    }
    unsigned char key[4];
    nextMaskKey(key);
    std::memcpy(cursor, key, 4);
    maskInto(cursor + 4, payload, length, key);
}

std::string WebSocketFrameWriter::closeFrame(uint16_t code) {
    // The code goes out high byte first, as the protocol wants: 1000 becomes 0x03 0xE8. No reason
    // text follows it.
    const char payload[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return frame(kClose, payload, sizeof payload);
}

}  // namespace host
}  // namespace kite
