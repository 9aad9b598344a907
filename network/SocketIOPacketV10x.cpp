/*
 * Gives the frame layout inherited from the base class its 1.x form: other separators, a second
 * type table, and a JSON array as the body.
 */
#include "network/SocketIOPacketV10x.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace kite {
namespace network {

namespace {

constexpr int kFirstMessageType = 40;

}  // namespace

SocketIOPacketV10x::SocketIOPacketV10x()
    // "binarevent" is the name the type table has always had.
    : _messageTypes{"connect", "disconnect", "event", "ack", "error", "binarevent", "binaryack"} {
    // The base constructor has already stored the 0.9 values, so they are overwritten here. With
    // these, "ping" for "/chat" with "hi" becomes 42/chat,["ping","hi"].
    _separator = "";
    _endpointSeparator = ",";
    _types = {"disconnected", "connected", "heartbeat", "pong", "message", "upgrade", "noop"};
}

SocketIOPacketV10x::~SocketIOPacketV10x() = default;

int SocketIOPacketV10x::typeAsNumber() const {
    // "event" gives 40 + 2 = 42, while "heartbeat", which only the engine table holds, gives 2.
    const int message = positionIn(_messageTypes, _type);
    if (message >= 0) return kFirstMessageType + message;
    const int engine = positionIn(_types, _type);
    return engine < 0 ? 0 : engine;
}

std::string SocketIOPacketV10x::stringify() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    writer.String(_name.c_str(), static_cast<rapidjson::SizeType>(_name.size()));
    for (const std::string& arg : _args) writer.String(arg.c_str(), static_cast<rapidjson::SizeType>(arg.size()));
    writer.EndArray();
    return buffer.GetString();
}

}  // namespace network
}  // namespace kite
