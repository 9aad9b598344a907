#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/DownloadTask.h"
#include "network/IDownloadTask.h"

namespace kite {
namespace network {

// The platform downloader behind a Downloader. It fills in the reports; the Downloader
// supplies the two callbacks. Both run on the main thread.
class IDownloaderImpl {
public:
    // Moves received bytes into a buffer of the given length; returns how many it moved.
    using TransferDataToBuffer = std::function<int64_t(void* buffer, int64_t length)>;
    using ProgressCallback = std::function<void(const DownloadTask& task, int64_t bytesReceived,
                                                int64_t totalBytesReceived, int64_t totalBytesExpected,
                                                TransferDataToBuffer& transferDataToBuffer)>;
    using FinishCallback = std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                                              const std::string& errorStr, std::vector<unsigned char>& data)>;

    virtual ~IDownloaderImpl() = default;

    // Starts the transfer, or queues it behind the running ones.
    virtual std::unique_ptr<IDownloadTask> createCoTask(const std::shared_ptr<DownloadTask>& task) = 0;
    // The outcome arrives later through onTaskFinish.
    virtual void abort(const std::unique_ptr<IDownloadTask>& coTask) = 0;
    // Cancels every running and waiting transfer; none of them reports anything afterwards.
    virtual void cancelAllTasks() = 0;

    ProgressCallback onTaskProgress;
    FinishCallback onTaskFinish;
};

}  // namespace network
}  // namespace kite
