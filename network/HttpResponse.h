#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Ref.h"

namespace kite {
namespace network {

class HttpRequest;

// What came back for one request. It holds its request for its whole life.
class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }
    // True when an HTTP answer arrived, whatever its status.
    bool isSucceed() const { return _succeed; }
    void setSucceed(bool succeed) { _succeed = succeed; }
    std::vector<char>* getResponseData() { return &_responseData; }
    // "HTTP/1.1 <code> <reason>" then one "Name: value" line per field, without a final newline.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    int64_t getResponseCode() const { return _responseCode; }
    void setResponseCode(int64_t code) { _responseCode = code; }
    const std::string& getErrorBuffer() const { return _errorBuffer; }
    void setErrorBuffer(const std::string& text) { _errorBuffer = text; }

private:
    HttpRequest* _request;
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    int64_t _responseCode = 0;
    std::string _errorBuffer;
};

}  // namespace network
}  // namespace kite
