/*
 * Sends the SDK's POST requests and returns each answer as parsed JSON through a success or a
 * failure block. A request is signed and built on the caller's thread, routed on a request queue
 * where the HTTP-DNS lookup may take time, then started on the main thread. One shared session and
 * one delegate serve all requests; the delegate gathers each body by task identifier and passes
 * the finished exchange to complete. A transport error there switches HTTP-DNS on, which changes
 * how route treats later requests. User center calls skip the queue and the routing.
 */
#include "publisher-sdk/network/QLNetTransporter.h"

#include <map>

#include "foundation/Scheduler.h"
#include "host/app/DispatchQueue.h"
#include "host/urlsession/UrlSession.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/network/QLDnsServer.h"
#include "publisher-sdk/network/QLURLProtocol.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLDictionaryUtils.h"
#include "publisher-sdk/util/QLJson.h"
#include "publisher-sdk/util/QLServerUrl.h"
#include "publisher-sdk/util/QLStringUtils.h"

namespace kite {
namespace sdk {

namespace {

// Created on first use and never deleted, so blocks still queued at exit do not meet a destroyed
// queue.
host::DispatchQueue& requestQueue() {
    static host::DispatchQueue* queue = new host::DispatchQueue(QLNetTransporter::kQueueLabel);
    return *queue;
}

void onMainThread(std::function<void()> function) {
    // Without a main scheduler the function is dropped, and then neither block of the request
    // runs.
    std::shared_ptr<Scheduler> scheduler = host::UrlSessionConfiguration::getMainScheduler();
    if (scheduler) scheduler->performInMainThread(std::move(function));
}

// One request from its start to its final answer, across redirects. It is shared because the
// delegate's map and the queued blocks hold it in turn. The redirect count lives here so that it
// survives from one hop to the next.
struct Exchange {
    host::UrlRequest request;
    QLNetTransporter::Success success;
    QLNetTransporter::Failure failure;
    int redirects = 0;
    std::vector<uint8_t> body;
};

// Declared early because the calls form a circle: the delegate calls complete, which may follow a
// redirect, which starts a new task and tracks it in the delegate.
void complete(std::shared_ptr<Exchange> exchange, const host::UrlResponse* response, const host::UrlError* error);

// Collects each task's body and finishes its exchange; main thread only.
class TransportDelegate : public host::UrlSessionDelegate {
public:
    void track(uint64_t task, std::shared_ptr<Exchange> exchange) { _exchanges[task] = std::move(exchange); }

    void didReceiveData(host::UrlSession&, const Task& task, std::vector<uint8_t>& data) override {
        // A body may arrive in several pieces, which are appended in order; data for a task that
        // is not tracked is ignored.
        auto found = _exchanges.find(task->getTaskIdentifier());
        if (found != _exchanges.end()) found->second->body.insert(found->second->body.end(), data.begin(), data.end());
    }

    void didCompleteWithError(host::UrlSession&, const Task& task, const host::UrlError* error) override {
        auto found = _exchanges.find(task->getTaskIdentifier());
        if (found == _exchanges.end()) return;
        // The entry is copied out and erased before complete runs. The caller's block may start
        // another request, which writes to this map, and a second completion of the same task
        // finds nothing and is ignored.
        std::shared_ptr<Exchange> exchange = found->second;
        _exchanges.erase(found);
        complete(exchange, task->getResponse(), error);
    }

private:
    std::map<uint64_t, std::shared_ptr<Exchange>> _exchanges;
};

std::shared_ptr<TransportDelegate>& sharedDelegate() {
    static std::shared_ptr<TransportDelegate> delegate = std::make_shared<TransportDelegate>();
    return delegate;
}

// Must be created with the same delegate that start() tracks tasks in, or their data and
// completion would find no exchange.
host::UrlSession& sharedSession() {
    static std::shared_ptr<host::UrlSession> session =
        host::UrlSession::create(host::UrlSessionConfiguration::defaultConfiguration(), sharedDelegate());
    return *session;
}

void start(std::shared_ptr<Exchange> exchange) {
    auto task = sharedSession().dataTask(exchange->request);
    if (!task) return;
    // Tracked before resume, so that the first callback already finds its exchange.
    sharedDelegate()->track(task->getTaskIdentifier(), exchange);
    task->resume();
}

// Removes every header of that name. The comparison is case-sensitive, so "host" must be written
// as route and followRedirect add it.
void removeHeader(host::UrlRequest& request, const std::string& name) {
    auto& headers = request.headers;
    for (auto it = headers.begin(); it != headers.end();) {
        it = it->first == name ? headers.erase(it) : it + 1;
    }
}

// Makes a Location value absolute against the URL that returned it. If the base path is /x/y?q=1,
// then "z" gives /x/z and "/z" gives /z on the same host. A value that already has a scheme is
// returned unchanged.
std::string absoluteLocation(const std::string& location, const std::string& base) {
    if (location.find("://") != std::string::npos) return location;
    const size_t authority = base.find("://");
    if (authority == std::string::npos) return location;
    const size_t pathStart = base.find('/', authority + 3);
    const std::string origin = base.substr(0, pathStart);
    if (!location.empty() && location.front() == '/') return origin + location;
    // The query is cut off before the last slash is looked for, since a query may contain slashes
    // itself.
    const std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart, base.find_first_of("?#", pathStart) - pathStart);
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

// Resolves the new host again, as the first request was: on the request queue.
void followRedirect(std::shared_ptr<Exchange> exchange, const std::string& location) {
    host::UrlRequest& request = exchange->request;
    request.url = absoluteLocation(location, request.url);
    // The redirected request is a GET without a body, so the header describing the body goes too.
    if (request.httpMethod == "POST" || request.httpMethod == "post") {
        request.httpMethod = "GET";
        request.body.clear();
        removeHeader(request, "Content-Type");
    }
    // The host header and the connect address belong to the previous host; if kept, they would
    // send the new URL to the old server.
    removeHeader(request, "host");
    request.connectToAddress.clear();
    requestQueue().async([exchange] {
        host::UrlRequest& redirected = exchange->request;
        const std::string name = QLURLProtocol::hostOfUrl(redirected.url);
        const std::string address = QLDnsServer::shareIns().getIpFormDnsServerWith(name);
        // An empty answer or "0" counts as no address, as in route, and the connection is then
        // left to ordinary name resolution. Unlike route, this looks up any host, not just
        // dnsDomain.
        if (!address.empty() && address != "0") {
            redirected.connectToAddress = address;
            redirected.headers.emplace_back("host", name);
        }
        onMainThread([exchange] { start(exchange); });
    });
}

// Decides the outcome in a fixed order: transport error, redirect, empty body, unreadable JSON,
// success. Failure blocks must accept a null error, which means that an answer came but held no
// usable JSON. Apart from redirects the status code is not examined, so a 500 with a JSON body
// reaches the success block.
void complete(std::shared_ptr<Exchange> exchange, const host::UrlResponse* response, const host::UrlError* error) {
    if (error != nullptr) {
        // Every error here is of the URL-loading domain: later requests go through HTTP-DNS.
        QLSdkConfig::instance().setDnsEnable(true);
        if (exchange->failure) exchange->failure(error);
        return;
    }
    // Applies only to requests that route sent to a looked-up address, since that is where
    // followRedirects is turned off. A 3xx answer without a usable web address falls through and
    // is judged by its body.
    if (response != nullptr && !exchange->request.followRedirects && response->statusCode >= 300 &&
        response->statusCode <= 399) {
        std::string location = response->headerValue("Location");
        if (!location.empty() && QLServerUrl::isWebAddress(absoluteLocation(location, exchange->request.url))) {
            // Counted before the comparison, so exactly kMaximumRedirects hops are followed and
            // the next one fails.
            if (++exchange->redirects > QLNetTransporter::kMaximumRedirects) {
                const host::UrlError tooMany(host::UrlErrorCode::TooManyRedirects);
                if (exchange->failure) exchange->failure(&tooMany);
                return;
            }
            // Otherwise the redirect page's bytes would stand in front of the next answer and
            // spoil its JSON.
            exchange->body.clear();
            followRedirect(exchange, location);
            return;
        }
    }
    if (exchange->body.empty()) {
        if (exchange->failure) exchange->failure(nullptr);
        return;
    }
    std::optional<Value> answer = QLJson::parse(std::string(exchange->body.begin(), exchange->body.end()));
    if (!answer) {
        if (exchange->failure) exchange->failure(nullptr);
        return;
    }
    if (exchange->success) exchange->success(*answer);
}

}  // namespace

std::string QLNetTransporter::signatureOf(const ValueMap& parameters, const std::string& appKey) {
    return QLStringUtils::md5Str(QLDictionaryUtils::toHttpParameterString(Value(parameters)) + "&key=" + appKey);
}

ValueMap QLNetTransporter::signParameters(const ValueMap& parameters, const std::optional<std::string>& signType) {
    ValueMap signedParameters = parameters;
    // Computed from the parameters as passed in, so neither "sign" nor "signType" is part of the
    // signed text. A parameter added after this call would not be covered by the signature.
    signedParameters["sign"] = Value(signatureOf(parameters, QLSdkConfig::instance().appKey));
    if (signType) signedParameters["signType"] = Value(*signType);
    return signedParameters;
}

void QLNetTransporter::postWithUrl(const std::string& url, const ValueMap& parameters,
                                   const std::optional<std::string>& signType, Success success, Failure failure) {
    postByUrl(url, signParameters(parameters, signType), std::move(success), std::move(failure));
}

void QLNetTransporter::postByUrl(const std::string& url, const std::optional<ValueMap>& parameters, Success success,
                                 Failure failure) {
    // Without parameters nothing is sent and neither block runs; an empty map is still posted.
    if (!parameters) return;
    // The player's identity is read here, on the thread that a login writes it on, and the
    // queue only resolves the route: it never reads what the main thread may be changing.
    host::UrlRequest prepared = makeRequest(url, *parameters);
    requestQueue().async([prepared, success, failure] {
        // The captured request is const inside the block, and route has to modify it, hence the
        // copy.
        host::UrlRequest request = prepared;
        route(request);
        onMainThread([request, success, failure] { send(request, success, failure); });
    });
}

std::string QLNetTransporter::userCenterSignatureOf(const std::string& body, const std::string& key) {
    return QLStringUtils::md5Str(body + "&key=" + key);
}

void QLNetTransporter::userCenterPostByUrl(const std::string& url, const std::optional<ValueMap>& parameters,
                                           Success success, Failure failure) {
    if (!parameters) return;
    // The signature is made over exactly this text, which is then sent as the body. Writing the
    // JSON a second time or changing it after signing could break the match.
    const std::string body = QLJson::write(Value(*parameters));
    const std::string& key = QLSdkBuildSettings::getShared().userCenterKey;
    host::UrlRequest request(url + "?sign=" + userCenterSignatureOf(body, key));
    request.httpMethod = "POST";
    request.timeoutInterval = kTimeoutSeconds;
    request.maxDataBytes = kMaxAnswerBytes;
    request.body.assign(body.begin(), body.end());
    // The server expects this type although the body is JSON.
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Goes straight to the session, so this must be called on the main thread, where the
    // delegate's map is used.
    send(std::move(request), std::move(success), std::move(failure));
}

host::UrlRequest QLNetTransporter::makeRequest(const std::string& url, const ValueMap& parameters) {
    QLSdkConfig& config = QLSdkConfig::instance();
    QLUserInfo& user = QLUserInfo::instance();
    host::UrlRequest request(url);
    request.httpMethod = "POST";
    request.timeoutInterval = kTimeoutSeconds;
    request.maxDataBytes = kMaxAnswerBytes;
    request.headers = {
        {"Authorization", "bearer " + user.getToken().value_or("")},
        {"W-SDK-APP", config.appID},
        {"W-SDK-VER", config.getSdkVersion()},
        {"W-SDK-UID", user.userID},
        {"W-OS", "2"},
        {"User-Agent", config.getUa()},
    };
    const std::string body = QLDictionaryUtils::toHttpParameterString(Value(parameters));
    request.body.assign(body.begin(), body.end());
    // Must stay the last header, because route inserts the host header just before the final
    // entry.
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    return request;
}

// Changes the request only when HTTP-DNS is on and the URL's host is the configured dnsDomain. In
// every other case, a failed lookup included, the request goes out as it was built.
void QLNetTransporter::route(host::UrlRequest& request) {
    QLSdkConfig& config = QLSdkConfig::instance();
    if (!config.getDnsEnable() || config.dnsDomain.empty()) return;
    if (QLURLProtocol::hostOfUrl(request.url) != config.dnsDomain) return;
    const std::string address = QLDnsServer::shareIns().getIpFormDnsServerWith(config.dnsDomain);
    if (address.empty() || address == "0") return;
    // The URL keeps its host name and only the connection target changes. Redirects come back to
    // complete, because the address and host header set here fit this host alone and must be
    // replaced for another.
    request.connectToAddress = address;
    request.followRedirects = false;
    // Before the body's content type, where the request names its host.
    request.headers.insert(request.headers.end() - 1, {"host", config.dnsDomain});
}

void QLNetTransporter::refuse(Failure failure, host::UrlErrorCode code) {
    onMainThread([failure, code] {
        // The error lives only for the duration of the call, so a failure block must copy what it
        // needs and not keep the pointer.
        const host::UrlError error(code);
        if (failure) failure(&error);
    });
}

// Main thread only, because start() adds the exchange to the delegate's map.
void QLNetTransporter::send(host::UrlRequest request, Success success, Failure failure) {
    auto exchange = std::make_shared<Exchange>();
    exchange->request = std::move(request);
    exchange->success = std::move(success);
    exchange->failure = std::move(failure);
    start(exchange);
}

}  // namespace sdk
}  // namespace kite
