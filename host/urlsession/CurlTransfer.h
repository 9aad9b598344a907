#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "host/urlsession/CurlRequestSetup.h"
#include "host/urlsession/ResumeData.h"
#include "host/urlsession/UrlError.h"
#include "host/urlsession/UrlRequest.h"
#include "host/urlsession/UrlResponse.h"

namespace kite {
namespace host {

class SessionInbox;

// One task's transfer on the transfer thread: its curl easy handle, the response as it
// arrives, and for a download the partial file the body goes into. Everything it learns
// goes to its session's inbox; it touches nothing of the main thread.
class CurlTransfer {
public:
    struct Setup {
        uint64_t id = 0;
        bool isDownload = false;
        UrlRequest request;
        double defaultTimeout = 60;
        std::string downloadDirectory;
        std::optional<ResumeData> resume;
        std::shared_ptr<SessionInbox> inbox;
    };

    explicit CurlTransfer(Setup setup);
    // Removes the partial file unless it was handed over or kept for resuming.
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    uint64_t getId() const { return _setup.id; }
    CURL* getHandle() const { return _handle; }

    // Opens the partial file and makes the easy handle; the error to finish with when it cannot.
    std::optional<UrlError> prepare();
    // The multi handle reported the end of the transfer.
    void finish(CURLcode result);
    void finishWithError(UrlError error);
    // The handle is already out of the multi handle.
    void cancel(bool produceResumeData);

private:
    static size_t onHeader(char* buffer, size_t size, size_t count, void* self);
    static size_t onBody(char* buffer, size_t size, size_t count, void* self);
    size_t takeHeaderLine(const char* line, size_t length);
    size_t takeBody(const char* bytes, size_t length);
    // A data task's body is held in memory: false once it would pass the bound.
    bool admitData(size_t length);
    // A download with a bound in its request: false once its file would pass it.
    bool admitDownload(size_t length);

    std::optional<UrlError> openPartialFile();
    void writeChunksWhole();
    // The error to finish with when the request cannot go out as asked.
    std::optional<UrlError> configureHandle();
    void publishResponse();
    // A resumed download goes on only when the server answered the range; otherwise it starts over.
    bool placeDownloadOffset();
    bool canResume() const;
    std::string responseValidator() const;
    void attachResumeData(UrlError& error);
    void closePartialFile();
    // The file outlives the transfer: handed to the session, or left for a later resume.
    void keepPartialFile();
    void discardPartialFile();
    void complete(std::optional<UrlError> error);

    Setup _setup;
    CURL* _handle = nullptr;
    CurlRequestSetup _requestSetup;
    UrlResponse _response;
    std::vector<UrlResponse::Header> _headerLines;
    bool _responsePublished = false;

    std::string _partialPath;
    std::string _partialName;
    FILE* _partialFile = nullptr;
    bool _partialKept = false;
    int64_t _resumeOffset = 0;
    int64_t _bytesWritten = 0;
    uint64_t _dataBytes = 0;
    uint64_t _maxDataBytes = 0;
    bool _dataTooLarge = false;
};

}  // namespace host
}  // namespace kite
