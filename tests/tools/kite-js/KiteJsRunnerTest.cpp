/*
 * Runs the built kite-js as a separate process on small scripts and checks its exit status and
 * what it prints. Each test gets a scratch folder of its own; write() puts a script there and
 * returns the path, which run() passes on through the shell. The folder is removed when the test
 * ends.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "tests/support/ScratchFolder.h"

namespace {

using ::testing::HasSubstr;

struct RunResult {
    int status;
    std::string output;
};

class KiteJsRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = kite::testing::makeScratchFolder("kite-js-test");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before kite-js reads it.
        std::ofstream(path) << text;
        return path;
    }

    // Runs kite-js with the arguments; standard output and error together.
    RunResult run(const std::string& arguments) {
        const char* binaryDir = std::getenv("KITE_BINARY_DIR");
        // Both streams share one pipe, so the text can be searched as a single output.
        const std::string command = std::string(binaryDir != nullptr ? binaryDir : ".") + "/bin/kite-js " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
        const int status = pclose(pipe);
        // Gives -1 when the process was ended by a signal and did not exit.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    std::string dir;
};

TEST_F(KiteJsRunnerTest, RunsFilesInOrderInOneMachine) {
    const std::string first = write("first.js", "var order = ['first']; console.log(scriptEngineType, typeof window);");
    // Pushing to order works only if the first file's global variable is still there, which shows
    // that both files share one machine.
    const std::string second = write("second.js", "order.push('second'); log(order.join()); forceGC();");
    const RunResult result = run(first + " " + second);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("Initializing V8, version: "));
    // One unbroken piece of text, so it also checks the order and that nothing is printed in
    // between.
    EXPECT_THAT(result.output, HasSubstr("JS: V8 object\nJS: first,second\nGC begin ..."));
    EXPECT_THAT(result.output, HasSubstr("ScriptEngine::cleanup end ..."));
}

TEST_F(KiteJsRunnerTest, FailingFileStopsTheRunWithStatusOne) {
    const std::string bad = write("bad.js", "throw new Error('stop');");
    const std::string never = write("never.js", "log('never');");
    const RunResult result = run(bad + " " + never);
    EXPECT_EQ(result.status, 1);
    // The location is the script's path with line and column, here the throw at the very start.
    EXPECT_THAT(result.output, HasSubstr("ERROR: Uncaught Error: stop, location: " + bad + ":1:1"));
    EXPECT_THAT(result.output, ::testing::Not(HasSubstr("JS: never")));
}

TEST_F(KiteJsRunnerTest, MissingFileAndNoFilesAreFailures) {
    EXPECT_EQ(run(dir + "/absent.js").status, 1);
    const RunResult usage = run("");
    // Wrong usage has its own status, 2, apart from the 1 of a script that fails or is missing.
    EXPECT_EQ(usage.status, 2);
    EXPECT_THAT(usage.output, HasSubstr("usage: "));
}

}  // namespace

namespace {

TEST_F(KiteJsRunnerTest, StartsWithoutEngineWarnings) {
    const RunResult result = run(write("empty.js", "log('ran');"));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("Warning"), std::string::npos) << result.output;
}

}  // namespace
