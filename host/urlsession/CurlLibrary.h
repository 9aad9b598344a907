#pragma once

namespace kite {
namespace host {

// libcurl, loaded with the first transfer instead of linked: it and the libraries it brings
// (TLS, Kerberos, LDAP, SSH, IDN, ...) are not mapped at start-up. The runtime calls the curl
// functions as declared in <curl/curl.h>; their definitions in CurlFunctions.cpp hand each
// call to the library's own.
class CurlLibrary {
public:
    // libcurl's function `name`; null, after one line in the system log, when the library
    // cannot be loaded. Safe from any thread; the library is loaded at most once.
    static void* function(const char* name);
};

}  // namespace host
}  // namespace kite
