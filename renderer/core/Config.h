#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {
namespace renderer {

// The process-wide registry that gives every render stage name a bit of its own, so
// script can describe a set of stages as one mask. The renderers match stages by name.
class Config final {
public:
    static constexpr int32_t kMaxStages = 32;

    // A known name keeps its id. A 33rd name is refused with a log line: the ids are the
    // bits of a 32-bit integer.
    static void addStage(const std::string& name);
    // -1 for a name that is not registered.
    static int32_t getStageID(const std::string& name);
    // The OR of the registered names' ids; unknown names add nothing.
    static int32_t getStageIDs(const std::vector<std::string>& names);

private:
    static std::unordered_map<std::string, int32_t>& stages();
    static int32_t _stageCount;
};

}  // namespace renderer
}  // namespace kite
