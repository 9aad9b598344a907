#include "host/urlsession/CertificateFailure.h"

#include <openssl/x509_vfy.h>

#include "foundation/Log.h"

namespace kite {
namespace host {

std::string CertificateFailure::reasonOf(CURL* handle, CURLcode result, const char* errorText) {
    if (result != CURLE_PEER_FAILED_VERIFICATION) return std::string();
    long verifyResult = X509_V_OK;
    curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
    // curl checks the name itself, after OpenSSL passed the chain, and then records only an
    // unspecified failure; its text tells which.
    if (verifyResult != X509_V_OK && verifyResult != X509_V_ERR_UNSPECIFIED) {
        return X509_verify_cert_error_string(verifyResult);
    }
    const std::string text = errorText != nullptr ? errorText : "";
    if (text.find("subject name") != std::string::npos || text.find("host name") != std::string::npos) {
        return X509_verify_cert_error_string(X509_V_ERR_HOSTNAME_MISMATCH);
    }
    if (!text.empty()) return text;
    return X509_verify_cert_error_string(verifyResult);
}

void CertificateFailure::logIfRefused(CURL* handle, CURLcode result, const char* errorText, const std::string& url) {
    const std::string reason = reasonOf(handle, result, errorText);
    if (reason.empty()) return;
    log("%s: The certificate for this server is invalid: %s", url.c_str(), reason.c_str());
}

}  // namespace host
}  // namespace kite
