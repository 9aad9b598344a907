/*
 * Tests how an audio cache loads a file, reports the outcome and is destroyed, with files written
 * on the spot and an OpenAL device opened for the test. A cache gets its path and scheduler first,
 * then its loading task runs on the test's thread, on a thread of its own or in a worker pool.
 * Load outcomes wait in the scheduler until update() is called. The destruction tests use a gate
 * to hold a worker at a known point, so the order of events does not depend on timing.
 */
#include "audio/AudioCache.h"

#include <AL/al.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "tests/audio/WaitFor.h"

#include "audio/AudioWorkerPool.h"
#include "foundation/Scheduler.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/audio/OpenAlTestDevice.h"
#include "tests/foundation/files/TestFiles.h"

namespace kite {
namespace {

using test::waitFor;

using test::TempDirectory;
using test::toneSamples;

// A door a worker waits at until the test opens it.
class Gate {
public:
    void wait() {
        // Arrival is announced under the lock that the wait then releases, so an open() that comes
        // in between cannot be missed. The gate never shuts again: a wait after open() returns at
        // once.
        std::unique_lock<std::mutex> lock(_mutex);
        _waiting = true;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _open; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    bool waitUntilSomeoneWaits() {
        std::unique_lock<std::mutex> lock(_mutex);
        // Returns false after 20 seconds, so a worker that never arrives is reported to the test.
        return _changed.wait_for(lock, std::chrono::seconds(20), [this] { return _waiting; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
    bool _waiting = false;
};

class AudioCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(al.isOpen()); }

    // A mono tone file; its samples stay in `samples`.
    std::string monoFile(const std::string& name, uint32_t rate, uint32_t frames, int64_t announced = -1) {
        // Each call replaces `samples`, so a test must compare a cache with them before it makes
        // the next file.
        samples = toneSamples(rate, 1, frames, 440, 9000, 50);
        std::string path = dir / name;
        // From 0 up, `announced` is the frame count the AIFF header states, which may differ from
        // the frames that follow it.
        if (announced >= 0) {
            test::writeAiff(path, 1, rate, samples, announced);
        } else {
            test::writeWav(path, 1, rate, samples);
        }
        return path;
    }

    // The cache is returned unloaded, so a test can add callbacks and choose the loading thread
    // first.
    std::unique_ptr<AudioCache> makeCache(const std::string& path) {
        auto cache = std::make_unique<AudioCache>();
        cache->setFullPath(path);
        cache->setScheduler(scheduler);
        return cache;
    }

    // Loads on the calling thread, as a worker would.
    std::unique_ptr<AudioCache> load(const std::string& path) {
        auto cache = makeCache(path);
        cache->createLoadingTask()();
        return cache;
    }

    static ALint bufferSize(ALuint buffer) {
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        return size;
    }

    // Fixture members outlive the test body, so the device and scheduler are still there when a
    // test's own caches are destroyed.
    test::OpenAlTestDevice al;
    TempDirectory dir;
    std::shared_ptr<Scheduler> scheduler = std::make_shared<Scheduler>();
    std::vector<int16_t> samples;
};

// At two bytes a frame, 500000 mono frames take 1000000 bytes, below the limit of 1048576, and
// fill one OpenAL buffer; 600000 frames take 1200000 and are streamed.
TEST_F(AudioCacheTest, UpToOneMebibyteLoadsWholeAndLongerStreamsInThreeChunks) {
    auto whole = load(monoFile("whole.wav", 44100, 500000));
    ASSERT_EQ(whole->getState(), AudioCache::State::READY);
    EXPECT_EQ(whole->getQueueBufferFrames(), 0u);
    EXPECT_EQ(whole->getFramesRead(), 500000u);
    EXPECT_EQ(whole->getFormat(), AL_FORMAT_MONO16);
    EXPECT_EQ(bufferSize(whole->getAlBuffer()), 1000000);

    auto streamed = load(monoFile("streamed.wav", 44100, 600000));
    ASSERT_EQ(streamed->getState(), AudioCache::State::READY);
    // A chunk holds a tenth of a second: 44100 / 10 = 4410 frames, or 8820 bytes.
    ASSERT_EQ(streamed->getQueueBufferFrames(), 4410u);
    EXPECT_FLOAT_EQ(streamed->getDuration(), 600000.0f / 44100);
    for (uint32_t i = 0; i < AudioCache::QUEUE_BUFFER_COUNT; ++i) {
        ASSERT_EQ(streamed->getQueueBufferSize(i), 8820u);
        const auto* chunk = reinterpret_cast<const int16_t*>(streamed->getQueueBuffer(i));
        // Chunk 2 must start at frame 8820, so the chunks follow each other from the start of the
        // file without a gap.
        EXPECT_TRUE(std::equal(chunk, chunk + 4410, samples.begin() + 4410 * i)) << "chunk " << i;
    }
}

TEST_F(AudioCacheTest, FramesPastTheAnnouncedEndAreKeptWithinTheWholeFileLimit) {
    auto longer = load(monoFile("longer.aiff", 44100, 40000, 30000));
    ASSERT_EQ(longer->getState(), AudioCache::State::READY);
    EXPECT_EQ(longer->getTotalFrames(), 40000u);
    EXPECT_EQ(longer->getFramesRead(), 40000u);
    // The duration stays with the 30000 frames announced, although the total has grown to the
    // 40000 decoded.
    EXPECT_FLOAT_EQ(longer->getDuration(), 30000.0f / 44100);
    EXPECT_EQ(bufferSize(longer->getAlBuffer()), 80000);

    // A header that hides most of a long file must not have it decoded whole.
    auto hidden = load(monoFile("hidden.aiff", 44100, 600000, 1000));
    ASSERT_EQ(hidden->getState(), AudioCache::State::READY);
    // The announced 1000 frames would be only 2000 bytes, well within the limit, but 1200000 bytes
    // follow, so the cache must turn to streaming.
    ASSERT_EQ(hidden->getQueueBufferFrames(), 4410u);
    const auto* first = reinterpret_cast<const int16_t*>(hidden->getQueueBuffer(0));
    EXPECT_TRUE(std::equal(first, first + 4410, samples.begin()));
}

TEST_F(AudioCacheTest, BadFilesEndInAFailedCacheWithTheirLine) {
    // 530000 frames are 1060000 bytes, too many to load whole, and a tenth of a second at 8 Hz is
    // 0.8 frames, which truncates to a chunk of 0.
    std::string low = monoFile("low.wav", 8, 530000);
    test::writeFile(dir / "noise.mp3", std::string(3000, '\x5a'));
    test::writeFile(dir / "empty.ogg", "");
    test::writeFile(dir / "cut.mp3", test::readFile(test::audioFixture("tone-mono-44100.mp3")).substr(0, 40));
    test::writeWav(dir / "six.wav", 6, 44100, toneSamples(44100, 6, 4410, 440, 1000));
    test::writeWav(dir / "zero.wav", 1, 44100, {});
    test::writeWav(dir / "absurd.wav", 1, 44100, toneSamples(44100, 1, 100, 440, 1000));
    std::string absurd = test::readFile(dir / "absurd.wav");
    // The rate is stored low byte first, so 0x7f comes last.
    absurd.replace(24, 4, std::string("\xff\xff\xff\x7f", 4));  // sample rate 2^31 - 1
    test::writeFile(dir / "absurd.wav", absurd);
    struct Case {
        std::string path;
        std::string line;
    };
    const Case cases[] = {
        {low, "E/AudioCache (283): (_queBufferFrames == 0) failed, message: _queBufferFrames == 0\n"},
        {dir / "noise.mp3", "E/AudioDecoder (65): "},
        {dir / "missing.ogg", "E/AudioDecoder (65): "},
        {dir / "empty.ogg", "E/AudioDecoder (65): "},
        {dir / "cut.mp3", "E/AudioDecoder ("},
        {dir / "six.wav", "E/AudioDecoder (73): "},
        {dir / "zero.wav", "E/AudioDecoder (99): "},
        {dir / "absurd.wav", "E/AudioDecoder (65): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ::testing::internal::CaptureStdout();
        auto cache = load(c.path);
        std::string printed = ::testing::internal::GetCapturedStdout();
        // Only the start of the output is compared, so an entry may stop before the part that can
        // vary.
        EXPECT_EQ(printed.substr(0, c.line.size()), c.line);
        EXPECT_EQ(cache->getState(), AudioCache::State::FAILED);
        EXPECT_TRUE(cache->isLoadingFinished());
        EXPECT_FALSE(alIsBuffer(cache->getAlBuffer()));
    }
}

TEST_F(AudioCacheTest, CallbacksWaitForTheEndOfLoadingOrRunAtOnce) {
    struct Case {
        std::string path;
        bool ready;
    };
    const Case cases[] = {{monoFile("ok.wav", 22050, 3000), true}, {dir / "missing.wav", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto cache = makeCache(c.path);
        std::vector<std::string> calls;
        std::thread::id playThread;
        cache->addPlayCallback([&] {
            calls.push_back("play");
            playThread = std::this_thread::get_id();
        });
        cache->addLoadCallback([&](bool ok) { calls.push_back(ok ? "loaded" : "failed"); });
        std::thread loader(cache->createLoadingTask());
        // The join puts the loader's writes to `calls` and `playThread` before the reads below, so
        // they need no lock.
        loader.join();
        // The play callback has run on the loading thread, for the failed load too, while the load
        // callback is still queued.
        EXPECT_EQ(calls, std::vector<std::string>{"play"});
        EXPECT_NE(playThread, std::this_thread::get_id());
        // Load callbacks reach script only through the main thread's queue.
        scheduler->update(0);
        std::string outcome = c.ready ? "loaded" : "failed";
        EXPECT_EQ(calls, (std::vector<std::string>{"play", outcome}));
        cache->addPlayCallback([&] { calls.push_back("late play"); });
        cache->addLoadCallback([&](bool ok) { calls.push_back(ok ? "late loaded" : "late failed"); });
        // After loading has ended, both kinds of callback run inside the call that adds them, with
        // no update() in between.
        EXPECT_EQ(calls, (std::vector<std::string>{"play", outcome, "late play", "late " + outcome}));
        ::testing::internal::CaptureStdout();
        cache.reset();
        ::testing::internal::GetCapturedStdout();
    }
}

TEST_F(AudioCacheTest, DestroyingWhileTheLoaderRunsWaitsForItAndCallsNoLoadCallback) {
    auto cache = makeCache(monoFile("ok.wav", 44100, 20000));
    Gate gate;
    std::atomic<bool> loaderEnded{false};
    bool loadCalled = false;
    // The play callback runs within the loading task, so stopping it at the gate keeps the loader
    // busy while the cache is destroyed.
    cache->addPlayCallback([&] {
        gate.wait();
        loaderEnded = true;
    });
    cache->addLoadCallback([&](bool) { loadCalled = true; });
    AudioWorkerPool pool(1);
    pool.addTask(cache->createLoadingTask());
    ASSERT_TRUE(gate.waitUntilSomeoneWaits());
    // Taken before the destroyer starts, because `cache` must not be touched by this thread once
    // the other resets it.
    std::shared_ptr<std::atomic<bool>> destroyed = cache->getDestroyedFlag();
    std::atomic<bool> endedWhenDestroyed{false};
    std::thread destroyer([&] {
        cache.reset();
        // This copies true only if reset() returned after the callback had ended; a destructor
        // that did not wait would copy false.
        endedWhenDestroyed = loaderEnded.load();
    });
    // The gate opens only once destruction has begun. Opened earlier, it could let the loader
    // finish first, and the wait would go untested.
    ASSERT_TRUE(waitFor([&] { return destroyed->load(); }));
    gate.open();
    destroyer.join();
    EXPECT_TRUE(endedWhenDestroyed);
    // A queued load callback would run here; without this update `loadCalled` would stay false
    // whatever the cache did.
    scheduler->update(0);
    EXPECT_FALSE(loadCalled);
}

TEST_F(AudioCacheTest, DestroyingBeforeTheLoaderRanReturnsOnceItsTaskRanOrWasDropped) {
    std::string path = monoFile("ok.wav", 44100, 2000);
    for (bool poolStops : {false, true}) {
        SCOPED_TRACE(poolStops ? "task dropped by a stopping pool" : "task runs after the cache went");
        auto cache = makeCache(path);
        bool loadCalled = false;
        cache->addLoadCallback([&](bool) { loadCalled = true; });
        auto pool = std::make_unique<AudioWorkerPool>(1);
        Gate busy;
        // This holds the pool's only thread, so the loading task added next stays in the queue.
        pool->addTask([&] { busy.wait(); });
        pool->addTask(cache->createLoadingTask());
        ASSERT_TRUE(busy.waitUntilSomeoneWaits());
        std::shared_ptr<std::atomic<bool>> destroyed = cache->getDestroyedFlag();
        std::atomic<bool> returned{false};
        ::testing::internal::CaptureStdout();
        std::thread destroyer([&] {
            cache.reset();
            returned = true;
        });
        ASSERT_TRUE(waitFor([&] { return destroyed->load(); }));
        if (poolStops) {
            // The pool stops while its thread is busy, so the loading task behind is
            // dropped.
            std::thread stopper([&] { pool.reset(); });
            // The gate is still shut, so the loading task cannot have run: the destructor returns
            // because the task was dropped.
            ASSERT_TRUE(waitFor([&] { return returned.load(); }));
            busy.open();
            stopper.join();
        } else {
            // The worker can now leave the busy task and take up the loading task, which lets the
            // waiting destructor return.
            busy.open();
            ASSERT_TRUE(waitFor([&] { return returned.load(); }));
        }
        destroyer.join();
        std::string printed = ::testing::internal::GetCapturedStdout();
        // Either way the cache goes before anything was loaded, so its message gives state 0.
        EXPECT_NE(printed.find("buffer isn't ready, state=0"), std::string::npos);
        scheduler->update(0);
        EXPECT_FALSE(loadCalled);
    }
}

}  // namespace
}  // namespace kite
