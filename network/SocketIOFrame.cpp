#include "network/SocketIOFrame.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace kite {
namespace network {

namespace {

// Positions are signed and a character that is not found lies far beyond the end, so
// arithmetic on it cannot wrap back into the text.
using Position = int64_t;
constexpr Position kBeyondEnd = INT64_MAX / 4;

constexpr int kEngineMessage = 4;
constexpr int kEvent09 = 5;
constexpr int kEvent10 = 2;

Position find(const std::string& text, char c, Position from = 0) {
    if (from >= static_cast<Position>(text.size())) return kBeyondEnd;
    const size_t found = text.find(c, static_cast<size_t>(from));
    return found == std::string::npos ? kBeyondEnd : static_cast<Position>(found);
}

// Empty from beyond the end; a negative count, or one past the end, reads to the end.
std::string slice(const std::string& text, Position start, Position count = -1) {
    const Position length = static_cast<Position>(text.size());
    if (start < 0 || start >= length) return "";
    if (count < 0 || count > length - start) count = length - start;
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

int digitValue(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : -1; }

}  // namespace

std::optional<SocketIOFrame> SocketIOFrame::parse(const char* bytes, size_t length,
                                                  SocketIOPacket::SocketIOVersion version) {
    const void* nul = bytes == nullptr ? nullptr : std::memchr(bytes, '\0', length);
    const size_t textLength = nul == nullptr ? length : static_cast<size_t>(static_cast<const char*>(nul) - bytes);
    if (bytes == nullptr || textLength == 0) return std::nullopt;
    const std::string text(bytes, textLength);

    SocketIOFrame frame;
    const int control = digitValue(text[0]);
    frame.control = control < 0 ? 0 : control;
    frame.body = text.substr(1);
    if (version == SocketIOPacket::SocketIOVersion::V09x) {
        frame.splitV09x();
        return frame;
    }
    if (frame.control == kEngineMessage) {
        if (frame.body.empty()) return std::nullopt;
        frame.messageType = digitValue(frame.body[0]);
        frame.splitV10x();
    }
    return frame;
}

void SocketIOFrame::splitV09x() {
    std::string rest = body;
    const Position first = find(rest, ':');
    if (first != kBeyondEnd) rest = slice(rest, first + 1);
    // The message id is never used.
    rest = slice(rest, find(rest, ':') + 1);
    const Position colon = find(rest, ':');
    if (colon != kBeyondEnd) {
        endpoint = slice(rest, 0, colon);
        data = slice(rest, colon + 1);
    } else {
        endpoint = rest;
        data = rest;
    }
    if (endpoint.empty()) endpoint = "/";
    if (control != kEvent09) return;
    // {"name":N,"args":[D]}: the name between the first colon and the first comma, the
    // one argument inside the array.
    const Position p = find(data, ':');
    const Position q = find(data, ',');
    if (p < q) {
        eventName = slice(data, p + 2, q - p - 3);
        eventData = slice(data, q + 9, static_cast<Position>(data.size()) - q - 11);
    } else {
        eventData = data;
    }
}

void SocketIOFrame::splitV10x() {
    const Position s = find(body, '/');
    const Position b = find(body, '[');
    if (b != kBeyondEnd && s < b) {
        // Leaves out the "," between the endpoint and the array.
        endpoint = slice(body, s, b - s - 1);
    } else if (b == kBeyondEnd && s != kBeyondEnd) {
        endpoint = slice(body, s);
    } else {
        endpoint = "/";
    }
    data = slice(body, 1);
    if (endpoint != "/") {
        data = slice(data, static_cast<Position>(endpoint.size()));
        if (!data.empty()) data = slice(data, 1);
    }
    if (messageType != kEvent10) return;
    // [N,D]: the name inside the first pair of quotation marks, then the one argument.
    const Position p1 = find(data, '"');
    const Position p2 = find(slice(data, p1 + 1), '"');
    eventName = slice(data, p1 + 1, p2 - p1 + 1);
    eventData = slice(data, p2 + 4, static_cast<Position>(data.size()) - p2 - 5);
}

}  // namespace network
}  // namespace kite
