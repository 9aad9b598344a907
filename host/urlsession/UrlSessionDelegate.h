#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/urlsession/UrlError.h"
#include "host/urlsession/UrlResponse.h"

namespace kite {
namespace host {

class UrlSession;
class UrlSessionTask;

// What a session tells about its tasks, always on the thread of its delegate scheduler.
// Every method does nothing unless overridden.
class UrlSessionDelegate {
public:
    using Task = std::shared_ptr<UrlSessionTask>;

    virtual ~UrlSessionDelegate() = default;

    // The final response (after redirects), before any of its body.
    virtual void didReceiveResponse(UrlSession& session, const Task& task, const UrlResponse& response) {}
    // Data tasks: the next piece of the body; the delegate may take the bytes.
    virtual void didReceiveData(UrlSession& session, const Task& task, std::vector<uint8_t>& data) {}
    // Download tasks: bytes went into the partial file. The totals count bytes kept from
    // an earlier attempt; the expected total is -1 when the server did not say.
    virtual void didWriteData(UrlSession& session, const Task& task, int64_t bytesWritten, int64_t totalBytesWritten,
                              int64_t totalBytesExpectedToWrite) {}
    // Download tasks: the whole body is in the file at `location`, which is removed as soon
    // as this returns; move or copy it from here. Called for every status, errors included.
    virtual void didFinishDownloadingTo(UrlSession& session, const Task& task, const std::string& location) {}
    // The last call for a task; error is null when the transfer succeeded, whatever its status.
    virtual void didCompleteWithError(UrlSession& session, const Task& task, const UrlError* error) {}
    // After invalidation, once every task has completed; the session lets its delegate go.
    virtual void didBecomeInvalid(UrlSession& session) {}
};

}  // namespace host
}  // namespace kite
