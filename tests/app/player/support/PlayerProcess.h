#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace player {
namespace testing {

// One run of the built player: its exit status (-1 when it did not exit normally, as
// when a sanitizer or a signal ended it), what it wrote, and the largest resident size it
// reached, in bytes.
struct PlayerRun {
    int status = -1;
    std::string out;
    std::string err;
    uint64_t peakResidentBytes = 0;
};

std::string env(const char* name);
std::string slurp(const std::string& path);
std::string playerBinary();
std::string fixture(const std::string& name);

// Runs the player with the arguments (already quoted for the shell); `prefix` comes
// before the command, such as an environment assignment.
PlayerRun runPlayer(const std::string& arguments, const std::string& prefix = "");

}  // namespace testing
}  // namespace player
}  // namespace kite
