#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace testing {

// A Node script run as a test peer: it prints one JSON line of its ports once listening
// and ends when its standard input closes, which this object's end does.
class NodePeerProcess {
public:
    NodePeerProcess() = default;
    ~NodePeerProcess();
    NodePeerProcess(const NodePeerProcess&) = delete;
    NodePeerProcess& operator=(const NodePeerProcess&) = delete;

    // False (with *why) when node cannot start or prints no line in time.
    bool start(const std::string& script, const std::vector<std::string>& arguments, std::string* why);
    void stop();

    // The port the line names; 0 when it names none.
    uint16_t port(const char* name) const;
    const std::string& portsLine() const { return _line; }

    // The body of a GET on a loopback port; "" when the request failed.
    static std::string httpGet(uint16_t port, const std::string& path);

private:
    pid_t _pid = -1;
    int _stdinFd = -1;
    std::string _line;
};

}  // namespace testing
}  // namespace kite
