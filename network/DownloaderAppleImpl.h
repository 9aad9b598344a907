#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/urlsession/UrlSession.h"
#include "host/urlsession/UrlSessionDelegate.h"
#include "network/DownloadTaskWrapper.h"
#include "network/DownloaderHints.h"

namespace kite {
namespace network {

class DownloaderApple;

// Owns the downloader's URL session and is its delegate: admits tasks up to the limit of
// running transfers, collects data-task bodies, puts downloaded files in place, keeps
// resume data of file tasks and turns what the session reports into the downloader's
// two reports. Everything runs on the main thread.
class DownloaderAppleImpl : public host::UrlSessionDelegate, public std::enable_shared_from_this<DownloaderAppleImpl> {
public:
    static std::shared_ptr<DownloaderAppleImpl> create(DownloaderApple* outer, const DownloaderHints& hints);

    const DownloaderHints& getHints() const { return _hints; }

    std::shared_ptr<host::UrlSessionTask> createDataTask(const std::shared_ptr<DownloadTask>& task);
    std::shared_ptr<host::UrlSessionTask> createFileTask(const std::shared_ptr<DownloadTask>& task);
    void abort(const std::shared_ptr<host::UrlSessionTask>& sessionTask);
    void cancelAllTasks();
    // Cancels everything (file tasks keep their resume data) and reports nothing more.
    void doDestroy();

    // Writes resume data atomically, creating the folder when it is missing.
    static void saveResumeData(const std::vector<uint8_t>& data, const std::string& tempFile);

    void didReceiveData(host::UrlSession& session, const Task& task, std::vector<uint8_t>& data) override;
    void didWriteData(host::UrlSession& session, const Task& task, int64_t bytesWritten, int64_t totalBytesWritten,
                      int64_t totalBytesExpectedToWrite) override;
    void didFinishDownloadingTo(host::UrlSession& session, const Task& task, const std::string& location) override;
    void didCompleteWithError(host::UrlSession& session, const Task& task, const host::UrlError* error) override;

private:
    DownloaderAppleImpl(DownloaderApple* outer, const DownloaderHints& hints);

    host::UrlRequest makeRequest(const DownloadTask& task) const;
    std::shared_ptr<host::UrlSessionTask> makeResumedTask(const std::string& tempFile, const DownloadTask& task);
    void admit(const std::shared_ptr<host::UrlSessionTask>& sessionTask, const std::shared_ptr<DownloadTask>& task);
    void startWaitingTasks();
    void cancelTransfer(DownloadTaskWrapper& wrapper);
    uint32_t runningLimit() const;
    DownloadTaskWrapper* findWrapper(const Task& sessionTask);

    void reportProgress(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                        int64_t totalBytesExpected, DownloadTaskWrapper* dataWrapper);
    void reportFinish(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& message,
                      std::vector<unsigned char>& data);
    void reportFailure(DownloadTaskWrapper& wrapper, const host::UrlError& error);
    void reportDataTaskBody(DownloadTaskWrapper& wrapper);
    void reportFileTaskStatus(DownloadTaskWrapper& wrapper);

    DownloaderApple* _outer;
    DownloaderHints _hints;
    // Tasks waiting for a free transfer, in creation order.
    std::deque<std::shared_ptr<host::UrlSessionTask>> _taskQueue;
    uint32_t _runningTaskCount = 0;
    std::shared_ptr<host::UrlSession> _downloadSession;
    std::map<uint64_t, DownloadTaskWrapper> _taskDict;
};

}  // namespace network
}  // namespace kite
