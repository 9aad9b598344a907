#pragma once

#include "host/urlsession/UrlError.h"

namespace kite {
namespace host {

// The platform error code that stands for one of libcurl's CURLcode values.
class CurlErrorTranslation {
public:
    static UrlErrorCode toUrlErrorCode(int curlCode);
};

}  // namespace host
}  // namespace kite
