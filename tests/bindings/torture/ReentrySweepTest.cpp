// Every bound object that calls back into script, made to free, clear, re-initialise, stop
// or restart what is calling from inside each kind of its callbacks (reentry.js, over the
// surface that sweep.js finds). A crash or sanitizer report names the seed and the run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/AudioEngine.h"
#include "bindings/core/ClassBinding.h"
#include "platform/Application.h"
#include "foundation/Scheduler.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/bindings/core/StartupFixture.h"
#include "tests/bindings/spine/SpineFixtures.h"
#include "tests/bindings/torture/TortureFixture.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "host/app/RunLoop.h"
#include "host/urlsession/UrlSession.h"
#include "scripting/jswrapper/ScriptOutcall.h"
#include "tests/network/support/SocketIOPeer.h"
#include "tests/network/support/WebSocketPeer.h"

namespace {

namespace kb = kite::bindings;

// What the re-entry sweep calls of the suite beyond the torture helpers: the main thread's
// posted work for the callbacks that come through it, and the peers it talks to.
struct Helpers {};

// The requests' server: a small answer, one that arrives in several reads (progress), and
// 404 for any other path.
kite::testing::LoopbackHttpServer& server() {
    static auto* made = [] {
        auto* s = new kite::testing::LoopbackHttpServer();
        s->route("/hello", [](kite::testing::LoopbackHttpServer::Exchange& e) { e.respond(200, {}, "hello"); });
        s->route("/big", [](kite::testing::LoopbackHttpServer::Exchange& e) {
            e.respond(200, {}, std::string(256 * 1024, 'b'));
        });
        // The hot update's 1.0.1: a.txt changed.
        auto manifest = [s](bool withAssets) {
            std::string json = "{\"version\": \"1.0.1\", \"packageUrl\": \"" + s->url("/") +
                               "\", \"remoteManifestUrl\": \"" + s->url("/project.manifest") +
                               "\", \"remoteVersionUrl\": \"" + s->url("/version.manifest") + "\"";
            return json + (withAssets ? ", \"assets\": {\"a.txt\": {\"md5\": \"a-1.0.1\"}}}" : "}");
        };
        s->route("/version.manifest",
                 [manifest](kite::testing::LoopbackHttpServer::Exchange& e) { e.respond(200, {}, manifest(false)); });
        s->route("/project.manifest",
                 [manifest](kite::testing::LoopbackHttpServer::Exchange& e) { e.respond(200, {}, manifest(true)); });
        s->route("/a.txt", [](kite::testing::LoopbackHttpServer::Exchange& e) { e.respond(200, {}, "a 1.0.1"); });
        if (!s->start()) ADD_FAILURE() << "the loopback server did not start";
        return s;
    }();
    return *made;
}
std::string url(const std::string& path) { return server().url(path); }

// The Node peers of the network suites (echo servers), started once.
template <typename Peer>
Peer* peer() {
    static Peer* started = [] {
        std::string why;
        Peer* made = Peer::startForSuite(&why);
        if (made == nullptr) ADD_FAILURE() << "the socket peer did not start: " << why;
        return made;
    }();
    return started;
}
std::string wsUrl(const std::string& path) {
    auto* ws = peer<kite::testing::WebSocketPeer>();
    return ws != nullptr ? ws->wsUrl(path) : "ws://127.0.0.1:9/";
}
std::string socketIOUrl(const std::string& path) {
    auto* sio = peer<kite::testing::SocketIOPeer>();
    return sio != nullptr ? sio->url(kite::testing::SocketIOPeer::Server::V1, path, "http") : "http://127.0.0.1:9/";
}
// The sockets' reports come through the main run loop, the transfers' and the sounds'
// through the application's scheduler.
void pump() {
    for (int round = 0; round < 5; ++round) {
        kite::host::RunLoop::getMain().drainQueue();
        if (const auto& scheduler = kite::Application::getScheduler()) scheduler->update(0.05f);
    }
}
void pumpFor(int rounds) {
    for (int round = 0; round < rounds; ++round) {
        pump();
        usleep(2000);
    }
}

// The main thread's work until the sound has ended and its callback came (or two seconds,
// for a sound the callback's ending left playing).
void untilFinished(int id) {
    for (int round = 0; round < 400 && kite::AudioEngine::getState(id) != int(kite::AudioEngine::AudioState::ERROR);
         ++round) {
        pump();
        usleep(5000);
    }
    pump();
}

// Every place the runtime calls into an object script handed it, as the runtime lists them.
std::vector<std::string> outcallSites() {
    std::vector<std::string> names;
    se::ScriptOutcall::forEach([&names](const se::ScriptOutcall& site) { names.emplace_back(site.name()); });
    return names;
}

constexpr kb::SourceFile kSource = kb::sourceFile("tests/bindings/torture/ReentrySweepTest.cpp");

struct ReentryModule {
    static constexpr const char* name = "reentry";
    static constexpr const char* prefix = "js_reentry_";
    static constexpr const kb::SourceFile* source = &kSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Root;
};

constexpr auto kReentry = kb::bindClass<ReentryModule, Helpers>("R", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("pump", &pump), kb::staticFunction("untilFinished", &untilFinished),
          kb::staticFunction("pumpFor", &pumpFor), kb::staticFunction("url", &url),
          kb::staticFunction("wsUrl", &wsUrl), kb::staticFunction("socketIOUrl", &socketIOUrl),
          kb::staticFunction("outcallSites", &outcallSites));

// The application's scheduler carries the sounds' ends and their callbacks, and
// `__restartVM` asks the application to restart (on the main loop's next turn).
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(kite::testing::headlessSurface().makeCurrent());
        static kite::Application* application = new kite::Application("re-entry sweep", 16, 16);
        (void)application;
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment());

class ReentrySweepTest : public StartupFixture {
protected:
    void SetUp() override {
        kite::torture::installDeathReport();
        StartupFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        std::filesystem::current_path(root);
        kite::test::writeWav(root + "/tone.wav", 1, 8000, kite::test::toneSamples(8000, 1, 800, 440, 8000));
        using kite::torture::fileText;
        using kite::torture::sourceFile;
        const std::string spine = KITE_SPINE_FIXTURES "/", bones = KITE_DRAGONBONES_FIXTURES "/";
        kite::testing::setGlobalString("SHOWCASE_JSON", fileText(spine + "showcase.json"));
        kite::testing::setGlobalString("SHOWCASE_ATLAS", fileText(spine + "showcase.atlas"));
        kite::testing::setGlobalString("DRAGONBONES_SKE", fileText(bones + "bounding_box_tester_ske.json"));
        kite::testing::setGlobalString("DRAGONBONES_TEX", fileText(bones + "bounding_box_tester_tex.json"));
        kite::testing::setGlobalString("LABEL_FONT", KITE_TEST_FONT_DIR "DejaVuSans.ttf");
        ASSERT_TRUE(run(sourceFile("sweep.js") + sourceFile("owners.js") + sourceFile("reentry.js")));
        printf("re-entry sweep seed %u (%s replays another)\n", kite::torture::tortureSeed(), kite::torture::kSeedVariable);
    }
    void TearDown() override {
        std::filesystem::current_path(KITE_TORTURE_DIR);
        StartupFixture::TearDown();
        // A downloader lets its session go once the main loop has seen its transfers end.
        for (int round = 0; round < 2000 && kite::host::UrlSession::getLiveSessionCount() != 0; ++round) pumpFor(1);
        EXPECT_EQ(kite::host::UrlSession::getLiveSessionCount(), 0u);
    }
    void beforeModules() override {
        kite::FileUtils::getInstance()->setWritablePath(root + "/");
        run("var __tortureBuiltins = Object.getOwnPropertyNames(globalThis);");
        kite::torture::registerHelpers(global());
        kb::registerModule<ReentryModule, kReentry>(global());
    }
    std::string script(const std::string& code) {
        se::Value out;
        const bool ran = run(code, &out);
        EXPECT_TRUE(ran) << "seed " << kite::torture::tortureSeed() << ": " << code;
        return ran ? out.toStringForce() : "<exception>";
    }
};

// A member that takes a callback, found on the surface, that no caller of reentry.js drives
// and that it does not name with a reason: the sweep would miss it.
TEST_F(ReentrySweepTest, EveryKindOfCallbackIsDriven) {
    EXPECT_EQ(script("Reentry.undriven().join('\\n')"), "");
}

// A place the runtime calls into an object script handed it (a method of the object, an
// accessor script gave it) that the sweep does not drive, or one it drives that is gone.
TEST_F(ReentrySweepTest, EveryCallIntoAnObjectScriptHandedInIsDriven) {
    printf("calls into objects script handed in, driven: %s\n", script("Reentry.outcalls().join('; ')").c_str());
    EXPECT_NE(script("reentry.R.outcallSites().length"), "0");
    EXPECT_EQ(script("Reentry.undrivenOutcalls().join('\\n')"), "");
}

// Every call into script that the runtime's sources make outside the script engine's own
// layer, by file: each is a function script handed in as a callback (driven by the sweep
// through the member that took it), a handler found through a listed site, or a hook of
// the global object. A call added anywhere else, or another one in these files, fails
// here until it goes through a listed site (se::ScriptOutcall) or is named below.
struct KnownCalls {
    const char* file;
    int calls;
    const char* what;
};
const KnownCalls kKnownCalls[] = {
    {"bindings/dragonbones/manual/ScriptEventCallback.cpp", 1, "the display's event callback"},
    {"bindings/jsb/manual/CanvasBindings.cpp", 1, "the canvas's buffer-updated callback"},
    {"bindings/jsb/manual/DownloaderScriptCallbacks.cpp", 1, "the downloader's task callbacks"},
    {"bindings/jsb/manual/HotUpdateScriptCallbacks.cpp", 1, "the hot update's callbacks"},
    {"bindings/jsb/manual/ImageBindings.cpp", 1, "loadImage's callback"},
    {"bindings/jsb/manual/JSB_SocketIODelegate.cpp", 1, "the socket's on() callbacks"},
    {"bindings/jsb/manual/JSB_WebSocketDelegate.cpp", 1, "the socket's handlers, read through a listed site"},
    {"bindings/jsb/manual/ScriptErrorHandler.cpp", 1, "the global error handler"},
    {"bindings/jsb/manual/ScriptFunctionCallback.cpp", 3, "the sound, text box and file callbacks"},
    {"bindings/jsb/manual/ScriptListener.cpp", 1, "listeners set through members"},
    {"bindings/middleware/manual/ScriptSimulatorCallback.cpp", 1, "the particle simulator's callback"},
    {"bindings/middleware/manual/ScriptTexParamCallback.cpp", 1, "the texture's parameter callback"},
    {"bindings/spine/auto/SpineCacheClasses.cpp", 2, "the cached skeleton's listeners"},
    {"bindings/spine/auto/SpineRendererClasses.cpp", 2, "the skeleton's listeners"},
    {"bindings/spine/manual/SpineScriptFunction.cpp", 1, "the skeleton's listeners"},
    {"bindings/video/auto/jsb_video_auto.cpp", 1, "the video player's event listeners"},
    {"bindings/webview/auto/jsb_webview_auto.cpp", 2, "the web view's callbacks"},
    {"bindings/xmlhttprequest/manual/jsb_xmlhttprequest.cpp", 1, "the request's handlers, read through a listed site"},
    {"platform/EventDispatcher.cpp", 4, "the global object's hooks and gameTick"},
    {"platform/input/TextInputScriptCallback.cpp", 1, "jsb.onTextInput of the global object"},
};

int callsIntoScript(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    int found = 0;
    for (const char* call : {"->call(", "callCatching("}) {
        for (size_t at = body.find(call); at != std::string::npos; at = body.find(call, at + 1)) ++found;
    }
    return found;
}

TEST(ReentrySourcesTest, EveryCallIntoScriptIsASiteOrACallback) {
    const std::filesystem::path root = std::filesystem::path(KITE_TORTURE_DIR) / "../../..";
    std::map<std::string, int> found;
    for (const char* folder : {"app", "audio", "bindings", "dragonbones", "hot-update", "media-views", "middleware",
                               "network", "particle", "platform", "publisher-sdk", "renderer", "shell", "spine",
                               "storage", "text-and-canvas"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            const int calls = callsIntoScript(entry.path());
            if (calls > 0) found[std::filesystem::relative(entry.path(), root).generic_string()] = calls;
        }
    }
    std::map<std::string, int> known;
    for (const KnownCalls& k : kKnownCalls) known[k.file] = k.calls;
    EXPECT_EQ(found, known);
}

TEST_F(ReentrySweepTest, EveryEndingFromInsideEveryCallback) {
    // KITE_REENTRY_CALLER=<class>[,<class>...] replays those callers' runs alone.
    const char* only = getenv("KITE_REENTRY_CALLER");
    script(only != nullptr ? "Reentry.sweep('" + std::string(only) + "');" : "Reentry.sweep(undefined, 'jsb.AssetsManager');");
    const int runs = std::stoi(script("Reentry.log.runs"));
    const int heard = std::stoi(script("Reentry.log.heard"));
    printf("%d runs, %d callbacks heard, by kind: %s\n", runs, heard, script("JSON.stringify(Reentry.log.byKind)").c_str());
    EXPECT_GT(runs, only != nullptr ? 0 : 250);
    EXPECT_GE(heard, runs);
}

// The hot update waits for its transfers in every run: a test of its own.
TEST_F(ReentrySweepTest, EveryEndingFromInsideEveryHotUpdateCallback) {
    script("Reentry.sweep('jsb.AssetsManager');");
    const int runs = std::stoi(script("Reentry.log.runs"));
    printf("%d runs, by kind: %s\n", runs, script("JSON.stringify(Reentry.log.byKind)").c_str());
    EXPECT_GT(runs, 5);
    EXPECT_GE(std::stoi(script("Reentry.log.heard")), runs);
}

// What the sweep found of a listener that disposes the data its display plays, made
// plain: a shared frame cache built over data that went back to the pool was handed to
// the next display of its key, which read the freed skins.
TEST_F(ReentrySweepTest, ASharedFrameCacheGoesWithItsData) {
    EXPECT_EQ(script("Owners.prepare(); var f = dragonBones.KiteFactory.getInstance();"
                     " var M = middleware.MiddlewareManager.getInstance();"
                     " function frames(n) { for (var i = 0; i < n; ++i) { f.update(0.05); M.update(0.05); } }"
                     " var a = new dragonBones.KiteArmatureCacheDisplay('tester', 'tester', 'tester', true);"
                     " a.playAnimation('1', 1); frames(3); f.removeDragonBonesDataByUUID('tester'); a.dispose();"
                     " f.parseDragonBonesData(DRAGONBONES_SKE, 'tester');"
                     " f.parseTextureAtlasData(DRAGONBONES_TEX, new middleware.Texture2D(), 'tester'); frames(3);"
                     " var b = new dragonBones.KiteArmatureCacheDisplay('tester', 'tester', 'tester', true);"
                     " b.playAnimation('0', 1); frames(40); var named = b.getAnimation().getAnimationNames().join();"
                     " b.dispose(); named"),
              "1,0");
}

}  // namespace
