#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kite {
namespace host {

// Opens URLs on behalf of the application. This host has no browser to hand them to
// by default: each request is logged and kept, and a handler may be installed to
// open them for real.
class UrlOpener {
public:
    using Handler = std::function<bool(const std::string& url)>;

    static UrlOpener& getInstance();

    // False for an empty URL, or when the handler refused it.
    bool open(const std::string& url);
    void setHandler(Handler handler) { _handler = std::move(handler); }
    const std::vector<std::string>& getOpenedUrls() const { return _opened; }

    // What the log shows of an opened URL: scheme and host only.
    static std::string loggedForm(const std::string& url);

private:
    Handler _handler;
    std::vector<std::string> _opened;
};

}  // namespace host
}  // namespace kite
