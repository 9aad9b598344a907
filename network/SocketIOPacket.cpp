/*
 * Builds the text frames sent to the server: a type number, the endpoint and a body, joined by
 * separators. toString lays out the frame for both protocol versions; a version shapes the result
 * through the separators and type tables its constructor sets and through its own typeAsNumber and
 * stringify. Type, endpoint, event name and arguments must be set before toString is called.
 */
#include "network/SocketIOPacket.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "network/SocketIOPacketV10x.h"

namespace kite {
namespace network {

// The order of the names is the wire numbering: "event" stands at index 5, so its frames begin
// with 5.
SocketIOPacket::SocketIOPacket()
    : _endpointSeparator(""),
      _separator(":"),
      _types{"disconnect", "connect", "heartbeat", "message", "json", "event", "ack", "error", "noop"} {}

SocketIOPacket::~SocketIOPacket() = default;

std::unique_ptr<SocketIOPacket> SocketIOPacket::createPacketWithType(const std::string& type,
                                                                     SocketIOVersion version) {
    std::unique_ptr<SocketIOPacket> packet;
    if (version == SocketIOVersion::V10x) {
        packet = std::make_unique<SocketIOPacketV10x>();
    } else {
        packet = std::make_unique<SocketIOPacket>();
    }
    packet->setType(type);
    return packet;
}

int SocketIOPacket::positionIn(const std::vector<std::string>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == name) return static_cast<int>(i);
    }
    return -1;
}

int SocketIOPacket::typeAsNumber() const {
    const int position = positionIn(_types, _type);
    return position < 0 ? 0 : position;
}

std::string SocketIOPacket::toString() const {
    // An event "ping" for "/chat" with the argument "hi" becomes
    // 5::/chat:{"name":"ping","args":["hi"]}.
    std::string frame = std::to_string(typeAsNumber());
    // The message id between the two separators is always empty.
    frame += _separator + _separator;
    const bool defaultEndpoint = _endpoint.empty() || _endpoint == "/";
    const bool typeWithoutEndpoint = _type == "ack" || _type == "heartbeat" || _type == "disconnect";
    if (!defaultEndpoint && !typeWithoutEndpoint) frame += _endpoint + _endpointSeparator;
    frame += _separator;
    if (!_args.empty()) frame += stringify();
    return frame;
}

std::string SocketIOPacket::stringify() const {
    // A message goes out as its bare first argument, without name or quotes. There must be at
    // least one argument, which toString checks before it calls this.
    if (_type == "message") return _args.front();
    // Every argument travels as a JSON string, also one that is JSON text itself.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("name");
    writer.String(_name.c_str(), static_cast<rapidjson::SizeType>(_name.size()));
    writer.Key("args");
    writer.StartArray();
    for (const std::string& arg : _args) writer.String(arg.c_str(), static_cast<rapidjson::SizeType>(arg.size()));
    writer.EndArray();
    writer.EndObject();
    return buffer.GetString();
}

}  // namespace network
}  // namespace kite
