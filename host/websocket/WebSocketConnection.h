#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/websocket/WebSocketChannel.h"
#include "host/websocket/WebSocketError.h"
#include "host/websocket/WebSocketEvent.h"
#include "host/websocket/WebSocketFrameReader.h"
#include "host/websocket/WebSocketHandshake.h"
#include "host/websocket/WebSocketInbox.h"
#include "host/websocket/WebSocketUrl.h"

namespace kite {
namespace host {

class WebSocketClient;

// The protocol work of one client connection: name look-up, connect, TLS, the opening
// handshake, frames, ping/pong and the closing handshake. Served by the network thread;
// the client talks to it only through the thread-safe calls and the ready state, and
// hears from it only through events posted to the main queue. What the game sends is
// appended to one buffer, the outbox, that the network thread takes whole and writes in
// one go, woken once per batch however many messages it holds; only the first message of
// a turn of the main queue, when nothing else waits, goes to the socket from the sender's
// thread at once (under the I/O lock the network thread serves under), for its latency.
// Both directions are bounded: received messages wait in an inbox that the main queue
// empties a refresh's budget at a time and that pauses reading while it is full, and what
// waits to be written may not pass its bound (a server that stops reading ends the
// connection rather than the game's memory).
class WebSocketConnection : public std::enable_shared_from_this<WebSocketConnection> {
public:
    using Clock = std::chrono::steady_clock;
    enum ReadyState : int32_t { kConnecting = 0, kOpen = 1, kClosing = 2, kClosed = 3 };

    WebSocketConnection(std::weak_ptr<WebSocketClient> owner, std::string url, std::vector<std::string> protocols,
                        bool verifiesCertificates);
    WebSocketConnection(const WebSocketConnection&) = delete;
    WebSocketConnection& operator=(const WebSocketConnection&) = delete;

    // Any thread.
    int32_t getReadyState() const { return _readyState.load(std::memory_order_acquire); }
    std::string getSelectedProtocol() const;
    bool send(uint8_t opcode, const char* bytes, size_t length);
    void requestClose();
    // The client is gone: end the connection without telling anyone.
    void abandon();
    // The network thread has stopped and no longer serves it: the connection fails as
    // one whose network went away. Any thread, once the network thread has returned.
    void endUnserved();

    // Network thread.
    void begin();
    // Handles what the client asked for, the socket's readiness and the deadlines.
    void service(short revents, Clock::time_point now);
    pollfd getPollRequest() const;
    std::optional<Clock::time_point> getDeadline() const;
    bool isFinished() const { return _stage == Stage::Finished; }
    // Whether the last service took a stream of messages off the socket: more is likely
    // on its way, and it is cheaper for both ends to let it gather than to be woken for it.
    bool isReceivingStream() const;

private:
    enum class Stage { Resolving, Connecting, TlsHandshake, Upgrading, Open, Closing, Finished };

    void serviceLocked(short revents, Clock::time_point now);
    void resolved(std::vector<sockaddr_storage> addresses, std::string failure);
    void connectNext();
    void afterConnect();
    void continueTls();
    void readInput();
    void handleHandshakeBytes(const char* bytes, size_t length);
    void handleFrameBytes(const char* bytes, size_t length);
    void handleFrames();
    void handleInbound(WebSocketInbound& inbound);
    void receiveMessage(WebSocketInbound& inbound);
    void answerPing(const std::string& payload);
    // Within the bound of what may wait to be written; past it the connection fails.
    bool enqueue(std::string frame);
    // The sender's thread: writes the outbox now when the socket has nothing else waiting;
    // false when the network thread is to take it instead.
    bool writeAtOnce();
    // What the sender appended joins the write queue as one entry (I/O lock held).
    void takeOutbox();
    // No message may follow: the close frame is queued or the connection is over.
    void closeOutbox();
    // The handshake and close frames, small and once each, go regardless of the bound.
    void queueFrame(std::string frame);
    void dequeueFront();
    bool readingPaused();
    void flushOutput();
    void startClosing();

    // Every event goes after the messages of the read so far.
    void post(WebSocketEvent event);
    void postReceived();
    void failWith(int32_t code, const std::string& description, uint16_t closeCode = 0);
    void finishWithClose(int32_t code, const std::string& reason, bool wasClean);
    void finish();

    const std::weak_ptr<WebSocketClient> _owner;
    const std::string _urlText;
    const std::vector<std::string> _protocols;
    const bool _verifiesCertificates;
    const std::shared_ptr<WebSocketInbox> _inbox;
    const uint64_t _maxReceivedBytes;
    const uint64_t _maxQueuedBytes;

    std::atomic<int32_t> _readyState{kConnecting};
    std::atomic<bool> _abandoned{false};
    std::atomic<bool> _closeRequested{false};
    // Set by the sender that wakes the network thread for the outbox: the senders after it
    // append without waking it again until it has taken what waits.
    std::atomic<bool> _wakePending{false};
    // The sender's thread: the main queue's turn in which a message last went out at once.
    uint64_t _lastDirectTurn = UINT64_MAX;
    // Guards the outbox and whether it still takes messages; taken after the I/O lock
    // when both are held.
    std::mutex _outboxMutex;
    std::string _outbox;
    bool _outboxOpen = true;
    mutable std::mutex _mutex;  // guards the fields below it up to the I/O lock
    std::string _selectedProtocol;
    bool _resolveDone = false;
    std::vector<sockaddr_storage> _resolvedAddresses;
    std::string _resolveFailure;

    // Held by the network thread while it serves the connection and by a sender while it
    // writes: guards every field below.
    mutable std::mutex _ioMutex;
    Stage _stage = Stage::Resolving;
    std::optional<WebSocketUrl> _url;
    std::vector<sockaddr_storage> _addresses;
    size_t _nextAddress = 0;
    std::string _lastConnectFailure;
    WebSocketChannel _channel;
    bool _tlsWantsWrite = false;
    std::unique_ptr<WebSocketHandshake> _handshake;
    std::unique_ptr<WebSocketFrameReader> _reader;
    std::deque<std::string> _writeQueue;
    size_t _writeOffset = 0;
    // Written under the I/O lock; the sender reads it to keep the outbox within the bound.
    std::atomic<uint64_t> _queuedBytes{0};
    // Frames taken off the queue's front so far, and the position by that count of the
    // last pong queued: a later ping replaces it while none of it has been written.
    uint64_t _framesWritten = 0;
    std::optional<uint64_t> _queuedPong;
    bool _readingPaused = false;
    std::atomic<bool> _queueOverflowed{false};
    bool _sentClose = false;
    bool _endAfterFlush = false;
    std::optional<WebSocketEvent> _pendingClose;
    Clock::time_point _openDeadline;
    std::optional<Clock::time_point> _closeDeadline;
    std::vector<char> _readBuffer;
    // The messages of the current read, handed to the inbox together.
    std::vector<WebSocketEvent> _received;
    uint64_t _receivedBytes = 0;
    // Messages taken off the socket during the current service, and whether the last
    // service's count made a stream.
    uint32_t _messagesThisService = 0;
    bool _receivingStream = false;
    bool _reportedEnd = false;
};

}  // namespace host
}  // namespace kite
