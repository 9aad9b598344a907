#pragma once

#include <cstdint>

namespace kite {
namespace extension {

// Where an update manager stands; 11 is never entered.
enum class HotUpdateState : int32_t {
    Uninitialised = 0,
    Unchecked = 1,
    VersionToDownload = 2,
    DownloadingVersion = 3,
    VersionLoaded = 4,
    ManifestToDownload = 5,
    DownloadingManifest = 6,
    ManifestLoaded = 7,
    NeedUpdate = 8,
    ReadyToUpdate = 9,
    Updating = 10,
    UpToDate = 12,
    FailedToUpdate = 13,
};

// The request in progress; a second request is ignored until an event ends the first.
enum class RequestedAction : uint8_t { None = 0, Check = 1, Update = 2 };

}  // namespace extension
}  // namespace kite
