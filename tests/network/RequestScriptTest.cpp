// XMLHttpRequest and jsb.Downloader as a game's script sees them: the built player runs
// the requests fixture game against a loopback server; each case of the game prints one
// summary line, and the messages of refused calls go to the player's output streams.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::testing::LoopbackHttpServer;
namespace player = kite::player::testing;

// Writes two lowercase hex digits per byte, so a binary body can be compared as printed text: the
// bytes 02 03 become "0203". The loop variable is unsigned because a negative char would be
// widened to a negative int, and 0x80 would then come out as "ff" once cut to the buffer's two
// digits.
std::string hexOf(const std::string& bytes) {
    std::string text;
    char pair[3];
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        text += pair;
    }
    return text;
}

void addRoutes(LoopbackHttpServer& server) {
    server.route("/hello", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {{"Content-Type", "text/plain"}}, "hello"); });
    // The answer comes well after the script's 500 ms time-out.
    server.route("/slow", [](LoopbackHttpServer::Exchange& e) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        e.respond(200, {}, "slow");
    });
    server.route("/status/404", [](LoopbackHttpServer::Exchange& e) { e.respond(404, {}, ""); });
    server.route("/status/299", [](LoopbackHttpServer::Exchange& e) { e.respond(299, {}, ""); });
    // Sends the header back as the body, so the script can print what reached the server; the
    // "header set twice" row expects the two values as "1,2".
    server.route("/twice", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, e.request().header("x-twice")); });
    server.route("/echo", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, e.request().body); });
    // Hex shows the exact bytes that arrived: a body of "abc" comes back as 616263.
    server.route("/hex", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, hexOf(e.request().body)); });
    server.route("/json", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, "{\"answer\": 1}"); });
    server.route("/first", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {{"X-First", "yes"}}, "first"); });
    // Announces ten gigabytes and streams until the player has gone, or 64 MiB at most.
    server.route("/endless", [](LoopbackHttpServer::Exchange& e) {
        // The head is written by hand because its length, 10 * 1024^3 bytes, is far more than the
        // handler ever sends. A failed send means there is nobody left to stream to.
        if (!e.send(LoopbackHttpServer::statusLine(200) + "Content-Length: 10737418240\r\n\r\n")) return;
        const std::string chunk(64 * 1024, 'z');
        // The send sits in the condition, so the first one that fails ends the loop. The count
        // stops the handler after 1024 chunks of 64 KiB if the player keeps reading.
        for (int sent = 0; sent < 1024 && e.send(chunk); ++sent) {
        }
    });
}

// One expected line of the player's output, which reads "JS: ", the name, ": " and the summary.
struct CaseLine {
    const char* name;
    const char* summary;
};

// Each row is looked up in the whole output, so the order of rows is free. A case the game prints
// without a row here goes unchecked.
const CaseLine kCases[] = {
    {"get", "readystatechange:1, loadstart:1, readystatechange:4, load:4, loadend:4 | 200 OK hello"},
    {"abort after answer", "[] | state 0"},
    {"abort in flight", "readystatechange:4, abort:4, loadend:4 | state 0"},
    {"timeout", "timeout:1, loadend:0 | 2500"},
    {"closed port", "readystatechange:1, loadstart:1, error:1, loadend:1 | status 0 \"\""},
    {"answer past the bound", "readystatechange:1, loadstart:1, error:1, loadend:1 | status 0 \"\""},
    {"large post to a closed port", "loadstart:1, error:1, loadend:1"},
    {"status 404", "404 \"Not Found\""},
    {"status 299", "299 \"\""},
    {"header set twice", "1,2"},
    {"empty body keeps the earlier one", "first then first"},
    {"string body", "616263"},
    {"typed array body", "0203"},
    {"array buffer body", "0405"},
    {"number body", "events []"},
    {"json response", "null 1 null"},
    {"arraybuffer response", "null 5 68656c6c6f"},
    {"arraybuffer response per answer", "true 68656c6c6f then 6669727374 then 0"},
    {"blob response type", "json"},
    {"dropped object", "load, loadend"},
    {"reused object", "yes then \"\""},
    {"downloader hints without suffix", "made"},
    {"downloader empty storage path", "-1, 0, URL or storage path is empty. | returned null"},
    {"downloader 404", "-3, 0, Downloader: Failed to download BASE/missing with status code (404)"},
    {"downloader refused task", "collected true"},
    {"dropped downloader", "finished kept, collected true"},
    {"wrong argument counts", "undefined, undefined"},
};

// Messages of refused calls, each expected somewhere in its stream: the source paths and
// lines are the ones log readers know, wherever the player was built.
#define XHR_SOURCE "kite/scripting/js-bindings/manual/jsb_xmlhttprequest.cpp"
#define NETWORK_SOURCE "kite/scripting/js-bindings/auto/jsb_kite_network_auto.cpp"
#define NETWORK_MANUAL_SOURCE "kite/scripting/js-bindings/manual/jsb_kite_network_manual.cpp"
// Each entry is one string joined from adjacent literals, which is why the paths are macros. It
// must appear unbroken, so both of its messages have to follow each other directly. Where
// "[ERROR]" comes straight after a message, the output has no line break there either.
const char* const kErrorOutput[] = {
    "[ERROR] (" XHR_SOURCE ", 836): args[0] type: number isn't supported!\n"
    "[ERROR] Failed to invoke XMLHttpRequest_send, location: " XHR_SOURCE ":843\n",
    "jsb: ERROR: File " XHR_SOURCE ": Line: 1098, Function: XMLHttpRequest_setResponseType\n"
    "The response type isn't supported![ERROR] Failed to invoke XMLHttpRequest_setResponseType, location: " XHR_SOURCE
    ":1106\n",
    "[ERROR] (" XHR_SOURCE ", 752): wrong number of arguments: 1, was expecting >=2\n"
    "[ERROR] Failed to invoke XMLHttpRequest_open, location: " XHR_SOURCE ":755\n",
    "[ERROR] (" NETWORK_SOURCE ", 87): wrong number of arguments: 1\n"
    "[ERROR] Failed to invoke js_network_Downloader_constructor, location: " NETWORK_SOURCE ":90\n",
    "jsb: ERROR: File " NETWORK_MANUAL_SOURCE ": Line: 135, Function: js_network_Downloader_setOnTaskError\n"
    "js_network_Downloader_setOnTaskError : Invalid Native Object[ERROR] Failed to invoke "
    "js_network_Downloader_setOnTaskError, location: " NETWORK_MANUAL_SOURCE ":182\n",
    "[ERROR] (" NETWORK_MANUAL_SOURCE ", 76): wrong number of arguments: 1, was expecting 3\n"
    "[ERROR] Failed to invoke js_kite_network_Downloader_createDownloadFileTask, location: " NETWORK_MANUAL_SOURCE
    ":80\n",
};

// The player runs once for the whole suite and the tests only read its result, so they can run in
// any order or alone.
class RequestScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new LoopbackHttpServer();
        addRoutes(*server);
        // A failed start returns from here, before a folder is made or a player is launched.
        ASSERT_TRUE(server->start());
        // The game runs from a copy because main.js is rewritten and a storage folder is added;
        // the fixture itself stays as it is.
        game = kite::testing::makeScratchFolder("kite-requests-game");
        std::filesystem::copy(player::fixture("../../../network/fixtures/requests"), game,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(game + "/storage");
        const std::string base = server->url("");
        // Opening the stream empties the copied main.js, so the script's text is read from the
        // fixture instead. One trailing slash is cut from the base, so that BASE + "/hello" has a
        // single slash. The temporary stream closes at the end of this statement, which puts the
        // whole file on disk before the player starts.
        std::ofstream(game + "/main.js") << "var BASE = '" << base.substr(0, base.size() - (base.back() == '/'))
                                         << "';\nvar CLOSED = 'http://127.0.0.1:" << LoopbackHttpServer::closedPort()
                                         << "';\nvar STORAGE = '" << game << "/storage';\n"
                                         << player::slurp(player::fixture("../../../network/fixtures/requests/main.js"));
        run = new player::PlayerRun(player::runPlayer("'" + game + "' --frames 3000"));
    }

    static void TearDownTestSuite() {
        delete run;
        delete server;
        std::error_code ignored;
        // With an error code, a folder that can't be removed is left behind instead of throwing
        // out of the teardown.
        std::filesystem::remove_all(game, ignored);
    }

    // Compares whole lines of standard output, so a summary with anything added before or after it
    // does not count.
    static bool hasLine(const std::string& line) {
        std::istringstream stream(run->out);
        for (std::string each; std::getline(stream, each);) {
            if (each == line) return true;
        }
        return false;
    }

    // Static because googletest builds a new fixture object for each test, while all of them share
    // one run.
    static LoopbackHttpServer* server;
    static std::string game;
    static player::PlayerRun* run;
};

LoopbackHttpServer* RequestScriptTest::server = nullptr;
std::string RequestScriptTest::game;
player::PlayerRun* RequestScriptTest::run = nullptr;

TEST_F(RequestScriptTest, EveryCaseRanToTheEnd) {
    EXPECT_EQ(run->status, 0) << run->err;
    // An exit status of 0 does not show that the script got through its cases, so its closing line
    // is required too.
    EXPECT_TRUE(hasLine("JS: cases done")) << run->out << run->err;
}

TEST_F(RequestScriptTest, EachCaseSummarisesAsExpected) {
    for (const CaseLine& line : kCases) {
        // A failed expectation does not end the loop, so one run reports every row that differs.
        EXPECT_TRUE(hasLine(std::string("JS: ") + line.name + ": " + line.summary)) << line.name << "\n" << run->out;
    }
}

// A download that has no partial file yet is starting afresh, which is nothing to report.
TEST_F(RequestScriptTest, AFreshDownloadSaysNothingOfItsPartialFile) {
    // Both streams are searched, so the message is caught whichever one it goes to.
    const std::string output = run->out + run->err;
    EXPECT_EQ(output.find("Downloader: cannot read"), std::string::npos) << output;
}

TEST_F(RequestScriptTest, RefusedCallsSayWhy) {
    for (const char* text : kErrorOutput) EXPECT_NE(run->err.find(text), std::string::npos) << text << "\n" << run->err;
    // The "closed port" and "answer past the bound" rows expect the same summary, so these two
    // messages are what tells a failed connection from an oversized answer. They are whole lines
    // of standard output, unlike the texts above, which are searched for in the error stream.
    EXPECT_TRUE(hasLine("Response failed, error buffer: Could not connect to the server.")) << run->out;
    EXPECT_TRUE(hasLine("Response failed, error buffer: resource exceeds maximum size")) << run->out;
}

}  // namespace
