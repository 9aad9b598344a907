#pragma once

#include <memory>

#include "host/urlsession/UrlSessionTask.h"
#include "network/IDownloadTask.h"

namespace kite {
namespace network {

// The session task behind a DownloadTask: a data task or a download task, the other one
// empty. Held weakly: the session and the downloader own it.
class DownloadTaskApple : public IDownloadTask {
public:
    std::weak_ptr<host::UrlSessionTask> dataTask;
    std::weak_ptr<host::UrlSessionTask> downloadTask;
};

}  // namespace network
}  // namespace kite
