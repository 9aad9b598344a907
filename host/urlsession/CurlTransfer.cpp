#include "host/urlsession/CurlTransfer.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host/urlsession/CurlErrorTranslation.h"
#include "host/urlsession/SessionInbox.h"
#include "host/urlsession/TransferEvent.h"
#include "host/urlsession/TransportSettings.h"

namespace kite {
namespace host {

namespace {

constexpr long kMaximumRedirects = 16;
constexpr const char* kAllowedProtocols = "http,https";
constexpr const char* kPartialFileTemplate = "CFNetworkDownload_XXXXXX.tmp";

// A header that could smuggle a second header line or a body into the request is left out.
bool isSafeHeader(const UrlRequest::Header& header) {
    const std::string& name = header.first;
    if (name.empty() || name.find_first_of(":\r\n \t") != std::string::npos) return false;
    return header.second.find_first_of("\r\n") == std::string::npos && header.second.find('\0') == std::string::npos;
}

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

long idleSeconds(double timeout) { return std::max(1L, static_cast<long>(std::ceil(timeout))); }

}  // namespace

CurlTransfer::CurlTransfer(Setup setup) : _setup(std::move(setup)) {}

CurlTransfer::~CurlTransfer() {
    if (_handle) curl_easy_cleanup(_handle);
    if (_headerList) curl_slist_free_all(_headerList);
    if (_resolveList) curl_slist_free_all(_resolveList);
    if (_connectToList) curl_slist_free_all(_connectToList);
    discardPartialFile();
}

std::optional<UrlError> CurlTransfer::prepare() {
    if (_setup.isDownload) {
        if (auto error = openPartialFile()) return error;
    }
    _handle = curl_easy_init();
    if (!_handle) return UrlError(UrlErrorCode::Unknown);
    configureHandle();
    return configureRouting();
}

std::optional<UrlError> CurlTransfer::configureRouting() {
    const TransportSettings& settings = TransportSettings::getShared();
    const std::string anchors = settings.getExtraTrustAnchorsFile();
    if (!anchors.empty()) {
        // The file joins the system's anchors instead of replacing them.
        curl_easy_setopt(_handle, CURLOPT_CAINFO, anchors.c_str());
        curl_easy_setopt(_handle, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    const UrlRequest& request = _setup.request;
    if (!request.followRedirects) curl_easy_setopt(_handle, CURLOPT_FOLLOWLOCATION, 0L);
    if (!request.connectToAddress.empty()) {
        const std::string address = request.connectToAddress.find(':') != std::string::npos
                                        ? "[" + request.connectToAddress + "]"
                                        : request.connectToAddress;
        _connectToList = curl_slist_append(nullptr, ("::" + address + ":").c_str());
        curl_easy_setopt(_handle, CURLOPT_CONNECT_TO, _connectToList);
        return std::nullopt;
    }
    if (!settings.hasHostTable()) return std::nullopt;
    CURLU* parsed = curl_url();
    char* host = nullptr;
    char* port = nullptr;
    std::optional<UrlError> error;
    if (curl_url_set(parsed, CURLUPART_URL, request.url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        std::string name = host;
        if (name.size() > 2 && name.front() == '[') name = name.substr(1, name.size() - 2);
        if (std::optional<std::string> address = settings.lookUp(name)) {
            _resolveList = curl_slist_append(nullptr, (name + ":" + port + ":" + *address).c_str());
            curl_easy_setopt(_handle, CURLOPT_RESOLVE, _resolveList);
        } else if (!TransportSettings::isNumericAddress(name)) {
            error = UrlError(UrlErrorCode::CannotFindHost);
        }
    }
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return error;
}

std::optional<UrlError> CurlTransfer::openPartialFile() {
    std::error_code ignored;
    std::filesystem::create_directories(_setup.downloadDirectory, ignored);
    if (_setup.resume) {
        _partialName = _setup.resume->partialFileName;
        _partialPath = _setup.downloadDirectory + "/" + _partialName;
        _partialFile = std::fopen(_partialPath.c_str(), "r+b");
        if (!_partialFile) return UrlError(UrlErrorCode::FileDoesNotExist);
        std::error_code sizeError;
        auto size = static_cast<int64_t>(std::filesystem::file_size(_partialPath, sizeError));
        _resumeOffset = sizeError ? 0 : std::min(size, _setup.resume->bytesReceived);
        return std::nullopt;
    }
    std::string path = _setup.downloadDirectory + "/" + kPartialFileTemplate;
    int descriptor = mkstemps(&path[0], 4);
    if (descriptor < 0) return UrlError(UrlErrorCode::CannotCreateFile);
    _partialFile = fdopen(descriptor, "w+b");
    if (!_partialFile) {
        close(descriptor);
        std::remove(path.c_str());
        return UrlError(UrlErrorCode::CannotCreateFile);
    }
    _partialPath = path;
    _partialName = std::filesystem::path(path).filename().string();
    return std::nullopt;
}

void CurlTransfer::configureHandle() {
    const UrlRequest& request = _setup.request;
    double timeout = request.timeoutInterval > 0 ? request.timeoutInterval : _setup.defaultTimeout;
    curl_easy_setopt(_handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(_handle, CURLOPT_PRIVATE, this);
    curl_easy_setopt(_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(_handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(_handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(_handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(_handle, CURLOPT_MAXREDIRS, kMaximumRedirects);
    // The time-out is how long the transfer may stall, as on the device, not how long it may take.
    curl_easy_setopt(_handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
    curl_easy_setopt(_handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(_handle, CURLOPT_LOW_SPEED_TIME, idleSeconds(timeout));
    // Data tasks get decoded bodies; downloads keep the bytes as sent, so ranges line up.
    if (!_setup.isDownload) curl_easy_setopt(_handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(_handle, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(_handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(_handle, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(_handle, CURLOPT_WRITEDATA, this);
    configureMethod();
    configureHeaders();
}

void CurlTransfer::configureMethod() {
    const UrlRequest& request = _setup.request;
    const std::string& method = request.httpMethod;
    if (method.empty() || method == "GET") return;
    if (method == "HEAD") {
        curl_easy_setopt(_handle, CURLOPT_NOBODY, 1L);
        return;
    }
    if (method != "POST") curl_easy_setopt(_handle, CURLOPT_CUSTOMREQUEST, method.c_str());
    // A POST always has a body, if only an empty one; other methods send one when given.
    if (method != "POST" && request.body.empty()) return;
    static const char kNoBytes[] = "";
    const char* bytes = request.body.empty() ? kNoBytes : reinterpret_cast<const char*>(request.body.data());
    curl_easy_setopt(_handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(_handle, CURLOPT_COPYPOSTFIELDS, bytes);
}

void CurlTransfer::configureHeaders() {
    for (const auto& header : _setup.request.headers) {
        if (!isSafeHeader(header)) continue;
        std::string line = header.first + (header.second.empty() ? ";" : ": " + header.second);
        _headerList = curl_slist_append(_headerList, line.c_str());
    }
    if (_resumeOffset > 0) {
        _headerList = curl_slist_append(_headerList, ("Range: bytes=" + std::to_string(_resumeOffset) + "-").c_str());
        if (!_setup.resume->validator.empty()) {
            _headerList = curl_slist_append(_headerList, ("If-Range: " + _setup.resume->validator).c_str());
        }
    }
    if (_headerList) curl_easy_setopt(_handle, CURLOPT_HTTPHEADER, _headerList);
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
    if (colon != std::string::npos) _headerLines.emplace_back(trim(text.substr(0, colon)), trim(text.substr(colon + 1)));
    return length;
}

void CurlTransfer::publishResponse() {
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
    bool rangeAnswered = _resumeOffset > 0 && _response.statusCode == 206;
    if (!rangeAnswered) _resumeOffset = 0;
    if (ftruncate(fileno(_partialFile), _resumeOffset) != 0) return false;
    return std::fseek(_partialFile, _resumeOffset, SEEK_SET) == 0;
}

size_t CurlTransfer::takeBody(const char* bytes, size_t length) {
    if (!_responsePublished) {
        publishResponse();
        if (_setup.isDownload && !placeDownloadOffset()) return 0;
    }
    if (!_setup.isDownload) {
        TransferEvent event;
        event.type = TransferEvent::Type::Data;
        event.taskId = _setup.id;
        event.bytes.assign(bytes, bytes + length);
        _setup.inbox->push(std::move(event));
        return length;
    }
    if (std::fwrite(bytes, 1, length, _partialFile) != length) return 0;
    _bytesWritten += static_cast<int64_t>(length);
    TransferEvent event;
    event.type = TransferEvent::Type::Written;
    event.taskId = _setup.id;
    event.bytesWritten = static_cast<int64_t>(length);
    event.totalBytesWritten = _resumeOffset + _bytesWritten;
    event.totalBytesExpected = _response.expectedContentLength >= 0 ? _resumeOffset + _response.expectedContentLength
                                                                    : UrlResponse::kUnknownLength;
    _setup.inbox->push(std::move(event));
    return length;
}

void CurlTransfer::finish(CURLcode result) {
    if (result != CURLE_OK) {
        finishWithError(UrlError(CurlErrorTranslation::toUrlErrorCode(result)));
        return;
    }
    publishResponse();
    if (_setup.isDownload) {
        if (_bytesWritten == 0 && !placeDownloadOffset()) {
            finishWithError(UrlError(UrlErrorCode::CannotWriteToFile));
            return;
        }
        if (std::fflush(_partialFile) != 0) {
            finishWithError(UrlError(UrlErrorCode::CannotWriteToFile));
            return;
        }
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
    attachResumeData(error);
    complete(std::move(error));
}

void CurlTransfer::cancel(bool produceResumeData) {
    UrlError error(UrlErrorCode::Cancelled);
    if (produceResumeData) attachResumeData(error);
    complete(std::move(error));
}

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
    TransferEvent event;
    event.type = TransferEvent::Type::Complete;
    event.taskId = _setup.id;
    event.error = std::move(error);
    _setup.inbox->push(std::move(event));
}

}  // namespace host
}  // namespace kite
