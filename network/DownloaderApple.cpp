/*
 * Adapts the downloader interface to DownloaderAppleImpl, picking a file or a data transfer by
 * whether storagePath is empty.
 */
#include "network/DownloaderApple.h"

#include "network/DownloadTaskApple.h"
#include "network/DownloaderAppleImpl.h"

namespace kite {
namespace network {

DownloaderApple::DownloaderApple(const DownloaderHints& hints) : _impl(DownloaderAppleImpl::create(this, hints)) {}

// The session was given _impl as its delegate, so _impl may outlive this object; doDestroy makes
// it drop its pointer back here.
DownloaderApple::~DownloaderApple() { _impl->doDestroy(); }

std::unique_ptr<IDownloadTask> DownloaderApple::createCoTask(const std::shared_ptr<DownloadTask>& task) {
    auto coTask = std::make_unique<DownloadTaskApple>();
    if (!task->storagePath.empty()) {
        coTask->downloadTask = _impl->createFileTask(task);
    } else {
        coTask->dataTask = _impl->createDataTask(task);
    }
    return coTask;
}

void DownloaderApple::abort(const std::unique_ptr<IDownloadTask>& coTask) {
    auto* appleTask = dynamic_cast<DownloadTaskApple*>(coTask.get());
    if (!appleTask) return;
    // createCoTask fills just one of the two handles, hence the second try. If neither locks, the
    // transfer is gone and there is nothing to abort.
    auto sessionTask = appleTask->dataTask.lock();
    if (!sessionTask) sessionTask = appleTask->downloadTask.lock();
    if (sessionTask) _impl->abort(sessionTask);
}

void DownloaderApple::cancelAllTasks() { _impl->cancelAllTasks(); }

}  // namespace network
}  // namespace kite
