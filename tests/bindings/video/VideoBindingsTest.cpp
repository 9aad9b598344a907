// `jsb.VideoPlayer` seen from script: the edges of its wrappers, a clip played to its end
// with the clock stepped per refresh, its frame pushed into a texture and read back.
#include <GLES3/gl3.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "bindings/core/ModuleCallbacks.h"
#include "media-views/PlayerView.h"
#include "media-views/UIVideoViewWrapperIos.h"
#include "host/app/RunLoop.h"
#include "media-views/MediaPlayer.h"
#include "media-views/VideoPlayer.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/Texture2D.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/bindings/core/LongLivedNatives.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"

namespace {

// The folder comes from KITE_SOURCE_DIR; without it the path is relative, so the test then has to
// run three folders below the source root. The path is pasted into single-quoted script strings,
// so it must hold no quote or backslash.
std::string fixture(const char* name) {
    const char* root = std::getenv("KITE_SOURCE_DIR");
    return std::string(root != nullptr ? root : "../../..") + "/tests/media-views/fixtures/" + name;
}

// Opened as binary so that the clip's bytes reach the server unchanged. A file that does not open
// gives an empty string, with no error here.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}


// One engine serves the whole suite, so script globals such as `p`, `log` and `target` outlive the
// case that made them. A case hands script to run(), turns the main loop with turnUntil() until
// `log` shows the expected events, then compares the log or the native state.
class VideoBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Playback is set to fixed steps before any player exists, so reaching a clip's end
        // depends on turns of the loop and not on how fast the machine is.
        kite::MediaPlayer::setFixedStep(true);
        kite::host::RunLoop::getMain().setRefreshRate(0);
        // The gfx module comes along because cases build gfx.Texture2D and gfx.Program objects in
        // script to hand to the player.
        ASSERT_TRUE(kite::testing::startEngineWith(registerGfxModule, registerGfxManualBindings, registerVideoModule));
    }
    static void TearDownTestSuite() {
        // The engine goes before the device: the script global `target` may still hold a texture
        // that was made on that device.
        se::ScriptEngine::getInstance()->cleanup();
        kite::renderer::DeviceGraphics::destroy();
    }
    void TearDown() override {
        // Players a case left behind go with it.
        kite::testing::destroyLeftovers<kite::VideoPlayer>();
        // Whatever is still queued on the main loop runs now, after the players are gone, and not
        // in the middle of the next case.
        kite::host::RunLoop::getMain().drainQueue();
    }

    // Without an `errors` argument the script's errors land in `ignored` and are lost, so a case
    // that expects none has to notice a failure through the result or ask for them.
    static std::string run(const std::string& code, std::string* errors = nullptr, std::string* output = nullptr) {
        std::string ignored;
        return kite::testing::evalCapturing(code, "video.js", errors != nullptr ? errors : &ignored, output);
    }
    static bool turnUntil(const std::string& expression) {
        return kite::testing::turnMainLoopUntil(expression, "video.js");
    }
    // A player in `p` whose listeners append "name:this-is-p:argument-count" to `log`.
    static void makeListenedPlayer() {
        // The listeners look `p` and `log` up as globals when they are called, so a fresh `log`
        // here is what makes waits such as `log.length === 2` exact. An end of playback, for
        // instance, is logged as `ended:true:0`.
        run("var p = new jsb.VideoPlayer(); var log = [];"
            "['play', 'pause', 'stoped', 'ended', 'loadedmetadata', 'suspend'].forEach(function (n) {"
            "  p.addEventListener(n, function () { log.push(n + ':' + (this === p) + ':' + arguments.length); });"
            "});");
    }
};

// A row holds a label, the script, its result as text and the error it reports. A refused native
// call gives undefined, but an exception in a listener does not stop the calling script, so
// 'carried on' comes back together with 'listener broke'. In the replacement row a kept first
// listener would show as an 'a' in the result. The _ctor row deletes its hook again, or later
// players would be destroyed while being constructed.
const kite::testing::ScriptCase kCases[] = {
    {"frame channel", "new jsb.VideoPlayer().getFrameChannel()", "7", ""},
    {"times without a player", "var v = new jsb.VideoPlayer(); [v.duration(), v.currentTime()].join(); ", "-1,-1", ""},
    {"no frame before a source", "var v = new jsb.VideoPlayer(); v.getFrame(); "
     "[v.getFrameWidth(), v.getFrameHeight(), v.getVideoTexDataSize()].join()", "0,0,0", ""},
    {"aspect ratio flag", "var v = new jsb.VideoPlayer(); v.setKeepAspectRatioEnabled('yes'); "
     "v.isKeepAspectRatioEnabled()", "true", ""},
    {"setFrame with three arguments", "new jsb.VideoPlayer().setFrame(1, 2, 3)", "undefined",
     "wrong number of arguments: 3, was expecting 4"},
    {"addEventListener with one argument", "new jsb.VideoPlayer().addEventListener('play')", "undefined",
     "wrong number of arguments: 1, was expecting 2"},
    {"a listener that is not a function", "var v = new jsb.VideoPlayer(); v.addEventListener('click', 5); "
     "v.onPlayEvent(5); 'quiet'", "quiet", ""},
    {"the second listener of a name replaces the first", "var v = new jsb.VideoPlayer(), n = '';"
     "v.addEventListener('click', function () { n += 'a'; }); v.addEventListener('click', function () { n += 'b'; });"
     "v.onPlayEvent(5); v.onPlayEvent(9); n", "b", ""},
    {"a listener that throws inside a script call", "var v = new jsb.VideoPlayer();"
     "v.addEventListener('click', function () { throw new Error('listener broke'); }); v.onPlayEvent(5); 'carried on'",
     "carried on", "listener broke"},
    {"destroy, then play", "var v = new jsb.VideoPlayer(); v.destroy(); v.play()", "undefined",
     "js_video_VideoPlayer_play : Invalid Native Object"},
    {"a second destroy is quiet", "var v = new jsb.VideoPlayer(); v.destroy(); v.destroy(); 'done'", "done", ""},
    {"destroyed from inside its _ctor",
     "jsb.VideoPlayer.prototype._ctor = function () { this.destroy(); };"
     "var v = new jsb.VideoPlayer(); delete jsb.VideoPlayer.prototype._ctor; String(v.duration())",
     "undefined", "js_video_VideoPlayer_duration : Invalid Native Object"},
    {"a texture of another class", "new jsb.VideoPlayer().pushFrameDataToTexture2D(new gfx.Program())", "undefined",
     "js_video_VideoPlayer_pushFrameDataToTexture2D : Error processing arguments"},
};

TEST_F(VideoBindingsTest, Table) {
    kite::testing::expectCases(kCases, "video.js");
}

TEST_F(VideoBindingsTest, NullTextureIsReported) {
    std::string errors, output;
    run("new jsb.VideoPlayer().pushFrameDataToTexture2D(null)", &errors, &output);
    // The report is expected in the output stream, and at its very start: position 0, not merely
    // somewhere in the text.
    EXPECT_EQ(output.find("Can't find texture!\n"), 0u) << output;
}

TEST_F(VideoBindingsTest, PlaysToTheEndAndPushesItsFrameIntoATexture) {
    makeListenedPlayer();
    run("p.setURL('" + fixture("red-64x48.mp4") + "');");
    // The two entries are loadedmetadata and suspend, in that order, as the full log below
    // confirms. Nothing has been played yet.
    ASSERT_TRUE(turnUntil("log.length === 2"));
    // play() is called on both sides of setVisible(), yet the log below holds a single 'play': a
    // call on a player that is already playing reports nothing.
    run("p.play(); p.setVisible(true); p.play();");
    ASSERT_TRUE(turnUntil("log.indexOf('ended:true:0') >= 0"));
    EXPECT_EQ(run("log.join()"), "loadedmetadata:true:0,suspend:true:0,play:true:0,ended:true:0");
    // The size is 64 x 48 pixels at 4 bytes each: 12288 bytes.
    EXPECT_EQ(run("p.getFrame(); [p.getFrameWidth(), p.getFrameHeight(), p.getVideoTexDataSize()].join()"),
              "64,48,12288");

    // texture() stays behind as a script global and is used again for the refused textures below.
    // `target` is a global too, which lets the native side fetch it by name and keeps the texture
    // referenced meanwhile.
    run("var device = gfx.Device.getInstance();"
        "function texture(w, h, format, type) { var t = new gfx.Texture2D(); t.init(device, {width: w, height: h,"
        "  glInternalFormat: format, glFormat: format, glType: type, images: [null]}); return t; }"
        "var target = texture(64, 48, 6408, 5121); p.pushFrameDataToTexture2D(target);");
    // A borrowed pointer: the script's `target` owns the texture. The cast from the private data
    // is unchecked and relies on `target` being a gfx.Texture2D.
    auto* target = static_cast<kite::renderer::Texture2D*>(nullptr);
    {
        se::Value value;
        ASSERT_TRUE(se::ScriptEngine::getInstance()->getGlobalObject()->getProperty("target", &value));
        target = static_cast<kite::renderer::Texture2D*>(value.toObject()->getPrivateData());
    }
    // OpenGL ES has no call that reads a texture directly, so the texture is attached to a
    // temporary framebuffer and read from there. The default framebuffer is bound again before the
    // temporary one is deleted.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->getHandle(), 0);
    std::array<uint8_t, 4> pixel{};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // BGRA bytes in an RGBA texture: red reads back in the third channel.
    EXPECT_NEAR(pixel[0], 0, 3);
    EXPECT_NEAR(pixel[1], 0, 3);
    EXPECT_NEAR(pixel[2], 255, 3);
    // Alpha has to be exact, while the colour channels may be off by 3 to allow for the clip's
    // lossy encoding.
    EXPECT_EQ(pixel[3], 255);

    struct Refused {
        const char* texture;
    };
    // The first texture has the wrong size; the second has the right size but another format and
    // type. Both must be refused against the 64x48 frame of 4 bytes per pixel, so size and pixel
    // layout are each tested alone.
    for (const Refused& r : {Refused{"texture(32, 24, 6408, 5121)"}, Refused{"texture(64, 48, 6407, 33635)"}}) {
        SCOPED_TRACE(r.texture);
        std::string errors, output;
        run("p.pushFrameDataToTexture2D(" + std::string(r.texture) + ")", &errors, &output);
        EXPECT_NE(output.find("cannot take a 64x48 frame of 4 bytes per pixel"), std::string::npos) << output;
    }

    // Playing a clip that has ended starts it over: the position is back under 0.1 and 'play' is
    // reported without another wait, and no second loadedmetadata comes, since the source is still
    // loaded.
    run("log = []; p.play();");
    EXPECT_EQ(run("log.join() + ' ' + (p.currentTime() < 0.1)"), "play:true:0 true");
}

TEST_F(VideoBindingsTest, PlaysAClipFromALoopbackServer) {
    kite::testing::LoopbackHttpServer server;
    const std::string clip = readFile(fixture("red-64x48.mp4"));
    // The route answers from the copy in memory, by ranges, so a player that asks for parts of the
    // clip gets just those.
    server.route("/clip.mp4", [&clip](kite::testing::LoopbackHttpServer::Exchange& exchange) {
        exchange.respondWithRanges(clip, "\"clip\"");
    });
    ASSERT_TRUE(server.start());
    makeListenedPlayer();
    run("p.setURL('" + server.url("/clip.mp4") + "'); p.setVisible(true);");
    // A source on the network reports the same two loading events as a local file, even though the
    // player is made visible before they arrive.
    ASSERT_TRUE(turnUntil("log.length === 2"));
    run("p.play();");
    ASSERT_TRUE(turnUntil("log.indexOf('ended:true:0') >= 0"));
    EXPECT_EQ(run("p.getFrame(); p.getFrameWidth()"), "64");
}

TEST_F(VideoBindingsTest, AClipThatDoesNotLoadIsLoggedWithoutAnException) {
    makeListenedPlayer();
    // setURL() itself succeeds, as 'set' shows: the failure comes later, while the main loop
    // turns.
    EXPECT_EQ(run("p.setURL('" + fixture("corrupt.mp4") + "'); 'set'"), "set");
    // TearDown destroys the players of earlier cases, so the one visited here is `p`. The pointer
    // is borrowed from its controller and is good only as long as that keeps the same media
    // player.
    kite::MediaPlayer* media = nullptr;
    kite::VideoPlayer::forEachLive([&media](kite::VideoPlayer* player) {
        media = player->getPlatformView()->playerController()->getPlayer().get();
    });
    ASSERT_NE(media, nullptr);
    ::testing::internal::CaptureStderr();
    // The deadline keeps a load that never fails from hanging the test; the missing message then
    // fails the check below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (media->getStatus() != kite::MediaPlayer::Status::Failed && std::chrono::steady_clock::now() < deadline) {
        kite::host::RunLoop::getMain().runOnce(false);
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Failed to load video"), std::string::npos) << errors;
    // Script hears nothing of the failed load: not one of the six listeners was called.
    EXPECT_EQ(run("log.length"), "0");
}

// The listeners of a player that outlives its machine are dropped with the machine: an
// event after the restart reaches no script.
TEST_F(VideoBindingsTest, ARestartDropsTheListenersOfLivePlayers) {
    run("var kept = new jsb.VideoPlayer(); kept.addEventListener('click', function () { this.clicks = 1; });");
    kite::VideoPlayer* kept = nullptr;
    // The callback keeps the last player visited, which is the right one because `kept` is the
    // only player alive at this point.
    kite::VideoPlayer::forEachLive([&kept](kite::VideoPlayer* player) { kept = player; });
    ASSERT_NE(kept, nullptr);
    // The machine's end gives back the script's reference: the test keeps one of its own.
    kept->retain();
    EXPECT_TRUE(kept->hasEventListener("click"));
    se::ScriptEngine::getInstance()->cleanup();
    EXPECT_FALSE(kept->hasEventListener("click"));
    // The engine is started again within the test because later cases and the suite's teardown
    // expect one to be running.
    ASSERT_TRUE(kite::testing::startEngineWith(registerGfxModule, registerGfxManualBindings, registerVideoModule));
    std::string errors;
    kite::testing::evalCapturing("'restarted'", "video.js", &errors);
    ::testing::internal::CaptureStderr();
    // In the table above, event 5 is what calls a 'click' listener. Were the old listener still
    // attached, this call would go into a machine that has ended; the empty error stream shows
    // that nothing was tried.
    kept->onPlayEvent(5);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Gives back the reference taken by retain() above, the last thing the test needs the player
    // for.
    kept->release();
}

}  // namespace
