#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "network/IDownloadTask.h"

namespace kite {
namespace network {

// One download. A file task is one whose storagePath is not empty.
class DownloadTask {
public:
    DownloadTask();
    virtual ~DownloadTask();

    // Chosen by the creator and handed back in every callback.
    std::string identifier;
    std::string requestURL;
    std::string storagePath;
    // Bytes a file task's file may reach; past it the task fails as a transfer failure. 0: no bound.
    uint64_t maxBytes = 0;

    std::unique_ptr<IDownloadTask> _coTask;
};

}  // namespace network
}  // namespace kite
