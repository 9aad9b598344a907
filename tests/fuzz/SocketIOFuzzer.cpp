// What a Socket.IO server sends: the handshake answer (0.9 and 1.x) and the frames of both
// protocol versions, each taken apart and, as the client answers, packed again.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "network/SocketIOFrame.h"
#include "network/SocketIOHandshake.h"
#include "network/SocketIOPacket.h"
#include "network/Uri.h"
#include "tests/fuzz/FuzzInput.h"

using kite::network::SocketIOFrame;
using kite::network::SocketIOPacket;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kite::fuzz::FuzzInput input(data, size);
    const uint8_t choice = input.byte();
    const std::string text = input.rest();
    switch (choice % 3) {
        case 0: {
            // (An interval of 0 or less schedules no pings: the client checks that itself.)
            kite::network::SocketIOHandshake::parse(text).heartbeatInterval();
            break;
        }
        case 1:
            kite::network::Uri::parse(text);
            break;
        default: {
            const auto version = (choice & 4) ? SocketIOPacket::SocketIOVersion::V10x : SocketIOPacket::SocketIOVersion::V09x;
            const std::optional<SocketIOFrame> frame = SocketIOFrame::parse(text.data(), text.size(), version);
            if (!frame) break;
            // The client's answers carry the frame's parts back to the server.
            std::unique_ptr<SocketIOPacket> packet = SocketIOPacket::createPacketWithType("event", version);
            packet->setEndpoint(frame->endpoint);
            packet->setEvent(frame->eventName);
            packet->addData(frame->eventData);
            packet->toString();
            break;
        }
    }
    return 0;
}
