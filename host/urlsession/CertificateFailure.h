#pragma once

#include <string>

#include <curl/curl.h>

namespace kite {
namespace host {

// Why curl refused a server's certificate, in OpenSSL's words ("certificate has expired",
// "hostname mismatch", "self-signed certificate", "unable to get local issuer
// certificate"). What scripts are told stays the platform's one text for every such
// failure; the reason goes to the log, as the WebSocket client gives it.
class CertificateFailure {
public:
    // "" when the transfer did not end on the server's certificate.
    static std::string reasonOf(CURL* handle, CURLcode result, const char* errorText);
    // Logs "<url>: The certificate for this server is invalid: <reason>" when it did.
    static void logIfRefused(CURL* handle, CURLcode result, const char* errorText, const std::string& url);
};

}  // namespace host
}  // namespace kite
