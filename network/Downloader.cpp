/*
 * Turns download requests into transfers of a platform downloader and hands that downloader's
 * reports to the owner's callbacks. The create methods fill in a shared task record and check the
 * arguments before asking _impl for a transfer, so a refused request ends in onTaskError and a
 * null return. Results come back through the two handlers set in the constructor, with
 * reportFinish choosing the callback. An empty storagePath is what marks a data task, here and in
 * DownloaderApple.
 */
#include "network/Downloader.h"

#include "foundation/files/FileUtilsLinux.h"
#include "foundation/files/WriteSandbox.h"
#include "network/DetachedCall.h"
#include "network/DownloadStoragePath.h"
#include "network/DownloaderApple.h"

namespace kite {
namespace network {

Downloader::Downloader() : Downloader(DownloaderHints()) {}

Downloader::Downloader(const DownloaderHints& hints) : _impl(std::make_unique<DownloaderApple>(hints)) {
    // The handlers capture a bare `this`. That holds because _impl is declared after the callbacks
    // and so is destroyed before them: cancellations made during its destruction still find valid
    // members.
    _impl->onTaskProgress = [this](const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                                   int64_t totalBytesExpected, IDownloaderImpl::TransferDataToBuffer&) {
        callDetached(onTaskProgress, task, bytesReceived, totalBytesReceived, totalBytesExpected);
    };
    _impl->onTaskFinish = [this](const DownloadTask& task, int errorCode, int errorCodeInternal,
                                 const std::string& errorStr, std::vector<unsigned char>& data) {
        reportFinish(task, errorCode, errorCodeInternal, errorStr, data);
    };
}

Downloader::~Downloader() = default;

void Downloader::reportFinish(const DownloadTask& task, int errorCode, int errorCodeInternal,
                              const std::string& errorStr, std::vector<unsigned char>& data) {
    // The error has to be tested before the path. DownloaderAppleImpl::reportFailure can clear the
    // storagePath of a file task, so an empty path tells a data task from a file task only when
    // the code is 0.
    if (errorCode != 0) {
        callDetached(onTaskError, task, errorCode, errorCodeInternal, errorStr);
    } else if (!task.storagePath.empty()) {
        callDetached(onFileTaskSuccess, task);
    } else {
        callDetached(onDataTaskSuccess, task, data);
    }
}

std::shared_ptr<DownloadTask> Downloader::makeTask(const std::string& srcUrl, const std::string& storagePath,
                                                   const std::string& identifier) const {
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->storagePath = storagePath;
    task->identifier = identifier;
    return task;
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadDataTask(const std::string& srcUrl,
                                                                       const std::string& identifier) {
    auto task = makeTask(srcUrl, "", identifier);
    if (srcUrl.empty()) {
        callDetached(onTaskError, *task, kErrorInvalidParameters, 0, std::string("URL or is empty."));
        return nullptr;
    }
    task->_coTask = _impl->createCoTask(task);
    return task;
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier,
                                                                       uint64_t maxBytes) {
    auto task = makeTask(srcUrl, storagePath, identifier);
    // Must be set before createCoTask, which copies the bound into the request and compares it
    // with the bound stored in any resume data.
    task->maxBytes = maxBytes;
    if (srcUrl.empty() || storagePath.empty()) {
        callDetached(onTaskError, *task, kErrorInvalidParameters, 0, std::string("URL or storage path is empty."));
        return nullptr;
    }
    // The device's sandbox: downloads land only in the writable and temporary folders.
    if (!WriteSandbox::check(DownloadStoragePath::destinationOf(storagePath), FileUtilsLinux::getDocumentsDirectory(),
                             "Downloader::createDownloadFileTask")) {
        callDetached(onTaskError, *task, kErrorInvalidParameters, 0,
                     std::string("Storage path is outside the writable folders."));
        return nullptr;
    }
    task->_coTask = _impl->createCoTask(task);
    return task;
}

void Downloader::abort(const std::shared_ptr<const DownloadTask>& task) {
    // Null is accepted because the create methods return it for a refused request.
    if (task) _impl->abort(task->_coTask);
}

void Downloader::cancelAllTasks() { _impl->cancelAllTasks(); }

}  // namespace network
}  // namespace kite
