#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/urlsession/UrlSessionTask.h"
#include "network/DownloadTask.h"

namespace kite {
namespace network {

// A task while its transfer waits or runs: it keeps the task alive and, for a data task,
// the received pieces of the body, joined only once, when the transfer ends.
class DownloadTaskWrapper {
public:
    DownloadTaskWrapper(std::shared_ptr<DownloadTask> task, std::shared_ptr<host::UrlSessionTask> sessionTask);

    const std::shared_ptr<DownloadTask>& get() const { return _task; }
    const std::shared_ptr<host::UrlSessionTask>& getSessionTask() const { return _sessionTask; }
    bool isFileTask() const { return !_task->storagePath.empty(); }

    bool isRunning() const { return _running; }
    void setRunning(bool running) { _running = running; }

    void addData(std::vector<uint8_t>&& data);
    // Moves whole pieces, in order, while they fit; returns the bytes moved.
    int64_t transferDataToBuffer(void* buffer, int64_t length);

    int64_t getBytesReceived() const { return _bytesReceived; }
    int64_t getTotalBytesReceived() const { return _totalBytesReceived; }

private:
    std::shared_ptr<DownloadTask> _task;
    std::shared_ptr<host::UrlSessionTask> _sessionTask;
    std::vector<std::vector<uint8_t>> _dataArray;
    int64_t _bytesReceived = 0;
    int64_t _totalBytesReceived = 0;
    bool _running = false;
};

}  // namespace network
}  // namespace kite
