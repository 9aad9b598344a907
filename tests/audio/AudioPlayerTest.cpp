/*
 * Plays generated sweeps through AudioPlayer on a loopback device and compares the mixed output
 * with the file frame by frame. prepare() writes the WAV, loads it on the calling thread and
 * builds a player; the tests start it and gather sound in `out`, which firstMismatch() checks
 * against `samples`. Sound moves on only when a test mixes, so the pace of mixing decides whether
 * the feeding thread keeps up. Further tests cover a cache that is not ready, destruction during
 * loading and a feeding thread that cannot start.
 */
#include "audio/AudioPlayer.h"

#include <AL/al.h>

#include <cmath>
#include <memory>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "audio/AudioCache.h"
#include "audio/AudioWorkerPool.h"
#include "tests/audio/AddressSpaceLimit.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/audio/OpenAlTestDevice.h"
#include "tests/audio/WaitFor.h"
#include "tests/foundation/files/TestFiles.h"

namespace kite {
namespace {

using test::waitFor;

constexpr float kGain = 0.8f;
// One step of a 16-bit sample is 0.8 / 32768, about 0.000024, in the output, so this allows about
// four steps. Rounding passes, while a shift by one frame shows where the sweep is steep (about 59
// steps a frame).
constexpr double kTolerance = 1e-4;

// A mono tone played through one source of the loopback device, whose output is compared
// sample by sample with the file (times the player's gain). The rate is high enough that
// 3 s of sound pass the whole-file limit and stream.
class AudioPlayerTest : public ::testing::Test {
protected:
    static constexpr uint32_t kRate = 192000;
    // 19200 frames, a tenth of a second. The tests take it as the length of one queued stream
    // buffer, so it has to agree with what the player queues at this rate.
    static constexpr uint32_t kChunk = kRate / 10;

    void SetUp() override {
        ASSERT_TRUE(al.isOpen());
        alGenSources(1, &source);
    }
    // The player was given a raw pointer to the cache and the source's name, so it goes first,
    // then the cache, then the source, while the context of `al` is still current.
    void TearDown() override {
        player.reset();
        cache.reset();
        alDeleteSources(1, &source);
    }

    // Loads the tone of `seconds` and makes a player for it (not started).
    void prepare(float seconds, bool loop = false) {
        // 3 s give 576000 frames or 1152000 bytes, which stream; 0.5 s give 96000 frames or 192000
        // bytes, which the first test expects to play whole.
        samples = test::sweepSamples(kRate, static_cast<uint32_t>(seconds * kRate));
        test::writeWav(dir / "tone.wav", 1, kRate, samples);
        cache = std::make_unique<AudioCache>();
        cache->setFullPath(dir / "tone.wav");
        // The task is called right here instead of on a pool, so the state can be checked as soon
        // as it returns.
        cache->createLoadingTask()();
        ASSERT_EQ(cache->getState(), AudioCache::State::READY);
        player = makePlayer(loop);
    }

    // The player borrows the fixture's cache and source. When the result is assigned to `player`,
    // the new player is already set up on the same source before the old one is destroyed.
    std::unique_ptr<AudioPlayer> makePlayer(bool loop) {
        auto made = std::make_unique<AudioPlayer>();
        made->setCache(cache.get());
        made->setSource(source);
        made->setVolume(kGain);
        made->setLoop(loop);
        return made;
    }

    int sourceValue(ALenum property) const {
        ALint value = 0;
        alGetSourcei(source, property, &value);
        return value;
    }

    // Renders in quarter chunks, each only once the feeding thread has queued a whole
    // buffer beyond the one playing, or what is left before `endFrame`.
    void renderPaced(uint32_t frames, uint64_t endFrame = UINT64_MAX) {
        uint64_t target = out.size() + frames;
        while (out.size() < target) {
            uint32_t block = static_cast<uint32_t>(std::min<uint64_t>(kChunk / 4, target - out.size()));
            // Rounds up, so a partial last chunk counts as one. With endFrame 576000 and 564000
            // frames mixed, (12000 + 19199) / 19200 gives 1, and one queued buffer is enough; from
            // endFrame on, none is asked for.
            uint64_t chunksLeft = out.size() >= endFrame ? 0 : (endFrame - out.size() + kChunk - 1) / kChunk;
            int ahead = static_cast<int>(std::min<uint64_t>(2, chunksLeft));
            // Queued minus processed counts the buffer being played and those waiting behind it. A
            // value of 2 leaves a whole buffer in reserve, so mixing a quarter chunk cannot run
            // the source dry.
            ASSERT_TRUE(waitFor([&] {
                return sourceValue(AL_BUFFERS_QUEUED) - sourceValue(AL_BUFFERS_PROCESSED) >= ahead;
            }));
            std::vector<float> mixed = al.render(block);
            out.insert(out.end(), mixed.begin(), mixed.end());
        }
    }

    // The loopback device only moves when mixed, so waiting for the end mixes on.
    bool renderUntilFinished() {
        // Each poll mixes another 4800 frames into `out`, which therefore also collects the
        // silence after the end. The result is false when waitFor's deadline passes first.
        return waitFor([&] {
            std::vector<float> mixed = al.render(kChunk / 4);
            out.insert(out.end(), mixed.begin(), mixed.end());
            return player->isFinished();
        });
    }

    // Scales a 16-bit sample to the float range and applies the gain: the sweep's first sample,
    // 12000, is expected as 0.8 * 12000 / 32768, about 0.293.
    double expected(size_t frame) const { return kGain * samples[frame] / 32768.0; }

    // Index of the first output frame that differs from the file played from `fileFrame`.
    size_t firstMismatch(size_t outFrame, size_t fileFrame, size_t count) const {
        // Both ranges must lie within `out` and `samples`. When nothing differs the result is
        // outFrame + count, which is why callers compare it with the end of the range and not with
        // a flag.
        for (size_t i = 0; i < count; ++i) {
            if (std::abs(out[outFrame + i] - expected(fileFrame + i)) > kTolerance) return outFrame + i;
        }
        return outFrame + count;
    }

    test::OpenAlTestDevice al{kRate};
    test::TempDirectory dir;
    ALuint source = 0;
    std::vector<int16_t> samples;
    std::unique_ptr<AudioCache> cache;
    std::unique_ptr<AudioPlayer> player;
    std::vector<float> out;
};

TEST_F(AudioPlayerTest, WholeSoundPlaysOnceOrLoopsTimesItsGain) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        prepare(0.5f, loop);
        out.clear();
        ASSERT_TRUE(player->play2d());
        EXPECT_FALSE(player->isStreaming());
        // 192100 frames are two passes of the 96000-frame sound plus 100: a looping player shows
        // its join at frame 96000, a single pass shows silence from there on.
        out = al.render(2 * kRate / 2 + 100);
        size_t frames = samples.size();
        EXPECT_EQ(firstMismatch(0, 0, frames), frames);
        if (loop) {
            EXPECT_EQ(firstMismatch(frames, 0, frames), 2 * frames);
            EXPECT_FALSE(player->isFinished());
        } else {
            EXPECT_TRUE(std::all_of(out.begin() + frames, out.end(), [](float s) { return s == 0.0f; }));
            EXPECT_TRUE(player->isFinished());
        }
        // The next round's prepare() replaces the cache, which this player still points to, so the
        // player has to go before that.
        player.reset();
    }
}

TEST_F(AudioPlayerTest, StreamPlaysEveryFrameOnceAcrossChunkJoins) {
    prepare(3.0f);
    ASSERT_TRUE(player->play2d());
    ASSERT_TRUE(player->isStreaming());
    size_t frames = samples.size();
    // Mixes one chunk past the end. Passing `frames` as the end lets the pacing ask for fewer
    // buffers as the file runs out, instead of waiting for ones that will not come.
    renderPaced(static_cast<uint32_t>(frames + kChunk), frames);
    EXPECT_EQ(firstMismatch(0, 0, frames), frames);
    EXPECT_TRUE(renderUntilFinished());
    EXPECT_TRUE(std::all_of(out.begin() + frames, out.end(), [](float s) { return s == 0.0f; }));
}

TEST_F(AudioPlayerTest, StreamThatRunsDryIsRestartedAndEndsOnlyAfterItsLastChunk) {
    prepare(3.0f);
    ASSERT_TRUE(player->play2d());
    // Mixing far faster than the feeding thread refills: the source keeps running dry.
    std::vector<float> heard;
    while (!player->isFinished()) {
        ASSERT_LT(heard.size(), samples.size()) << "ended by itself before its last frame";
        // Gaps are dropped and nonzero samples kept, so `heard` must come out as the file without
        // breaks. The sweep stays between 3000 and 21000, so none of its own samples is lost here.
        for (float s : al.render(kChunk / 2)) {
            if (s != 0.0f) heard.push_back(s);  // the tone's offset keeps it off zero
        }
        // Stopped may mean just run dry. Waiting for the restart or the end gives the feeding
        // thread its turn; otherwise the loop would go on mixing silence.
        if (sourceValue(AL_SOURCE_STATE) == AL_STOPPED) {
            ASSERT_TRUE(waitFor([&] { return sourceValue(AL_SOURCE_STATE) == AL_PLAYING || player->isFinished(); }));
        }
    }
    ASSERT_EQ(heard.size(), samples.size());
    out = heard;
    EXPECT_EQ(firstMismatch(0, 0, heard.size()), heard.size());
}

TEST_F(AudioPlayerTest, StreamTimeJumpsAfterTheQueuedChunksAndStepsByATenth) {
    prepare(3.0f);
    ASSERT_TRUE(player->play2d());
    EXPECT_EQ(player->getTime(), 0.0f);
    renderPaced(kRate / 2);
    size_t askedAt = out.size();
    EXPECT_FALSE(player->setTime(3.0f));
    EXPECT_FALSE(player->setTime(-0.1f));
    ASSERT_TRUE(player->setTime(2.0f));
    renderPaced(kRate / 2, samples.size() - kRate);
    // The jump lands at the join after the chunks that were queued when it was asked.
    size_t jump = 0;
    // Tries each chunk boundary from the request on: 96000 is itself a multiple of 19200, so the
    // candidates run from 96000 to 153600. The right one has the file's start before it and the
    // file from frame 384000 after it.
    for (size_t join = askedAt - askedAt % kChunk; join <= askedAt + 3 * kChunk && jump == 0; join += kChunk) {
        if (firstMismatch(0, 0, join) == join && firstMismatch(join, 2 * kRate, out.size() - join) == out.size()) {
            jump = join;
        }
    }
    EXPECT_NE(jump, 0u);
    // After the jump the time is 2.0 plus whole tenths, so 2.2 gives 2 steps. The small tolerance
    // covers float rounding.
    float steps = (player->getTime() - 2.0f) / 0.1f;
    EXPECT_GE(player->getTime(), 2.0f);
    EXPECT_NEAR(steps, std::round(steps), 1e-3);
}

TEST_F(AudioPlayerTest, LoopingStreamWrapsToFrameZero) {
    prepare(3.0f, true);
    ASSERT_TRUE(player->play2d());
    size_t frames = samples.size();
    renderPaced(static_cast<uint32_t>(frames));
    float beforeWrap = player->getTime();
    renderPaced(kRate);
    EXPECT_EQ(firstMismatch(0, 0, frames), frames);
    EXPECT_EQ(firstMismatch(frames, 0, kRate), frames + kRate);
    EXPECT_LT(player->getTime(), beforeWrap);
    EXPECT_FALSE(player->isFinished());
    // Turning the loop off lets it end at the file's end.
    ASSERT_TRUE(player->setLoop(false));
    // The loop is turned off during the second pass, so the output ends at 2 * frames, 1152000.
    // Mixing goes from 768000 to 1344000 and so passes that end.
    renderPaced(static_cast<uint32_t>(frames), 2 * frames);
    EXPECT_TRUE(renderUntilFinished());
    EXPECT_FLOAT_EQ(player->getTime(), cache->getDuration());
}

TEST_F(AudioPlayerTest, PlayFailsOnACacheThatIsNotReady) {
    for (bool failedLoad : {false, true}) {
        cache = std::make_unique<AudioCache>();
        cache->setFullPath(dir / "missing.wav");
        ::testing::internal::CaptureStdout();
        // The capture is already running, so `printed` holds the output of the failed load as
        // well; the check therefore searches for the player's line instead of comparing the whole
        // text.
        if (failedLoad) cache->createLoadingTask()();
        player = makePlayer(false);
        EXPECT_FALSE(player->play2d());
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("E/AudioPlayer (157): alBuffer isn't ready for play!\n"), std::string::npos);
        EXPECT_TRUE(player->isPendingRemoval());
        EXPECT_FALSE(player->isReady());
        ::testing::internal::CaptureStdout();
        player.reset();
        cache.reset();
        ::testing::internal::GetCapturedStdout();
    }
}

TEST_F(AudioPlayerTest, DestroyWaitsForLoadingAndThePlayerNeverStarts) {
    samples = test::sweepSamples(kRate, kRate / 2);
    test::writeWav(dir / "tone.wav", 1, kRate, samples);
    cache = std::make_unique<AudioCache>();
    cache->setFullPath(dir / "tone.wav");
    player = makePlayer(false);
    // Never loaded: nothing to wait for.
    player->destroy();
    EXPECT_TRUE(player->isPendingRemoval());

    player = makePlayer(false);
    std::mutex gateMutex;
    std::unique_lock<std::mutex> gate(gateMutex, std::defer_lock);
    std::atomic<bool> loaderHeld{false};
    // This callback holds the loader until the gate opens, which keeps loading unfinished while
    // destroy() is called. The callback added after it then tries to start the player that is
    // being destroyed.
    cache->addPlayCallback([&] {
        loaderHeld = true;
        std::lock_guard<std::mutex> wait(gateMutex);
    });
    AudioPlayer* starting = player.get();
    cache->addPlayCallback([starting] { starting->play2d(); });
    // Locked before the pool gets the task; otherwise the loader could pass the gate before
    // destroy() was called.
    gate.lock();
    AudioWorkerPool pool(1);
    pool.addTask(cache->createLoadingTask());
    ASSERT_TRUE(waitFor([&] { return loaderHeld.load(); }));
    std::atomic<bool> loadedWhenDestroyed{false};
    std::thread destroyer([&] {
        starting->destroy();
        loadedWhenDestroyed = cache->isLoadingFinished();
    });
    // setLoop() turning false is the sign that destroy() has begun on the other thread. Opening
    // the gate sooner could let loading finish first, and the wait would go untested.
    ASSERT_TRUE(waitFor([&] { return !starting->setLoop(false); }));
    gate.unlock();
    destroyer.join();
    EXPECT_TRUE(loadedWhenDestroyed);
    EXPECT_FALSE(player->isReady());
    EXPECT_NE(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
}

using AudioPlayerDeathTest = AudioPlayerTest;

TEST_F(AudioPlayerDeathTest, AStreamWhoseFeedingThreadCannotStartFailsAlone) {
    if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << "sanitizers reserve the address space this test limits";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    prepare(3.0f);
    // Runs in a child process, whose checks reach the parent as an exit code: 0 if play2d()
    // failed, the player is up for removal, and the source neither plays nor holds buffers.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the log line goes where the check reads
            test::limitAddressSpaceToThreads(0);
            bool failedAlone = !player->play2d() && player->isPendingRemoval() &&
                               sourceValue(AL_SOURCE_STATE) != AL_PLAYING && sourceValue(AL_BUFFERS_QUEUED) == 0;
            _exit(failedAlone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "E/AudioPlayer \\(206\\): bool kite::AudioPlayer::play2d\\(\\):feeding thread could not start");
}

}  // namespace
}  // namespace kite
