/*
 * Answers the steps of a one-click login from values set beforehand, without contacting a carrier.
 * configure sets what getPhoneNumber and the login tap report, while getAuthorization shows the
 * page and keeps it until dismissPage. One mutex guards the shared state, and completions run
 * after it is released, so they may call back into the client.
 */
#include "publisher-sdk/facade/QLCarrierLoginClient.h"

#include "publisher-sdk/facade/QLCarrierAuthPage.h"

namespace kite {
namespace sdk {

QLCarrierLoginClient& QLCarrierLoginClient::getShared() {
    static QLCarrierLoginClient client;
    return client;
}

void QLCarrierLoginClient::registerAppId(const std::string& appId, const std::string& appKey) {
    std::lock_guard<std::mutex> lock(_mutex);
    _registered = true;
    _appId = appId;
    _appKey = appKey;
}

bool QLCarrierLoginClient::isRegistered() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _registered;
}

std::string QLCarrierLoginClient::getAppId() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _appId;
}

void QLCarrierLoginClient::configure(bool mobileData, const std::string& prefetchCode, const std::string& token) {
    std::lock_guard<std::mutex> lock(_mutex);
    _mobileData = mobileData;
    _prefetchCode = prefetchCode;
    _token = token;
}

ValueMap QLCarrierLoginClient::networkInfo() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return ValueMap{{"networkType", Value(_mobileData ? 1 : 0)}};
}

void QLCarrierLoginClient::setTimeoutInterval(double milliseconds) {
    std::lock_guard<std::mutex> lock(_mutex);
    _timeoutMs = milliseconds;
}

void QLCarrierLoginClient::getPhoneNumber(Completion completion) {
    std::string code;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The configured code counts only with mobile data on; otherwise the answer is "200022"
        // whatever was configured.
        code = _mobileData ? _prefetchCode : "200022";
    }
    completion(ValueMap{{"resultCode", Value(code)}});
}

// The completion can run more than once: before this method returns, when the page is shown, and
// again for each accepted login tap. The token is read at the tap, so a configure call made while
// the page is up still takes effect.
void QLCarrierLoginClient::getAuthorization(const QLCarrierPageSettings& settings, Completion completion) {
    auto page = std::make_shared<QLCarrierAuthPage>(settings, [this, completion] {
        std::string token;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            token = _token;
        }
        completion(ValueMap{{"resultCode", Value(kSuccessCode)}, {"token", Value(token)}});
    });
    page->makeKeyAndVisible();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _page = page;
    }
    completion(ValueMap{{"resultCode", Value(kPageShownCode)}});
}

void QLCarrierLoginClient::dismissPage() {
    std::shared_ptr<host::Window> page;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The swap empties the field under the lock, so a second call finds no page and does
        // nothing, and the window is hidden with the lock free.
        page.swap(_page);
    }
    if (page) page->setHidden(true);
}

}  // namespace sdk
}  // namespace kite
