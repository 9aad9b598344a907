#pragma once

#include "hot-update/ManifestAsset.h"

namespace kite {
namespace extension {

enum class AssetChangeKind { Added = 0, Deleted = 1, Modified = 2 };

// One entry of the difference between two manifests.
struct AssetChange {
    ManifestAsset asset;
    AssetChangeKind kind = AssetChangeKind::Added;
};

}  // namespace extension
}  // namespace kite
