#pragma once

#include <mutex>

#include <curl/curl.h>

namespace kite {
namespace host {

// The process's cookie storage: one in-memory jar that every HTTP exchange (URL-session
// tasks and the HTTP client's connections) reads and fills, as the platform's shared
// cookie storage does; nothing is written to disk. The exchanges also share their
// kept-alive connections and name answers. Any thread.
class CookieStore {
public:
    static CookieStore& getShared();

    // Lets the handle send the stored cookies and store those it receives.
    void attach(CURL* handle);

    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

private:
    CookieStore();
    ~CookieStore();

    static void lock(CURL* handle, curl_lock_data data, curl_lock_access access, void* self);
    static void unlock(CURL* handle, curl_lock_data data, void* self);
    std::mutex& mutexFor(curl_lock_data data);

    CURLSH* _share = nullptr;
    std::mutex _cookieMutex;
    std::mutex _connectionMutex;
    std::mutex _dnsMutex;
    std::mutex _shareMutex;
};

}  // namespace host
}  // namespace kite
