#include "network/Uri.h"

#include <cctype>
#include <cstdlib>

namespace kite {
namespace network {

namespace {

// The three grammars are matched by scanning, each over its whole text:
//   URI:                "([a-zA-Z][a-zA-Z0-9+.-]*):([^?#]*)(?:\?([^#]*))?(?:#(.*))?"
//   authority and path: "//([^/]*)(/.*)?"
//   authority:          "(?:([^@:]*)(?::([^@]*))?@)?(\[[^\]]*\]|[^\[:]*)(?::(\d*))?"
// (ECMAScript, so "." takes anything but a line end). The standard library's regex engine
// recursed once for every character a "*" took, and a URL of some twenty thousand
// characters (a long token in the query) overflowed the stack. Each grammar has at most
// two ways to match, tried here in the order backtracking would try them, so the parts
// are the ones whole-text matching gives.

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSchemeCharacter(char c) { return isLetter(c) || isDigit(c) || c == '+' || c == '.' || c == '-'; }

// What "(.*)" can take: no line end.
bool withoutLineEnd(const std::string& text, size_t from) {
    return text.find_first_of("\n\r", from) == std::string::npos;
}

// The text from `from` up to `end` (or its end).
std::string slice(const std::string& text, size_t from, size_t end = std::string::npos) {
    return end == std::string::npos ? text.substr(from) : text.substr(from, end - from);
}

struct UriParts {
    std::string scheme;
    std::string authorityAndPath;
    std::string query;
    std::string fragment;
};

bool matchUri(const std::string& text, UriParts* parts) {
    if (text.empty() || !isLetter(text[0])) return false;
    size_t colon = 1;
    while (colon < text.size() && isSchemeCharacter(text[colon])) ++colon;
    if (colon == text.size() || text[colon] != ':') return false;
    size_t mark = text.find_first_of("?#", colon + 1);
    parts->scheme = text.substr(0, colon);
    parts->authorityAndPath = slice(text, colon + 1, mark);
    if (mark != std::string::npos && text[mark] == '?') {
        const size_t hash = text.find('#', mark + 1);
        parts->query = slice(text, mark + 1, hash);
        mark = hash;
    }
    if (mark == std::string::npos) return true;
    parts->fragment = text.substr(mark + 1);
    return withoutLineEnd(text, mark + 1);
}

bool matchAuthorityAndPath(const std::string& text, std::string* authority, std::string* path) {
    if (text.compare(0, 2, "//") != 0) return false;
    const size_t slash = text.find('/', 2);
    *authority = slice(text, 2, slash);
    if (slash == std::string::npos) return true;
    *path = text.substr(slash);
    return withoutLineEnd(text, slash);
}

struct AuthorityParts {
    std::string userName;
    std::string password;
    std::string host;
    std::string port;
};

// "(?::(\d*))?" and the end of the text, from `at`.
bool matchPortTail(const std::string& text, size_t at, std::string* port) {
    if (at == text.size()) return true;
    if (text[at] != ':') return false;
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (!isDigit(text[i])) return false;
    }
    *port = text.substr(at + 1);
    return true;
}

// The host, a bracketed literal or a name without "[" and ":", and the port, from `from`.
bool matchHostAndPort(const std::string& text, size_t from, AuthorityParts* parts) {
    std::string port;
    if (from < text.size() && text[from] == '[') {
        // A name cannot start with "[", so the literal is the only way.
        const size_t close = text.find(']', from + 1);
        if (close == std::string::npos || !matchPortTail(text, close + 1, &port)) return false;
        parts->host = slice(text, from, close + 1);
    } else {
        const size_t nameEnd = text.find_first_of("[:", from);
        const size_t end = nameEnd == std::string::npos ? text.size() : nameEnd;
        if (!matchPortTail(text, end, &port)) return false;
        parts->host = slice(text, from, end);
    }
    parts->port = port;
    return true;
}

bool matchAuthority(const std::string& text, AuthorityParts* parts) {
    // With the user part first: a name up to the first "@" or ":", a password after that
    // ":" up to the next "@".
    const size_t stop = text.find_first_of("@:");
    if (stop != std::string::npos) {
        size_t hostFrom = std::string::npos;
        std::string password;
        if (text[stop] == '@') {
            hostFrom = stop + 1;
        } else {
            const size_t at = text.find('@', stop + 1);
            if (at != std::string::npos) {
                password = slice(text, stop + 1, at);
                hostFrom = at + 1;
            }
        }
        if (hostFrom != std::string::npos && matchHostAndPort(text, hostFrom, parts)) {
            parts->userName = text.substr(0, stop);
            parts->password = password;
            return true;
        }
    }
    // Then without one: the whole text is host and port.
    return matchHostAndPort(text, 0, parts);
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

    UriParts parts;
    if (!matchUri(copy, &parts)) return uri;
    if (hasScheme) {
        uri._scheme = lowered(parts.scheme);
        uri._secure = uri._scheme == "https" || uri._scheme == "wss";
    }
    if (!uri.parseAuthorityAndPath(parts.authorityAndPath)) {
        uri.clear();
        return uri;
    }
    uri._query = parts.query;
    uri._fragment = parts.fragment;
    uri._valid = true;
    uri.rebuildAuthority();
    return uri;
}

bool Uri::parseAuthorityAndPath(const std::string& authorityAndPath) {
    std::string authority;
    std::string path;
    if (!matchAuthorityAndPath(authorityAndPath, &authority, &path)) {
        _hasAuthority = false;
        _path = authorityAndPath;
        return true;
    }
    AuthorityParts parts;
    if (!matchAuthority(authority, &parts)) return false;
    // Wider values keep their low 16 bits; a digit run too long for any integer saturates
    // instead of overflowing.
    if (!parts.port.empty()) _port = static_cast<uint16_t>(std::strtoull(parts.port.c_str(), nullptr, 10));
    _hasAuthority = true;
    _userName = parts.userName;
    _password = parts.password;
    _host = parts.host;
    _path = path;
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
