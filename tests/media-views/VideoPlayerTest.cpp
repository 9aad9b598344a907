// The video player on committed clips, with the clock stepped one refresh at a time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/app/RunLoop.h"
#include "host/ui/Window.h"
#include "media-views/GLViewAccess.h"
#include "media-views/MediaPlayer.h"
#include "media-views/PlayerView.h"
#include "media-views/UIVideoViewWrapperIos.h"
#include "media-views/VideoPlayer.h"
#include "tests/audio/OpenAlTestDevice.h"

namespace {

using kite::VideoPlayer;

std::string fixture(const char* name) {
    // Without the variable the path is relative, and is right only when the working folder lies
    // two levels below the source root.
    const char* root = std::getenv("KITE_SOURCE_DIR");
    return std::string(root != nullptr ? root : "../..") + "/tests/media-views/fixtures/" + name;
}

// One loopback OpenAL device for the process: the sound tracks go there, and the tests
// pull the mixed sound out themselves.
kite::test::OpenAlTestDevice& soundDevice() {
    // Made on first use and kept until the process ends, so every test shares it. The same 22050
    // is the rate used below to cut slices and to measure tones.
    static kite::test::OpenAlTestDevice device(22050);
    return device;
}

// The strength of one frequency in the samples (Goertzel), per sample.
double toneStrength(const std::vector<float>& samples, double frequency, double rate) {
    // The filter's one coefficient, twice the cosine of the phase step per sample. For 440 Hz at
    // 22050 the step is about 0.125 radians and k about 1.984.
    const double k = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double previous = 0.0, beforePrevious = 0.0;
    for (float sample : samples) {
        const double current = sample + k * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // The last two states are enough to give the squared magnitude. Rounding can push it just
    // below zero, hence the clamp before the root. A steady sine of amplitude A at the frequency
    // gives about A / 2 after the division. No samples at all give 0 / 0, a NaN, which fails the
    // greater-than checks of the caller.
    const double power = previous * previous + beforePrevious * beforePrevious - k * previous * beforePrevious;
    return std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

// Gives each test its own window, GL view and player. The names of raised events are gathered in
// order in events, which the waiting helpers and the tests read.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(soundDevice().isOpen());
        kite::MediaPlayer::setFixedStep(true);
        kite::host::RunLoop::getMain().setRefreshRate(0);
        window = std::make_shared<kite::host::Window>(kite::host::Rect{{0, 0}, {375, 667}});
        glView = std::make_shared<kite::host::View>(kite::host::Rect{{0, 0}, {375, 667}});
        glView->setContentScaleFactor(2.0);
        window->addSubview(glView);
        // Set before the player is made, so that the player finds this view whenever it looks for
        // the GL view.
        kite::GLViewAccess::setViewOverride(glView);
        player = new VideoPlayer();
        // The names must match what the player raises letter for letter, "stoped" included. The
        // lambda copies the pointer, which stays valid because it points at a string literal.
        for (const char* name : {"play", "pause", "stoped", "ended", "loadedmetadata", "click", "suspend"}) {
            player->addEventListener(name, [this, name] { events.push_back(name); });
        }
    }
    void TearDown() override {
        // TearDown runs even when an assertion ended SetUp early, and then there is no player to
        // release.
        if (player != nullptr) player->release();
        kite::GLViewAccess::setViewOverride(nullptr);
        // Drained last, so that steps still queued run here and not inside the next test.
        kite::host::RunLoop::getMain().drainQueue();
    }

    // Turns the main run loop (one refresh each) until the condition holds; false after a
    // generous deadline.
    template <typename Condition>
    bool turnUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            kite::host::RunLoop::getMain().runOnce(false);
        }
        return true;
    }
    // Looks at the newest event only. An awaited event that is followed by another within the same
    // turn is missed, and the wait runs to its deadline.
    bool turnUntilEvent(const std::string& name) {
        return turnUntil([&] { return !events.empty() && events.back() == name; });
    }
    bool turnUntilFrameWidth(int width) {
        return turnUntil([&] {
            // The width belongs to the last copied frame, so a copy is asked for before each look.
            player->getFrame();
            return player->getFrameWidth() == width;
        });
    }
    // Fetch this again after setURL, which makes a new controller; a pointer kept from before may
    // no longer be good.
    kite::PlayerView* playerView() const { return player->getPlatformView()->playerController().get(); }
    // Blue, green, red and alpha of the first pixel of the copied frame.
    std::vector<int> firstPixel() const {
        const uint8_t* pixels = player->getPlatformView()->getFrame();
        // No frame copied yet gives an empty list, which expectNear reports as a size mismatch.
        if (pixels == nullptr) return {};
        return {pixels[0], pixels[1], pixels[2], pixels[3]};
    }

    std::shared_ptr<kite::host::Window> window;
    std::shared_ptr<kite::host::View> glView;
    VideoPlayer* player = nullptr;
    std::vector<std::string> events;
};

// The margin of 3 allows for the loss in video coding and colour conversion. A size mismatch ends
// only this helper, before any index is used; the calling test goes on.
void expectNear(const std::vector<int>& actual, const std::vector<int>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 3) << "byte " << i;
}

// Follows one clip through load, play, end and replay. The end puts the position back to 0, and a
// second play starts over without another setURL.
TEST_F(VideoPlayerTest, PlaysAClipToItsEndAndAgainFromTheStart) {
    player->setURL(fixture("red-64x48.mp4"));
    ASSERT_TRUE(turnUntilEvent("suspend"));
    EXPECT_EQ(events, (std::vector<std::string>{"loadedmetadata", "suspend"}));
    // Ready: the view sits directly below the GL view in the GL view's superview.
    ASSERT_EQ(window->getSubviews().size(), 2u);
    EXPECT_EQ(window->getSubviews()[0].get(), playerView());
    EXPECT_EQ(window->getSubviews()[1], glView);
    EXPECT_FLOAT_EQ(player->duration(), 1.0f);

    player->play();
    EXPECT_EQ(events.size(), 2u) << "play waits for setVisible(true)";
    player->setVisible(true);
    player->play();
    EXPECT_EQ(events.back(), "play");
    ASSERT_TRUE(turnUntilEvent("ended"));
    EXPECT_EQ(player->getPlatformView()->getState(), kite::UIVideoViewWrapperIos::kCompleted);
    EXPECT_FLOAT_EQ(player->currentTime(), 0.0f);

    ASSERT_TRUE(turnUntilFrameWidth(64));
    EXPECT_EQ(player->getFrameHeight(), 48);
    // 64 x 48 pixels of 4 bytes each make 12288.
    EXPECT_EQ(player->getVideoTexDataSize(), 12288);
    EXPECT_EQ(player->getFrameChannel(), 7);
    // Red, in the blue, green, red, alpha order of the copy.
    expectNear(firstPixel(), {0, 0, 255, 255});

    player->play();
    EXPECT_EQ(events.back(), "play");
    EXPECT_LT(player->currentTime(), 0.1f);
    ASSERT_TRUE(turnUntilEvent("ended"));
}

// The clip's 440 Hz track plays while the picture does, 1/60 s of sound per refresh.
TEST_F(VideoPlayerTest, TheSoundTrackPlaysWithThePicture) {
    player->setURL(fixture("red-64x48.mp4"));
    ASSERT_TRUE(turnUntilEvent("suspend"));
    player->setVisible(true);
    player->play();
    std::vector<float> mixed;
    ASSERT_TRUE(turnUntil([&] {
        // Each look takes 22050 / 60 = 367 samples, the half sample cut off by integer division,
        // and the loop then turns one refresh, so sound and picture advance together. The slice is
        // added before the event is checked, so the last one counts too.
        const std::vector<float> slice = soundDevice().render(22050 / 60);
        mixed.insert(mixed.end(), slice.begin(), slice.end());
        return events.back() == "ended";
    }));
    const double tone = toneStrength(mixed, 440.0, 22050.0);
    // The second frequency serves as the measure of noise: a broad noise would raise both and fail
    // the ratio. The fixed floor on the next line turns down a tone that is clear but almost
    // silent.
    EXPECT_GT(tone, 10.0 * toneStrength(mixed, 1000.0, 22050.0));
    EXPECT_GT(tone, 0.05);
}

// Six calls from play to the last event number give four events: the repeated stop adds no second
// "stoped", and of the numbers 5 and 9 just one becomes a "click".
TEST_F(VideoPlayerTest, StopPauseAndEventNumbers) {
    player->setURL(fixture("red-64x48.mp4"));
    ASSERT_TRUE(turnUntilEvent("suspend"));
    player->setVisible(true);
    player->play();
    player->pause();
    player->stop();
    player->stop();
    player->onPlayEvent(5);
    player->onPlayEvent(9);
    EXPECT_EQ(events, (std::vector<std::string>{"loadedmetadata", "suspend", "play", "pause", "stoped", "click"}));
    player->setVisible(false);
    EXPECT_TRUE(playerView()->isHidden());
}

TEST_F(VideoPlayerTest, AClipThatDoesNotLoadIsLoggedAndRaisesNothing) {
    for (const char* name : {"corrupt.mp4", "absent.mp4"}) {
        SCOPED_TRACE(name);
        ::testing::internal::CaptureStderr();
        player->setURL(fixture(name));
        // Cleared after setURL, so that the emptiness check below covers the load alone and not
        // what replacing the earlier clip may raise.
        events.clear();
        bool logged = turnUntil([&] { return kite::host::RunLoop::getMain().getRefreshCount() > 0 &&
                                             player->getPlatformView()->playerController()->getPlayer()->getStatus() ==
                                                 kite::MediaPlayer::Status::Failed; });
        // The status can turn to Failed before every queued reaction to it has run. Draining first
        // gets their output into the capture.
        kite::host::RunLoop::getMain().drainQueue();
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(logged);
        EXPECT_NE(errors.find("Failed to load video"), std::string::npos) << errors;
        EXPECT_TRUE(events.empty());
        // A clip that never became ready never had its view put into the window.
        EXPECT_EQ(playerView()->getSuperview(), nullptr);
        player->getFrame();
        EXPECT_EQ(player->getFrameWidth(), 0);
    }
}

// A stream whose pictures grow half-way: the copy buffer grows with them.
TEST_F(VideoPlayerTest, ALargerLaterFrameIsCopiedWhole) {
    player->setURL(fixture("grow.ts"));
    ASSERT_TRUE(turnUntilEvent("suspend"));
    // The small picture is copied before playback starts, so the buffer already has its first size
    // when the larger one arrives.
    ASSERT_TRUE(turnUntilFrameWidth(64));
    EXPECT_EQ(player->getVideoTexDataSize(), 64 * 48 * 4);
    player->setVisible(true);
    player->play();
    ASSERT_TRUE(turnUntilFrameWidth(128)) << events.back() << " " << player->currentTime();
    EXPECT_EQ(player->getFrameHeight(), 96);
    // 49152 bytes, four times the 12288 of the first pictures.
    EXPECT_EQ(player->getVideoTexDataSize(), 128 * 96 * 4);
    expectNear(firstPixel(), {255, 0, 0, 255});
}

TEST_F(VideoPlayerTest, FramesArePointsOfTheGLViewScale) {
    struct Case {
        double scale;
        kite::host::Rect expected;
    };
    // Pixels are divided by the scale and the fraction is dropped: at 3.0, 200 becomes 66 and not
    // 67, and 640 becomes 213.
    const Case cases[] = {{2.0, {{50, 100}, {320, 180}}}, {3.0, {{33, 66}, {213, 120}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        glView->setContentScaleFactor(c.scale);
        // Called again after each change of scale, so that the same rectangle is worked out with
        // the new one.
        player->setFrame(100, 200, 640, 360);
        const kite::host::Rect& frame = playerView()->getFrame();
        EXPECT_EQ(frame.origin.x, c.expected.origin.x);
        EXPECT_EQ(frame.origin.y, c.expected.origin.y);
        EXPECT_EQ(frame.size.width, c.expected.size.width);
        EXPECT_EQ(frame.size.height, c.expected.size.height);
    }
    // A new controller takes the stored rectangle.
    player->setURL(fixture("grey-64x48.mp4"));
    // 213 is the width left by the last case, at scale 3.0.
    EXPECT_EQ(playerView()->getFrame().size.width, 213);
}

TEST_F(VideoPlayerTest, RawFrameAlphaAndGravity) {
    // The raw picture is made transparent through its alpha, which is a separate state from the
    // hidden flag that setVisible(false) sets.
    player->setShowRawFrame(false);
    EXPECT_EQ(playerView()->getAlpha(), 0.0);
    player->setShowRawFrame(true);
    EXPECT_EQ(playerView()->getAlpha(), 1.0);
    EXPECT_EQ(playerView()->getVideoGravity(), kite::PlayerView::kGravityResize);
    player->setKeepAspectRatioEnabled(true);
    EXPECT_EQ(playerView()->getVideoGravity(), kite::PlayerView::kGravityResizeAspectFill);
}

}  // namespace
