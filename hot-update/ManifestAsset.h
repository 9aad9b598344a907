#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace extension {

// One asset of a hot-update manifest, as script sees it.
struct ManifestAsset {
    std::string md5;
    std::string path;
    bool compressed = false;
    float size = 0.0f;
    int32_t downloadState = 0;
};

}  // namespace extension
}  // namespace kite
