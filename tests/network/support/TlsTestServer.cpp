/*
 * Makes short-lived certificates with the openssl tool and serves HTTPS from a Python script that
 * uses them. start() creates the folder, fills it, spawns the script and reads the port it prints,
 * which url() then needs. Its argument picks the certificate: "server" is signed by the test CA,
 * while "other" is signed by its own key.
 */
#include "tests/network/support/TlsTestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace testing {

namespace {

std::string scratchFolder() { return makeScratchFolder("kite-tls"); }

bool run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

std::string serverScript() {
    return std::string(std::getenv("KITE_SOURCE_DIR") ? std::getenv("KITE_SOURCE_DIR") : ".") +
           "/tests/network/support/tls_echo_server.py";
}

}  // namespace

TlsTestServer::~TlsTestServer() {
    if (_server > 0) {
        kill(_server, SIGTERM);
        // Waiting reaps the child and makes sure it has ended before its files are removed.
        waitpid(_server, nullptr, 0);
    }
    if (!_folder.empty()) {
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
}

bool TlsTestServer::makeCertificates() {
    // Each run() starts a new shell, so each command has to enter the folder again.
    const std::string in = "cd '" + _folder + "' && ";
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before openssl reads it. Clients connect by address, hence the IP entry.
    std::ofstream("" + _folder + "/leaf.cnf") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    // The chain stops at the first failure, and the order matters: the CA and the request must
    // exist before the signing step.
    return run(in + "openssl req -x509" + key + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Kite Test CA'"
                    " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign") &&
           run(in + "openssl req" + key + " -keyout server.key -out server.csr -subj /CN=127.0.0.1") &&
           run(in + "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
                    " -extfile leaf.cnf -out server.pem") &&
           run(in + "openssl x509 -in server.pem -outform der -out cert.der") &&
           run(in + "openssl req -x509" + key + " -keyout other.key -out other.pem -days 2 -subj /CN=127.0.0.1"
                    " -addext subjectAltName=IP:127.0.0.1") &&
           run(in + "openssl x509 -in other.pem -outform der -out other.der");
}

bool TlsTestServer::start(const std::string& certificate) {
    _folder = scratchFolder();
    if (_folder.empty() || !makeCertificates()) return false;
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return false;
    _server = spawnChild({"python3", serverScript(), _folder + "/" + certificate + ".pem", _folder + "/" + certificate + ".key"},
                         -1, output[1]);
    // With its own write end closed, this process gets end of file if the script dies without
    // printing a port, and the read below fails instead of hanging.
    close(output[1]);
    if (_server <= 0) {
        close(output[0]);
        return false;
    }
    // The stream takes over the descriptor, so fclose() below closes the pipe as well.
    FILE* lines = fdopen(output[0], "r");
    if (lines == nullptr) return false;
    const bool read = std::fscanf(lines, "%d", &_port) == 1;
    std::fclose(lines);
    return read && _port > 0;
}

std::string TlsTestServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(_port) + path;
}

}  // namespace testing
}  // namespace kite
