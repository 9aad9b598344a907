#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace network {

// A URI split into its components, with the authority text rebuilt from them. A value:
// a text that does not parse gives a cleared Uri (not valid, every part empty), and
// callers carry on with the empty parts.
class Uri {
public:
    Uri() = default;

    static Uri parse(const std::string& text);

    void clear();

    bool isValid() const { return _valid; }
    bool isSecure() const { return _secure; }
    const std::string& getScheme() const { return _scheme; }
    const std::string& getUserName() const { return _userName; }
    const std::string& getPassword() const { return _password; }
    // An IPv6 literal keeps its brackets.
    const std::string& getHost() const { return _host; }
    bool hasAuthority() const { return _hasAuthority; }
    // 0 when the text gave none: there are no default ports per scheme.
    uint16_t getPort() const { return _port; }
    const std::string& getAuthority() const { return _authority; }
    const std::string& getPath() const { return _path; }
    const std::string& getQuery() const { return _query; }
    const std::string& getFragment() const { return _fragment; }

private:
    bool parseAuthorityAndPath(const std::string& authorityAndPath);
    void rebuildAuthority();

    bool _valid = false;
    bool _secure = false;
    std::string _scheme;
    std::string _userName;
    std::string _password;
    std::string _host;
    bool _hasAuthority = false;
    uint16_t _port = 0;
    std::string _authority;
    std::string _path;
    std::string _query;
    std::string _fragment;
};

}  // namespace network
}  // namespace kite
