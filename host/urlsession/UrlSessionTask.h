#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/urlsession/ResumeData.h"
#include "host/urlsession/UrlError.h"
#include "host/urlsession/UrlRequest.h"
#include "host/urlsession/UrlResponse.h"

namespace kite {
namespace host {

class UrlSession;

// One request of a session, created suspended. Its figures are those the main thread has
// been told so far. All methods are for the main thread.
class UrlSessionTask {
public:
    enum class Kind { Data, Download };
    enum class State { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };
    // Empty data when the download cannot be resumed.
    using ResumeDataHandler = std::function<void(const std::vector<uint8_t>& resumeData)>;

    uint64_t getTaskIdentifier() const { return _identifier; }
    Kind getKind() const { return _kind; }
    State getState() const { return _state; }
    const UrlRequest& getOriginalRequest() const { return _request; }
    // Null until the response arrived.
    const UrlResponse* getResponse() const { return _response ? &*_response : nullptr; }
    int64_t getCountOfBytesReceived() const { return _bytesReceived; }
    // -1 until the response says, or when it does not.
    int64_t getCountOfBytesExpectedToReceive() const { return _bytesExpected; }
    // Null unless the task completed with an error.
    const UrlError* getError() const { return _error ? &*_error : nullptr; }

    // Starts a suspended task; nothing otherwise.
    void resume();
    // The task completes with the cancelled error, also when it never started.
    void cancel();
    // Download tasks: cancels and hands the resume data to the handler before the task completes.
    void cancelByProducingResumeData(ResumeDataHandler handler);

private:
    friend class UrlSession;

    UrlSessionTask(const std::shared_ptr<UrlSession>& session, uint64_t identifier, Kind kind, UrlRequest request,
                   std::optional<ResumeData> resume);

    std::weak_ptr<UrlSession> _session;
    uint64_t _identifier;
    Kind _kind;
    State _state = State::Suspended;
    UrlRequest _request;
    std::optional<ResumeData> _resume;
    std::optional<UrlResponse> _response;
    int64_t _bytesReceived = 0;
    int64_t _bytesExpected = UrlResponse::kUnknownLength;
    std::optional<UrlError> _error;
    ResumeDataHandler _resumeDataHandler;
};

}  // namespace host
}  // namespace kite
