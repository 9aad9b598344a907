#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "hot-update/AssetChange.h"
#include "hot-update/ManifestAsset.h"

namespace kite {
namespace extension {

// An entry of the difference between two manifests that refers to the asset one of them
// holds instead of copying it; valid while neither manifest changes.
struct AssetChangeView {
    const ManifestAsset* asset = nullptr;
    AssetChangeKind kind = AssetChangeKind::Added;
};

// The changes between two manifests by key, in the order the manifests list their assets.
using AssetChangeList = std::vector<std::pair<std::string_view, AssetChangeView>>;

}  // namespace extension
}  // namespace kite
