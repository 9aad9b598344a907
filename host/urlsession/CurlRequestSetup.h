#pragma once

#include <optional>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "host/urlsession/UrlError.h"
#include "host/urlsession/UrlRequest.h"

namespace kite {
namespace host {

// What every HTTP exchange of the host sets on its curl handle, whichever thread runs it:
// http and https only (redirects too), the stall time-out, method, body and headers, the
// shared cookie storage, the trust anchors (the system's plus the extra file of the
// transport settings, or one pinned certificate alone) and the host table. It owns the
// lists the handle points into, so it lives as long as the handle; the request, whose body
// the handle sends from, must too.
class CurlRequestSetup {
public:
    CurlRequestSetup() = default;
    ~CurlRequestSetup();
    CurlRequestSetup(const CurlRequestSetup&) = delete;
    CurlRequestSetup& operator=(const CurlRequestSetup&) = delete;

    // A header line sent after the request's own ("Range: ...").
    void addHeaderLine(const std::string& line);
    // A DER certificate file that becomes the only trust anchor; the host name is still checked.
    void pinTo(const std::string& derCertificatePath);

    // The error to fail the exchange with when it cannot go out as asked.
    std::optional<UrlError> apply(CURL* handle, const UrlRequest& request, double defaultTimeout);
    // curl's own words on why the transfer failed; "" before it did.
    const char* getErrorText() const { return _errorText; }

private:
    void applyTransport(CURL* handle, const UrlRequest& request, double defaultTimeout);
    void applyMethod(CURL* handle, const UrlRequest& request);
    void applyHeaders(CURL* handle, const UrlRequest& request);
    std::optional<UrlError> applyTrust(CURL* handle);
    std::optional<UrlError> applyRouting(CURL* handle, const UrlRequest& request);

    std::vector<std::string> _extraHeaderLines;
    std::string _pinnedCertificatePath;
    std::string _pinnedAnchorPem;
    curl_slist* _headerList = nullptr;
    curl_slist* _resolveList = nullptr;
    curl_slist* _connectToList = nullptr;
    char _errorText[CURL_ERROR_SIZE] = {0};
};

}  // namespace host
}  // namespace kite
