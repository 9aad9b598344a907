#include "network/Uri.h"

#include <cctype>
#include <cstdlib>
#include <regex>

namespace kite {
namespace network {

namespace {

// Compiled once, on first use, for the life of the process.
const std::regex& uriExpression() {
    static const std::regex expression("([a-zA-Z][a-zA-Z0-9+.-]*):([^?#]*)(?:\\?([^#]*))?(?:#(.*))?",
                                       std::regex::ECMAScript);
    return expression;
}

const std::regex& authorityAndPathExpression() {
    static const std::regex expression("//([^/]*)(/.*)?", std::regex::ECMAScript);
    return expression;
}

const std::regex& authorityExpression() {
    static const std::regex expression("(?:([^@:]*)(?::([^@]*))?@)?(\\[[^\\]]*\\]|[^\\[:]*)(?::(\\d*))?",
                                       std::regex::ECMAScript);
    return expression;
}

std::string lowered(const std::string& text) {
    std::string result = text;
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace

Uri Uri::parse(const std::string& text) {
    Uri uri;
    if (text.empty()) return uri;
    // Without a scheme the text is read as if one stood in front, so a bare "host:port"
    // is an authority rather than a scheme and a path.
    std::string copy = text;
    const bool hasScheme = copy.find("://") != std::string::npos;
    if (!hasScheme) copy.insert(0, "abc://");

    std::smatch match;
    if (!std::regex_match(copy, match, uriExpression())) return uri;
    if (hasScheme) {
        uri._scheme = lowered(match[1].str());
        uri._secure = uri._scheme == "https" || uri._scheme == "wss";
    }
    if (!uri.parseAuthorityAndPath(match[2].str())) {
        uri.clear();
        return uri;
    }
    uri._query = match[3].str();
    uri._fragment = match[4].str();
    uri._valid = true;
    uri.rebuildAuthority();
    return uri;
}

bool Uri::parseAuthorityAndPath(const std::string& authorityAndPath) {
    std::smatch match;
    if (!std::regex_match(authorityAndPath, match, authorityAndPathExpression())) {
        _hasAuthority = false;
        _path = authorityAndPath;
        return true;
    }
    const std::string authority = match[1].str();
    std::smatch parts;
    if (!std::regex_match(authority, parts, authorityExpression())) return false;
    const std::string port = parts[4].str();
    // Wider values keep their low 16 bits; a digit run too long for any integer saturates
    // instead of overflowing.
    if (!port.empty()) _port = static_cast<uint16_t>(std::strtoull(port.c_str(), nullptr, 10));
    _hasAuthority = true;
    _userName = parts[1].str();
    _password = parts[2].str();
    _host = parts[3].str();
    _path = match[2].str();
    return true;
}

void Uri::rebuildAuthority() {
    _authority.clear();
    if (!_userName.empty() || !_password.empty()) {
        _authority += _userName;
        if (!_password.empty()) _authority += ":" + _password;
        _authority += "@";
    }
    _authority += _host;
    if (_port != 0) _authority += ":" + std::to_string(_port);
}

void Uri::clear() { *this = Uri(); }

}  // namespace network
}  // namespace kite
