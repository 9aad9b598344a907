/*
 * Makes a short-lived certificate authority and two server certificates by running openssl. The
 * authority comes first because its key signs both others, and the first failing command stops the
 * chain.
 */
#include "tests/publisher-sdk/support/TestCertificates.h"

#include <cstdlib>
#include <fstream>

namespace kite {
namespace testing {

namespace {
// Output is discarded and only the exit status counts. The shell splits the command at spaces, so
// folder must not contain any.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The host names go into an extension file, which the signing step reads to put them in the
// certificate.
bool makeServer(const std::string& folder, const std::string& name, const std::string& names) {
    const std::string base = folder + "/" + name;
    std::ofstream(base + ".ext") << "subjectAltName=" << names << "\n";
    return run("openssl req -newkey rsa:2048 -nodes -subj /CN=" + name + " -keyout " + base + ".key -out " + base +
               ".csr") &&
           run("openssl x509 -req -in " + base + ".csr -CA " + folder + "/ca.pem -CAkey " + folder +
               "/ca.key -CAcreateserial -days 2 -extfile " + base + ".ext -out " + base + ".pem");
}
}  // namespace

bool TestCertificates::make(const std::string& folder) {
    return run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Kite-Test-CA -keyout " + folder +
               "/ca.key -out " + folder + "/ca.pem") &&
           makeServer(folder, "server", "DNS:sdk.kite.test,DNS:uc.kite.test") &&
           makeServer(folder, "other", "DNS:other.kite.test");
}

}  // namespace testing
}  // namespace kite
