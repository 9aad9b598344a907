// Socket.IO frames in both protocol generations: every frame the client writes, how
// received frames split into endpoint, data and event, and what handshake answers say.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "network/SocketIOFrame.h"
#include "network/SocketIOHandshake.h"
#include "network/SocketIOPacket.h"

namespace kite {
namespace network {
namespace {

using Version = SocketIOPacket::SocketIOVersion;

// Runs the frame writer, the frame parser and the handshake reader over tables of literal text,
// with a loop per table. Writing rows pair a packet with its expected text in either protocol;
// reading rows pair raw text with the fields it must give. Each row builds its own packet or
// result, so rows need no order and a new one can go anywhere in its table. The failure messages
// name the row they come from.
struct SentCase {
    const char* type;
    const char* endpoint;
    const char* event;
    const char* data;  // nullptr for none
    const char* v09;
    const char* v10;
};

// An endpoint of "" and one of "/" both write the default form, "1:::" or "40", while "/room"
// gives "1::/room:" or "40/room,". Heartbeat, disconnect and ack drop the endpoint even when it is
// set; noop keeps it. Event data goes out as a quoted string even when it holds JSON, so its
// quotes and backslashes are escaped once more. An unknown type is written as code 0.
const SentCase kSent[] = {
    {"connect", "/room", "", nullptr, "1::/room:", "40/room,"},
    {"connect", "/", "", nullptr, "1:::", "40"},
    {"connect", "", "", nullptr, "1:::", "40"},
    {"heartbeat", "/room", "", nullptr, "2:::", "2"},
    {"message", "", "", "hi", "3:::hi", nullptr},
    {"message", "/room", "", "hi", "3::/room:hi", nullptr},
    {"event", "", "chat", "hi", "5:::{\"name\":\"chat\",\"args\":[\"hi\"]}", "42[\"chat\",\"hi\"]"},
    {"event", "/room", "chat", "hi", "5::/room:{\"name\":\"chat\",\"args\":[\"hi\"]}", "42/room,[\"chat\",\"hi\"]"},
    {"event", "/", "chat", "", "5:::{\"name\":\"chat\",\"args\":[\"\"]}", "42[\"chat\",\"\"]"},
    {"event", "", "q\"b\\", "{\"a\":\"x\\\"\"}", "5:::{\"name\":\"q\\\"b\\\\\",\"args\":[\"{\\\"a\\\":\\\"x\\\\\\\"\\\"}\"]}",
     "42[\"q\\\"b\\\\\",\"{\\\"a\\\":\\\"x\\\\\\\"\\\"}\"]"},
    {"disconnect", "/room", "", nullptr, "0:::", "41"},
    {"ack", "/room", "", nullptr, "6:::", "43"},
    {"noop", "/room", "", nullptr, "8::/room:", "6/room,"},
    {"no such type", "", "", nullptr, "0:::", "0"},
};

TEST(SocketIOPacketTest, WritesEveryFrameOfBothVersions) {
    for (const SentCase& c : kSent) {
        for (Version version : {Version::V09x, Version::V10x}) {
            const char* expected = version == Version::V09x ? c.v09 : c.v10;
            // The message rows have no 1.0 text; a null pointer cannot be compared as text, so
            // that version is skipped.
            if (expected == nullptr) continue;
            auto packet = SocketIOPacket::createPacketWithType(c.type, version);
            packet->setEndpoint(c.endpoint);
            packet->setEvent(c.event);
            // Empty data still counts as an argument: the "/" chat row adds "" and expects [""],
            // while nullptr adds nothing.
            if (c.data != nullptr) packet->addData(c.data);
            EXPECT_EQ(packet->toString(), expected) << c.type << " " << c.endpoint << " v" << int(version);
        }
    }
}

struct ReceivedCase {
    const char* frame;
    Version version;
    // When false, parse must return no value and the remaining fields of the row are not compared.
    bool yields;
    int control;
    int messageType;
    const char* endpoint;
    // The whole payload, not cut up even for an event. "1::/room" has no third colon, and its
    // endpoint text is expected here too.
    const char* data;
    const char* eventName;
    // Raw JSON text of the argument, so a string keeps its quotes: ["echo","hi"] gives "hi" with
    // them.
    const char* eventData;
};

// Expected for all 0.9 rows, and for 1.0 frames without a readable second digit, such as "4x".
constexpr int kNone = SocketIOFrame::kNoMessageType;

// In 42/room,["chat",{"a":1}] the 4 is the control, the 2 the message type, /room the endpoint up
// to the comma, and the rest the data. A slash inside the payload, as in "a/b", starts no
// endpoint. A lone "4" yields nothing, yet "4x" yields a frame and "x" one with control 0. Data
// that is no named event, such as 5:::[], leaves the name empty and passes whole as event data.
const ReceivedCase kReceived[] = {
    {"42/room,[\"chat\",{\"a\":1}]", Version::V10x, true, 4, 2, "/room", "[\"chat\",{\"a\":1}]", "chat", "{\"a\":1}"},
    {"42[\"echo\",\"hi\"]", Version::V10x, true, 4, 2, "/", "[\"echo\",\"hi\"]", "echo", "\"hi\""},
    {"42[\"echo\"]", Version::V10x, true, 4, 2, "/", "[\"echo\"]", "echo", ""},
    {"42[\"a/b\",\"c\"]", Version::V10x, true, 4, 2, "/", "[\"a/b\",\"c\"]", "a/b", "\"c\""},
    {"40", Version::V10x, true, 4, 0, "/", "", "", ""},
    {"40/room", Version::V10x, true, 4, 0, "/room", "", "", ""},
    {"41/room", Version::V10x, true, 4, 1, "/room", "", "", ""},
    {"44\"bad\"", Version::V10x, true, 4, 4, "/", "\"bad\"", "", ""},
    {"2probe", Version::V10x, true, 2, kNone, "/", "", "", ""},
    {"3probe", Version::V10x, true, 3, kNone, "/", "", "", ""},
    {"4", Version::V10x, false, 0, kNone, "", "", "", ""},
    {"", Version::V10x, false, 0, kNone, "", "", "", ""},
    {"", Version::V09x, false, 0, kNone, "", "", "", ""},
    {"4x", Version::V10x, true, 4, kNone, "/", "", "", ""},
    {"x", Version::V10x, true, 0, kNone, "/", "", "", ""},
    {"42\"", Version::V10x, true, 4, 2, "/", "\"", "", ""},
    {"5:::{\"name\":\"echo\",\"args\":[\"hi\"]}", Version::V09x, true, 5, kNone, "/",
     "{\"name\":\"echo\",\"args\":[\"hi\"]}", "echo", "\"hi\""},
    {"5::/room:{\"name\":\"echo\",\"args\":[\"hi\"]}", Version::V09x, true, 5, kNone, "/room",
     "{\"name\":\"echo\",\"args\":[\"hi\"]}", "echo", "\"hi\""},
    {"5:::[]", Version::V09x, true, 5, kNone, "/", "[]", "", "[]"},
    {"1::/room", Version::V09x, true, 1, kNone, "/room", "/room", "", ""},
    {"1::", Version::V09x, true, 1, kNone, "/", "", "", ""},
    {"0::/room", Version::V09x, true, 0, kNone, "/room", "/room", "", ""},
    {"3:::hello", Version::V09x, true, 3, kNone, "/", "hello", "", ""},
    {"7:::reason+advice", Version::V09x, true, 7, kNone, "/", "reason+advice", "", ""},
    {"2::", Version::V09x, true, 2, kNone, "/", "", "", ""},
    {"1", Version::V09x, true, 1, kNone, "/", "", "", ""},
};

TEST(SocketIOFrameTest, SplitsReceivedFramesWhateverTheirShape) {
    for (const ReceivedCase& c : kReceived) {
        const std::string text = c.frame;
        const std::optional<SocketIOFrame> frame = SocketIOFrame::parse(text.data(), text.size(), c.version);
        // A mismatch ends the test here, leaving later rows unchecked, because the comparisons
        // below need a frame to read.
        ASSERT_EQ(frame.has_value(), c.yields) << c.frame;
        if (!frame) continue;
        EXPECT_EQ(frame->control, c.control) << c.frame;
        EXPECT_EQ(frame->messageType, c.messageType) << c.frame;
        EXPECT_EQ(frame->endpoint, c.endpoint) << c.frame;
        EXPECT_EQ(frame->data, c.data) << c.frame;
        EXPECT_EQ(frame->eventName, c.eventName) << c.frame;
        EXPECT_EQ(frame->eventData, c.eventData) << c.frame;
    }
}

TEST(SocketIOFrameTest, ReadsUpToTheFirstNul) {
    // No terminator follows the last byte, so the length passed to parse is the only outer limit.
    const char bytes[] = {'4', '0', '/', 'a', '\0', 'b', 'c'};
    const auto frame = SocketIOFrame::parse(bytes, sizeof bytes, Version::V10x);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->endpoint, "/a");
    // Starting at the NUL leaves no text before it, so three bytes count as an empty frame.
    EXPECT_FALSE(SocketIOFrame::parse(bytes + 4, 3, Version::V10x).has_value());
}

struct HandshakeCase {
    const char* answer;
    Version version;
    const char* sessionId;
    // Whole seconds, cut down from the milliseconds of a 1.0 answer: 25000 gives 25 and 999 gives
    // 0. In a 0.9 answer it is the second field, 60 in sid:60:25.
    int32_t heartbeat;
    // Nine tenths of the heartbeat: 25 gives 22.5 and 60 gives 54.
    float interval;
};

// The rows with a closing brace are read as 1.0, even a bare "}", and the others as 0.9. A prefix
// such as 97:0 before the object is passed over. A number too large for the field stops at
// INT32_MAX instead of wrapping.
const HandshakeCase kHandshakes[] = {
    {"97:0{\"sid\":\"Jx3_Zw-AAAB\",\"upgrades\":[\"websocket\"],\"pingInterval\":25000,\"pingTimeout\":60000}",
     Version::V10x, "Jx3_Zw-AAAB", 25, 22.5f},
    {"sid:60:25:websocket,flashsocket", Version::V09x, "sid", 60, 54.0f},
    {"1234567:60:60:websocket", Version::V09x, "1234567", 60, 54.0f},
    {"{\"sid\":\"a\",\"upgrades\":[],\"pingInterval\":0,\"pingTimeout\":0}", Version::V10x, "a", 0, 0.0f},
    {"{\"sid\":\"a\",\"upgrades\":[],\"pingInterval\":999,\"pingTimeout\":0}", Version::V10x, "a", 0, 0.0f},
    {"{}", Version::V10x, "", 0, 0.0f},
    {"}", Version::V10x, "", 0, 0.0f},
    {"sid:0:25:websocket", Version::V09x, "sid", 0, 0.0f},
    {"lonely", Version::V09x, "", 0, 0.0f},
    {"", Version::V09x, "", 0, 0.0f},
    {"s:99999999999999999999:1", Version::V09x, "s", INT32_MAX, float(INT32_MAX) * 0.9f},
};

TEST(SocketIOHandshakeTest, ReadsVersionSessionAndHeartbeat) {
    for (const HandshakeCase& c : kHandshakes) {
        // Even unusable text returns a handshake, with an empty session and zero heartbeat, so no
        // check for a value comes first.
        const SocketIOHandshake handshake = SocketIOHandshake::parse(c.answer);
        EXPECT_EQ(handshake.version, c.version) << c.answer;
        EXPECT_EQ(handshake.sessionId, c.sessionId) << c.answer;
        EXPECT_EQ(handshake.heartbeat, c.heartbeat) << c.answer;
        EXPECT_FLOAT_EQ(handshake.heartbeatInterval(), c.interval) << c.answer;
    }
}

struct FormCase {
    const char* answer;
    // True needs a non-empty session id: a quoted string under "sid" in a JSON object, or the text
    // before the first colon in the 0.9 form. Further frames after the object, as in 2:40, do no
    // harm.
    bool wellFormed;
};

// Only an answer a server gives opens a transport; the rest are reported as errors.
const FormCase kForms[] = {
    {"97:0{\"sid\":\"Jx3_Zw-AAAB\",\"upgrades\":[\"websocket\"],\"pingInterval\":25000,\"pingTimeout\":60000}", true},
    {"97:0{\"sid\":\"s\",\"pingInterval\":25000}2:40", true},
    {"sid:60:25:websocket,flashsocket", true},
    {"97:0{sid: scripted, upgrades: [websocket]}", false},
    {"97:0{\"upgrades\":[],\"pingInterval\":25000}", false},
    {"97:0{\"sid\":7}", false},
    {"97:0{\"sid\":\"\"}", false},
    {"[\"sid\"]}", false},
    {"}", false},
    {"lonely", false},
    {":60:25:websocket", false},
    {"", false},
};

TEST(SocketIOHandshakeTest, TellsAServersAnswerFromAnythingElse) {
    for (const FormCase& c : kForms) EXPECT_EQ(SocketIOHandshake::parse(c.answer).wellFormed, c.wellFormed) << c.answer;
}

}  // namespace
}  // namespace network
}  // namespace kite
