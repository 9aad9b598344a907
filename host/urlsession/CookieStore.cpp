#include "host/urlsession/CookieStore.h"

namespace kite {
namespace host {

CookieStore& CookieStore::getShared() {
    static CookieStore store;
    return store;
}

CookieStore::CookieStore() : _share(curl_share_init()) {
    if (_share == nullptr) return;
    curl_share_setopt(_share, CURLSHOPT_LOCKFUNC, &CookieStore::lock);
    curl_share_setopt(_share, CURLSHOPT_UNLOCKFUNC, &CookieStore::unlock);
    curl_share_setopt(_share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    // Kept-alive connections and name answers serve every later exchange, whichever
    // thread runs it, as the platform's loading system reuses its connections.
    curl_share_setopt(_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

CookieStore::~CookieStore() {
    if (_share != nullptr) curl_share_cleanup(_share);
}

void CookieStore::attach(CURL* handle) {
    // An empty file name starts the cookie engine without reading any file.
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    if (_share != nullptr) curl_easy_setopt(handle, CURLOPT_SHARE, _share);
}

std::mutex& CookieStore::mutexFor(curl_lock_data data) {
    switch (data) {
        case CURL_LOCK_DATA_COOKIE: return _cookieMutex;
        case CURL_LOCK_DATA_CONNECT: return _connectionMutex;
        case CURL_LOCK_DATA_DNS: return _dnsMutex;
        default: return _shareMutex;
    }
}

void CookieStore::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CookieStore*>(self)->mutexFor(data).lock();
}

void CookieStore::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CookieStore*>(self)->mutexFor(data).unlock();
}

}  // namespace host
}  // namespace kite
