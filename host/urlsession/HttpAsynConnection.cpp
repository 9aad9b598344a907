#include "host/urlsession/HttpAsynConnection.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "host/app/Bundle.h"
#include "host/urlsession/CertificateFailure.h"
#include "host/urlsession/CurlErrorTranslation.h"
#include "host/urlsession/CurlRequestSetup.h"
#include "host/urlsession/HttpStatusText.h"
#include "host/urlsession/HugePageAdvice.h"
#include "host/urlsession/TransportSettings.h"

namespace kite {
namespace host {

namespace {

constexpr double kDefaultTimeout = 60;
// Reads of this size keep a large body's transfer from being cut into many small writes.
constexpr long kReceiveBufferBytes = 100 * 1024;
// An announced size is only a hint: room for more than this is not made up front.
constexpr uint64_t kLargestReservation = 256ull * 1024 * 1024;

struct EasyFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

std::string trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

void HttpAsynConnection::startRequest(const UrlRequest& request) {
    _finish = false;
    _responseHeader.clear();
    _body->clear();
    _announcedLength = 0;
    _maxBodyBytes = boundOfThisExchange();
    _bodyTooLarge = false;
    _responseCode = 0;
    _statusString.clear();
    _responseError.reset();
    _connError.reset();

    if (isCancelled()) {
        didFail(UrlError(UrlErrorCode::Cancelled));
        return;
    }
    std::unique_ptr<CURL, EasyFree> handle(curl_easy_init());
    if (!handle) {
        didFail(UrlError(UrlErrorCode::Unknown));
        return;
    }
    CurlRequestSetup setup;
    if (!_sslFile.empty()) setup.pinTo(pinnedCertificatePath());
    if (auto error = setup.apply(handle.get(), request, kDefaultTimeout)) {
        didFail(std::move(*error));
        return;
    }
    curl_easy_setopt(handle.get(), CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle.get(), CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(handle.get(), CURLOPT_HEADERFUNCTION, &HttpAsynConnection::onHeader);
    curl_easy_setopt(handle.get(), CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &HttpAsynConnection::onBody);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, this);
    if (_cancelled != nullptr) {
        curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, &HttpAsynConnection::onProgress);
        curl_easy_setopt(handle.get(), CURLOPT_XFERINFODATA, this);
    }
    const CURLcode result = curl_easy_perform(handle.get());
    if (result != CURLE_OK && isCancelled()) {
        didFail(UrlError(UrlErrorCode::Cancelled));
        return;
    }
    if (result != CURLE_OK) {
        CertificateFailure::logIfRefused(handle.get(), result, setup.getErrorText(), request.url);
        didFail(UrlError(_bodyTooLarge ? UrlErrorCode::DataLengthExceedsMaximum
                                       : CurlErrorTranslation::toUrlErrorCode(result)));
        return;
    }
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    didReceiveResponse(status);
    _finish = true;
}

std::string HttpAsynConnection::pinnedCertificatePath() const {
    return Bundle::getMain().getResourcePath() + "/" + _sslFile + ".der";
}

size_t HttpAsynConnection::onHeader(char* buffer, size_t size, size_t count, void* self) {
    static_cast<HttpAsynConnection*>(self)->takeHeaderLine(std::string(buffer, size * count));
    return size * count;
}

// Curl asks at least once a second, even while nothing arrives.
int HttpAsynConnection::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<HttpAsynConnection*>(self)->isCancelled() ? 1 : 0;
}

size_t HttpAsynConnection::onBody(char* buffer, size_t size, size_t count, void* self) {
    auto* connection = static_cast<HttpAsynConnection*>(self);
    // curl hands the body over as it inflates it, so a small compressed body that decodes
    // to more than is allowed stops here, a piece past the bound.
    if (!connection->admitBody(size * count)) return 0;
    // Room for the whole announced body at once, instead of growing (and copying) it
    // step by step.
    if (connection->_body->empty() && connection->_announcedLength > 0) {
        connection->_body->reserve(static_cast<size_t>(std::min(connection->_announcedLength, kLargestReservation)));
        adviseHugePages(connection->_body->data(), connection->_body->capacity());
    }
    connection->_body->insert(connection->_body->end(), buffer, buffer + size * count);
    return size * count;
}

// The process-wide bound, or the request's own where it is tighter (a handshake that
// needs only a little).
uint64_t HttpAsynConnection::boundOfThisExchange() const {
    return TransportSettings::tighterBound(TransportSettings::getShared().getMaxResponseBytes(), _requestMaxBodyBytes);
}

bool HttpAsynConnection::admitBody(size_t length) {
    if (_maxBodyBytes == 0) return true;
    const bool fits = _announcedLength <= _maxBodyBytes && length <= _maxBodyBytes - _body->size();
    if (!fits) _bodyTooLarge = true;
    return fits;
}

void HttpAsynConnection::takeHeaderLine(const std::string& line) {
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect or an interim answer): only the last one counts.
        _responseHeader.clear();
        _body->clear();
        _announcedLength = 0;
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    const std::string name = trim(line.substr(0, colon));
    const std::string value = trim(line.substr(colon + 1));
    if (name.empty()) return;
    if (strcasecmp(name.c_str(), "Content-Length") == 0) _announcedLength = std::strtoull(value.c_str(), nullptr, 10);
    for (UrlResponse::Header& header : _responseHeader) {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) {
            header.second += ", " + value;
            return;
        }
    }
    _responseHeader.emplace_back(name, value);
}

void HttpAsynConnection::didReceiveResponse(long status) {
    _responseCode = status;
    _statusString = HttpStatusText::forCode(status);
    if (status < 200 || status >= 300) {
        _responseError = StatusError{kStatusErrorDomain, status, "Bad HTTP Response Code"};
    }
}

void HttpAsynConnection::didFail(UrlError error) {
    _responseHeader.clear();
    _body->clear();
    _connError = std::move(error);
    _finish = true;
}

}  // namespace host
}  // namespace kite
