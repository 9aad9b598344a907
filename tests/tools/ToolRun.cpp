/*
 * Runs a built tool through the shell and returns its exit status and its two output streams,
 * reading one from a pipe and the other from a temporary file.
 */
#include "tests/tools/ToolRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kite {
namespace testing {

namespace {

std::string readAndRemove(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return text;
}

}  // namespace

ToolRun runTool(const std::string& name, const std::string& arguments) {
    const char* binaryDir = std::getenv("KITE_BINARY_DIR");
    const char* scratch = std::getenv("TMPDIR");
    // The process id keeps test programs running side by side apart; calls within one process
    // share the name and must not overlap.
    const std::string errorFile =
        std::string(scratch != nullptr ? scratch : "/tmp") + "/kite-tool-run-" + std::to_string(getpid()) + ".err";
    const std::string command = std::string(binaryDir != nullptr ? binaryDir : ".") + "/bin/" + name + " " +
                                arguments + " 2>'" + errorFile + "'";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) run.out.append(buffer, n);
    // Waits for the command to end, so the error file is complete before it is read.
    const int status = pclose(pipe);
    // A command ended by a signal has no exit status and gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readAndRemove(errorFile);
    return run;
}

}  // namespace testing
}  // namespace kite
