/*
 * Pairs URL error codes with the text shown for them and builds errors from either a code alone or
 * a code with its own text. The one-argument constructor looks its text up in a fixed table and
 * delegates to the other, so both fill the same fields and resume data starts out empty.
 */
#include "host/urlsession/UrlError.h"

#include <utility>

namespace kite {
namespace host {

namespace {

struct ErrorText {
    UrlErrorCode code;
    const char* text;
};

// Unknown is the one code without an entry and gets the fallback text of describe(); a new code
// needs a line here or it reads the same way.
constexpr ErrorText kErrorTexts[] = {
    {UrlErrorCode::Cancelled, "cancelled"},
    {UrlErrorCode::BadURL, "bad URL"},
    {UrlErrorCode::TimedOut, "The request timed out."},
    {UrlErrorCode::UnsupportedURL, "unsupported URL"},
    {UrlErrorCode::CannotFindHost, "A server with the specified hostname could not be found."},
    {UrlErrorCode::CannotConnectToHost, "Could not connect to the server."},
    {UrlErrorCode::NetworkConnectionLost, "The network connection was lost."},
    {UrlErrorCode::TooManyRedirects, "too many HTTP redirects"},
    {UrlErrorCode::NotConnectedToInternet, "The Internet connection appears to be offline."},
    {UrlErrorCode::BadServerResponse, "The server returned a bad response."},
    {UrlErrorCode::DataLengthExceedsMaximum, "resource exceeds maximum size"},
    {UrlErrorCode::CannotParseResponse, "cannot parse response"},
    {UrlErrorCode::SecureConnectionFailed,
     "An SSL error has occurred and a secure connection to the server cannot be made."},
    {UrlErrorCode::ServerCertificateUntrusted, "The certificate for this server is invalid."},
    {UrlErrorCode::CannotCreateFile, "cannot create file"},
    {UrlErrorCode::CannotWriteToFile, "cannot write to file"},
    {UrlErrorCode::FileDoesNotExist, "The operation couldn\u2019t be completed. No such file or directory"},
};

}  // namespace

// A linear search that returns string literals, so the pointer stays valid for the life of the
// program.
const char* UrlError::describe(UrlErrorCode code) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code) return entry.text;
    }
    return "An unknown error occurred.";
}

UrlError::UrlError(UrlErrorCode code) : UrlError(code, describe(code)) {}

UrlError::UrlError(UrlErrorCode code, std::string localizedDescription)
    : _code(code), _localizedDescription(std::move(localizedDescription)) {}

}  // namespace host
}  // namespace kite
