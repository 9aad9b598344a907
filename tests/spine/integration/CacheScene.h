#pragma once

#include "SpineScene.h"

#include <string>

namespace kite {
namespace spinetest {

// A 0.46 s animation of bone b0 ("walk"; baked at 1/60 s it completes at its 28th frame), a
// 0.3 s one ("wave") and one of no time that holds the set-up pose ("still"), for skeletons
// of skeletonJson.
extern const char* const kCacheAnimations;

// The scene with skeleton data recorded under uuids, as script loads it, for caches and
// cache-mode players to be built over.
class CacheScene : public SpineScene {
protected:
    void TearDown() override;
    // The JSON over the test atlas with both pages textured, recorded as uuid.
    void recordData(const std::string& uuid, const std::string& json);
};

}  // namespace spinetest
}  // namespace kite
