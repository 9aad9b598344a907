#pragma once

#include <string>

namespace kite {
namespace testing {

// A certificate authority and two server certificates made with the openssl command in a
// folder: ca.pem; server.pem/.key for sdk.kite.test and uc.kite.test; other.pem/.key for
// other.kite.test.
class TestCertificates {
public:
    // False when the openssl command failed.
    static bool make(const std::string& folder);
};

}  // namespace testing
}  // namespace kite
