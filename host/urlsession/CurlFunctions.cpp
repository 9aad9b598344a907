// The curl functions the runtime calls, each handing the call to libcurl's own, which is
// loaded on the first call instead of linked: it and the libraries it brings (TLS, Kerberos,
// LDAP, SSH, IDN, ...) are not mapped at start-up. Without the library each one fails as libcurl fails
// when it cannot start: CURLE_FAILED_INIT, CURLM_INTERNAL_ERROR, CURLSHE_NOT_BUILT_IN,
// CURLUE_OUT_OF_MEMORY or null.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

#include "foundation/ForwardedFunctions.h"
#include "foundation/SystemLibrary.h"

namespace {

KITE_SYSTEM_LIBRARY(curlLibrary, "libcurl.so.4", "no URL can be fetched")

// The one argument after the option: a long, a curl_off_t, a pointer or a function pointer,
// each passed in one 64-bit argument slot, so it is read and handed on as a pointer.
#define KITE_CURL_OPTION_VALUE(last, value) \
    va_list arguments;                      \
    va_start(arguments, last);              \
    void* value = va_arg(arguments, void*); \
    va_end(arguments)

}  // namespace

extern "C" {

#define KITE_CURL_HIDDEN __attribute__((visibility("hidden")))

#define KITE_CURL_FORWARD(result, name, failure, parameters, arguments) \
    KITE_FORWARD_TO(curlLibrary, KITE_CURL_HIDDEN, result, name, failure, parameters, arguments)
#define KITE_CURL_FORWARD_VOID(name, parameters, arguments) \
    KITE_FORWARD_VOID_TO(curlLibrary, KITE_CURL_HIDDEN, name, parameters, arguments)

KITE_CURL_FORWARD(CURLcode, curl_global_init, CURLE_FAILED_INIT, (long flags), (flags))
KITE_CURL_FORWARD_VOID(curl_free, (void* pointer), (pointer))
KITE_CURL_FORWARD(CURL*, curl_easy_init, nullptr, (void), ())
KITE_CURL_FORWARD(CURLcode, curl_easy_perform, CURLE_FAILED_INIT, (CURL * handle), (handle))
KITE_CURL_FORWARD_VOID(curl_easy_cleanup, (CURL * handle), (handle))
KITE_CURL_FORWARD(CURLM*, curl_multi_init, nullptr, (void), ())
KITE_CURL_FORWARD(CURLMcode, curl_multi_add_handle, CURLM_INTERNAL_ERROR, (CURLM * multi, CURL* handle),
                  (multi, handle))
KITE_CURL_FORWARD(CURLMcode, curl_multi_remove_handle, CURLM_INTERNAL_ERROR, (CURLM * multi, CURL* handle),
                  (multi, handle))
KITE_CURL_FORWARD(CURLMcode, curl_multi_perform, CURLM_INTERNAL_ERROR, (CURLM * multi, int* running),
                  (multi, running))
KITE_CURL_FORWARD(CURLMcode, curl_multi_poll, CURLM_INTERNAL_ERROR,
                  (CURLM * multi, struct curl_waitfd* extra, unsigned int count, int timeoutMs, int* ready),
                  (multi, extra, count, timeoutMs, ready))
KITE_CURL_FORWARD(CURLMcode, curl_multi_wakeup, CURLM_INTERNAL_ERROR, (CURLM * multi), (multi))
KITE_CURL_FORWARD(CURLMsg*, curl_multi_info_read, nullptr, (CURLM * multi, int* left), (multi, left))
KITE_CURL_FORWARD(CURLMcode, curl_multi_cleanup, CURLM_INTERNAL_ERROR, (CURLM * multi), (multi))
KITE_CURL_FORWARD(CURLSH*, curl_share_init, nullptr, (void), ())
KITE_CURL_FORWARD(CURLSHcode, curl_share_cleanup, CURLSHE_NOT_BUILT_IN, (CURLSH * share), (share))
KITE_CURL_FORWARD(struct curl_slist*, curl_slist_append, nullptr, (struct curl_slist * list, const char* text),
                  (list, text))
KITE_CURL_FORWARD_VOID(curl_slist_free_all, (struct curl_slist * list), (list))
KITE_CURL_FORWARD(CURLU*, curl_url, nullptr, (void), ())
KITE_CURL_FORWARD_VOID(curl_url_cleanup, (CURLU * url), (url))
KITE_CURL_FORWARD(CURLUcode, curl_url_set, CURLUE_OUT_OF_MEMORY,
                  (CURLU * url, CURLUPart part, const char* content, unsigned int flags), (url, part, content, flags))
KITE_CURL_FORWARD(CURLUcode, curl_url_get, CURLUE_OUT_OF_MEMORY,
                  (CURLU * url, CURLUPart part, char** content, unsigned int flags), (url, part, content, flags))

// The variadic ones take one value after the option.
KITE_CURL_HIDDEN CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    KITE_CURL_OPTION_VALUE(option, value);
    const auto real = KITE_FORWARDED_REAL(curlLibrary, curl_easy_setopt);
    return real != nullptr ? real(handle, option, value) : CURLE_FAILED_INIT;
}

KITE_CURL_HIDDEN CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    KITE_CURL_OPTION_VALUE(info, value);
    const auto real = KITE_FORWARDED_REAL(curlLibrary, curl_easy_getinfo);
    return real != nullptr ? real(handle, info, value) : CURLE_FAILED_INIT;
}

KITE_CURL_HIDDEN CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
    KITE_CURL_OPTION_VALUE(option, value);
    const auto real = KITE_FORWARDED_REAL(curlLibrary, curl_share_setopt);
    return real != nullptr ? real(share, option, value) : CURLSHE_NOT_BUILT_IN;
}

}  // extern "C"
