/*
 * Runs a Node script as a child process and talks to it through pipes and loopback HTTP. The
 * constructor spawns the child and blocks until it prints one line of JSON that maps listener
 * names to ports. The HTTP helpers look up the control port in that map to build their URLs. A
 * failed start throws nothing here and shows in isRunning() instead.
 */
#include "tests/publisher-sdk/support/FixtureServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <utility>

#include "host/urlsession/SynchronousFetch.h"
#include "publisher-sdk/util/QLJson.h"
#include "tests/support/ChildProcess.h"

namespace kite {
namespace testing {

std::string FixtureServer::fixturePath() {
    const char* source = std::getenv("KITE_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/tests/publisher-sdk/fixture/kite-fixture.js";
}

FixtureServer::FixtureServer(std::vector<std::string> arguments) {
    // Close-on-exec, so no other child started meanwhile holds an end open; the child's
    // standard input and output are copies, which stay open.
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    std::vector<std::string> command = {"node", "--openssl-legacy-provider", fixturePath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t child = spawnChild(std::move(command), input[0], output[1]);
    close(input[0]);
    // With the parent's copy of the write end closed, a child that dies early gives end of file,
    // so readPorts() need not wait out its deadline.
    close(output[1]);
    _stdinWrite = input[1];
    _stdoutRead = output[0];
    // The members already hold both pipe ends, so the destructor closes them even after a failed
    // spawn.
    if (child <= 0) return;
    _pid = child;
    readPorts();
}

FixtureServer::~FixtureServer() {
    if (_stdinWrite >= 0) close(_stdinWrite);
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        // Reaps the child so that no zombie remains; blocks until it has exited.
        waitpid(_pid, nullptr, 0);
    }
    if (_stdoutRead >= 0) close(_stdoutRead);
}

bool FixtureServer::readPorts() {
    std::string line;
    // One deadline covers all reads together: if the first part of the line takes 15 seconds, the
    // rest has 5.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd readable{_stdoutRead, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[256];
        const ssize_t got = read(_stdoutRead, buffer, sizeof(buffer));
        if (got <= 0) return false;
        line.append(buffer, static_cast<size_t>(got));
    }
    std::optional<Value> ports = sdk::QLJson::parse(line.substr(0, line.find('\n')));
    if (!ports || ports->getType() != Value::Type::MAP) return false;
    for (const auto& entry : ports->getMap()) _ports[entry.first] = entry.second.toInt();
    return true;
}

int FixtureServer::port(const std::string& listener) const {
    auto found = _ports.find(listener);
    return found != _ports.end() ? found->second : 0;
}

std::string FixtureServer::control(const std::string& pathAndQuery) const {
    auto answer = host::SynchronousFetch::get("http://127.0.0.1:" + std::to_string(port("control")) + pathAndQuery, 10.0);
    return answer ? answer->body : std::string();
}

Value FixtureServer::controlJson(const std::string& pathAndQuery) const {
    std::optional<Value> parsed = sdk::QLJson::parse(control(pathAndQuery));
    return parsed ? *parsed : Value();
}

std::string FixtureServer::encode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, because a negative char from a UTF-8 byte would be invalid for isalnum and would
    // index before the hex table.
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded += '%';
            // The high four bits come first: '/' is 0x2F, so 2 and 15 give "%2F".
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

}  // namespace testing
}  // namespace kite
