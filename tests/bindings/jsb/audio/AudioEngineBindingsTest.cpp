// `jsb.AudioEngine` and `jsb.AudioProfile` from script, through an engine started with
// every binding module, over OpenAL Soft's null device.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "audio/AudioEngine.h"
#include "foundation/Scheduler.h"
#include "platform/Application.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/bindings/core/StartupFixture.h"

namespace {

// One application for the process: its scheduler carries the engine's update and what
// the engine posts to the main thread. Never destroyed (the GL driver stays loaded for
// the leak checker).
class ApplicationEnvironment : public ::testing::Environment {
public:
    // GoogleTest runs this once before the first test, so the application and its scheduler exist
    // before any fixture starts an engine.
    void SetUp() override {
        // Has to come before the audio device is opened, since OpenAL Soft reads the variable when
        // it starts. The 0 keeps a value that is already set, so another driver can be chosen from
        // outside.
        setenv("ALSOFT_DRIVERS", "null", 0);
        // The static makes a second SetUp, as with repeated test runs, reuse the application
        // instead of building another.
        static kite::Application* application = new kite::Application("audio binding tests", 16, 16);
        (void)application;
    }
};

// The initializer registers the environment before main begins. GoogleTest takes ownership of the
// object, so nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment());

// Sounds play and files load in real time, while their callbacks arrive through the scheduler. No
// frame loop runs here, so a test has to pump for a callback to reach its script.
class AudioEngineBindingsTest : public StartupFixture {
protected:
    void SetUp() override {
        // The base comes first, because the tone is written into the root folder used by the
        // fixture.
        StartupFixture::SetUp();
        kite::test::writeWav(root + "/tone.wav", 1, 8000, kite::test::toneSamples(8000, 1, 800, 440, 8000));
        // Drops remembered file lookups, so that the tone just written is found by its bare name.
        kite::FileUtils::getInstance()->purgeCachedEntries();
    }
    // The base shuts down first; the pump after it runs what the shutdown left for the main
    // thread, so it does not spill into the next test.
    void TearDown() override {
        StartupFixture::TearDown();
        pump();
    }

    // The scheduler is told that 0.06 seconds passed, however little real time did. Pumping alone
    // therefore does not move a sound forward.
    static void pump() { kite::Application::getScheduler()->update(0.06f); }

    // The condition is tested before the first pump, so one that already holds costs no frame. An
    // expression that fails is simply not "true" and waits out the full time, and the false
    // returned then is why callers wrap this in ASSERT_TRUE.
    bool pumpUntil(const std::string& expression) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (eval(expression) != "true") {
            if (std::chrono::steady_clock::now() > end) return false;
            pump();
            // Gives real time to the work outside this thread, without which the loop would only
            // spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The completion value of a script (its last statement).
    std::string evalScript(const std::string& code) {
        se::Value out;
        return run(code, &out) ? out.toStringForce() : "<failed>";
    }

    void collect() { se::ScriptEngine::getInstance()->garbageCollect(); }
};

struct ScriptCase {
    const char* name;
    const char* script;
    const char* result;
    const char* stderrPattern;  // "" when nothing may be written
};

// Many rows expect id 0, which holds because the engine is ended after each row and ids start
// over. A refused call gives undefined and an error, whereas play2d of a missing file gives -1 and
// writes nothing. For the instance limit, 25 and 0 are both refused and the value stays at 24.
const ScriptCase kCases[] = {
    {"play2d without arguments names 4", "jsb.AudioEngine.play2d()", "undefined",
     "wrong number of arguments: 0, was expecting 4"},
    {"play2d with five names 4", "jsb.AudioEngine.play2d('tone.wav', false, 1, null, 5)", "undefined",
     "wrong number of arguments: 5, was expecting 4"},
    {"play2d with only a path", "jsb.AudioEngine.play2d('tone.wav')", "0", ""},
    {"play2d with null as profile", "jsb.AudioEngine.play2d('tone.wav', true, 0.5, null) + ' ' + "
     "jsb.AudioEngine.getVolume(0) + ' ' + jsb.AudioEngine.isLoop(0)", "0 0.5 true", ""},
    {"play2d with a plain object as profile", "jsb.AudioEngine.play2d('tone.wav', false, 1, {})", "undefined",
     "js_audioengine_AudioEngine_play2d : Error processing arguments"},
    {"play2d of a missing file", "jsb.AudioEngine.play2d('absent.wav')", "-1", ""},
    {"preload without arguments names no count", "jsb.AudioEngine.preload()", "undefined",
     "wrong number of arguments: 0\n"},
    {"getProfile without arguments names no count", "jsb.AudioEngine.getProfile()", "undefined",
     "wrong number of arguments: 0\n"},
    {"getProfile of an unknown name", "jsb.AudioEngine.getProfile('none')", "null", ""},
    {"a new profile", "var p = new jsb.AudioProfile('x', 3); JSON.stringify([p.name, p.maxInstances, p.minDelay])",
     "[\"\",0,0]", ""},
    {"a new value that does not convert", "var p = new jsb.AudioProfile(); p.maxInstances = 'many'; p.maxInstances",
     "0", "js_audioengine_AudioProfile_set_maxInstances : Error processing new value\\[ERROR\\] Failed to invoke "
     "js_audioengine_AudioProfile_set_maxInstances"},
    {"profile fields", "var p = new jsb.AudioProfile(); p.name = 5; p.maxInstances = 3; p.minDelay = 0.25; "
     "JSON.stringify([p.name, p.maxInstances, p.minDelay])", "[\"5\",3,0.25]", ""},
    {"getProfile of a number looks up its text", "var p = new jsb.AudioProfile(); p.name = '7'; p.maxInstances = 2; "
     "jsb.AudioEngine.play2d('tone.wav', false, 1, p); jsb.AudioEngine.getProfile(7).maxInstances", "2", ""},
    {"getDefaultProfile twice is one object",
     "var d = jsb.AudioEngine.getDefaultProfile(); d === jsb.AudioEngine.getDefaultProfile()", "true", ""},
    {"a profile the engine freed", "var d = jsb.AudioEngine.getDefaultProfile(); jsb.AudioEngine.end(); d.minDelay",
     "undefined", "js_audioengine_AudioProfile_get_minDelay : Invalid Native Object"},
    {"setMaxAudioInstance out of range", "[jsb.AudioEngine.setMaxAudioInstance(25), "
     "jsb.AudioEngine.setMaxAudioInstance(0), jsb.AudioEngine.getMaxAudioInstance()].join()", "false,false,24", ""},
    {"state of an unknown id", "jsb.AudioEngine.getState(99)", "-1", ""},
    {"setFinishCallback with a bad id", "jsb.AudioEngine.setFinishCallback({}, function() {})", "undefined",
     "js_audioengine_AudioEngine_setFinishCallback : Error processing arguments"},
};

TEST_F(AudioEngineBindingsTest, Table) {
    for (const ScriptCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        // Both streams are captured around the script, but only standard error is judged; ordinary
        // logging may go to standard output.
        const std::string result = evalScript(c.script);
        ::testing::internal::GetCapturedStdout();
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        if (c.stderrPattern[0] == '\0') {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_TRUE(std::regex_search(errors, std::regex(c.stderrPattern))) << errors;
        }
        // Stops the row's sounds and drops its profiles, so the next row starts from id 0. The row
        // that calls end() from script gets a second end() here.
        kite::AudioEngine::end();
    }
}

TEST_F(AudioEngineBindingsTest, PreloadCallsBackOnceOnTheMainThread) {
    // The third call passes a number where the callback belongs. It must add no answer, which the
    // final count of two confirms.
    run("var answers = []; jsb.AudioEngine.preload('tone.wav', function(ok) { answers.push(ok); });"
        "jsb.AudioEngine.preload('absent.wav', function(ok) { answers.push(ok); });"
        "jsb.AudioEngine.preload('tone.wav', 3);");
    // No pump has run yet, so this answer was given inside the preload call itself, ahead of the
    // tone that was asked for earlier.
    EXPECT_EQ(eval("answers.join()"), "false") << "a missing file answers at once";
    ASSERT_TRUE(pumpUntil("answers.length == 2"));
    // A few more frames, so that a callback called twice would have time to show.
    for (int i = 0; i < 5; ++i) pump();
    EXPECT_EQ(eval("answers.join()"), "false,true");
}

// A callback that uncaches its file destroys the cache whose callbacks are being called.
TEST_F(AudioEngineBindingsTest, APreloadCallbackMayUncacheItsFile) {
    // Both callbacks wait for the same file, and the first one uncaches it. The second must still
    // be called, and with true.
    run("var answers = [];"
        "jsb.AudioEngine.preload('tone.wav', function(ok) { answers.push(ok); jsb.AudioEngine.uncache('tone.wav'); });"
        "jsb.AudioEngine.preload('tone.wav', function(ok) { answers.push(ok); });");
    ASSERT_TRUE(pumpUntil("answers.length == 2"));
    EXPECT_EQ(eval("answers.join()"), "true,true");
    EXPECT_EQ(eval("jsb.AudioEngine.play2d('tone.wav')"), "0") << "loaded anew";
}

TEST_F(AudioEngineBindingsTest, FinishCallbackGetsTheIdAndThePath) {
    run("var finished = [];"
        "var id = jsb.AudioEngine.play2d('tone.wav');"
        "jsb.AudioEngine.setFinishCallback(id, function(i, path) { finished.push(i + ' ' + path); });");
    ASSERT_TRUE(pumpUntil("finished.length == 1"));
    for (int i = 0; i < 5; ++i) pump();
    // The path is the one the script passed to play2d, not the full path of the file found, and
    // the frames pumped before this would have revealed a second call.
    EXPECT_EQ(eval("finished.join()"), "0 tone.wav");
}

// A function handed to the engine is let go with its callback: once the sound ended it
// can be collected.
TEST_F(AudioEngineBindingsTest, FunctionsAreLetGoWithTheirCallbacks) {
    // The function is created inside another one, so no global keeps it: after that returns, the
    // engine's callback is the strong hold on it and weak does not count as one.
    run("var done = false; var weak;"
        "(function() { var f = function() { done = true; }; weak = new WeakRef(f);"
        "  jsb.AudioEngine.setFinishCallback(jsb.AudioEngine.play2d('tone.wav'), f); })();");
    ASSERT_TRUE(pumpUntil("done"));
    // Leaves the engine a few frames to finish letting go before the collection.
    for (int i = 0; i < 3; ++i) pump();
    collect();
    EXPECT_EQ(eval("weak.deref() === undefined"), "true");
}

TEST_F(AudioEngineBindingsTest, CollectingProfiles) {
    // Taken as a starting value, since starting the engine may already have put entries in the
    // map.
    const size_t before = se::CtorCreatedNativePtrMap::size();
    run("(function() { new jsb.AudioProfile(); })();");
    EXPECT_EQ(se::CtorCreatedNativePtrMap::size(), before + 1);
    // This script object stands for a profile that the engine owns. Collecting it must leave the
    // native profile alone, and the 3 written here is the mark to look for afterwards.
    run("(function() { var d = jsb.AudioEngine.getDefaultProfile(); d.maxInstances = 3; })();");
    collect();
    EXPECT_EQ(se::CtorCreatedNativePtrMap::size(), before) << "the constructed profile is deleted";
    EXPECT_EQ(kite::AudioEngine::getDefaultProfile()->maxInstances, 3u) << "the engine's profile stays";
    // A script object fetched after the collection reads the same native profile, so the 3 is
    // still there.
    EXPECT_EQ(eval("jsb.AudioEngine.getDefaultProfile().maxInstances"), "3");
}

// A restart while sounds play: none of their callbacks reaches any machine afterwards,
// and the new machine's engine counts ids from 0.
TEST_F(AudioEngineBindingsTest, RestartEndsTheEngine) {
    run("globalThis.calls = 0; for (var i = 0; i < 3; ++i) {"
        "  jsb.AudioEngine.setFinishCallback(jsb.AudioEngine.play2d('tone.wav'), function() { ++globalThis.calls; }); }");
    pump();
    restartEngine();
    // The new machine has its own global object, so the counter is set up again; a late callback
    // would raise it from 0.
    run("globalThis.calls = 0;");
    // 40 rounds with 5 milliseconds of sleep are at least 200 milliseconds of real time, which
    // gives a leftover callback the chance to arrive.
    for (int i = 0; i < 40; ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(eval("globalThis.calls"), "0");
    EXPECT_EQ(kite::AudioEngine::getPlayingAudioCount(), 0);
    // The three sounds before the restart had used up ids 0 to 2, so a count that carried on would
    // give 3.
    EXPECT_EQ(eval("jsb.AudioEngine.play2d('tone.wav')"), "0");
}

}  // namespace
