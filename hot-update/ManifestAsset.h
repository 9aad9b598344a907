#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace extension {

// Where one asset of an update stands; stored in the staging manifest so an interrupted
// update can resume.
enum class AssetDownloadState : int32_t { Pending = 0, Downloading = 1, Downloaded = 2, NotRecorded = 3 };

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
