/*
 * Gives each update event an explicit number, so inserting or reordering names leaves the numbers
 * of the others as they are.
 */
#pragma once

#include <cstdint>

namespace kite {
namespace extension {

enum class HotUpdateEventCode : int32_t {
    NoLocalManifest = 0,
    ManifestDownloadFailed = 1,
    ManifestParseFailed = 2,
    NewVersionFound = 3,
    AlreadyUpToDate = 4,
    Progress = 5,
    AssetUpdated = 6,
    AssetFailed = 7,
    UpdateFinished = 8,
    UpdateFailed = 9,
    UnzipFailed = 10,
};

}  // namespace extension
}  // namespace kite
