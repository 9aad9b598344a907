/*
 * Pairs one retain with one release, so the request outlives its response's use; null skips both.
 */
#include "network/HttpResponse.h"

#include "network/HttpRequest.h"

namespace kite {
namespace network {

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {
    if (_request != nullptr) _request->retain();
}

HttpResponse::~HttpResponse() {
    if (_request != nullptr) _request->release();
}

}  // namespace network
}  // namespace kite
