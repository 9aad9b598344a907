// Every bound class and function script can see, found at run time and called the ways a
// careless game script could: on receivers without a native object, on wrappers whose
// native object is gone, after a restart, with arguments of every wrong kind; and the
// native-to-script map after thousands of objects made and dropped. The sweep itself is
// script (sweep.js); a crash or sanitizer report prints the seed and the call it was in.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define KITE_TORTURE_SANITIZED 1
#endif

#include "bindings/core/ClassBinding.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/AutoreleasePoolStack.h"
#include "host/urlsession/UrlSession.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/bindings/core/StartupFixture.h"
#include "tests/bindings/spine/SpineFixtures.h"
#include "tests/host/urlsession/support/SchedulerPump.h"

namespace {

namespace kb = kite::bindings;

constexpr uint32_t kDefaultSeed = 20261224;
const char* const kSeedVariable = "KITE_TORTURE_SEED";

uint32_t tortureSeed() {
    const char* text = getenv(kSeedVariable);
    return text != nullptr ? uint32_t(strtoul(text, nullptr, 10)) : kDefaultSeed;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
std::string sourceFile(const char* name) { return fileText(std::string(KITE_TORTURE_DIR) + "/" + name); }

// The engine's messages go to a buffer while the sweep runs, so script can read what each
// call printed; sanitizer reports, written to the descriptor itself, still reach the log,
// and a crash names the seed and the call it was in.
class StderrSink {
public:
    static StderrSink& instance() {
        static StderrSink sink;
        return sink;
    }
    void begin() {
        if (_original != nullptr) return;
        fflush(stderr);
        _original = stderr;
        cookie_io_functions_t functions{};
        functions.write = [](void* self, const char* data, size_t size) -> ssize_t {
            static_cast<StderrSink*>(self)->_buffer.append(data, size);
            return ssize_t(size);
        };
        stderr = fopencookie(this, "w", functions);
        setvbuf(stderr, nullptr, _IONBF, 0);
    }
    void end() {
        if (_original == nullptr) return;
        fclose(stderr);
        stderr = _original;
        _original = nullptr;
        _buffer.clear();
    }
    // What was written since the last call.
    std::string take() {
        std::string text;
        text.swap(_buffer);
        return text;
    }
    void note(const std::string& what) { snprintf(_note, sizeof(_note), "%s", what.c_str()); }

    // Async-signal-safe: writes only with write(2).
    void reportDeath() {
        char line[1200];
        const int length = snprintf(line, sizeof(line), "\n== binding torture died (seed %u, replay with %s=%u) in: %s\n",
                                    tortureSeed(), kSeedVariable, tortureSeed(), _note);
        if (length > 0 && write(STDERR_FILENO, line, size_t(length)) < 0) return;
    }

private:
    FILE* _original = nullptr;
    std::string _buffer;
    char _note[1000] = "start-up";
};

void reportDeath() { StderrSink::instance().reportDeath(); }

}  // namespace

#if defined(KITE_TORTURE_SANITIZED)
// Called by AddressSanitizer before each report.
extern "C" void __asan_on_error() { reportDeath(); }
#endif

namespace {

void installDeathReport() {
#if defined(KITE_TORTURE_SANITIZED)
    __sanitizer_set_death_callback(&reportDeath);
#else
    for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
        std::signal(signal, [](int s) {
            reportDeath();
            std::signal(s, SIG_DFL);
            std::raise(s);
        });
    }
#endif
}

// ---- what script calls of the suite --------------------------------------------------

struct Helpers {};
uint32_t seed() { return tortureSeed(); }
void note(const std::string& what) { StderrSink::instance().note(what); }
std::string errors() { return StderrSink::instance().take(); }
void collect() {
    for (int i = 0; i < 2; ++i) {
        se::ScriptEngine::getInstance()->garbageCollect();
        kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
uint32_t paired() { return uint32_t(se::NativePtrToSeObjectMap::size()); }

constexpr kb::SourceFile kTortureSource = kb::sourceFile("tests/bindings/torture/BindingTortureTest.cpp");

struct TortureModule {
    static constexpr const char* name = "torture";
    static constexpr const char* prefix = "js_torture_";
    static constexpr const kb::SourceFile* source = &kTortureSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Root;
};

constexpr auto kHelpers = kb::bindClass<TortureModule, Helpers>("T", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("seed", &seed), kb::staticFunction("note", &note),
          kb::staticFunction("errors", &errors), kb::staticFunction("collect", &collect),
          kb::staticFunction("paired", &paired));

// ---- the fixture ---------------------------------------------------------------------

class BindingTortureTest : public StartupFixture {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        kite::host::UrlSessionConfiguration::setMainScheduler(pump.scheduler());
        ASSERT_TRUE(kite::testing::headlessSurface().makeCurrent());
        installDeathReport();
        StartupFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        std::filesystem::current_path(root);
        kite::test::writeWav(root + "/tone.wav", 1, 8000, kite::test::toneSamples(8000, 1, 800, 440, 8000));
        loadSweep();
    }
    void TearDown() override {
        StderrSink::instance().end();
        std::filesystem::current_path(KITE_TORTURE_DIR);
        StartupFixture::TearDown();
        // A downloader the sweep made lets its session go once the main loop has seen the
        // cancelled transfers in.
        EXPECT_TRUE(pump.until([] { return kite::host::UrlSession::getLiveSessionCount() == 0; }));
        kite::host::UrlSessionConfiguration::setMainScheduler(nullptr);
    }

    // Files the script writes land in the scratch root; the names the engine had before
    // any module are what the sweep leaves out.
    void beforeModules() override {
        kite::FileUtils::getInstance()->setWritablePath(root + "/");
        run("var __tortureBuiltins = Object.getOwnPropertyNames(globalThis);");
        kb::registerModule<TortureModule, kHelpers>(global());
    }

    void loadSweep() {
        kite::FileUtils::getInstance()->purgeCachedEntries();
        const std::string spine = KITE_SPINE_FIXTURES "/", bones = KITE_DRAGONBONES_FIXTURES "/";
        kite::testing::setGlobalString("SHOWCASE_JSON", fileText(spine + "showcase.json"));
        kite::testing::setGlobalString("SHOWCASE_ATLAS", fileText(spine + "showcase.atlas"));
        kite::testing::setGlobalString("DRAGONBONES_SKE", fileText(bones + "bounding_box_tester_ske.json"));
        kite::testing::setGlobalString("DRAGONBONES_TEX", fileText(bones + "bounding_box_tester_tex.json"));
        const std::string code = sourceFile("sweep.js") + sourceFile("owners.js");
        ASSERT_TRUE(run(code)) << "sweep.js did not load";
        StderrSink::instance().begin();
        printf("binding torture seed %u (%s replays another)\n", tortureSeed(), kSeedVariable);
    }

    kite::testing::SchedulerPump pump;

    // The script's result as text; a failure names the seed that replays it.
    std::string sweepScript(const std::string& code) {
        se::Value out;
        const bool ran = run(code, &out);
        const std::string written = StderrSink::instance().take();
        EXPECT_TRUE(ran) << "seed " << tortureSeed() << ": " << code << "\n" << written;
        return ran ? out.toStringForce() : "<exception>";
    }
};

// The paired script objects by class, for a map that did not come back to its size.
std::string pairedByClass() {
    std::map<std::string, int> counts;
    for (const auto& entry : se::NativePtrToSeObjectMap::instance()) {
        se::Class* cls = entry.second->getClass();
        ++counts[cls != nullptr ? cls->getName() : "<no class>"];
    }
    std::string text;
    for (const auto& count : counts) text += count.first + ": " + std::to_string(count.second) + "\n";
    return text;
}

std::set<std::string> linesOf(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') lines.insert(line);
    }
    return lines;
}

// A class or member added to the engine fails here until surface.txt names it, so the
// sweep never silently misses it (KITE_TORTURE_WRITE_SURFACE=1 rewrites the list).
TEST_F(BindingTortureTest, TheSurfaceIsTheCommittedList) {
    const std::string found = sweepScript("Torture.listing()");
    const std::string path = std::string(KITE_TORTURE_DIR) + "/surface.txt";
    if (getenv("KITE_TORTURE_WRITE_SURFACE") != nullptr) {
        std::ofstream(path) << "# Every class and member the binding torture sweep knows, as the engine registers them.\n"
                            << found << "\n";
    }
    const std::set<std::string> known = linesOf(sourceFile("surface.txt"));
    const std::set<std::string> runtime = linesOf(found);
    std::string added, gone;
    for (const std::string& line : runtime) {
        if (known.count(line) == 0) added += "  " + line + "\n";
    }
    for (const std::string& line : known) {
        if (runtime.count(line) == 0) gone += "  " + line + "\n";
    }
    EXPECT_EQ(added, "") << "registered but not in tests/bindings/torture/surface.txt";
    EXPECT_EQ(gone, "") << "in tests/bindings/torture/surface.txt but no longer registered";
    EXPECT_GT(runtime.size(), 1000u);
    EXPECT_EQ(sweepScript("Torture.staleNames().join()"), "") << "names in sweep.js's lists that nothing registers";
}

// The classes are cut in shards by their place in the walk, so ctest runs them side by side.
constexpr int kShards = 4;

class BindingTortureSweep : public BindingTortureTest, public ::testing::WithParamInterface<int> {};

TEST_P(BindingTortureSweep, EveryMemberOnEveryReceiverWithEveryWrongArgument) {
    sweepScript("Owners.fillPool();");
    const std::string accepted =
        sweepScript("var l = Torture.sweep(" + std::to_string(GetParam()) + ", " + std::to_string(kShards) +
                    "); l.accepted.join('\\n')");
    EXPECT_EQ(accepted, "") << "receivers without a native object of the class were accepted (seed " << tortureSeed()
                            << ")";
    const int calls = std::stoi(sweepScript("Torture.log.calls"));
    printf("shard %d: %d calls\n", GetParam(), calls);
    EXPECT_GT(calls, 1000);
}

INSTANTIATE_TEST_SUITE_P(Shards, BindingTortureSweep, ::testing::Range(0, kShards));

// Wrappers whose native object went away with its owner, or with the script's last
// reference and a collection: every member is called on them.
TEST_F(BindingTortureTest, WrappersOfReleasedNativesAreSafe) {
    sweepScript("Owners.releasedByOwner();");
    sweepScript("Owners.releasedByCollection();");
    const int calls = std::stoi(sweepScript("Torture.log.calls"));
    printf("%d calls on released wrappers\n", calls);
    EXPECT_GT(calls, 1000);
}

// What script held before a restart is gone with its engine; the singletons and statics
// give new objects that work in the new engine.
TEST_F(BindingTortureTest, TheSurfaceAfterARestart) {
    sweepScript("Owners.fillPool(); Owners.keepSingletons();");
    StderrSink::instance().end();
    restartEngine();
    ASSERT_FALSE(HasFatalFailure());
    loadSweep();
    sweepScript("Owners.fillPool(); Owners.keepSingletons(); Owners.callSingletons();");
}

// Thousands of skeletons, armatures, nodes and sounds made and dropped: the map of native
// objects to script objects is back at its size, and no object answers as another class.
TEST_F(BindingTortureTest, MakeAndDropLeavesTheMapAsItWas) {
    // One round first: the shared data (skeleton data, bone and slot data) is paired once
    // and stays with the data.
    sweepScript("Owners.makeAndDrop(1);");
    collect();
    const size_t atStart = se::NativePtrToSeObjectMap::size();
    for (int round = 0; round < 40; ++round) {
        sweepScript("Owners.makeAndDrop(50);");
        collect();
    }
    EXPECT_EQ(sweepScript("Owners.stale.join('\\n')"), "") << "seed " << tortureSeed();
    collect();
    EXPECT_EQ(se::NativePtrToSeObjectMap::size(), atStart) << pairedByClass();
}

}  // namespace
