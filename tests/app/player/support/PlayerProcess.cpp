/*
 * Runs the built player through a shell and gathers its exit status, output and peak memory for
 * the tests. runPlayer() sends both output streams to files in a new scratch folder, waits for the
 * child, then reads the files back with slurp() and removes them. The paths of the binary and
 * fixtures come from environment variables, which must be set before the tests start.
 */
#include "tests/app/player/support/PlayerProcess.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchFolder.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kite {
namespace player {
namespace testing {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string playerBinary() { return env("KITE_BINARY_DIR") + "/bin/kite-player"; }

std::string fixture(const std::string& name) { return env("KITE_SOURCE_DIR") + "/tests/app/player/fixtures/" + name; }

PlayerRun runPlayer(const std::string& arguments, const std::string& prefix) {
    const std::string dir = kite::testing::makeScratchFolder("kite-player-run");
    const std::string command =
        prefix + "'" + playerBinary() + "' " + arguments + " > '" + dir + "/out' 2> '" + dir + "/err' < /dev/null";
    PlayerRun result;
    // Waited for with its own resource use, so each run's peak memory is its own.
    const pid_t shell = kite::testing::spawnChild({"/bin/sh", "-c", command});
    int status = -1;
    rusage usage{};
    pid_t waited = -1;
    // A signal can interrupt the wait, so EINTR repeats it. When no child started, the loop is
    // skipped and the status stays -1.
    while (shell > 0 && (waited = wait4(shell, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    if (shell > 0 && waited == shell) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Linux counts ru_maxrss in kibibytes: 2048 becomes 2097152 bytes.
        result.peakResidentBytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    }
    result.out = slurp(dir + "/out");
    result.err = slurp(dir + "/err");
    std::remove((dir + "/out").c_str());
    std::remove((dir + "/err").c_str());
    rmdir(dir.c_str());
    return result;
}

}  // namespace testing
}  // namespace player
}  // namespace kite
