// A memory error on another thread while the program ends gives a non-zero status and a
// report written to its end, on a thread of the runtime's or of a library's.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProbeRun {
    int status = -1;
    std::string output;
};

// The test has no threads of its own, so the shell may be forked.
ProbeRun runProbe(const std::string& thread) {
    const std::string command =
        std::string("ASAN_OPTIONS=detect_leaks=0 '") + KITE_SANITIZER_EXIT_PROBE + "' " + thread + " 2>&1";
    ProbeRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct ExitCase {
    const char* name;
    const char* thread;
};

class SanitizerExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(SanitizerExitTest, ReportOnAnotherThreadEndsNonZeroAndWhole) {
    const ProbeRun run = runProbe(GetParam().thread);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("SUMMARY: AddressSanitizer: heap-use-after-free"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Modes, SanitizerExitTest,
                         ::testing::Values(ExitCase{"RuntimeThread", "listed"}, ExitCase{"LibraryThread", "unlisted"}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
