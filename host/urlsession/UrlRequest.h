#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kite {
namespace host {

// One HTTP request as a session task sends it.
struct UrlRequest {
    using Header = std::pair<std::string, std::string>;

    std::string url;
    // "GET", "POST", "PUT", "HEAD", ... The body goes out for every method but GET and HEAD.
    std::string httpMethod = "GET";
    std::vector<Header> headers;
    std::vector<uint8_t> body;
    // A body its owner shares instead of copying, sent in place of `body` when set: a large
    // upload then stays one copy from the script's hands to the socket.
    std::shared_ptr<const std::vector<char>> sharedBody;
    // Seconds the transfer may stay idle (no connection, no bytes) before it fails as timed
    // out; 0 takes the session's timeoutIntervalForRequest.
    double timeoutInterval = 0;
    // The numeric address the connection goes to while the URL keeps its host name (for
    // the TLS server name, the certificate check and the Host field); "" for the URL's own.
    std::string connectToAddress;
    // False: a redirect is the answer, for a caller that follows it itself.
    bool followRedirects = true;
    // Bytes a download's file may reach, counting a resumed part; past it the transfer stops
    // and fails as too large. 0: no bound. Data tasks use the transport settings' bound.
    uint64_t maxDownloadBytes = 0;
    // Bytes a data task's body may reach, for a caller whose answers are small; past it the
    // task fails as too large. 0, or a bound above the transport settings' one, takes that.
    uint64_t maxDataBytes = 0;
    // Marks that URL-protocol handlers set on the requests they take; never sent.
    std::map<std::string, std::string> protocolProperties;

    UrlRequest() = default;
    explicit UrlRequest(std::string requestUrl) : url(std::move(requestUrl)) {}
};

}  // namespace host
}  // namespace kite
