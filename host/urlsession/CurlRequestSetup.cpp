/*
 * Turns a UrlRequest into options on a curl easy handle in fixed steps: transport, method and
 * body, headers, cookies, trust, routing. Only trust and routing can refuse the exchange; the
 * first error ends apply, and the handle must then not be performed. addHeaderLine and pinTo
 * merely record their argument, so they have to come before apply. curl keeps pointers to the
 * lists, the pinned PEM text and the error buffer, which is why these are members.
 */
#include "host/urlsession/CurlRequestSetup.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "host/urlsession/CookieStore.h"
#include "host/urlsession/TransportSettings.h"

namespace kite {
namespace host {

namespace {

constexpr long kMaximumRedirects = 16;
constexpr const char* kAllowedProtocols = "http,https";
constexpr const char* kSystemAnchorsFolder = "/etc/ssl/certs";

// A header that could smuggle a second header line or a body into the request is left out.
bool isSafeHeader(const UrlRequest::Header& header) {
    const std::string& name = header.first;
    if (name.empty() || name.find_first_of(":\r\n \t") != std::string::npos) return false;
    return header.second.find_first_of("\r\n") == std::string::npos && header.second.find('\0') == std::string::npos;
}

struct BodyBytes {
    const char* bytes;
    size_t length;
};

// A non-empty shared body wins over the request's own. With neither, the pointer is still not
// null, because curl takes null post fields as a sign to read the body from its read callback.
BodyBytes bodyOf(const UrlRequest& request) {
    static const char kNoBytes[] = "";
    if (request.sharedBody && !request.sharedBody->empty()) {
        return {request.sharedBody->data(), request.sharedBody->size()};
    }
    if (request.body.empty()) return {kNoBytes, 0};
    return {reinterpret_cast<const char*>(request.body.data()), request.body.size()};
}

// curl counts this limit in whole seconds and takes 0 as no limit, so fractions round up and the
// least is 1: 0.2 gives 1, 30.5 gives 31.
long idleSeconds(double timeout) { return std::max(1L, static_cast<long>(std::ceil(timeout))); }

// The PEM text of a DER certificate file; "" when the file is missing or holds no certificate.
std::string pemOfDerFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::string();
    const std::string der((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // d2i_X509 moves the pointer it is given past what it parsed, so it gets one of its own.
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
    if (certificate == nullptr) return std::string();
    std::string pem;
    BIO* sink = BIO_new(BIO_s_mem());
    if (sink != nullptr && PEM_write_bio_X509(sink, certificate) == 1) {
        char* text = nullptr;
        const long length = BIO_get_mem_data(sink, &text);
        if (length > 0) pem.assign(text, static_cast<size_t>(length));
    }
    BIO_free(sink);
    X509_free(certificate);
    return pem;
}

}  // namespace

CurlRequestSetup::~CurlRequestSetup() {
    if (_headerList) curl_slist_free_all(_headerList);
    if (_resolveList) curl_slist_free_all(_resolveList);
    if (_connectToList) curl_slist_free_all(_connectToList);
}

void CurlRequestSetup::addHeaderLine(const std::string& line) { _extraHeaderLines.push_back(line); }

void CurlRequestSetup::pinTo(const std::string& derCertificatePath) { _pinnedCertificatePath = derCertificatePath; }

// Runs once per object: a second call would append the header lines to the list again.
std::optional<UrlError> CurlRequestSetup::apply(CURL* handle, const UrlRequest& request, double defaultTimeout) {
    applyTransport(handle, request, defaultTimeout);
    applyMethod(handle, request);
    applyHeaders(handle, request);
    CookieStore::getShared().attach(handle);
    if (auto error = applyTrust(handle)) return error;
    return applyRouting(handle, request);
}

void CurlRequestSetup::applyTransport(CURL* handle, const UrlRequest& request, double defaultTimeout) {
    const double timeout = request.timeoutInterval > 0 ? request.timeoutInterval : defaultTimeout;
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, _errorText);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaximumRedirects);
    // The time-out is how long the transfer may stall, as on the device, not how long it may take.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
    // Below 1 byte per second over the whole idle time the transfer fails; a slow one that keeps
    // delivering can run for hours.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, idleSeconds(timeout));
}

void CurlRequestSetup::applyMethod(CURL* handle, const UrlRequest& request) {
    const std::string& method = request.httpMethod;
    if (method.empty() || method == "GET") return;
    if (method == "HEAD") {
        // A custom HEAD would leave curl waiting for a body that never comes; NOBODY tells it
        // there is none.
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        return;
    }
    if (method != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
    // A POST always has a body, if only an empty one; other methods send one when given.
    const BodyBytes body = bodyOf(request);
    if (method != "POST" && body.length == 0) return;
    // The request outlives its handle, so curl sends from its bytes instead of a copy.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.length));
    // The explicit size lets the body contain NUL bytes, where curl would otherwise measure it as
    // a C string. Setting the fields also turns the request into a POST.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.bytes);
}

void CurlRequestSetup::applyHeaders(CURL* handle, const UrlRequest& request) {
    for (const auto& header : request.headers) {
        if (!isSafeHeader(header)) continue;
        // In curl's syntax a name with a colon and no value removes that header, while a semicolon
        // sends it empty: X-Trace with "" becomes "X-Trace;".
        std::string line = header.first + (header.second.empty() ? ";" : ": " + header.second);
        _headerList = curl_slist_append(_headerList, line.c_str());
    }
    for (const std::string& line : _extraHeaderLines) _headerList = curl_slist_append(_headerList, line.c_str());
    if (_headerList) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, _headerList);
}

std::optional<UrlError> CurlRequestSetup::applyTrust(CURL* handle) {
    if (!_pinnedCertificatePath.empty()) {
        // curl gets this text without a copy (CURL_BLOB_NOCOPY), so it stays in a member for the
        // whole transfer.
        _pinnedAnchorPem = pemOfDerFile(_pinnedCertificatePath);
        // Without its certificate a pinned exchange must not go out trusting anything else.
        if (_pinnedAnchorPem.empty()) return UrlError(UrlErrorCode::ServerCertificateUntrusted);
        curl_blob anchor{&_pinnedAnchorPem[0], _pinnedAnchorPem.size(), CURL_BLOB_NOCOPY};
        // curl starts out with default anchor locations; unless both are cleared, those could
        // count beside the pinned one.
        curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &anchor);
        return std::nullopt;
    }
    const std::string anchors = TransportSettings::getShared().getExtraTrustAnchorsFile();
    if (!anchors.empty()) {
        // The file joins the system's anchors instead of replacing them.
        curl_easy_setopt(handle, CURLOPT_CAINFO, anchors.c_str());
        curl_easy_setopt(handle, CURLOPT_CAPATH, kSystemAnchorsFolder);
    }
    return std::nullopt;
}

std::optional<UrlError> CurlRequestSetup::applyRouting(CURL* handle, const UrlRequest& request) {
    const TransportSettings& settings = TransportSettings::getShared();
    if (!request.connectToAddress.empty()) {
        const std::string address = request.connectToAddress.find(':') != std::string::npos
                                        ? "[" + request.connectToAddress + "]"
                                        : request.connectToAddress;
        // The form is host:port:address:port. Empty first fields match any host and port, and an
        // empty last one keeps the port, while the URL's own name remains in the Host header and
        // the certificate check.
        _connectToList = curl_slist_append(nullptr, ("::" + address + ":").c_str());
        curl_easy_setopt(handle, CURLOPT_CONNECT_TO, _connectToList);
        return std::nullopt;
    }
    if (!settings.hasHostTable()) return std::nullopt;
    CURLU* parsed = curl_url();
    char* host = nullptr;
    char* port = nullptr;
    std::optional<UrlError> error;
    // A URL that does not parse gives no error here; the transfer itself fails on it. The
    // default-port flag fills in 443 for https, as a resolve entry must name its port.
    if (curl_url_set(parsed, CURLUPART_URL, request.url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        std::string name = host;
        if (name.size() > 2 && name.front() == '[') name = name.substr(1, name.size() - 2);
        // With a host table, a name missing from it fails here instead of going to DNS; a numeric
        // address needs no entry.
        if (std::optional<std::string> address = settings.lookUp(name)) {
            _resolveList = curl_slist_append(nullptr, (name + ":" + port + ":" + *address).c_str());
            curl_easy_setopt(handle, CURLOPT_RESOLVE, _resolveList);
        } else if (!TransportSettings::isNumericAddress(name)) {
            error = UrlError(UrlErrorCode::CannotFindHost);
        }
    }
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return error;
}

}  // namespace host
}  // namespace kite
