// Where the codecs and the web engine modules cannot be loaded, each feature fails the way it
// fails on a file it cannot read, and the page view falls back on the stand-in page engine.
// The whole program runs without the modules: each is looked for once per process.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "audio/AudioDecoder.h"
#include "host/app/RunLoop.h"
#include "media-views/MediaPlayer.h"
#include "media-views/WebPageView.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/support/ScratchFolder.h"

namespace {

// GoogleTest runs an environment's SetUp before the first test and its TearDown after the last, so
// the variable is set before any test body can ask for a module. Set inside one test, it would
// come too late for a module that an earlier test had already looked for.
class EmptyModuleFolder : public ::testing::Environment {
public:
    void SetUp() override {
        _folder = kite::testing::makeScratchFolder("kite-no-modules");
        // A fatal failure leaves SetUp here, before the variable could be set to an empty path,
        // and GoogleTest then runs no tests.
        ASSERT_FALSE(_folder.empty());
        setenv("KITE_MODULE_DIR", _folder.c_str(), 1);
    }
    // rmdir removes a folder only while it is empty.
    void TearDown() override { rmdir(_folder.c_str()); }

private:
    std::string _folder;
};

// Registered while statics are initialised, ahead of the test run. GoogleTest owns the object and
// deletes it.
const auto* const kEmptyModuleFolder = ::testing::AddGlobalTestEnvironment(new EmptyModuleFolder);

std::string videoFixture(const char* name) {
    const char* root = std::getenv("KITE_SOURCE_DIR");
    return std::string(root != nullptr ? root : "../..") + "/tests/media-views/fixtures/" + name;
}

template <typename Condition>
bool turnUntil(Condition condition) {
    // The deadline is looked at between turns, and the condition before it, so a condition that
    // already holds returns true without turning the loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        kite::host::RunLoop::getMain().runOnce(false);
    }
    return true;
}

TEST(MissingModulesTest, AVideoThatPlaysElsewhereFailsToLoad) {
    ::testing::internal::CaptureStderr();
    std::shared_ptr<kite::MediaPlayer> player = kite::MediaPlayer::create(videoFixture("red-64x48.mp4"));
    EXPECT_TRUE(turnUntil([&] { return player->getStatus() != kite::MediaPlayer::Status::Unknown; }));
    EXPECT_EQ(player->getStatus(), kite::MediaPlayer::Status::Failed);
    // The player is dropped while the capture is still on, so anything its teardown writes to
    // stderr lands in the captured text.
    player.reset();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Modules: libkite_video_codecs.so cannot be loaded"), std::string::npos) << logged;
}

TEST(MissingModulesTest, AnAudioFileThatDecodesElsewhereDoesNotOpen) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // The module is looked for once, so its message is searched for after both files and not once
    // per file.
    for (const char* name : {"tone-mono-44100.mp3", "tone-stereo-48000.flac"}) {
        SCOPED_TRACE(name);
        kite::AudioDecoder decoder;
        EXPECT_FALSE(decoder.open(kite::test::audioFixture(name).c_str()));
        EXPECT_FALSE(decoder.isOpened());
        char pcm[64];
        // A decoder whose open failed must still answer read with zero and seek with false.
        EXPECT_EQ(decoder.read(8, pcm), 0u);
        EXPECT_FALSE(decoder.seek(0));
    }
    const std::string decoderLog = ::testing::internal::GetCapturedStdout();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Modules: libkite_audio_codecs.so cannot be loaded"), std::string::npos) << logged;
    EXPECT_NE(decoderLog.find("no audio codecs to open"), std::string::npos) << decoderLog;
}

// Failures are not counted, so a failed navigation shows up as a timeout of the wait for finished.
class FinishedPages : public kite::WebPageView::NavigationDelegate {
public:
    void decidePolicy(const std::string&, const std::function<void(bool)>& decide) override { decide(true); }
    void didFinishNavigation() override { ++finished; }
    void didFailProvisionalNavigation(const std::string&) override {}
    int finished = 0;
};

TEST(MissingModulesTest, APageViewNavigatesThroughTheStandIn) {
    ::testing::internal::CaptureStderr();
    FinishedPages pages;
    auto view = std::make_shared<kite::WebPageView>();
    view->setNavigationDelegate(&pages);
    view->loadHTMLString("<p>page</p>", "file:///game/");
    view->evaluateJavaScript("1 + 1");
    EXPECT_TRUE(turnUntil([&] { return pages.finished == 1; }));
    EXPECT_EQ(view->getURL(), "file:///game/");
    EXPECT_EQ(view->getPicture(), nullptr);
    // The view holds the address of a local object, so the link is cut before that object goes
    // away.
    view->setNavigationDelegate(nullptr);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Modules: libkite_web_engine.so cannot be loaded"), std::string::npos) << logged;
}

}  // namespace
