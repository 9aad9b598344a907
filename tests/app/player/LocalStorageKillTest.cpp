// What a game saved in its local storage is there at the next start, also when the
// player was killed right after saving.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScratchFolder.h"

namespace {

std::string env(const char* name) {
    // getenv gives null for an unset variable, and a std::string must not be built from null, so
    // that case becomes an empty string.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string player() { return env("KITE_BINARY_DIR") + "/bin/kite-player"; }
std::string fixture(const std::string& name) { return env("KITE_SOURCE_DIR") + "/tests/app/player/fixtures/" + name; }

// A file that cannot be opened reads as empty, which lets waitForLine poll before the child has
// created its output.
std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Starts the player with its standard output and error in `outPath`.
pid_t startPlayer(const std::vector<std::string>& arguments, const std::string& outPath) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both streams share one open file and thus one write position, so they append to each other's
    // text instead of overwriting it.
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    std::vector<std::string> all{player()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of the vector above, which must not change before
    // execv. The list has to end in a null pointer.
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves without running the exit handlers or flushing
    // the buffers copied from the test process, and 127 makes the run count as failed.
    _exit(127);
}

// The first match of `pattern` in the file, waited for with a generous deadline while
// the process runs.
std::string waitForLine(const std::string& path, const std::regex& pattern, pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch match;
        // The match refers into this string, so it needs a name that outlives the search; a
        // temporary would leave the match dangling.
        const std::string text = slurp(path);
        if (std::regex_search(text, match, pattern)) return match[0];
        if (kill(pid, 0) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

class LocalStorageKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = kite::testing::makeScratchFolder("kite-storage-kill");
        ASSERT_FALSE(scratch.empty());
        // The writer and the reader are separate processes that share only this folder, so a value
        // read back must have come through the disk.
        dataDir = scratch + "/data";
        std::filesystem::create_directories(dataDir);
    }
    void TearDown() override { std::filesystem::remove_all(scratch); }

    // What the reader game finds, after a run that ended by itself.
    std::string readBack() {
        const std::string out = scratch + "/reader.out";
        const pid_t pid = startPlayer({fixture("storage-reader"), "--frames", "1", "--fps", "0", "--data-dir", dataDir}, out);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(out);
        std::smatch match;
        const std::string text = slurp(out);
        // Without a line from the reader the whole output is returned, so the failed comparison
        // shows what the player printed instead.
        return std::regex_search(text, match, std::regex("JS: read [^\n]*")) ? match[0].str() : text;
    }

    std::string scratch;
    std::string dataDir;
};

TEST_F(LocalStorageKillTest, ValuesSavedBeforeAnOrdinaryExitAreReadAtTheNextStart) {
    const std::string out = scratch + "/writer.out";
    const pid_t pid = startPlayer({fixture("storage-writer"), "--frames", "2", "--fps", "0", "--data-dir", dataDir}, out);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(out);
    std::smatch match;
    const std::string text = slurp(out);
    ASSERT_TRUE(std::regex_search(text, match, std::regex("JS: stored [0-9]+"))) << text;
    const std::string stored = match[0];
    // If the writer printed "JS: stored 42", the reader must print "JS: read level 9 42". The
    // number ties the reading to this very run.
    EXPECT_EQ(readBack(), "JS: read level 9 " + stored.substr(std::string("JS: stored ").size()));
}

TEST_F(LocalStorageKillTest, ValuesSavedBeforeAKillAreReadAtTheNextStart) {
    const std::string out = scratch + "/writer.out";
    // No frame limit is given here, unlike in the ordinary exit, so the player is still running
    // when the signal comes.
    const pid_t pid = startPlayer({fixture("storage-writer"), "--data-dir", dataDir}, out);
    const std::string stored = waitForLine(out, std::regex("JS: stored [0-9]+"), pid);
    // SIGKILL cannot be caught, so nothing the player would do on its way out can save the value.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Checked only after the kill and the wait, so that a failure here leaves no child process
    // behind.
    ASSERT_FALSE(stored.empty()) << slurp(out);
    // Rules out a player that had already ended by itself, which would make this the ordinary exit
    // again.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(readBack(), "JS: read level 9 " + stored.substr(std::string("JS: stored ").size()));
}

}  // namespace
