/*
 * Gives each new stage name the next free bit, counted by _stageCount, and answers lookups from
 * one map created on first use.
 */
#include "renderer/core/Config.h"

#include "renderer/gfx/RendererLog.h"

namespace kite {
namespace renderer {

int32_t Config::_stageCount = 0;

std::unordered_map<std::string, int32_t>& Config::stages() {
    static std::unordered_map<std::string, int32_t> map = [] {
        std::unordered_map<std::string, int32_t> made;
        made.max_load_factor(1.0f);
        return made;
    }();
    return map;
}

void Config::addStage(const std::string& name) {
    if (stages().count(name) != 0) return;
    if (_stageCount >= kMaxStages) {
        rendererLog('W', 40, "Failed to add stage %s: all %d stage ids are taken.", name.c_str(), kMaxStages);
        return;
    }
    // The first three names get 1, 2 and 4. The shift is unsigned because the 32nd reaches bit 31,
    // which makes that id negative yet still different from -1.
    stages().emplace(name, static_cast<int32_t>(1u << _stageCount));
    ++_stageCount;
}

int32_t Config::getStageID(const std::string& name) {
    auto found = stages().find(name);
    return found == stages().end() ? -1 : found->second;
}

int32_t Config::getStageIDs(const std::vector<std::string>& names) {
    int32_t ids = 0;
    for (const std::string& name : names) {
        // getStageID is not used here because its -1 for an unknown name would set every bit of
        // the mask.
        auto found = stages().find(name);
        if (found != stages().end()) ids |= found->second;
    }
    return ids;
}

}  // namespace renderer
}  // namespace kite
