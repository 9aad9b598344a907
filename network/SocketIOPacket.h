#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace network {

// One frame the Socket.IO client sends, in the socket.io 0.9 text protocol. The 1.x
// frames (socket.io inside engine.io packets) are SocketIOPacketV10x, which differs only
// in its separators, its type numbers and its JSON body.
class SocketIOPacket {
public:
    enum class SocketIOVersion : int32_t { V09x = 0, V10x = 1 };

    SocketIOPacket();
    virtual ~SocketIOPacket();

    static std::unique_ptr<SocketIOPacket> createPacketWithType(const std::string& type, SocketIOVersion version);

    // A name of the version's type tables.
    void setType(const std::string& type) { _type = type; }
    const std::string& getType() const { return _type; }
    // The namespace path; "/" and "" both stand for the default one.
    void setEndpoint(const std::string& endpoint) { _endpoint = endpoint; }
    const std::string& getEndpoint() const { return _endpoint; }
    void setEvent(const std::string& name) { _name = name; }
    const std::string& getEvent() const { return _name; }
    void addData(const std::string& data) { _args.push_back(data); }
    const std::vector<std::string>& getData() const { return _args; }

    std::string toString() const;
    // The type's position in the version's tables; 0 for a name they do not hold.
    virtual int typeAsNumber() const;
    // The frame's body, written from the event name and the data.
    virtual std::string stringify() const;

protected:
    static int positionIn(const std::vector<std::string>& list, const std::string& name);

    std::string _name;
    std::vector<std::string> _args;
    std::string _endpoint;
    std::string _endpointSeparator;
    std::string _type;
    std::string _separator;
    std::vector<std::string> _types;
};

}  // namespace network
}  // namespace kite
