#pragma once

#include <string>

namespace kite {
namespace extension {

// One file an update still has to fetch into the staging directory.
struct PendingDownload {
    std::string url;
    std::string localPath;
    std::string key;
    float size = 0.0f;
};

}  // namespace extension
}  // namespace kite
