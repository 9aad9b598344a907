#pragma once

#include <string>

namespace kite {
namespace testing {

// What a program of the build printed, each stream apart, and how it ended.
struct ToolRun {
    int status = -1;  // -1 when it could not be run or did not exit
    std::string out;
    std::string err;
};

// Runs bin/NAME of the build (KITE_BINARY_DIR) with the arguments as a shell reads them.
ToolRun runTool(const std::string& name, const std::string& arguments);

}  // namespace testing
}  // namespace kite
