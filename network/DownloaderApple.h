#pragma once

#include <memory>

#include "network/DownloaderHints.h"
#include "network/IDownloaderImpl.h"

namespace kite {
namespace network {

class DownloaderAppleImpl;

// The platform downloader: every task is a task of one URL session.
class DownloaderApple : public IDownloaderImpl {
public:
    explicit DownloaderApple(const DownloaderHints& hints);
    ~DownloaderApple() override;

    std::unique_ptr<IDownloadTask> createCoTask(const std::shared_ptr<DownloadTask>& task) override;
    void abort(const std::unique_ptr<IDownloadTask>& coTask) override;
    void cancelAllTasks() override;

private:
    std::shared_ptr<DownloaderAppleImpl> _impl;
};

}  // namespace network
}  // namespace kite
