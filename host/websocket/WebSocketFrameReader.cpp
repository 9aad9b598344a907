/*
 * Incoming bytes gather in one buffer, and an offset marks how far they have been parsed. Each
 * call to next() reads a header at that offset, checks it against the message in progress, and
 * waits until the whole payload has arrived before consuming the frame. Data frames are joined
 * into a message that is handed out at its final frame, while control frames are handed out at
 * once, even between the fragments of a message. The caller appends what it read, then calls
 * next() until it stops returning Item.
 */
#include "host/websocket/WebSocketFrameReader.h"

#include "foundation/StringUtils.h"

namespace kite {
namespace host {

namespace {

constexpr uint16_t kProtocolError = 1002;
constexpr uint16_t kInvalidPayload = 1007;
constexpr uint16_t kMessageTooBig = 1009;

bool isControl(uint8_t opcode) { return (opcode & 0x8) != 0; }

// 0x0 to 0x2 are the data opcodes and 0x8 to 0xA the control ones; 0x3 to 0x7 and 0xB to 0xF are
// reserved by the protocol.
bool isKnownOpcode(uint8_t opcode) { return opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA); }

// Codes a peer may put in a close frame (1005, 1006 and 1015 only ever name local states).
bool isSendableCloseCode(uint16_t code) {
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

// The conversion is run only for its verdict; the converted text is dropped.
bool isValidUtf8(const std::string& text) {
    std::u32string ignored;
    return utf8ToUtf32(text, ignored);
}

// Fills both outputs and returns Failed, so that takeControl() can refuse in a single return
// statement.
WebSocketFrameReader::Status fail(std::string* failure, uint16_t* failureCode, const char* text, uint16_t code) {
    *failure = text;
    *failureCode = code;
    return WebSocketFrameReader::Status::Failed;
}

}  // namespace

void WebSocketFrameReader::append(const char* bytes, size_t length) {
    // The parsed prefix is dropped only once it makes up half the buffer, so an erase never moves
    // more bytes than were consumed: with 100 bytes held and 60 parsed, 40 move. Erasing after
    // every small frame would move the same tail again and again.
    if (_offset > 0 && _offset >= _buffer.size() / 2) {
        _buffer.erase(0, _offset);
        _offset = 0;
    }
    _buffer.append(bytes, length);
}

void WebSocketFrameReader::consume(size_t bytes) {
    _offset += bytes;
    if (_offset == _buffer.size()) {
        _buffer.clear();
        _offset = 0;
    }
}

// Consumes nothing, so after NeedMore the same header is simply parsed again once more bytes are
// there. Length and size are set only on Ready.
WebSocketFrameReader::HeaderStatus WebSocketFrameReader::readHeader(Header* header, std::string* failure,
                                                                    uint16_t* failureCode) const {
    const size_t available = _buffer.size() - _offset;
    if (available < 2) return HeaderStatus::NeedMore;
    const auto* bytes = reinterpret_cast<const unsigned char*>(_buffer.data() + _offset);
    header->final = (bytes[0] & 0x80) != 0;
    header->opcode = bytes[0] & 0x0F;
    const auto refuse = [&](const char* text, uint16_t code) {
        fail(failure, failureCode, text, code);
        return HeaderStatus::Failed;
    };
    // These checks need just the first two bytes, so a bad frame is refused before its extended
    // length arrives.
    if ((bytes[0] & 0x70) != 0) return refuse("Server used reserved bits without an extension", kProtocolError);
    if (!isKnownOpcode(header->opcode)) return refuse("Server used a reserved opcode", kProtocolError);
    if ((bytes[1] & 0x80) != 0) return refuse("Server sent a masked frame", kProtocolError);
    const uint8_t shortLength = bytes[1] & 0x7F;
    size_t size = 2;
    uint64_t length = shortLength;
    // 126 means that the length is in the next two bytes, high byte first: 0x01 0x00 gives 256.
    // 127 means that it is in the next eight.
    if (shortLength == 126) {
        size = 4;
        if (available < size) return HeaderStatus::NeedMore;
        length = (uint64_t(bytes[2]) << 8) | bytes[3];
    } else if (shortLength == 127) {
        size = 10;
        if (available < size) return HeaderStatus::NeedMore;
        length = 0;
        for (int i = 2; i < 10; ++i) length = (length << 8) | bytes[i];
        if ((length >> 63) != 0) return refuse("Server sent a frame length with its top bit set", kProtocolError);
    }
    // Control frames stay whole and small, which lets next() hand them over without touching the
    // message being assembled.
    if (isControl(header->opcode) && (!header->final || length > 125)) {
        return refuse("Server sent a fragmented or oversized control frame", kProtocolError);
    }
    header->length = length;
    header->size = size;
    return HeaderStatus::Ready;
}

// Expects a header that readHeader() accepted. Control frames pass in either state, as they may
// come between the fragments of a message.
bool WebSocketFrameReader::checkSequence(const Header& header, std::string* failure, uint16_t* failureCode) const {
    if (isControl(header.opcode)) return true;
    if (header.opcode == 0 && !_inMessage) {
        fail(failure, failureCode, "Server sent a continuation frame outside a message", kProtocolError);
        return false;
    }
    if (header.opcode != 0 && _inMessage) {
        fail(failure, failureCode, "Server started a message inside another", kProtocolError);
        return false;
    }
    const uint64_t sofar = _inMessage ? _message.size() : 0;
    // Counts the fragments already held: with a bound of 1000 and 600 bytes held, a frame of 400
    // passes and one of 401 is refused. Testing the frame's own length first turns down a huge one
    // before it enters the sum.
    if (header.length > _maxMessageBytes || sofar + header.length > _maxMessageBytes) {
        fail(failure, failureCode, "Server sent a message above the size bound", kMessageTooBig);
        return false;
    }
    return true;
}

WebSocketFrameReader::Status WebSocketFrameReader::next(WebSocketInbound* out, std::string* failure,
                                                        uint16_t* failureCode) {
    while (!_failed) {
        Header header;
        const HeaderStatus headerStatus = readHeader(&header, failure, failureCode);
        if (headerStatus == HeaderStatus::NeedMore) return Status::NeedMore;
        // The sequence and size are judged from the header alone, so an oversized frame fails here
        // instead of being waited for.
        if (headerStatus == HeaderStatus::Failed || !checkSequence(header, failure, failureCode)) break;
        // Ready guarantees that header.size bytes are present, so the subtraction can't wrap;
        // adding the peer's length to the header size is avoided.
        if (_buffer.size() - _offset - header.size < header.length) return Status::NeedMore;
        const char* payload = _buffer.data() + _offset + header.size;
        const size_t length = static_cast<size_t>(header.length);
        if (isControl(header.opcode)) {
            // The payload points into the buffer, so it must be copied out before consume(), which
            // may clear that buffer.
            const Status status = takeControl(header, payload, out, failure, failureCode);
            consume(header.size + length);
            if (status == Status::Failed) break;
            return status;
        }
        if (!_inMessage) {
            _inMessage = true;
            // checkSequence() has ruled out a continuation here, so the opcode is 0x1 or 0x2.
            // Later fragments carry opcode 0, which is why the kind is remembered.
            _messageKind = header.opcode == 0x1 ? WebSocketInbound::Kind::Text : WebSocketInbound::Kind::Binary;
            _message.clear();
        }
        _message.append(payload, length);
        consume(header.size + length);
        if (header.final) {
            _inMessage = false;
            out->kind = _messageKind;
            out->payload = std::move(_message);
            // A moved-from string has unspecified contents, so the member is given a fresh one.
            _message = std::string();
            return Status::Item;
        }
    }
    // Reached on a violation and on every call after it. Those later calls skip the loop and leave
    // the failure text and code as they were.
    _failed = true;
    _buffer.clear();
    _message.clear();
    return Status::Failed;
}

WebSocketFrameReader::Status WebSocketFrameReader::takeControl(const Header& header, const char* payload,
                                                               WebSocketInbound* out, std::string* failure,
                                                               uint16_t* failureCode) {
    out->payload.assign(payload, static_cast<size_t>(header.length));
    out->closeCode = 0;
    out->closeReason.clear();
    if (header.opcode == 0x9) {
        out->kind = WebSocketInbound::Kind::Ping;
        return Status::Item;
    }
    if (header.opcode == 0xA) {
        out->kind = WebSocketInbound::Kind::Pong;
        return Status::Item;
    }
    out->kind = WebSocketInbound::Kind::Close;
    // A close payload is either empty, which leaves the code at 0, or starts with a two-byte code;
    // a single byte is neither.
    if (out->payload.size() == 1) return fail(failure, failureCode, "Server sent a one-byte close frame", kProtocolError);
    if (out->payload.size() >= 2) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(out->payload.data());
        // High byte first: 0x03 0xE8 gives 1000. What follows is the reason, empty when the
        // payload is just the code.
        out->closeCode = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
        out->closeReason = out->payload.substr(2);
        if (!isSendableCloseCode(out->closeCode)) {
            return fail(failure, failureCode, "Server sent an invalid close code", kProtocolError);
        }
        if (!isValidUtf8(out->closeReason)) {
            return fail(failure, failureCode, "Server sent a close reason that is not UTF-8", kInvalidPayload);
        }
    }
    return Status::Item;
}

}  // namespace host
}  // namespace kite
