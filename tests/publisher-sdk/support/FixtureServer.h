#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kite {
namespace testing {

// The SDK servers' fixture (fixture/kite-fixture.js) in a Node process of its own, started
// with the arguments and waited for until it prints its ports; stopped when destroyed.
class FixtureServer {
public:
    explicit FixtureServer(std::vector<std::string> arguments);
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    bool isRunning() const { return _pid > 0 && !_ports.empty(); }
    // The port of a listener by its name ("control", "resolver", ...); 0 when unknown.
    int port(const std::string& listener) const;

    // A GET of the control listener; the body, or "" on failure.
    std::string control(const std::string& pathAndQuery) const;
    // The control listener's JSON answer.
    Value controlJson(const std::string& pathAndQuery) const;

    static std::string fixturePath();
    // Percent-encodes a query value.
    static std::string encode(const std::string& text);

private:
    bool readPorts();

    pid_t _pid = -1;
    int _stdinWrite = -1;
    int _stdoutRead = -1;
    std::map<std::string, int> _ports;
};

}  // namespace testing
}  // namespace kite
