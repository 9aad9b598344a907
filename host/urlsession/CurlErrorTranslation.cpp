/*
 * Translates libcurl result codes into the platform's URL error codes by scanning a constant
 * table. Several curl codes may share one platform code, so the translation cannot be reversed.
 */
#include "host/urlsession/CurlErrorTranslation.h"

#include <curl/curl.h>

namespace kite {
namespace host {

namespace {

struct CurlMapping {
    CURLcode curl;
    UrlErrorCode url;
};

// Each curl code appears once, so the order of the rows has no effect. Transfers that break off
// (partial file, empty reply, failed send or receive, HTTP/2 stream error) count as a lost
// connection. A failed check of the peer has its own code, apart from the other TLS failures.
constexpr CurlMapping kCurlMappings[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, UrlErrorCode::UnsupportedURL},
    {CURLE_URL_MALFORMAT, UrlErrorCode::BadURL},
    {CURLE_COULDNT_RESOLVE_PROXY, UrlErrorCode::CannotFindHost},
    {CURLE_COULDNT_RESOLVE_HOST, UrlErrorCode::CannotFindHost},
    {CURLE_COULDNT_CONNECT, UrlErrorCode::CannotConnectToHost},
    {CURLE_WEIRD_SERVER_REPLY, UrlErrorCode::BadServerResponse},
    {CURLE_HTTP2, UrlErrorCode::BadServerResponse},
    {CURLE_PARTIAL_FILE, UrlErrorCode::NetworkConnectionLost},
    {CURLE_WRITE_ERROR, UrlErrorCode::CannotWriteToFile},
    {CURLE_OPERATION_TIMEDOUT, UrlErrorCode::TimedOut},
    {CURLE_RANGE_ERROR, UrlErrorCode::BadServerResponse},
    {CURLE_SSL_CONNECT_ERROR, UrlErrorCode::SecureConnectionFailed},
    {CURLE_ABORTED_BY_CALLBACK, UrlErrorCode::Cancelled},
    {CURLE_TOO_MANY_REDIRECTS, UrlErrorCode::TooManyRedirects},
    {CURLE_GOT_NOTHING, UrlErrorCode::NetworkConnectionLost},
    {CURLE_SEND_ERROR, UrlErrorCode::NetworkConnectionLost},
    {CURLE_RECV_ERROR, UrlErrorCode::NetworkConnectionLost},
    {CURLE_HTTP2_STREAM, UrlErrorCode::NetworkConnectionLost},
    {CURLE_PEER_FAILED_VERIFICATION, UrlErrorCode::ServerCertificateUntrusted},
    {CURLE_SSL_CERTPROBLEM, UrlErrorCode::SecureConnectionFailed},
    {CURLE_SSL_CIPHER, UrlErrorCode::SecureConnectionFailed},
    {CURLE_SSL_CACERT_BADFILE, UrlErrorCode::SecureConnectionFailed},
    {CURLE_BAD_CONTENT_ENCODING, UrlErrorCode::CannotParseResponse},
};

}  // namespace

UrlErrorCode CurlErrorTranslation::toUrlErrorCode(int curlCode) {
    for (const CurlMapping& mapping : kCurlMappings) {
        if (mapping.curl == curlCode) return mapping.url;
    }
    // CURLE_OK has no row and ends here too, so success has to be told apart before calling.
    return UrlErrorCode::Unknown;
}

}  // namespace host
}  // namespace kite
