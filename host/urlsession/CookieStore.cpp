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
}

CookieStore::~CookieStore() {
    if (_share != nullptr) curl_share_cleanup(_share);
}

void CookieStore::attach(CURL* handle) {
    // An empty file name starts the cookie engine without reading any file.
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    if (_share != nullptr) curl_easy_setopt(handle, CURLOPT_SHARE, _share);
}

void CookieStore::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    auto* store = static_cast<CookieStore*>(self);
    (data == CURL_LOCK_DATA_COOKIE ? store->_cookieMutex : store->_shareMutex).lock();
}

void CookieStore::unlock(CURL*, curl_lock_data data, void* self) {
    auto* store = static_cast<CookieStore*>(self);
    (data == CURL_LOCK_DATA_COOKIE ? store->_cookieMutex : store->_shareMutex).unlock();
}

}  // namespace host
}  // namespace kite
