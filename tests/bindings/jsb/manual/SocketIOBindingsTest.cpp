// The script class SocketIO against socket.io 1.7.4, socket.io 0.9.19 and the scripted
// peer: one engine for the suite, a table of scripts that log their events, and the
// frames each server received.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "bindings/core/ModuleRegistration.h"
#include "bindings/core/ScriptLoader.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Scheduler.h"
#include "host/app/RunLoop.h"
#include "platform/Application.h"
#include "tests/support/ProcessApplication.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/network/support/SocketIOPeer.h"

namespace kite {
namespace {

using testing::SocketIOPeer;
using Server = SocketIOPeer::Server;

// Handshake answers, transport events and script events all need an application.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testing::ProcessApplication("socket.io script tests"));

// watch(socket, prefix, names): logs "<prefix><name> <data>" for each event. The native
// references are kept as the game's builtin script keeps them.
const char* const kPrelude = R"(
jsb.registerNativeRef = function (owner, target) {
  (owner.__nativeRefs = owner.__nativeRefs || []).push(target);
};
jsb.unregisterNativeRef = function (owner, target) {
  var refs = owner.__nativeRefs || [];
  var at = refs.indexOf(target);
  if (at >= 0) refs.splice(at, 1);
};
var log = [];
function watch(s, prefix, names) {
  names.forEach(function (n) { s.on(n, function (d) { log.push(prefix + n + ' ' + d); }); });
  return s;
}
function has(entry) { return log.indexOf(entry) >= 0; }
)";

// One turn of the main loop with a zero time step: scheduled work first, then the queue of the
// main run loop. pumpUntil calls it between checks, and waitForFrames receives it as a callback.
void frame() {
    Application::getScheduler()->update(0.0f);
    host::RunLoop::getMain().drainQueue();
}

// The peer and the engine live for the whole suite, so script globals outlast a test. SetUp
// therefore runs the prelude again, which gives every test an empty log.
class SocketIOBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A null peer does not stop the suite here. SetUp looks at it before each test and reports
        // the text in why.
        peer = SocketIOPeer::startForSuite(&why);
        jsb_set_script_decrypt_key("");
        jsb_init_file_operation_delegate();
        jsb_register_all_modules();
        ASSERT_TRUE(se::ScriptEngine::getInstance()->start());
    }
    static void TearDownTestSuite() {
        // The engine goes first, so whatever script still holds is torn down while the peer
        // exists. The peer may be null here, and deleting null does nothing.
        se::ScriptEngine::getInstance()->cleanup();
        delete peer;
        peer = nullptr;
    }
    void SetUp() override {
        // Without a peer the test fails on CI but is only skipped elsewhere. Either way SetUp
        // returns here and the test body does not run.
        if (peer == nullptr) {
            if (std::getenv("CI") != nullptr) FAIL() << why;
            GTEST_SKIP() << why;
        }
        run(kPrelude);
        run("var V1 = '" + peer->url(Server::V1, "") + "'; var V09 = '" + peer->url(Server::V09, "") +
            "'; var SCRIPTED = '" + peer->url(Server::Scripted, "") + "';");
        // Frames from an earlier test are taken and dropped, because several patterns are anchored
        // with ^ and must see this test's first frame at the start.
        for (Server server : {Server::V1, Server::V09, Server::Scripted}) peer->takeFrames(server);
    }

    static bool run(const std::string& code, se::Value* out = nullptr) {
        return se::ScriptEngine::getInstance()->evalString(code.c_str(), -1, out, "socketio.js");
    }
    // A throwing expression gives "<exception>", which waitFor treats as not yet true, so a
    // mistyped condition shows up as a timeout.
    static std::string eval(const std::string& expression) {
        se::Value out;
        return run("(" + expression + ")", &out) ? out.toStringForce() : "<exception>";
    }
    // The condition is tested before the clock, so one that already holds returns true without
    // running a frame. The 30 seconds are checked only between frames, so a frame that blocks can
    // overrun them.
    static bool pumpUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Compares text with "true", so the expression must give a real boolean: a truthy 1 would wait
    // until the timeout.
    static bool waitFor(const std::string& expression) {
        return pumpUntil([&] { return eval(expression) == "true"; });
    }
    // Two rounds are made because clearing the pool can drop the last native reference to
    // something whose script object only the next collection can free, and finalizers run by that
    // collection can in turn leave work for the pool.
    static void collect() {
        se::ScriptEngine::getInstance()->garbageCollect();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        se::ScriptEngine::getInstance()->garbageCollect();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    // The map holds the objects of all bound classes, so entries are picked by class name. An
    // entry without a class is passed over.
    static size_t liveScriptSockets() {
        size_t count = 0;
        for (const auto& entry : se::NativePtrToSeObjectMap::instance()) {
            if (entry.second->getClass() != nullptr && entry.second->getClass()->getName() == "SocketIO") ++count;
        }
        return count;
    }

    static inline SocketIOPeer* peer = nullptr;
    static inline std::string why;
};

// Rows are filled by position, so the field order matters. The test reads the first character of
// mode, frames and output, so an unused one must be "" and not null. An empty frames or output
// means that it is not checked, not that nothing may be there.
struct SessionCase {
    const char* name;
    const char* mode;    // the scripted peer's, or ""
    const char* script;  // sets up; `done` is the expression waited for
    const char* done;
    const char* log;     // the log's entries once done, in any order, joined by "|"
    Server server;
    const char* frames;  // regular expression searched in the server's frames; "" for none
    const char* output;  // regular expression searched in standard output; "" for none
};

// A second on() for the same event replaces the first handler: the fifth case registers echo twice
// and expects only "second". So handlers set after watch() take over from its own, and the first
// case logs "connect null" once. Frames are matched as a JSON array of strings: \\\\\" in a
// pattern here is \\" to the regex and matches \", a quote inside a frame. The 0.9 case expects
// 0.1 as 0.10000000000000001, its form with 17 significant digits.
const SessionCase kSessions[] = {
    {"1.x: connect, emit, echo, disconnect", "",
     "var s = watch(SocketIO.connect(V1 + '/room'), '', ['connect', 'echo', 'disconnect']);"
     "s.on('connect', function (d) { log.push('connect ' + d); s.emit('chat', 'hi'); });"
     "s.on('echo', function (d) { log.push('echo ' + d); s.disconnect(); });",
     "has('disconnect null')", "connect null|echo \"hi\"|disconnect null", Server::V1,
     "^\\[\"5\",\"40/room,\",\"42/room,\\[\\\\\"chat\\\\\",\\\\\"hi\\\\\"\\]\"", "disconnect \\.\\.\\. \n"},
    {"1.x: a second endpoint on the open connection sends only its connect", "",
     "var s = watch(SocketIO.connect(V1 + '/room'), 'a ', ['disconnect']);"
     "s.on('connect', function () { log.push('a connect');"
     "  var o = watch(SocketIO.connect(V1 + '/other'), 'b ', ['disconnect']);"
     "  o.on('connect', function (d) { log.push('b connect ' + d); s.disconnect(); o.disconnect(); }); });",
     "has('b disconnect null')", "a connect|b connect null|a disconnect null|b disconnect null", Server::V1,
     "^\\[\"5\",\"40/room,\",\"40/other,\",\"41/room\",\"41\"\\]$", ""},
    {"1.x: connect again for a taken endpoint builds a fresh connection", "",
     "var s = watch(SocketIO.connect(V1 + '/room'), 'a ', ['disconnect']);"
     "s.on('connect', function () { log.push('a connect');"
     "  var t = watch(SocketIO.connect(V1 + '/room'), 'b ', ['disconnect']);"
     "  t.on('connect', function (d) { log.push('b connect ' + d); t.disconnect(); }); });",
     "has('b disconnect null')", "a connect|a disconnect null|b connect null|b disconnect null", Server::V1,
     "^\\[\"5\",\"40/room,\",\"41\",\"5\",\"40/room,\",\"41\"\\]$", ""},
    {"1.x: disconnecting / closes every endpoint", "",
     "var s = watch(SocketIO.connect(V1 + '/room'), 'room ', ['disconnect']);"
     "s.on('connect', function () {"
     "  var d = watch(SocketIO.connect(V1 + '/'), 'default ', ['disconnect']);"
     "  d.on('connect', function () { log.push('default connect'); d.disconnect(); }); });",
     "has('room disconnect null') && has('default disconnect null')",
     "default connect|default disconnect null|room disconnect null", Server::V1, "", ""},
    {"1.x: emit before the connection, emit without data, on twice", "",
     "var s = watch(SocketIO.connect(V1 + '/room'), '', ['error', 'disconnect']);"
     "s.emit('chat', 'early');"
     "s.on('echo', function (d) { log.push('first ' + d); });"
     "s.on('echo', function (d) { log.push('second ' + d); s.disconnect(); });"
     "s.on('connect', function () { s.emit('chat'); });",
     "has('disconnect null')", "error Client not yet connected|second \"\"|disconnect null", Server::V1,
     "\"42/room,\\[\\\\\"chat\\\\\",\\\\\"\\\\\"\\]\"", ""},
    {"0.9: connect, emit, echo, send a number, disconnect", "",
     "var s = watch(SocketIO.connect(V09 + '/room'), '', ['disconnect']);"
     "s.on('connect', function (d) { log.push('connect ' + d); s.emit('chat', 'hi'); });"
     "s.on('echo', function (d) { log.push('echo ' + d); s.send(0.1); });"
     "s.on('message', function (d) { log.push('message ' + d); s.disconnect(); });",
     "has('disconnect null')", "connect /room|echo \"hi\"|message 0.10000000000000001|disconnect null", Server::V09,
     "\"1::/room:\",\"5::/room:\\{\\\\\"name\\\\\":\\\\\"chat\\\\\",\\\\\"args\\\\\":\\[\\\\\"hi\\\\\"\\]\\}\","
     "\"3::/room:0.10000000000000001\"",
     ""},
    {"a refused handshake: error, then disconnect", "status-404",
     "var s = watch(SocketIO.connect(SCRIPTED + '/'), '', ['error', 'disconnect']);", "has('disconnect null')",
     "error null|disconnect null", Server::Scripted, "^\\[\"GET [^\"]*\"\\]$", ""},
};

TEST_F(SocketIOBindingsTest, SessionsFromScript) {
    for (const SessionCase& c : kSessions) {
        // Handlers look up log by name when they run, so an event arriving late from an earlier
        // case would land in the new array.
        run("log = [];");
        if (c.mode[0] != '\0') peer->setScriptedMode(c.mode);
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(run(c.script)) << c.name;
        // A timeout does not end the test, so the log and frame checks below still report how far
        // the session got.
        EXPECT_TRUE(waitFor(c.done)) << c.name << ": " << eval("log.join('|')");
        // Two connections may end in either order.
        EXPECT_EQ(eval("log.slice().sort().join('|')"), eval("'" + std::string(c.log) + "'.split('|').sort().join('|')"))
            << c.name;
        const std::string output = ::testing::internal::GetCapturedStdout();
        if (c.frames[0] != '\0') {
            std::string frames;
            // The script events can be over before the server has recorded the last frame, so this
            // waits, and passes frame to keep the main loop turning meanwhile.
            EXPECT_TRUE(peer->waitForFrames(c.server, c.frames, &frames, frame)) << c.name << "\nframes: " << frames;
        }
        if (c.output[0] != '\0') {
            EXPECT_TRUE(std::regex_search(output, std::regex(c.output))) << c.name << "\nstdout: " << output;
        }
    }
}

// After the close nothing roots the objects: once script drops them, their finalizers
// let the client and the callback keeper go (exactly once each, as the sanitizer checks).
TEST_F(SocketIOBindingsTest, ClosedSocketsAreCollected) {
    // Clears out sockets dropped by earlier tests first. Counted in the baseline, they would hide
    // sockets that this test leaks.
    collect();
    const size_t before = liveScriptSockets();
    // Each socket is made inside its own function, so no global keeps it: only its handlers refer
    // to s once the function returns.
    run("var ended = 0; for (var i = 0; i < 20; ++i) {"
        "  (function () { var s = SocketIO.connect(V1 + '/room');"
        "    s.on('connect', function () { s.disconnect(); });"
        "    s.on('disconnect', function () { ++ended; }); })(); }");
    ASSERT_TRUE(waitFor("ended === 20")) << eval("ended");
    // Collecting is part of the condition, so it alternates with frames, and references held by
    // work still queued can go in between. The test is <= because sockets older than the baseline
    // may be freed too.
    EXPECT_TRUE(pumpUntil([before] {
        collect();
        return liveScriptSockets() <= before;
    })) << liveScriptSockets() << " live, " << before << " before";
}

// Unlike in the session table, an empty pattern here is a check of its own: standard error must
// then stay empty.
struct ImmediateCase {
    const char* name;
    const char* expression;
    const char* result;
    const char* stderrPattern;  // "" for none written
};

// Results are compared as text, so the typeof case expects the word undefined. In the tag case
// 'named' is stored and the later 5 is ignored, so 'named' is read back. An object made with new
// does not even keep a string tag, and its calls write no error. The cases that open a real
// connection also add a connect handler that closes it.
const ImmediateCase kImmediate[] = {
    {"close without arguments", "SocketIO.close()", "undefined", ""},
    {"close with one argument", "SocketIO.close(1)", "undefined",
     "\\): Wrong number of arguments: 1, expected: 0\n\\[ERROR\\] Failed to invoke SocketIO_close"},
    {"connect without arguments", "typeof SocketIO.connect()", "undefined",
     "JSB SocketIO.connect: Wrong number of arguments"},
    {"on with one argument", "(function () { var o = SocketIO.connect(V1 + '/count');"
                             "o.on('connect', function () { o.disconnect(); }); o.on('x'); return 1; })()",
     "1", "Wrong number of arguments: 1, expected: 2\n\\[ERROR\\] Failed to invoke SocketIO_on"},
    {"an object made with new does nothing",
     "(function () { var o = new SocketIO(); o.emit('x'); o.send('y'); o.tag = 'z'; o.disconnect();"
     "return String(o.tag); })()",
     "undefined", ""},
    {"tag keeps strings only",
     "(function () { var o = SocketIO.connect(V1 + '/tag'); o.tag = 'named'; o.tag = 5; var t = o.tag;"
     "o.on('connect', function () { o.disconnect(); }); return t; })()",
     "named", ""},
};

// No frame is pumped in this loop, so the answers do not depend on a connection being made.
TEST_F(SocketIOBindingsTest, ImmediateAnswers) {
    for (const ImmediateCase& c : kImmediate) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(eval(c.expression), c.result) << c.name;
        const std::string errors = ::testing::internal::GetCapturedStderr();
        if (c.stderrPattern[0] == '\0') {
            EXPECT_EQ(errors, "") << c.name;
        } else {
            // Searches instead of matching the whole text, so whatever the log prints before the
            // message does not matter.
            EXPECT_TRUE(std::regex_search(errors, std::regex(c.stderrPattern))) << c.name << "\nstderr: " << errors;
        }
    }
}

}  // namespace
}  // namespace kite
