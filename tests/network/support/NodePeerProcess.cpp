/*
 * Runs a Node script as a child process, joined to it by two pipes, and fetches pages over
 * loopback HTTP. start() waits for the line the script prints and keeps it, and port() searches
 * that line later. The write end of the input pipe stays open for as long as the peer should live;
 * stop(), which the destructor also calls, closes it and reaps the child.
 */
#include "tests/network/support/NodePeerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>
#include <utility>

#include "tests/support/ChildProcess.h"

namespace kite {
namespace testing {

namespace {

// Generous: node starts slowly on a loaded machine, and under the sanitizers.
constexpr int kStartDeadlineMs = 30000;

// The deadline covers the whole line: each turn polls only for the time left, so output in small
// pieces cannot stretch it. On a timeout, an error or the end of the output, the text so far comes
// back without a newline, which is how start() recognises a failure.
std::string readLine(int fd, int deadlineMs) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd request{fd, POLLIN, 0};
        if (::poll(&request, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        line.append(buffer, static_cast<size_t>(got));
    }
    return line;
}

}  // namespace

NodePeerProcess::~NodePeerProcess() { stop(); }

bool NodePeerProcess::start(const std::string& script, const std::vector<std::string>& arguments, std::string* why) {
    int input[2];
    int output[2];
    // Close-on-exec keeps other programs started by this process from inheriting the input pipe's
    // write end. A copy held there would keep the peer's input open after stop() closes its own.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        *why = "no pipes";
        return false;
    }
    std::vector<std::string> words{"node", script};
    words.insert(words.end(), arguments.begin(), arguments.end());
    _pid = spawnChild(std::move(words), input[0], output[1]);
    ::close(input[0]);
    ::close(output[1]);
    _stdinFd = input[1];
    if (_pid <= 0) {
        ::close(output[0]);
        _pid = -1;
        *why = "node could not be started";
        return false;
    }
    // This process has already closed its copy of the write end, so a script that exits early
    // gives end of file here instead of using up the 30 seconds.
    _line = readLine(output[0], kStartDeadlineMs);
    ::close(output[0]);
    if (_line.find('\n') == std::string::npos) {
        *why = "the peer did not report its ports: " + _line;
        stop();
        return false;
    }
    return true;
}

void NodePeerProcess::stop() {
    // Both fields are reset on the way out, so a second call, such as the destructor's after an
    // explicit stop, does nothing.
    if (_stdinFd >= 0) ::close(_stdinFd);
    _stdinFd = -1;
    if (_pid <= 0) return;
    // The peer ends when its input closes; a peer that does not is ended.
    for (int i = 0; i < 500; ++i) {
        // waitpid gives 0 while the child still runs. With 500 tries 10 ms apart the peer has
        // about five seconds before it is killed.
        if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
            _pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
    _pid = -1;
}

// The quotes belong to the pattern, so a name matches only whole: in {"v1":4001,"v1s":4002}, "v1"
// gives 4001.
uint16_t NodePeerProcess::port(const char* name) const {
    std::smatch match;
    const std::regex pattern(std::string("\"") + name + "\":([0-9]+)");
    if (!std::regex_search(_line, match, pattern)) return 0;
    return static_cast<uint16_t>(std::stoi(match[1].str()));
}

std::string NodePeerProcess::httpGet(uint16_t port, const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Connection: close makes the server end the connection after its answer, which is what
        // ends the receive loop below.
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t got;
            while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    const size_t body = answer.find("\r\n\r\n");
    return body == std::string::npos ? "" : answer.substr(body + 4);
}

}  // namespace testing
}  // namespace kite
