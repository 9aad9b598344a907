#include "network/SocketIOHandshake.h"

#include <rapidjson/document.h>

#include <cstdlib>

namespace kite {
namespace network {

namespace {

constexpr int32_t kMillisecondsPerSecond = 1000;

// The text after the first occurrence of c; empty when there is none.
std::string after(const std::string& text, char c) {
    const size_t found = text.find(c);
    return found == std::string::npos ? std::string() : text.substr(found + 1);
}

// The leading decimal number of the text, saturated rather than overflowing.
int32_t leadingNumber(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The JSON object that starts at the first "{" (what follows it, such as further packets
// of the payload, is not read) has a session id.
bool isOpenPacketObject(const std::string& answer) {
    const size_t brace = answer.find('{');
    if (brace == std::string::npos) return false;
    rapidjson::Document document;
    document.Parse<rapidjson::kParseStopWhenDoneFlag>(answer.c_str() + brace, answer.size() - brace);
    if (document.HasParseError() || !document.IsObject()) return false;
    const auto sid = document.FindMember("sid");
    return sid != document.MemberEnd() && sid->value.IsString() && sid->value.GetStringLength() > 0;
}

}  // namespace

SocketIOHandshake SocketIOHandshake::parse(const std::string& answer) {
    SocketIOHandshake handshake;
    if (answer.find('}') != std::string::npos) {
        handshake.version = SocketIOPacket::SocketIOVersion::V10x;
        handshake.readV10x(answer);
        handshake.wellFormed = isOpenPacketObject(answer);
    } else {
        handshake.version = SocketIOPacket::SocketIOVersion::V09x;
        handshake.readV09x(answer);
        handshake.wellFormed = !handshake.sessionId.empty();
    }
    return handshake;
}

void SocketIOHandshake::readV10x(std::string answer) {
    // {"sid":"…","upgrades":[…],"pingInterval":25000,"pingTimeout":60000}
    const size_t brace = answer.find('{');
    answer = brace == std::string::npos ? std::string() : answer.substr(brace);
    const size_t colon = answer.find(':');
    const size_t comma = answer.find(',');
    if (colon != std::string::npos && comma != std::string::npos && comma >= colon + 3) {
        sessionId = answer.substr(colon + 2, comma - colon - 3);
    }
    std::string rest = after(answer, ',');
    rest = after(rest, ',');
    const std::string interval = after(rest, ':');
    heartbeat = leadingNumber(interval.substr(0, interval.find(','))) / kMillisecondsPerSecond;
}

void SocketIOHandshake::readV09x(const std::string& answer) {
    const size_t colon = answer.find(':');
    if (colon == std::string::npos) return;
    sessionId = answer.substr(0, colon);
    const std::string rest = answer.substr(colon + 1);
    heartbeat = leadingNumber(rest.substr(0, rest.find(':')));
}

}  // namespace network
}  // namespace kite
