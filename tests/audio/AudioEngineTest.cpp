// The audio facade over the OpenAL engine, on OpenAL Soft's null device (real-time
// paced, no sound card): the limits, the states of an id, the application's background
// and foreground, the end of the engine, and the session handler's context moves.
#include "audio/AudioEngine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/AudioEngineImpl.h"
#include "audio/AudioEngineSessionHandler.h"
#include "foundation/Scheduler.h"
#include "foundation/files/FileUtils.h"
#include "host/app/AudioSession.h"
#include "host/app/HostApplication.h"
#include "platform/Application.h"
#include "platform/EventDispatcher.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/foundation/files/TestFiles.h"

namespace kite {
namespace {

// Accepts the launch and does nothing else, since launch needs a delegate.
class QuietDelegate : public host::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(host::HostApplication&, const host::RuntimeValue&) override {
        return true;
    }
};

// One application for the process (its scheduler carries the engine's update and posted
// functions), launched so that it is active. Never destroyed: the GL driver stays loaded
// for the leak checker of sanitizer builds.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The 0 keeps a value that is already set in the environment, so a developer can choose
        // another driver. It has to run before OpenAL is first used, as the library reads the
        // variable when it loads its drivers.
        setenv("ALSOFT_DRIVERS", "null", 0);
        static Application* application = new Application("audio engine tests", 16, 16);
        (void)application;
        // Static, so the delegate outlives this method along with the application that was
        // launched with it.
        static QuietDelegate delegate;
        host::HostApplication::getShared().launch(delegate);
    }
};

// Registered during static initialisation, so googletest runs SetUp before the first test.
// googletest takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment());

using Clock = std::chrono::steady_clock;

// Gives each test a fresh directory as the resource root, so files are played by bare names such
// as "long.wav". Engine settings are static and outlive a test, so TearDown puts them back.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils* files = FileUtils::getInstance();
        files->setDefaultResourceRootPath(dir.path());
        files->setSearchPaths({});
        // Successive tests use the same names in different directories, so cached entries must not
        // carry over.
        files->purgeCachedEntries();
        // At 8000 Hz this makes 16000 frames for long.wav and 800 for short.wav.
        writeTone("long.wav", 8000, 2.0);
        writeTone("short.wav", 8000, 0.1);
    }
    void TearDown() override {
        AudioEngine::end();
        AudioEngine::setEnabled(true);
        AudioEngine::setMaxAudioInstance(24);
        AudioEngine::setProfileFreedListener(nullptr);
        // Gives functions that are still posted to the scheduler a turn before the next test
        // begins.
        pump();
    }

    void writeTone(const std::string& name, uint32_t rate, double seconds) {
        test::writeWav(dir / name, 1, rate, test::toneSamples(rate, 1, static_cast<uint32_t>(rate * seconds), 440, 8000));
    }

    // The 0.016 s is the time reported to the scheduler; nothing sleeps here.
    static void pump() { Application::getScheduler()->update(0.016f); }

    // Runs the main thread's scheduler until the condition holds; false after a deadline
    // generous enough for sanitizer builds on a loaded machine.
    static bool pumpUntil(const std::function<bool()>& condition, std::chrono::seconds deadline = std::chrono::seconds(30)) {
        const auto end = Clock::now() + deadline;
        // The condition is tested before the first pump, so one that already holds returns at once
        // without moving the scheduler.
        while (!condition()) {
            if (Clock::now() > end) return false;
            pump();
            // The null device plays in real time, so the loop has to let real time pass. A round
            // reports 16 ms to the scheduler but sleeps about 2 ms, so scheduler time can run up
            // to eight times faster than the clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Waits for the state and does not merely ask for it. The tests below use 0 for initialising,
    // 1 for playing, 2 for paused and -1 for an id that is gone.
    static bool isPlaying(int id) {
        return pumpUntil([id] { return AudioEngine::getState(id) == 1; });
    }

    // Sources of the engine's context in the given state.
    static int sourcesIn(ALint wanted) {
        int count = 0;
        // OpenAL has no call that lists sources, so the names 1 to 199 are probed; a source with a
        // higher name would be missed. The calls act on the current context, so one must be
        // attached.
        for (ALuint source = 1; source < 200; ++source) {
            if (!alIsSource(source)) continue;
            ALint state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            count += state == wanted;
        }
        return count;
    }

    // googletest allows one stdout capture at a time, so calls must not be nested. A failed EXPECT
    // inside the action prints to stdout as well and ends up in the returned text.
    static std::string stdoutOf(const std::function<void()>& action) {
        ::testing::internal::CaptureStdout();
        action();
        return ::testing::internal::GetCapturedStdout();
    }

    test::TempDirectory dir;
};

TEST_F(AudioEngineTest, LimitsOfTheEngineAndItsProfiles) {
    // A refused value must leave the limit as it was, which the check for 24 confirms.
    EXPECT_FALSE(AudioEngine::setMaxAudioInstance(25));
    EXPECT_FALSE(AudioEngine::setMaxAudioInstance(0));
    EXPECT_EQ(AudioEngine::getMaxAudioInstance(), 24);
    EXPECT_TRUE(AudioEngine::setMaxAudioInstance(1));
    EXPECT_TRUE(AudioEngine::setMaxAudioInstance(24));

    std::vector<int> ids;
    // The sounds loop, so none of them ends and frees a place while the limit is being tested.
    for (int i = 0; i < 24; ++i) ids.push_back(AudioEngine::play2d("long.wav", true));
    EXPECT_EQ(ids.back(), 23);
    const std::string refused = stdoutOf([] { EXPECT_EQ(AudioEngine::play2d("long.wav", true), -1); });
    EXPECT_EQ(refused, "Fail to play long.wav cause by limited max instance of AudioEngine\n");
    AudioEngine::stop(ids.front());
    // The refused call used up no number: ids 0 to 23 were given out, and the next successful
    // start gets 24.
    EXPECT_EQ(AudioEngine::play2d("long.wav", true), 24) << "ids are never reused";
}

// The limit of a profile counts its live ids: with two playing the third start is refused, and
// stopping one makes room again. The refusal takes no id, so the three successful starts get 0, 1
// and 2.
TEST_F(AudioEngineTest, ProfileWithAnInstanceLimit) {
    AudioProfile profile;
    profile.name = "ui";
    profile.maxInstances = 2;
    const int first = AudioEngine::play2d("long.wav", true, 1.0f, &profile);
    const int second = AudioEngine::play2d("long.wav", true, 1.0f, &profile);
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(AudioEngine::play2d("long.wav", true, 1.0f, &profile), -1); }),
              "Fail to play long.wav cause by limited max instance of AudioProfile\n");
    AudioEngine::stop(second);
    const int third = AudioEngine::play2d("long.wav", true, 1.0f, &profile);
    EXPECT_EQ(std::vector<int>({first, second, third}), std::vector<int>({0, 1, 2}));
    AudioProfile* kept = AudioEngine::getProfile("ui");
    ASSERT_NE(kept, nullptr);
    // Looking up by name and by id must give the same object, also for the id that was started
    // first.
    EXPECT_EQ(kept, AudioEngine::getProfile(third));
    EXPECT_EQ(kept->maxInstances, 2u);
    EXPECT_EQ(AudioEngine::getProfile(first), kept);
}

TEST_F(AudioEngineTest, ProfileWithAMinimumDelay) {
    AudioProfile* defaults = AudioEngine::getDefaultProfile();
    EXPECT_EQ(defaults, AudioEngine::getDefaultProfile());
    // Changing the profile through the returned pointer takes effect on the next start. The second
    // play2d follows at once, well inside the 0.5 s, and is refused.
    defaults->minDelay = 0.5;
    EXPECT_EQ(AudioEngine::play2d("long.wav"), 0) << "the first start is never delayed";
    EXPECT_EQ(stdoutOf([] { EXPECT_EQ(AudioEngine::play2d("long.wav"), -1); }),
              "Fail to play long.wav cause by limited minimum delay\n");
    // An id started without a profile belongs to the default one.
    EXPECT_EQ(AudioEngine::getProfile(0), defaults);
}

TEST_F(AudioEngineTest, MissingFilesAndDisabledAudio) {
    std::vector<bool> answers;
    const auto record = [&answers](bool ready) { answers.push_back(ready); };
    // A missing file gives -1 without a line containing "Fail", unlike the refusals caused by
    // limits.
    EXPECT_EQ(stdoutOf([&] {
                  EXPECT_EQ(AudioEngine::play2d("absent.wav"), -1);
                  AudioEngine::preload("absent.wav", record);
              }).find("Fail"),
              std::string::npos);
    EXPECT_EQ(answers, std::vector<bool>({false})) << "called back at once";
    AudioEngine::setEnabled(false);
    AudioEngine::preload("long.wav", record);
    // With audio disabled the callback also gets false at once, although this file exists.
    EXPECT_EQ(answers, std::vector<bool>({false, false}));
    EXPECT_EQ(AudioEngine::play2d("long.wav"), -1);
    AudioEngine::setEnabled(true);
    AudioEngine::preload("long.wav", record);
    // A real load answers later, through the scheduler. Waiting here also keeps `answers` alive
    // until the callback, which holds it by reference, has run.
    ASSERT_TRUE(pumpUntil([&answers] { return answers.size() == 3; }));
    EXPECT_TRUE(answers.back());
}

TEST_F(AudioEngineTest, StatesOfAnId) {
    const int id = AudioEngine::play2d("long.wav", false, 2.0f);
    // No pump runs between play2d and isPlaying, so these checks see the id while it is still
    // initialising. The volume of 2.0 passed above already reads back as 1.0, since volumes are
    // clamped to the range 0 to 1.
    EXPECT_EQ(AudioEngine::getState(id), 0);
    EXPECT_EQ(AudioEngine::getVolume(id), 1.0f);
    EXPECT_EQ(AudioEngine::getDuration(id), -1.0f) << "initialising";
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), 0) << "pause while initialising does nothing";
    ASSERT_TRUE(isPlaying(id));
    // The duration is known once the file is loaded: 16000 frames at 8000 Hz are 2 seconds.
    EXPECT_FLOAT_EQ(AudioEngine::getDuration(id), 2.0f);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), 2);
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), 1);
    AudioEngine::setVolume(id, -1.0f);
    EXPECT_EQ(AudioEngine::getVolume(id), 0.0f);
    AudioEngine::stop(id);
    EXPECT_EQ(AudioEngine::getState(id), -1);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    // Asking about an id that is gone gives 0 and a printed line, where getState answers -1.
    EXPECT_EQ(stdoutOf([id] { EXPECT_EQ(AudioEngine::getVolume(id), 0.0f); }),
              "AudioEngine::getVolume-->The audio instance 0 is non-existent\n");
}

TEST_F(AudioEngineTest, FinishCallbackComesOnceAfterTheIdIsGone) {
    const int id = AudioEngine::play2d("short.wav");
    std::vector<std::string> calls;
    // The callback is set before the first pump, so the sound cannot have been reported as
    // finished yet. It records the state during the call, which must already be -1, and the path
    // as it was given to play2d.
    AudioEngine::setFinishCallback(id, [&calls](int finished, const std::string& path) {
        calls.push_back(std::to_string(finished) + " " + path + " state " + std::to_string(AudioEngine::getState(finished)));
    });
    ASSERT_TRUE(pumpUntil([&calls] { return !calls.empty(); }));
    // Ten more updates, 0.16 s of scheduler time, would bring out a second call.
    for (int i = 0; i < 10; ++i) pump();
    EXPECT_EQ(calls, std::vector<std::string>({"0 short.wav state -1"}));
}

// Compares two views of the same sounds: the engine's record from getState and the real source
// from OpenAL. Going to the background pauses the source but leaves the record at playing, and
// that difference tells which ids to resume.
TEST_F(AudioEngineTest, BackgroundPausesOnlyPlayingIdsAndForegroundResumesThose) {
    const int playing = AudioEngine::play2d("long.wav", true);
    const int pausedByScript = AudioEngine::play2d("long.wav", true);
    ASSERT_TRUE(isPlaying(playing));
    ASSERT_TRUE(isPlaying(pausedByScript));
    AudioEngine::pause(pausedByScript);
    // One source is paused by the explicit pause. The background event adds the other, giving 2,
    // and the foreground event must bring the count back to 1.
    EXPECT_EQ(sourcesIn(AL_PAUSED), 1);
    EventDispatcher::dispatchOnPauseEvent();
    EXPECT_EQ(sourcesIn(AL_PAUSED), 2);
    EXPECT_EQ(AudioEngine::getState(playing), 1) << "the record keeps playing";
    EventDispatcher::dispatchOnResumeEvent();
    EXPECT_EQ(sourcesIn(AL_PAUSED), 1);
    EXPECT_EQ(sourcesIn(AL_PLAYING), 1);
    EXPECT_EQ(AudioEngine::getState(pausedByScript), 2);
}

// The next engine counts ids from 0 again: a foreground after `end` must not resume the
// new id that happens to share a number with one the old engine paused.
TEST_F(AudioEngineTest, ForegroundAfterEndResumesNothingOfTheNextEngine) {
    ASSERT_TRUE(isPlaying(AudioEngine::play2d("long.wav", true)));
    EventDispatcher::dispatchOnPauseEvent();
    AudioEngine::end();
    const int again = AudioEngine::play2d("long.wav", true);
    ASSERT_EQ(again, 0);
    ASSERT_TRUE(isPlaying(again));
    // The new id is paused by hand so that a wrong resume would show: its source would leave
    // AL_PAUSED and the count below would drop to 0.
    AudioEngine::pause(again);
    EventDispatcher::dispatchOnResumeEvent();
    EXPECT_EQ(sourcesIn(AL_PAUSED), 1);
    EXPECT_EQ(AudioEngine::getState(again), 2);
}

TEST_F(AudioEngineTest, AFinishedSoundFreesItsPlaceAtTheNextUpdate) {
    // 23 looping sounds and one short one fill all 24 places. The place of the short one is held
    // until an update notices its end, so the start tried before any pump is refused.
    for (int i = 0; i < 23; ++i) AudioEngine::play2d("long.wav", true);
    const int ending = AudioEngine::play2d("short.wav");
    ASSERT_EQ(ending, 23);
    // The printed refusal is captured and dropped, as just the return value matters here.
    stdoutOf([] { EXPECT_EQ(AudioEngine::play2d("long.wav", true), -1); });
    ASSERT_TRUE(pumpUntil([] { return AudioEngine::getPlayingAudioCount() == 23; }));
    EXPECT_EQ(AudioEngine::play2d("long.wav", true), 24);
}

TEST_F(AudioEngineTest, EndThenPlayStartsAFreshEngine) {
    AudioProfile* freed = nullptr;
    AudioEngine::setProfileFreedListener([&freed](AudioProfile* profile) { freed = profile; });
    AudioProfile* defaults = AudioEngine::getDefaultProfile();
    const int id = AudioEngine::play2d("long.wav", true);
    ASSERT_TRUE(isPlaying(id));
    // Moves the old engine's counter past 0, so that the 0 after the restart shows a new count.
    EXPECT_EQ(AudioEngine::play2d("long.wav", true), 1);
    AudioEngine::end();
    // The pointers are compared but not followed, since the profile has been freed by now.
    EXPECT_EQ(freed, defaults) << "told before the default profile is freed";
    EXPECT_EQ(AudioEngine::getState(id), -1);
    const int again = AudioEngine::play2d("long.wav", true);
    EXPECT_EQ(again, 0) << "a new engine counts from 0";
    EXPECT_TRUE(isPlaying(again));
}

TEST_F(AudioEngineTest, DurationFromFileStartsLoading) {
    // No sound has been played yet, so the engine must be started explicitly before it can load a
    // file.
    ASSERT_TRUE(AudioEngine::lazyInit());
    EXPECT_EQ(AudioEngine::getDurationFromFile("long.wav"), -1.0f);
    // The first question returned -1 and began the load; asking again gives the length once it is
    // known. The exact comparison works because 16000 / 8000 is exactly 2.0.
    EXPECT_TRUE(pumpUntil([] { return AudioEngine::getDurationFromFile("long.wav") == 2.0f; }));
}

TEST_F(AudioEngineTest, UncacheEndsTheIdsOfItsFile) {
    const int id = AudioEngine::play2d("long.wav", true);
    const int other = AudioEngine::play2d("short.wav", true);
    ASSERT_TRUE(isPlaying(id));
    AudioEngine::uncache("long.wav");
    EXPECT_EQ(AudioEngine::getState(id), -1);
    // The other sound may still be loading or already playing; what matters is that it was not
    // ended.
    EXPECT_NE(AudioEngine::getState(other), -1);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
    // The file can be played again after uncache, under the next unused id.
    EXPECT_EQ(AudioEngine::play2d("long.wav", true), 2);
}

// A stream whose source ran dry (stopped while its file has frames left) is restarted by
// its feeder; the update must not take that stop for the end of the sound.
TEST_F(AudioEngineTest, AStreamThatRanDryIsNotFinished) {
    // 576000 frames, or 1152000 bytes of 16-bit samples against 32000 for long.wav, so that the
    // engine streams the file.
    writeTone("stream.wav", 192000, 3.0);
    bool finished = false;
    const int id = AudioEngine::play2d("stream.wav");
    AudioEngine::setFinishCallback(id, [&finished](int, const std::string&) { finished = true; });
    ASSERT_TRUE(isPlaying(id));
    ASSERT_EQ(sourcesIn(AL_PLAYING), 1);
    // The engine does not tell which source belongs to an id, so whatever is playing gets stopped;
    // the check above makes sure that this is one source. For names that are no source the state
    // stays 0, which is not AL_PLAYING.
    for (ALuint source = 1; source < 200; ++source) {
        ALint state = 0;
        if (alIsSource(source)) alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) alSourceStop(source);
    }
    // One and a half intervals in a single step make the engine's periodic update due at once,
    // right after the stop.
    Application::getScheduler()->update(AudioEngineImpl::UPDATE_INTERVAL * 1.5f);
    EXPECT_EQ(AudioEngine::getState(id), 1);
    EXPECT_FALSE(finished);
    // Ends the id while `finished`, which the callback holds by reference, is still in scope.
    AudioEngine::stop(id);
}

// Starts the engine with the application active and remembers its context, because the handler
// detaches it during an interruption and the tests must recognise the same one afterwards.
class SessionHandlerTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        // The flags are static and would otherwise carry an interruption from one test into the
        // next.
        AudioEngineSessionHandler::resetFlags();
        ASSERT_TRUE(AudioEngine::lazyInit());
        context = alcGetCurrentContext();
        ASSERT_NE(context, nullptr);
        ASSERT_EQ(host::HostApplication::getShared().getState(), host::HostApplication::State::Active);
    }
    void TearDown() override {
        // Tests may leave the application inactive or the context detached. Both are put right
        // before the base class ends the engine, since OpenAL calls act on the current context.
        if (host::HostApplication::getShared().getState() != host::HostApplication::State::Active) {
            host::HostApplication::getShared().becomeActive();
        }
        alcMakeContextCurrent(context);
        AudioEngineTest::TearDown();
    }
    static void post(host::AudioSession::InterruptionType type) { host::AudioSession::getShared().postInterruption(type); }

    ALCcontext* context = nullptr;
};

// Follows an interruption that begins while the application is active and ends while it is
// inactive. The first notice sets a flag that resigning acts on, and the last sets one that
// becoming active acts on.
TEST_F(SessionHandlerTest, InterruptionAcrossAnActivationChange) {
    EXPECT_EQ(host::AudioSession::getShared().getCategory(), host::AudioSession::kCategoryAmbient);
    host::HostApplication& application = host::HostApplication::getShared();
    EXPECT_EQ(stdoutOf([] { post(host::AudioSession::InterruptionType::Began); }),
              "D/AudioEngine-inl (138): AVAudioSessionInterruptionTypeBegan, application == UIApplicationStateActive, "
              "pauseOnResignActive = true\n");
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(stdoutOf([&application] { application.resignActive(); }),
              "D/AudioEngine-inl (160): UIApplicationWillResignActiveNotification\n"
              "D/AudioEngine-inl (164): UIApplicationWillResignActiveNotification, alcMakeContextCurrent(nullptr)\n");
    EXPECT_EQ(stdoutOf([] { post(host::AudioSession::InterruptionType::Ended); }),
              "D/AudioEngine-inl (153): AVAudioSessionInterruptionTypeEnded, application != UIApplicationStateActive, "
              "resumeOnBecomingActive = true\n");
    EXPECT_EQ(alcGetCurrentContext(), context) << "re-attached at once";
    // The context was already re-attached, so the test detaches it again and turns the session
    // off. The checks below then prove that becoming active restores both by itself.
    alcMakeContextCurrent(nullptr);
    host::AudioSession::getShared().setActive(false);
    EXPECT_EQ(stdoutOf([&application] { application.becomeActive(); }),
              "D/AudioEngine-inl (170): UIApplicationDidBecomeActiveNotification\n"
              "D/AudioEngine-inl (174): UIApplicationDidBecomeActiveNotification, alcMakeContextCurrent(s_ALContext)\n");
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(host::AudioSession::getShared().isActive());
}

// No Ended notice arrives before the application becomes active, so the context must stay
// detached; TearDown attaches it again.
TEST_F(SessionHandlerTest, BecomingActiveWhileStillInterrupted) {
    host::HostApplication& application = host::HostApplication::getShared();
    stdoutOf([] { post(host::AudioSession::InterruptionType::Began); });
    application.resignActive();
    EXPECT_EQ(stdoutOf([&application] { application.becomeActive(); }),
              "D/AudioEngine-inl (170): UIApplicationDidBecomeActiveNotification\n"
              "D/AudioEngine-inl (186): Audio session is still interrupted, pause director!\n");
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

TEST_F(SessionHandlerTest, EndStopsObserving) {
    AudioEngine::end();
    EXPECT_EQ(host::AudioSession::getShared().getInterruptionObserverCount(), 0u);
    // With the observers gone, resigning prints nothing, where the handler would print its
    // notification line.
    EXPECT_EQ(stdoutOf([] { host::HostApplication::getShared().resignActive(); }), "");
}

}  // namespace
}  // namespace kite
