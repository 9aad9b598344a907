/*
 * Carries one task through curl and reports it as events in the session's inbox: Response, then
 * Data or Written for each admitted chunk, FinishedDownloading for a finished download, and
 * Complete last. prepare opens the partial file first, because the range to ask for depends on
 * what that file holds; curl then calls the static callbacks, and finish or cancel ends the task.
 * _resumeOffset is what an earlier transfer left, _bytesWritten what this one added; their sum
 * drives totals, bounds and resume data. Each ending goes through complete, which deletes the
 * partial file unless it was marked as kept.
 */
#include "host/urlsession/CurlTransfer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host/urlsession/CertificateFailure.h"
#include "host/urlsession/CurlErrorTranslation.h"
#include "host/urlsession/SessionInbox.h"
#include "host/urlsession/TransferEvent.h"
#include "host/urlsession/TransportSettings.h"

namespace kite {
namespace host {

namespace {

constexpr const char* kPartialFileTemplate = "CFNetworkDownload_XXXXXX.tmp";

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// The bound reads _setup, not the parameter, which has been moved from; this works because _setup
// is declared first and so initialised first.
CurlTransfer::CurlTransfer(Setup setup)
    : _setup(std::move(setup)),
      _maxDataBytes(TransportSettings::tighterBound(TransportSettings::getShared().getMaxResponseBytes(),
                                                    _setup.request.maxDataBytes)) {}

CurlTransfer::~CurlTransfer() {
    // The handle goes before the members: it points into _requestSetup's lists and the request's
    // body.
    if (_handle) curl_easy_cleanup(_handle);
    discardPartialFile();
}

std::optional<UrlError> CurlTransfer::prepare() {
    if (_setup.isDownload) {
        if (auto error = openPartialFile()) return error;
    }
    _handle = curl_easy_init();
    if (!_handle) return UrlError(UrlErrorCode::Unknown);
    return configureHandle();
}

std::optional<UrlError> CurlTransfer::openPartialFile() {
    std::error_code ignored;
    std::filesystem::create_directories(_setup.downloadDirectory, ignored);
    if (_setup.resume) {
        _partialName = _setup.resume->partialFileName;
        _partialPath = _setup.downloadDirectory + "/" + _partialName;
        _partialFile = std::fopen(_partialPath.c_str(), "r+b");
        if (!_partialFile) return UrlError(UrlErrorCode::FileDoesNotExist);
        writeChunksWhole();
        std::error_code sizeError;
        auto size = static_cast<int64_t>(std::filesystem::file_size(_partialPath, sizeError));
        // The smaller of the two counts: 900 bytes on disk with 1000 recorded resume at 900; with
        // 1200 on disk they resume at 1000 and placeDownloadOffset cuts the rest.
        _resumeOffset = sizeError ? 0 : std::min(size, _setup.resume->bytesReceived);
        return std::nullopt;
    }
    std::string path = _setup.downloadDirectory + "/" + kPartialFileTemplate;
    // mkstemps fills in the six X's in path itself; 4 is the length of ".tmp", which it leaves
    // alone.
    int descriptor = mkstemps(&path[0], 4);
    if (descriptor < 0) return UrlError(UrlErrorCode::CannotCreateFile);
    _partialFile = fdopen(descriptor, "w+b");
    if (!_partialFile) {
        // Without a stream nothing owns the descriptor, and _partialPath is not set yet, so both
        // are cleaned up by hand.
        close(descriptor);
        std::remove(path.c_str());
        return UrlError(UrlErrorCode::CannotCreateFile);
    }
    _partialPath = path;
    _partialName = std::filesystem::path(path).filename().string();
    writeChunksWhole();
    return std::nullopt;
}

// Each chunk curl hands over is already large: through a stream buffer it would go to the
// file in many small writes.
void CurlTransfer::writeChunksWhole() { std::setvbuf(_partialFile, nullptr, _IONBF, 0); }

std::optional<UrlError> CurlTransfer::configureHandle() {
    curl_easy_setopt(_handle, CURLOPT_PRIVATE, this);
    // Data tasks get decoded bodies; downloads keep the bytes as sent, so ranges line up.
    if (!_setup.isDownload) curl_easy_setopt(_handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(_handle, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(_handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(_handle, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(_handle, CURLOPT_WRITEDATA, this);
    if (_setup.isDownload && _setup.request.maxDownloadBytes > 0) {
        // Refuses an announced length past the bound before the body; the write check covers the rest.
        curl_easy_setopt(_handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(_setup.request.maxDownloadBytes));
    }
    if (_resumeOffset > 0) {
        // With 1000 bytes kept the line is "Range: bytes=1000-". If-Range makes the server send
        // the whole file when it has changed. Both lines must be added before apply builds the
        // header list.
        _requestSetup.addHeaderLine("Range: bytes=" + std::to_string(_resumeOffset) + "-");
        if (!_setup.resume->validator.empty()) _requestSetup.addHeaderLine("If-Range: " + _setup.resume->validator);
    }
    return _requestSetup.apply(_handle, _setup.request, _setup.defaultTimeout);
}

size_t CurlTransfer::onHeader(char* buffer, size_t size, size_t count, void* self) {
    return static_cast<CurlTransfer*>(self)->takeHeaderLine(buffer, size * count);
}

size_t CurlTransfer::onBody(char* buffer, size_t size, size_t count, void* self) {
    return static_cast<CurlTransfer*>(self)->takeBody(buffer, size * count);
}

size_t CurlTransfer::takeHeaderLine(const char* line, size_t length) {
    std::string text(line, length);
    if (startsWith(text, "HTTP/")) {
        // A new status line: a redirect or an interim answer came before it.
        _headerLines.clear();
        return length;
    }
    size_t colon = text.find(':');
    // Split at the first colon, so a value may contain more of them; the blank line that ends the
    // headers has none and is skipped.
    if (colon != std::string::npos) _headerLines.emplace_back(trim(text.substr(0, colon)), trim(text.substr(colon + 1)));
    return length;
}

void CurlTransfer::publishResponse() {
    // Called for the first chunk of body and again from finish, which covers answers without a
    // body; only the first call publishes.
    if (_responsePublished) return;
    _responsePublished = true;
    long status = 0;
    curl_easy_getinfo(_handle, CURLINFO_RESPONSE_CODE, &status);
    char* effectiveUrl = nullptr;
    curl_easy_getinfo(_handle, CURLINFO_EFFECTIVE_URL, &effectiveUrl);
    curl_off_t length = -1;
    curl_easy_getinfo(_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    _response.statusCode = static_cast<int>(status);
    _response.url = effectiveUrl ? effectiveUrl : _setup.request.url;
    _response.headers = _headerLines;
    _response.expectedContentLength = length >= 0 ? static_cast<int64_t>(length) : UrlResponse::kUnknownLength;
    TransferEvent event;
    event.type = TransferEvent::Type::Response;
    event.taskId = _setup.id;
    event.response = _response;
    _setup.inbox->push(std::move(event));
}

bool CurlTransfer::placeDownloadOffset() {
    // Only a 206 continues the file. With offset 1000, a 200 brings the whole body, so the offset
    // drops to 0 and the old bytes are cut.
    bool rangeAnswered = _resumeOffset > 0 && _response.statusCode == 206;
    if (!rangeAnswered) _resumeOffset = 0;
    // A truncation, even of an empty file, makes ext4 write the file out when it is closed
    // (its guard for files replaced by truncating them), which costs a large download as
    // much as its transfer: only a file longer than the offset is cut.
    struct stat status;
    const bool longer = fstat(fileno(_partialFile), &status) != 0 || status.st_size > _resumeOffset;
    if (longer && ftruncate(fileno(_partialFile), _resumeOffset) != 0) return false;
    return std::fseek(_partialFile, _resumeOffset, SEEK_SET) == 0;
}

// Returning 0 makes curl end the transfer with a write error; finish then tells a refused size
// from a failed write by _dataTooLarge.
size_t CurlTransfer::takeBody(const char* bytes, size_t length) {
    if (!_responsePublished) {
        publishResponse();
        // Must come before the first write and before admitDownload, both of which rely on the
        // final offset.
        if (_setup.isDownload && !placeDownloadOffset()) return 0;
    }
    if (!_setup.isDownload) {
        if (!admitData(length)) return 0;
        TransferEvent event;
        event.type = TransferEvent::Type::Data;
        event.taskId = _setup.id;
        event.bytes.assign(bytes, bytes + length);
        _setup.inbox->push(std::move(event));
        return length;
    }
    if (!admitDownload(length)) return 0;
    if (std::fwrite(bytes, 1, length, _partialFile) != length) return 0;
    _bytesWritten += static_cast<int64_t>(length);
    TransferEvent event;
    event.type = TransferEvent::Type::Written;
    event.taskId = _setup.id;
    event.bytesWritten = static_cast<int64_t>(length);
    event.totalBytesWritten = _resumeOffset + _bytesWritten;
    // A 206 announces only the remaining bytes: offset 1000 and length 4000 make 5000 expected.
    event.totalBytesExpected = _response.expectedContentLength >= 0 ? _resumeOffset + _response.expectedContentLength
                                                                    : UrlResponse::kUnknownLength;
    _setup.inbox->push(std::move(event));
    return length;
}

bool CurlTransfer::admitData(size_t length) {
    // _dataBytes never passes the bound, so the subtraction cannot wrap. With bound 1000 and 900
    // held, a chunk of 200 is refused. The announced length is that of the encoded body, so the
    // decoded bytes are counted as well.
    const bool fits = _response.expectedContentLength <= static_cast<int64_t>(_maxDataBytes) &&
                      length <= _maxDataBytes - _dataBytes;
    if (!fits) {
        _dataTooLarge = true;
        return false;
    }
    _dataBytes += length;
    return true;
}

bool CurlTransfer::admitDownload(size_t length) {
    const uint64_t bound = _setup.request.maxDownloadBytes;
    if (bound == 0) return true;
    const uint64_t written = static_cast<uint64_t>(_resumeOffset + _bytesWritten);
    const bool announcedFits = _response.expectedContentLength < 0 ||
                               static_cast<uint64_t>(_resumeOffset + _response.expectedContentLength) <= bound;
    // A resumed file may already exceed the bound; testing that first keeps bound - written from
    // wrapping. With bound 5000 and offset 1000, an announced 4500 is refused here, though it
    // passes curl's own check.
    if (!announcedFits || written > bound || length > bound - written) {
        _dataTooLarge = true;
        return false;
    }
    return true;
}

void CurlTransfer::finish(CURLcode result) {
    if (result != CURLE_OK) {
        CertificateFailure::logIfRefused(_handle, result, _requestSetup.getErrorText(), _setup.request.url);
        if (_dataTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            // Resuming would only fetch more of what is already too large.
            complete(UrlError(UrlErrorCode::DataLengthExceedsMaximum));
            return;
        }
        finishWithError(UrlError(CurlErrorTranslation::toUrlErrorCode(result)));
        return;
    }
    publishResponse();
    if (_setup.isDownload) {
        // No body arrived, so takeBody never placed the offset. An empty 200 answer to a resume
        // must still cut the old bytes.
        if (_bytesWritten == 0 && !placeDownloadOffset()) {
            finishWithError(UrlError(UrlErrorCode::CannotWriteToFile));
            return;
        }
        if (std::fflush(_partialFile) != 0) {
            finishWithError(UrlError(UrlErrorCode::CannotWriteToFile));
            return;
        }
        // Closed and marked before the event goes out: the receiver finds a finished file, and
        // complete below does not delete it.
        keepPartialFile();
        TransferEvent event;
        event.type = TransferEvent::Type::FinishedDownloading;
        event.taskId = _setup.id;
        event.location = _partialPath;
        _setup.inbox->push(std::move(event));
    }
    complete(std::nullopt);
}

void CurlTransfer::finishWithError(UrlError error) {
    // Comes before complete, which would delete the file that the resume data names.
    attachResumeData(error);
    complete(std::move(error));
}

void CurlTransfer::cancel(bool produceResumeData) {
    UrlError error(UrlErrorCode::Cancelled);
    if (produceResumeData) attachResumeData(error);
    complete(std::move(error));
}

// Resuming needs a GET, a 200 or 206 answer, at least one byte in the file, and a validator,
// without which the server could not be asked whether the file has changed. The body of an error
// answer is not taken for part of the file.
bool CurlTransfer::canResume() const {
    if (!_setup.isDownload || !_partialFile || !_responsePublished) return false;
    const std::string& method = _setup.request.httpMethod;
    if (!method.empty() && method != "GET") return false;
    bool wholeOrRange = _response.statusCode == 200 || _response.statusCode == 206;
    return wholeOrRange && _resumeOffset + _bytesWritten > 0 && !responseValidator().empty();
}

std::string CurlTransfer::responseValidator() const {
    std::string etag = _response.headerValue("ETag");
    // If-Range takes only a strong entity tag; a weak one falls back to the date.
    if (!etag.empty() && !startsWith(etag, "W/")) return etag;
    return _response.headerValue("Last-Modified");
}

void CurlTransfer::attachResumeData(UrlError& error) {
    if (!canResume() || std::fflush(_partialFile) != 0) return;
    ResumeData resume;
    resume.request = _setup.request;
    resume.partialFileName = _partialName;
    // The next transfer's range starts here: 1000 kept plus 500 new gives 1500.
    resume.bytesReceived = _resumeOffset + _bytesWritten;
    resume.validator = responseValidator();
    error.setResumeData(resume.encode());
    keepPartialFile();
}

void CurlTransfer::closePartialFile() {
    if (!_partialFile) return;
    std::fclose(_partialFile);
    _partialFile = nullptr;
}

void CurlTransfer::keepPartialFile() {
    closePartialFile();
    _partialKept = true;
}

// Runs from complete and again from the destructor; the null stream and the cleared path make the
// second call do nothing.
void CurlTransfer::discardPartialFile() {
    closePartialFile();
    if (_partialKept || _partialPath.empty()) return;
    std::remove(_partialPath.c_str());
    _partialPath.clear();
}

// The partial file goes before the completion is published: whoever learns of the
// failure must not still find its file in the download folder.
void CurlTransfer::complete(std::optional<UrlError> error) {
    discardPartialFile();
    // The task's last event; an empty error means it succeeded.
    TransferEvent event;
    event.type = TransferEvent::Type::Complete;
    event.taskId = _setup.id;
    event.error = std::move(error);
    _setup.inbox->push(std::move(event));
}

}  // namespace host
}  // namespace kite
