#pragma once

namespace kite {
namespace host {

// The reason texts the engine gives HTTP status codes ("OK" for 200, "Not Found" for
// 404), whatever phrase a server sent.
class HttpStatusText {
public:
    // "" for a code the table lacks.
    static const char* forCode(long code);
};

}  // namespace host
}  // namespace kite
