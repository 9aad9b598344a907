#pragma once

// The engine the torture sweeps run in: every binding module, the sweep's script loaded
// (the surface walk and the sweeps of each file), the engine's messages kept for script to
// read, and a crash or sanitizer report that names the seed and the call it was in.

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/urlsession/UrlSession.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/bindings/spine/SpineFixtures.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/bindings/core/StartupFixture.h"
#include "tests/host/urlsession/support/SchedulerPump.h"

namespace kite {
namespace torture {

inline constexpr const char* kSeedVariable = "KITE_TORTURE_SEED";
// The seed of every random choice the sweeps make (KITE_TORTURE_SEED replays another).
uint32_t tortureSeed();
std::string fileText(const std::string& path);
// A file of the suite's own folder.
std::string sourceFile(const char* name);
void installDeathReport();
// The native helpers script reaches as `torture.T`.
void registerHelpers(se::Object* global);
// While capturing, what the engine writes to standard error is kept for takeErrors().
void beginErrorCapture();
void endErrorCapture();
std::string takeErrors();
// Two collections, each followed by the release of what the autorelease pool holds.
void collect();

}  // namespace torture
}  // namespace kite

class BindingTortureTest : public StartupFixture {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        kite::host::UrlSessionConfiguration::setMainScheduler(pump.scheduler());
        ASSERT_TRUE(kite::testing::headlessSurface().makeCurrent());
        kite::torture::installDeathReport();
        StartupFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        std::filesystem::current_path(root);
        kite::test::writeWav(root + "/tone.wav", 1, 8000, kite::test::toneSamples(8000, 1, 800, 440, 8000));
        loadSweep();
    }
    void TearDown() override {
        kite::torture::endErrorCapture();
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
        kite::torture::registerHelpers(global());
    }

    void loadSweep() {
        using kite::torture::fileText;
        using kite::torture::sourceFile;
        kite::FileUtils::getInstance()->purgeCachedEntries();
        const std::string spine = KITE_SPINE_FIXTURES "/", bones = KITE_DRAGONBONES_FIXTURES "/";
        kite::testing::setGlobalString("SHOWCASE_JSON", fileText(spine + "showcase.json"));
        kite::testing::setGlobalString("SHOWCASE_ATLAS", fileText(spine + "showcase.atlas"));
        kite::testing::setGlobalString("DRAGONBONES_SKE", fileText(bones + "bounding_box_tester_ske.json"));
        kite::testing::setGlobalString("DRAGONBONES_TEX", fileText(bones + "bounding_box_tester_tex.json"));
        kite::testing::setGlobalString("KITE_SKE", fileText(KITE_SAMPLE_DRAGONBONES "/kite_ske.json"));
        kite::testing::setGlobalString("KITE_TEX", fileText(KITE_SAMPLE_DRAGONBONES "/kite_tex.json"));
        const std::string code = sourceFile("sweep.js") + sourceFile("owners.js") + sourceFile("shapes.js") +
                                 sourceFile("teardown.js");
        ASSERT_TRUE(run(code)) << "the sweep's script did not load";
        kite::torture::beginErrorCapture();
        printf("binding torture seed %u (%s replays another)\n", kite::torture::tortureSeed(),
               kite::torture::kSeedVariable);
    }

    kite::testing::SchedulerPump pump;

    // One shard of the argument sweep, with the script values `values` names instead of
    // the usual wrong kinds when it is not empty: no receiver without a native object of
    // the class was accepted, and the shard made its calls.
    void expectSweptShard(int shard, int shards, const std::string& values, const char* label) {
        sweepScript("Owners.fillPool();");
        const std::string accepted =
            sweepScript("var l = Torture.sweep(" + std::to_string(shard) + ", " + std::to_string(shards) +
                        (values.empty() ? "" : ", " + values) + "); l.accepted.join('\\n')");
        EXPECT_EQ(accepted, "") << "receivers without a native object of the class were accepted (seed "
                                << kite::torture::tortureSeed() << ")";
        const int calls = std::stoi(sweepScript("Torture.log.calls"));
        printf("%s %d: %d calls\n", label, shard, calls);
        EXPECT_GT(calls, 1000);
    }

    // The script's result as text; a failure names the seed that replays it.
    std::string sweepScript(const std::string& code) {
        se::Value out;
        const bool ran = run(code, &out);
        const std::string written = kite::torture::takeErrors();
        EXPECT_TRUE(ran) << "seed " << kite::torture::tortureSeed() << ": " << code << "\n" << written;
        return ran ? out.toStringForce() : "<exception>";
    }
};
