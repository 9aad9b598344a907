// The script class WebSocket against the ws@8 echo server: one engine for the suite, a
// table of scripts that open connections and log their events, and the server's record
// of what arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "bindings/core/ModuleRegistration.h"
#include "bindings/core/ScriptLoader.h"
#include "foundation/AutoreleasePool.h"
#include "host/app/RunLoop.h"
#include "host/websocket/WebSocketNetworkThread.h"
#include "platform/Application.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/network/support/WebSocketPeer.h"

namespace kite {
namespace {

using testing::WebSocketPeer;

// Events reach script only while an application exists; it lives for the process.
class ApplicationEnvironment : public ::testing::Environment {
public:
    // The application sits in a function-local static, so a repeated SetUp, as gtest makes under
    // --gtest_repeat, finds the first one instead of building a second. It is deliberately left
    // undeleted, which is why no TearDown pairs with this.
    void SetUp() override {
        static Application* application = new Application("websocket script tests", 64, 64);
        (void)application;
    }
};

// The variable exists only for its initializer: the environment has to be registered before
// RUN_ALL_TESTS, and static initialization runs ahead of main. gtest takes ownership of the
// object, so nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment());

// What every case's script has: a log of events, and open(url, protocols) that logs each
// handler's event (type, whether target is the socket, data) into it.
const char* const kPrelude = R"(
var log = [];
function describe(data) {
  if (data instanceof ArrayBuffer) return 'bytes:' + Array.from(new Uint8Array(data)).join('.');
  return JSON.stringify(data);
}
function open(url, protocols) {
  var ws = protocols === undefined ? new WebSocket(url) : new WebSocket(url, protocols);
  ['open', 'message', 'error', 'close'].forEach(function (name) {
    ws['on' + name] = function (event) {
      var entry = event.type + (event.target === ws && this === ws ? '' : '!target');
      if (name === 'open') entry += ':' + ws.protocol + ':' + ws.readyState;
      if (name === 'message') entry += ':' + describe(event.data);
      log.push(entry);
      if (ws.onevent) ws.onevent(event);
    };
  });
  return ws;
}
)";

// Script globals live as long as the engine, so they carry over from one test to the next. SetUp
// puts the shared ones back, rows of kConnections overwrite `ws`, and rows of kImmediate keep
// their sockets inside a function or expression.
class WebSocketBindingsTest : public ::testing::Test {
protected:
    // Modules are registered before start(), so the script classes are there when the first case
    // runs.
    static void SetUpTestSuite() {
        peer = WebSocketPeer::startForSuite(&why);
        jsb_set_script_decrypt_key("");
        jsb_init_file_operation_delegate();
        jsb_register_all_modules();
        ASSERT_TRUE(se::ScriptEngine::getInstance()->start());
    }
    // The engine goes first, so script sockets are torn down while the server object still exists.
    // Resetting the pointer keeps the static from dangling afterwards.
    static void TearDownTestSuite() {
        se::ScriptEngine::getInstance()->cleanup();
        delete peer;
        peer = nullptr;
    }
    // Evaluating the prelude again empties `log` for each test. The two base URLs are pasted
    // between single quotes, so a URL containing a quote would break the script.
    void SetUp() override {
        KITE_REQUIRE_WEBSOCKET_PEER(peer, why);
        run(kPrelude);
        run("var WS = '" + peer->wsUrl("") + "'; var RAW = '" + peer->rawUrl("") + "';");
    }

    // With `out` left null the script's value is dropped and only success is reported; eval turns
    // a false from here into "<exception>".
    static bool run(const std::string& code, se::Value* out = nullptr) {
        return se::ScriptEngine::getInstance()->evalString(code.c_str(), -1, out, "websocket.js");
    }
    // The parentheses force the code to be read as one expression, so a leading `function` or `{`
    // works, but statements do not; a case that needs several wraps them in a function it calls at
    // once. Results are compared as text, so the number 0 and the string '0' look the same.
    static std::string eval(const std::string& expression) {
        se::Value out;
        return run("(" + expression + ")", &out) ? out.toStringForce() : "<exception>";
    }
    // Pumps the main queue until the script expression is true; false at the deadline.
    static bool waitFor(const std::string& expression) {
        // The expression is evaluated again on every poll, so it must have no side effects. Only
        // the text "true" ends the wait: a merely truthy value such as 1 does not, and an
        // expression that throws counts as not yet.
        return testing::pumpMainQueueUntil([&] { return eval(expression) == "true"; });
    }
    // Collection and pool clearing alternate twice because one can leave work for the other: an
    // autoreleased native may be what kept a script object reachable, and that object can only go
    // in the next round.
    static void collect() {
        se::ScriptEngine::getInstance()->garbageCollect();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        se::ScriptEngine::getInstance()->garbageCollect();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    // Counts by the class name recorded for each script object that is tied to a native pointer.
    // Objects without a class are in the map too, hence the null check before the name is read.
    static size_t liveScriptWebSockets() {
        size_t count = 0;
        for (const auto& entry : se::NativePtrToSeObjectMap::instance()) {
            if (entry.second->getClass() != nullptr && entry.second->getClass()->getName() == "WebSocket") ++count;
        }
        return count;
    }

    static inline WebSocketPeer* peer = nullptr;
    static inline std::string why;
};

// One row of the connection table. Its script must leave the socket in the global `ws`, because
// the test closes and drops it through that name. Unused texts are "" and not null, since the test
// reads their first character.
struct ConnectionCase {
    const char* name;
    const char* script;       // sets up; `done` is the expression waited for
    const char* done;
    const char* log;          // log.join('|') once done
    const char* serverPath;   // "" for none
    const char* serverRecord; // regular expression searched in the server's record
    // An empty pattern means stderr is not looked at, unlike in ScriptCase, where it demands
    // silence.
    const char* stderrPattern;
};

// In the first row the text travels as UTF-8, 68 c3 a9 6c 6c 6f, and the server is expected to see
// code 1000 with no reason although script passed 4000 and 'bye'. In the row with the view, five
// sends give four messages: bytes 4 to 11 of the buffer, an empty binary frame for the object,
// nothing for the number 5, then 0.1 and 'end'.
const ConnectionCase kConnections[] = {
    {"one protocol as a string, text round trip, close with code and reason",
     "var ws = open(WS + '/echo-string', 'chat'); ws.onevent = function (e) {"
     "  if (e.type === 'open') ws.send('h\\u00e9llo');"
     "  if (e.type === 'message') { ws.close(4000, 'bye'); } };",
     "log.indexOf('close') >= 0", "open:chat:1|message:\"héllo\"|close", "/echo-string",
     "\"protocols\":\\[\"chat\"\\],\"messages\":\\[\\{\"binary\":false,\"hex\":\"68c3a96c6c6f\"\\}\\],"
     "\"closes\":\\[\\{\"code\":1000,\"reason\":\"\"\\}\\]",
     ""},
    {"two protocols in order",
     "var ws = open(WS + '/echo-two', ['superchat', 'chat']); ws.onevent = function (e) {"
     "  if (e.type === 'open') ws.close(); };",
     "log.indexOf('close') >= 0", "open:chat:1|close", "/echo-two", "\"protocols\":\\[\"superchat\",\"chat\"\\]", ""},
    {"a number asks for no protocol",
     "var ws = open(WS + '/echo-number', 5); ws.onevent = function (e) { if (e.type === 'open') ws.close(); };",
     "log.indexOf('close') >= 0", "open::1|close", "/echo-number", "\"protocols\":\\[\\]", ""},
    {"a view of 8 bytes at offset 4, an object, a number",
     "var ws = open(WS + '/echo-bytes'); ws.onevent = function (e) {"
     "  if (e.type === 'open') { var b = new Uint8Array(16); for (var i = 0; i < 16; ++i) b[i] = i;"
     "    ws.send(new Uint8Array(b.buffer, 4, 8)); ws.send({}); ws.send(5); ws.send(b.buffer.slice(0, 2)); ws.send('end'); }"
     "  if (e.type === 'message' && e.data === 'end') ws.close(); };",
     "log.indexOf('close') >= 0",
     "open::1|message:bytes:4.5.6.7.8.9.10.11|message:bytes:|message:bytes:0.1|message:\"end\"|close", "/echo-bytes",
     "\"messages\":\\[\\{\"binary\":true,\"hex\":\"0405060708090a0b\"\\},\\{\"binary\":true,\"hex\":\"\"\\},"
     "\\{\"binary\":true,\"hex\":\"0001\"\\},\\{\"binary\":false,\"hex\":\"656e64\"\\}\\]",
     ""},
    {"a text with a NUL arrives whole",
     "var ws = open(WS + '/send-nul'); ws.onevent = function (e) { if (e.type === 'message') ws.close(); };",
     "log.indexOf('close') >= 0", "open::1|message:\"a\\u0000b\"|close", "", "", ""},
    {"the server closes", "var ws = open(WS + '/server-closes');", "log.indexOf('close') >= 0", "open::1|close", "",
     "", ""},
    {"an unreachable port", "var ws = open('ws://127.0.0.1:1/');", "log.indexOf('close') >= 0", "error|close", "", "",
     ""},
    {"a server that breaks the protocol", "var ws = open(RAW + 'masked-frame');", "log.indexOf('close') >= 0",
     "open::1|error|close", "", "", ""},
    {"send before open, and a second close",
     "var ws = open(WS + '/echo-early'); ws.send('early'); ws.onevent = function (e) {"
     "  if (e.type === 'open') { ws.close(); ws.close(); } };",
     "log.indexOf('close') >= 0", "open::1|close", "/echo-early", "\"messages\":\\[\\]",
     "Couldn't send message since websocket wasn't opened![\\s\\S]*"
     "WebSocket \\(0x[0-9a-f]+\\) was closed, no need to close it again!"},
    {"a handler that is no function",
     "var ws = new WebSocket(WS + '/server-closes'); var shut = false; ws.onopen = 3;"
     "ws.onerror = function () {}; ws.onclose = function () { shut = true; };",
     "shut", "", "", "", "Can't get onopen function!"},
};

// Runs the rows one after another on the shared engine. Handlers may be set after open() has
// returned, as the events arrive later, while waitFor pumps the main queue.
TEST_F(WebSocketBindingsTest, ConnectionsFromScript) {
    for (const ConnectionCase& c : kConnections) {
        // `log` is shared by the rows, so entries of the previous connection would otherwise spoil
        // the exact comparison below.
        run("log = [];");
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(run(c.script)) << c.name;
        EXPECT_TRUE(waitFor(c.done)) << c.name << ": " << eval("log.join('|')");
        if (c.log[0] != '\0') {
            EXPECT_EQ(eval("log.join('|')"), c.log) << c.name;
        }
        if (c.serverPath[0] != '\0') {
            std::string record;
            // The record is made on the server's side and can lag behind the close event seen by
            // script, so it is waited for and not read once.
            EXPECT_TRUE(peer->waitForRecord(c.serverPath, c.serverRecord, &record)) << c.name << "\nrecord: " << record;
        }
        // Closing only in state 1 matters: a needless close() writes a warning to the stderr being
        // captured.
        run("if (ws.readyState === 1) ws.close();");
        waitFor("ws.readyState === 3");
        // Without this the global would keep the last socket's script object alive, and the leak
        // test counts such objects.
        run("ws = undefined;");
        const std::string errors = ::testing::internal::GetCapturedStderr();
        if (c.stderrPattern[0] != '\0') {
            // The search finds the pattern anywhere in the output. A pattern spanning lines needs
            // [\s\S]*, because a dot does not match a newline in this regex grammar.
            EXPECT_TRUE(std::regex_search(errors, std::regex(c.stderrPattern))) << c.name << "\nstderr: " << errors;
        }
    }
}

struct ScriptCase {
    const char* name;
    const char* expression;
    const char* result;
    const char* stderrPattern;  // "" for none written
};

// These answers need no server event. A failed construction still yields an object, whose
// properties are undefined but whose constants work, as `new WebSocket('').OPEN` gives 1. In the
// last row the three-argument close leaves state 0 and reports nothing, and the plain close() then
// moves it to 2, hence "0,2".
const ScriptCase kImmediate[] = {
    {"empty URL", "(function () { var w = new WebSocket(''); w.send('x'); w.close();"
                  "return [typeof w.readyState, typeof w.bufferedAmount, w.url].join(); })()",
     "undefined,undefined,", "WebSocket init failed!"},
    {"no arguments", "(function () { var w = new WebSocket(); return typeof w.readyState; })()", "undefined",
     "wrong number of arguments: 0, was expecting 1<= and <=3\n\\[ERROR\\] Failed to invoke WebSocket_constructor"},
    {"four arguments", "typeof new WebSocket(WS, 'a', 'b', 'c').readyState", "undefined",
     "wrong number of arguments: 4, was expecting 1<= and <=3"},
    {"constants on class and object",
     "(function () { var w = new WebSocket(WS + '/echo-constants'); var r = [WebSocket.CONNECTING, WebSocket.OPEN,"
     "WebSocket.CLOSING, WebSocket.CLOSED, w.OPEN, new WebSocket('').OPEN].join(); w.close(); return r; })()",
     "0,1,2,3,1,1", "WebSocket init failed!"},
    {"url, URL, protocol and the fixed getters at once",
     "(function () { var w = new WebSocket(WS + '/echo-props', ['chat']); var r = [w.url === WS + '/echo-props',"
     "w.URL === w.url, JSON.stringify(w.protocol), w.readyState, w.bufferedAmount, JSON.stringify(w.extensions)].join();"
     "w.close(); return r; })()",
     "true,true,\"\",0,0,\"\"", ""},
    {"send takes exactly one argument",
     "(function () { var w = new WebSocket(WS + '/echo-count'); w.send('a', 'b'); w.close(); return 1; })()", "1",
     "wrong number of arguments: 2, was expecting 1\n\\[ERROR\\] Failed to invoke WebSocket_send"},
    {"close with three arguments closes nothing",
     "(function () { var w = new WebSocket(WS + '/echo-three'); w.close(1, 2, 3); var r = w.readyState; w.close();"
     "return r + ',' + w.readyState; })()",
     "0,2", ""},
};

TEST_F(WebSocketBindingsTest, ImmediateAnswers) {
    for (const ScriptCase& c : kImmediate) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(eval(c.expression), c.result) << c.name;
        const std::string errors = ::testing::internal::GetCapturedStderr();
        if (c.stderrPattern[0] == '\0') {
            // Silence is part of the expected result, so a new warning in one of these paths fails
            // the row.
            EXPECT_EQ(errors, "") << c.name;
        } else {
            EXPECT_TRUE(std::regex_search(errors, std::regex(c.stderrPattern))) << c.name << "\nstderr: " << errors;
        }
    }
    // Let the connections the cases opened end.
    EXPECT_TRUE(testing::pumpMainQueueUntil(
        [] { return host::WebSocketNetworkThread::getShared().getConnectionCount() == 0; }));
    // The connection count can reach zero while events are still queued for the main thread;
    // running them now keeps them out of the next test.
    host::RunLoop::getMain().drainQueue();
}

// Closed connections are freed: nothing keeps their script objects once onclose has run.
TEST_F(WebSocketBindingsTest, AThousandClosedConnectionsLeaveNoLiveWebSocket) {
    run("ws = undefined;");
    // Collects on every poll, since a socket becomes collectable only after its close event has
    // been handled, which happens between polls.
    const auto noneLive = [] {
        collect();
        return liveScriptWebSockets() == 0;
    };
    // Starts from zero, so that sockets found at the end can only come from the loop below.
    ASSERT_TRUE(testing::pumpMainQueueUntil(noneLive)) << "earlier cases left " << liveScriptWebSockets();
    // The connections run one at a time: onclose starts the next, until `opened` reaches 1000.
    // Each `w` is local to its call of next(), so no global keeps a socket reachable.
    run("var closed = 0, opened = 0;"
        "function next() { if (opened === 1000) return; ++opened;"
        "  var w = new WebSocket(WS + '/echo-many'); w.onopen = function () { w.close(); };"
        "  w.onclose = function () { ++closed; next(); }; }"
        "next();");
    ASSERT_TRUE(waitFor("closed === 1000")) << eval("closed");
    EXPECT_TRUE(testing::pumpMainQueueUntil(noneLive)) << liveScriptWebSockets() << " live";
}

}  // namespace
}  // namespace kite
