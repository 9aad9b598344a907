#pragma once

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

}  // namespace extension
}  // namespace kite
