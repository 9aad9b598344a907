#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "host/urlsession/UrlError.h"
#include "host/urlsession/UrlRequest.h"

namespace kite {
namespace sdk {

// The signed transport of the SDK server: form-encoded POST bodies signed with the app
// key, the SDK's identification headers, HTTP-DNS routing, JSON answers. Requests are
// prepared in order on the serial queue "QLNetTransporterQueue"; the transfers overlap;
// both blocks run on the main thread. Bodies, headers and answers are never logged.
class QLNetTransporter {
public:
    using Success = std::function<void(const Value& answer)>;
    // The transport error, or null for an answer that is empty or not JSON.
    using Failure = std::function<void(const host::UrlError* error)>;

    static constexpr const char* kQueueLabel = "QLNetTransporterQueue";
    static constexpr double kTimeoutSeconds = 15.0;
    static constexpr int kMaximumRedirects = 16;
    // The servers answer with small JSON; a longer answer fails as a failed transfer (too
    // large) rather than growing without end while the bytes keep the time-out away.
    static constexpr uint64_t kMaxAnswerBytes = 1024 * 1024;

    static void postWithUrl(const std::string& url, const ValueMap& parameters, const std::optional<std::string>& signType,
                            Success success, Failure failure);
    // Sends the parameters as they are; none: nothing is sent and no block is called.
    static void postByUrl(const std::string& url, const std::optional<ValueMap>& parameters, Success success,
                          Failure failure);

    // The user centre's request: the compact JSON of the parameters as the body, signed
    // with the user-centre key in "?sign="; no token, SDK headers or HTTP-DNS. Main thread.
    static void userCenterPostByUrl(const std::string& url, const std::optional<ValueMap>& parameters,
                                    Success success, Failure failure);
    // The MD5 of the body's bytes + "&key=" + the key.
    static std::string userCenterSignatureOf(const std::string& body, const std::string& key);

    // The parameters with "sign" (and "signType" when given) added.
    static ValueMap signParameters(const ValueMap& parameters, const std::optional<std::string>& signType);
    // The MD5 of the parameter string + "&key=" + the app key.
    static std::string signatureOf(const ValueMap& parameters, const std::string& appKey);

    // The request of the SDK server as it leaves, before routing.
    static host::UrlRequest makeRequest(const std::string& url, const ValueMap& parameters);
    // Routes a request through HTTP-DNS when the switch is on and the name resolves: the
    // connection goes to the address, the URL and the "host" field keep the name.
    // Blocks for the resolver, so not on the main thread.
    static void route(host::UrlRequest& request);

    // A request the SDK will not send: the failure block gets an error of that code on the
    // main thread; HTTP-DNS stays as it is, since no network was involved.
    static void refuse(Failure failure, host::UrlErrorCode code);

    // Hands a prepared request to the shared session from the main thread.
    static void send(host::UrlRequest request, Success success, Failure failure);
};

}  // namespace sdk
}  // namespace kite
