#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/urlsession/UrlRequest.h"

namespace kite {
namespace host {

// What a download task needs to go on where an earlier attempt stopped: the request, the
// partial file (a bare name inside the session's download folder, so resume data read
// back from storage can never point a transfer at another file), how many of its bytes
// count, and the validator the server must still match.
class ResumeData {
public:
    UrlRequest request;
    std::string partialFileName;
    int64_t bytesReceived = 0;
    // A strong ETag or a Last-Modified date, sent back as If-Range.
    std::string validator;

    std::vector<uint8_t> encode() const;
    // False for bytes that are not resume data of this kind or name a file elsewhere.
    static bool decode(const std::vector<uint8_t>& bytes, ResumeData* out);
    static bool isPlainFileName(const std::string& name);
};

}  // namespace host
}  // namespace kite
