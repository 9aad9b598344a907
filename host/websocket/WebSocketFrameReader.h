#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kite {
namespace host {

// What the server sent, one whole message or control frame at a time.
struct WebSocketInbound {
    enum class Kind { Text, Binary, Ping, Pong, Close };
    Kind kind = Kind::Binary;
    std::string payload;
    uint16_t closeCode = 0;  // 0: the close frame carried no code
    std::string closeReason;
};

// Takes the server's byte stream apart into messages. What the server sends is outside
// input: every frame is checked against the protocol and the size bound before its
// payload is kept, so a hostile server costs at most the bound in memory.
class WebSocketFrameReader {
public:
    enum class Status { NeedMore, Item, Failed };

    explicit WebSocketFrameReader(uint64_t maxMessageBytes) : _maxMessageBytes(maxMessageBytes) {}

    void append(const char* bytes, size_t length);
    // The next message or control frame into *out; Failed sets *failure and the close
    // code the protocol names for it (1002, 1007 or 1009). After Failed, nothing more.
    Status next(WebSocketInbound* out, std::string* failure, uint16_t* failureCode);

private:
    struct Header {
        bool final = false;
        uint8_t opcode = 0;
        uint64_t length = 0;
        size_t size = 0;
    };

    enum class HeaderStatus { NeedMore, Ready, Failed };
    HeaderStatus readHeader(Header* header, std::string* failure, uint16_t* failureCode) const;
    bool checkSequence(const Header& header, std::string* failure, uint16_t* failureCode) const;
    Status takeControl(const Header& header, const char* payload, WebSocketInbound* out, std::string* failure,
                       uint16_t* failureCode);
    void consume(size_t bytes);

    uint64_t _maxMessageBytes;
    std::string _buffer;
    size_t _offset = 0;
    bool _inMessage = false;
    bool _failed = false;
    WebSocketInbound::Kind _messageKind = WebSocketInbound::Kind::Binary;
    std::string _message;
};

}  // namespace host
}  // namespace kite
