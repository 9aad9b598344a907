/*
 * Soaks one streamed sound on 24 sources at once with every core busy, and expects each player to
 * finish, none of them sooner than the sound lasts.
 */
#include <gtest/gtest.h>

#include "audio/AudioCache.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/audio/RealTimeLoad.h"
#include "tests/foundation/files/TestFiles.h"

namespace kite {
namespace {

TEST(AudioPlayerLoadTest, TwentyFourStreamsUnderLoadNeverEndBeforeTheirSoundIsOver) {
    constexpr uint32_t kRate = 44100;
    // Just past the whole-file limit, so it streams: about 12 s.
    constexpr uint32_t kFrames = 1048576 / 2 + kRate / 2;
    test::RealTimeDevice device;
    ASSERT_TRUE(device.isOpen());
    test::TempDirectory dir;
    // A mono 16-bit frame takes two bytes, so 546338 frames make 1092676 bytes of sound, a little
    // above 1048576.
    test::writeWav(dir / "music.wav", 1, kRate, test::sweepSamples(kRate, kFrames));
    AudioCache cache;
    cache.setFullPath(dir / "music.wav");
    cache.createLoadingTask()();
    ASSERT_EQ(cache.getState(), AudioCache::State::READY);
    ASSERT_NE(cache.getQueueBufferFrames(), 0u);
    test::StreamSoakResult result = test::soakStreams(cache, 24, std::chrono::seconds(120));
    EXPECT_EQ(result.finished, 24);
    EXPECT_EQ(result.earlyEnds, 0);
}

}  // namespace
}  // namespace kite
