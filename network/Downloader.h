#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/DownloadTask.h"
#include "network/DownloaderHints.h"
#include "network/IDownloaderImpl.h"

namespace kite {
namespace network {

// Downloads URLs into memory (data tasks) or into files (file tasks), several at a time.
// Every task ends with exactly one report, success or onTaskError, on the main thread;
// progress may come before it. Empty callbacks are skipped. Main thread only.
//
// Error codes: -1 invalid parameters (reported before the create call returns); -2 the
// file could not be put at its storage path; -3 the transfer failed (internal code: the
// platform error, -4 for a cancellation), the server answered a file task with 400 or
// higher (internal code 0), or a data task's body came back empty (internal code 0).
class Downloader {
public:
    static constexpr int kErrorInvalidParameters = -1;
    static constexpr int kErrorFileNotPlaced = -2;
    static constexpr int kErrorTransferFailed = -3;
    static constexpr int kInternalErrorAborted = -4;

    // 6 transfers at once, 45-second time-out, ".tmp" suffix.
    Downloader();
    explicit Downloader(const DownloaderHints& hints);
    // Cancels every transfer; nothing is reported afterwards.
    virtual ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Null, after onTaskError with -1, for an empty URL.
    std::shared_ptr<const DownloadTask> createDownloadDataTask(const std::string& srcUrl,
                                                               const std::string& identifier = "");
    // Null, after onTaskError with -1, for an empty URL or storage path. A storage path
    // starting with "file://" or "/" is used as it is; any other lands in the documents
    // directory. A file of the storage path plus the suffix holds resume data between attempts.
    // With `maxBytes` above 0 the transfer stops once the file would pass it and the task
    // fails with -3 ("resource exceeds maximum size"), for a server that sends without end.
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& srcUrl,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "",
                                                               uint64_t maxBytes = 0);
    // Reported later through onTaskError (-3, -4, "downloadFile:fail abort").
    void abort(const std::shared_ptr<const DownloadTask>& task);
    // Drops every running and waiting task without a report; file tasks keep their resume
    // data. For owners whose callbacks have become invalid, such as a restarted script VM.
    void cancelAllTasks();

    std::function<void(const DownloadTask& task, std::vector<unsigned char>& data)> onDataTaskSuccess;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr)>
        onTaskError;

private:
    void reportFinish(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr,
                      std::vector<unsigned char>& data);
    std::shared_ptr<DownloadTask> makeTask(const std::string& srcUrl, const std::string& storagePath,
                                           const std::string& identifier) const;

    std::unique_ptr<IDownloaderImpl> _impl;
};

}  // namespace network
}  // namespace kite
