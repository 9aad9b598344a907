/*
 * Drives a connection through name lookup, connecting, optional TLS, the HTTP upgrade, open
 * traffic and closing. service takes poll results and advances the stage, reads, writes and checks
 * deadlines; getPollRequest and getDeadline say what to wait for next. Senders append frames to
 * _outbox, which moves as one block into _writeQueue, and received messages are gathered in
 * _received before they go to the inbox. _ioMutex guards the stage, channel and queues, and is
 * taken before _outboxMutex or _mutex, never after them. The first failure or close to be reported
 * is the only one.
 */
#include "host/websocket/WebSocketConnection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

#include "host/app/DispatchQueue.h"
#include "host/app/RunLoop.h"
#include "host/urlsession/TransportSettings.h"
#include "host/websocket/WebSocketClient.h"
#include "host/websocket/WebSocketFrameWriter.h"
#include "host/websocket/WebSocketNetworkThread.h"
#include "host/websocket/WebSocketSettings.h"

namespace kite {
namespace host {

namespace {

// The size of the one buffer a connection reads into, and so the most that a single read can take.
constexpr size_t kReadChunk = 256 * 1024;
// The 16-bit codes are written into close frames. The 32-bit ones are only reported in events;
// 1005 and 1006 are reserved for that and must not be sent.
constexpr uint16_t kNormalClosure = 1000;
constexpr int32_t kNoStatusReceived = 1005;
constexpr int32_t kAbnormalClosure = 1006;
constexpr int32_t kGoingAway = 1001;
constexpr uint16_t kPolicyViolation = 1008;
// Messages in one service that tell a stream from single messages (a round trip, a game's
// occasional update): only a stream waits for more to gather.
constexpr uint32_t kStreamMessages = 8;

// Name queries block; they run here so that the network thread never waits for one.
DispatchQueue& resolverQueue() {
    static DispatchQueue queue("kite.websocket.resolver");
    return queue;
}

bool numericAddress(const std::string& text, uint16_t port, sockaddr_storage* out) {
    std::memset(out, 0, sizeof *out);
    auto* v4 = reinterpret_cast<sockaddr_in*>(out);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(out);
    if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        return true;
    }
    return false;
}

// connect wants the size of the actual address type, not of the larger storage; whatever is not
// IPv6 is taken as IPv4.
socklen_t lengthOf(const sockaddr_storage& address) {
    return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

// Blocks until the resolver answers. An empty result means failure, and the addresses keep the
// resolver's order, which connectNext follows.
std::vector<sockaddr_storage> lookUpName(const std::string& host, uint16_t port, std::string* failure) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<sockaddr_storage> addresses;
    const int result = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (result != 0) {
        *failure = "A server with the specified hostname could not be found";
        return addresses;
    }
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        sockaddr_storage address{};
        std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
        addresses.push_back(address);
    }
    freeaddrinfo(found);
    return addresses;
}

}  // namespace

WebSocketConnection::WebSocketConnection(std::weak_ptr<WebSocketClient> owner, std::string url,
                                         std::vector<std::string> protocols, bool verifiesCertificates)
    : _owner(std::move(owner)),
      _urlText(std::move(url)),
      _protocols(std::move(protocols)),
      _verifiesCertificates(verifiesCertificates),
      _inbox(std::make_shared<WebSocketInbox>(_owner, WebSocketSettings::getShared().getDeliveryBudget())),
      _maxReceivedBytes(WebSocketSettings::getShared().getMaxReceivedBytes()),
      _maxQueuedBytes(WebSocketSettings::getShared().getMaxQueuedBytes()) {}

std::string WebSocketConnection::getSelectedProtocol() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _selectedProtocol;
}

// Returns true once the message is accepted, not once it is on the wire. The frame goes into the
// outbox; the first one into an empty outbox then starts a write or a wake-up, and later ones
// travel with it.
bool WebSocketConnection::send(uint8_t opcode, const char* bytes, size_t length) {
    if (getReadyState() != kOpen) return false;
    bool first = false;
    bool overflowed = false;
    {
        std::lock_guard<std::mutex> lock(_outboxMutex);
        // Checked again under the lock, since the network thread may have closed the outbox after
        // the ready state was read.
        if (!_outboxOpen) return false;
        // Both places where unsent bytes wait are counted. With a limit of 1000, 600 bytes in the
        // write queue and 300 in the outbox, a frame of 100 bytes fits and one of 101 overflows.
        // The flag then stays set, so later sends fail as well.
        const uint64_t waiting = _queuedBytes.load(std::memory_order_acquire) + _outbox.size();
        overflowed = _queueOverflowed.load(std::memory_order_acquire) ||
                     waiting + WebSocketFrameWriter::frameSize(length) > _maxQueuedBytes;
        if (overflowed) {
            _queueOverflowed.store(true, std::memory_order_release);
        } else {
            first = _outbox.empty();
            WebSocketFrameWriter::append(&_outbox, opcode, bytes, length);
        }
    }
    if (overflowed) {
        // The network thread ends the connection.
        WebSocketNetworkThread::getShared().wake();
        return false;
    }
    // The outbox already held frames, so the sender that put in the first of them has seen to the
    // writing.
    if (!first) return true;
    // One direct write per main loop turn saves a lone message the thread switch. Further messages
    // in the same turn gather in the outbox and are written together. _outboxMutex has been
    // released by now, as writeAtOnce locks it again after _ioMutex.
    const uint64_t turn = RunLoop::getMain().getTurnCount();
    if (turn != _lastDirectTurn && writeAtOnce()) {
        _lastDirectTurn = turn;
        return true;
    }
    // The exchange lets only one sender wake the thread until service clears the flag.
    if (!_wakePending.exchange(true, std::memory_order_acq_rel)) WebSocketNetworkThread::getShared().wake();
    return true;
}

// False means nothing was taken and the caller must wake the network thread. True means the frames
// are written, or are in _writeQueue with a wake-up sent where one is needed.
bool WebSocketConnection::writeAtOnce() {
    // Waits for a network thread busy with this connection rather than hand the message
    // over: at most once a turn, and a hand-over costs the round trip a wake-up.
    std::lock_guard<std::mutex> io(_ioMutex);
    // An unfinished queue must go first, or this message would overtake it or land inside a
    // half-written frame.
    if (_stage != Stage::Open || _sentClose || !_writeQueue.empty()) return false;
    takeOutbox();
    // The network thread took the outbox while this thread waited for the lock, so the message is
    // already on its way.
    if (_writeQueue.empty()) return true;
    const std::string& frames = _writeQueue.front();
    size_t wrote = 0;
    std::string ignored;
    if (_channel.write(frames.data(), frames.size(), &wrote, &ignored) != WebSocketChannel::Io::Done) wrote = 0;
    if (wrote == frames.size()) {
        dequeueFront();
        return true;
    }
    // The rest waits for the socket; a write error shows when the network thread retries.
    _writeOffset = wrote;
    WebSocketNetworkThread::getShared().wake();
    return true;
}

// Needs _ioMutex held, as it touches _writeQueue. However many messages the outbox holds, they
// become a single queue entry.
void WebSocketConnection::takeOutbox() {
    std::lock_guard<std::mutex> lock(_outboxMutex);
    if (_outbox.empty()) return;
    // Counted before the outbox empties, so that a sender never sees the bytes in neither.
    _queuedBytes.fetch_add(_outbox.size(), std::memory_order_acq_rel);
    _writeQueue.push_back(std::move(_outbox));
    _outbox.clear();
}

// From here on send returns false. To get waiting messages out, call takeOutbox first; what is
// still in the outbox is dropped.
void WebSocketConnection::closeOutbox() {
    std::lock_guard<std::mutex> lock(_outboxMutex);
    _outboxOpen = false;
    _outbox.clear();
    _outbox.shrink_to_fit();
}

void WebSocketConnection::requestClose() {
    int32_t state = getReadyState();
    // A failed exchange reloads state, so the loop goes round again if the network thread moved it
    // from connecting to open, and ends if the connection closed meanwhile.
    while (state == kConnecting || state == kOpen) {
        if (_readyState.compare_exchange_weak(state, kClosing, std::memory_order_acq_rel)) {
            // Set after the state, so sends are already refused when the network thread sees the
            // request. That thread writes the close frame.
            _closeRequested.store(true, std::memory_order_release);
            WebSocketNetworkThread::getShared().wake();
            return;
        }
    }
}

// For an owner that is going away: the next service ends the connection without a close frame, and
// post drops events from now on.
void WebSocketConnection::abandon() {
    _abandoned.store(true, std::memory_order_release);
    WebSocketNetworkThread::getShared().wake();
}

// Takes _ioMutex itself, so it must not be called from inside service. A connection that has
// already finished reports nothing more.
void WebSocketConnection::endUnserved() {
    std::lock_guard<std::mutex> io(_ioMutex);
    if (_stage == Stage::Finished) return;
    failWith(WebSocketError::kConnectionLost, "The network connection was lost");
}

void WebSocketConnection::begin() {
    std::lock_guard<std::mutex> io(_ioMutex);
    const WebSocketSettings& settings = WebSocketSettings::getShared();
    // One deadline covers lookup, connecting, TLS and the upgrade together; the stages do not get
    // a fresh allowance each.
    _openDeadline = Clock::now() + settings.getOpenTimeout();
    _reader = std::make_unique<WebSocketFrameReader>(settings.getMaxMessageBytes());
    _readBuffer.resize(kReadChunk);
    _url = WebSocketUrl::parse(_urlText);
    if (!_url) {
        failWith(WebSocketError::kInvalidUrl, "The URL is not a valid ws: or wss: URL");
        return;
    }
    const TransportSettings& transport = TransportSettings::getShared();
    std::string address = _url->host;
    // A mapped host changes only the address connected to. TLS and the handshake still use the
    // URL's own host.
    if (std::optional<std::string> mapped = transport.lookUp(_url->host)) address = *mapped;
    sockaddr_storage numeric{};
    if (numericAddress(address, _url->port, &numeric)) {
        resolved({numeric}, "");
        return;
    }
    // With a host table present there is no fallback to the system resolver: a host that did not
    // lead to a numeric address counts as unknown.
    if (transport.hasHostTable()) {
        failWith(WebSocketError::kCannotFindHost, "A server with the specified hostname could not be found");
        return;
    }
    // The lookup may take long, so it holds the connection weakly and its result is dropped if the
    // connection is gone by then.
    std::weak_ptr<WebSocketConnection> weak = shared_from_this();
    resolverQueue().async([weak, host = _url->host, port = _url->port] {
        std::string failure;
        std::vector<sockaddr_storage> addresses = lookUpName(host, port, &failure);
        std::shared_ptr<WebSocketConnection> connection = weak.lock();
        if (!connection) return;
        {
            // The job only leaves its result and wakes the network thread, which picks it up in
            // serviceLocked; stage and channel are not touched from the resolver's thread.
            std::lock_guard<std::mutex> lock(connection->_mutex);
            connection->_resolvedAddresses = std::move(addresses);
            connection->_resolveFailure = failure;
            connection->_resolveDone = true;
        }
        WebSocketNetworkThread::getShared().wake();
    });
}

// An empty list without a failure text is possible too, and gets the general message.
void WebSocketConnection::resolved(std::vector<sockaddr_storage> addresses, std::string failure) {
    if (addresses.empty()) {
        failWith(WebSocketError::kCannotFindHost,
                 failure.empty() ? "A server with the specified hostname could not be found" : failure);
        return;
    }
    _addresses = std::move(addresses);
    _nextAddress = 0;
    _stage = Stage::Connecting;
    connectNext();
}

// Tries the addresses in order until one attempt starts. _nextAddress moves on before each
// attempt, so with two addresses a refusal of the first leads here again for the second, and a
// third call fails with the last error.
void WebSocketConnection::connectNext() {
    while (_nextAddress < _addresses.size()) {
        const sockaddr_storage& address = _addresses[_nextAddress++];
        if (_channel.startConnect(reinterpret_cast<const sockaddr*>(&address), lengthOf(address),
                                  &_lastConnectFailure)) {
            return;
        }
    }
    failWith(WebSocketError::kCannotConnect, _lastConnectFailure);
}

void WebSocketConnection::afterConnect() {
    const WebSocketChannel::Io io = _channel.finishConnect(&_lastConnectFailure);
    if (io == WebSocketChannel::Io::WantWrite) return;
    // This address did not answer; startConnect closes its socket before it tries the next one.
    if (io != WebSocketChannel::Io::Done) {
        connectNext();
        return;
    }
    _handshake = std::make_unique<WebSocketHandshake>(*_url, _protocols);
    if (_url->secure) {
        std::string failure;
        if (!_channel.startTls(_url->host, _verifiesCertificates, &failure)) {
            failWith(WebSocketError::kTlsFailure, failure);
            return;
        }
        _stage = Stage::TlsHandshake;
        // The first step is taken here because serviceLocked continues TLS only on poll results;
        // this sends the first handshake bytes and learns which direction to poll for.
        continueTls();
        return;
    }
    _stage = Stage::Upgrading;
    queueFrame(_handshake->getRequest());
}

void WebSocketConnection::continueTls() {
    std::string failure;
    const WebSocketChannel::Io io = _channel.continueTls(&failure);
    // Remembered for getPollRequest. Polling for POLLOUT when TLS waits for input would wake the
    // thread over and over, as a socket is nearly always writable.
    _tlsWantsWrite = io == WebSocketChannel::Io::WantWrite;
    if (io == WebSocketChannel::Io::Failed) {
        failWith(WebSocketError::kTlsFailure, failure);
        return;
    }
    if (io != WebSocketChannel::Io::Done) return;
    _stage = Stage::Upgrading;
    // Only queued here; flushOutput sends it at the end of the same service.
    queueFrame(_handshake->getRequest());
}

void WebSocketConnection::service(short revents, Clock::time_point now) {
    std::lock_guard<std::mutex> io(_ioMutex);
    _messagesThisService = 0;
    serviceLocked(revents, now);
    // Counted afresh for each service: 7 messages leave the flag off, 8 set it. A finished
    // connection is not a stream, so nothing waits for more from it.
    _receivingStream = _stage != Stage::Finished && _messagesThisService >= kStreamMessages;
}

bool WebSocketConnection::isReceivingStream() const {
    std::lock_guard<std::mutex> io(_ioMutex);
    return _receivingStream;
}

void WebSocketConnection::serviceLocked(short revents, Clock::time_point now) {
    if (_stage == Stage::Finished) return;
    // Comes before the other steps, so that an abandoned connection does no further network work
    // and reports no event.
    if (_abandoned.load(std::memory_order_acquire)) {
        finish();
        return;
    }
    if (_stage == Stage::Resolving) {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_resolveDone) {
            _resolveDone = false;
            std::vector<sockaddr_storage> addresses = std::move(_resolvedAddresses);
            std::string failure = _resolveFailure;
            // The results are moved out first, so _mutex is not held while sockets are made and
            // connected.
            lock.unlock();
            resolved(std::move(addresses), failure);
        }
    }
    // Cleared before the outbox is taken: a sender that appends after the take wakes the
    // thread again.
    if (_stage == Stage::Open && _wakePending.exchange(false, std::memory_order_acq_rel)) takeOutbox();
    // The exchange uses up the request. An open connection starts the closing handshake; one that
    // never opened has nobody to exchange close frames with, so it ends at once with 1006. One
    // already closing goes on as it is.
    if (_closeRequested.exchange(false, std::memory_order_acq_rel) && _stage != Stage::Finished) {
        if (_stage == Stage::Open) {
            startClosing();
        } else if (_stage != Stage::Closing) {
            finishWithClose(kAbnormalClosure, "", false);
        }
    }
    // POLLERR and POLLHUP count as well, as a refused connect may show only those, and
    // finishConnect then fetches the error.
    if (_stage == Stage::Connecting && (revents & (POLLOUT | POLLERR | POLLHUP)) != 0) afterConnect();
    if (_stage == Stage::TlsHandshake && revents != 0) continueTls();
    // Input that came while reading was paused was not polled for.
    const bool wasPaused = _readingPaused;
    // wasPaused is copied beforehand because readingPaused() overwrites the flag. Decrypted bytes
    // held by TLS also need a read without a poll result, since the socket no longer shows them.
    if ((_stage == Stage::Upgrading || _stage == Stage::Open || _stage == Stage::Closing) && !readingPaused() &&
        ((revents & (POLLIN | POLLHUP | POLLERR)) != 0 || wasPaused || _channel.hasBufferedInput())) {
        readInput();
    }
    // Checked after reading, so an overflow raised by a pong in this service ends the connection
    // as surely as one raised by a sender.
    if (_queueOverflowed.load(std::memory_order_acquire) && _stage != Stage::Finished) {
        failWith(WebSocketError::kQueuedTooMuch, "The server has not read what was sent");
    }
    // Comes after reading, so that pongs and the answer to a close leave in the same service
    // instead of waiting for the next poll.
    if (_stage == Stage::Upgrading || _stage == Stage::Open || _stage == Stage::Closing) flushOutput();
    if (_stage == Stage::Finished) return;
    // Deadlines come last: a connection that opens in this very service is not timed out, even if
    // the time has just passed. A missed close deadline is reported as an unclean close, not as a
    // failure.
    if (_stage != Stage::Open && _stage != Stage::Closing && now >= _openDeadline) {
        failWith(WebSocketError::kTimedOut, "The operation couldn't be completed. Operation timed out");
    } else if (_closeDeadline && now >= *_closeDeadline) {
        finishWithClose(kAbnormalClosure, "", false);
    }
}

pollfd WebSocketConnection::getPollRequest() const {
    std::lock_guard<std::mutex> io(_ioMutex);
    pollfd request{_channel.getFd(), 0, 0};
    switch (_stage) {
        case Stage::Connecting:
            request.events = POLLOUT;
            break;
        case Stage::TlsHandshake:
            request.events = _tlsWantsWrite ? POLLOUT : POLLIN;
            break;
        case Stage::Upgrading:
        case Stage::Open:
        case Stage::Closing:
            // Output is polled for only while frames wait, because an idle socket is almost
            // constantly writable.
            request.events = static_cast<short>((_readingPaused ? 0 : POLLIN) | (_writeQueue.empty() ? 0 : POLLOUT));
            // A hang-up is reported whatever is asked for; while paused it waits for the
            // reading to go on, not spin the thread.
            if (request.events == 0) request.fd = -1;
            break;
        // While resolving or finished there is no socket to watch. poll skips a negative
        // descriptor, and the resolver's wake brings the thread back.
        default:
            request.fd = -1;
    }
    return request;
}

// Pairs with the checks at the end of serviceLocked. An open connection has no deadline, since
// _closeDeadline is set when startClosing runs.
std::optional<WebSocketConnection::Clock::time_point> WebSocketConnection::getDeadline() const {
    if (_stage == Stage::Finished) return std::nullopt;
    if (_stage != Stage::Open && _stage != Stage::Closing) return _openDeadline;
    return _closeDeadline;
}

// Not a plain query: it stores the inbox's answer in _readingPaused, which getPollRequest uses to
// leave out POLLIN.
bool WebSocketConnection::readingPaused() {
    // While closing too: a server that floods instead of closing meets the close deadline.
    if (_stage != Stage::Open && _stage != Stage::Closing) return false;
    _readingPaused = _inbox->pausesReading();
    return _readingPaused;
}

void WebSocketConnection::readInput() {
    // Reads until the socket has no more, which matters with TLS, where bytes may wait that poll
    // cannot see. The stage and the pause are checked on each pass because handling a chunk can
    // finish the connection or fill the inbox.
    while (_stage == Stage::Upgrading || _stage == Stage::Open || _stage == Stage::Closing) {
        if (readingPaused()) return;
        size_t got = 0;
        std::string failure;
        const WebSocketChannel::Io io = _channel.read(_readBuffer.data(), _readBuffer.size(), &got, &failure);
        if (io == WebSocketChannel::Io::Done) {
            if (_stage == Stage::Upgrading) {
                handleHandshakeBytes(_readBuffer.data(), got);
            } else {
                handleFrameBytes(_readBuffer.data(), got);
            }
            continue;
        }
        if (io == WebSocketChannel::Io::Closed) {
            if (_stage == Stage::Upgrading) {
                failWith(WebSocketError::kHandshakeRefused, "The server closed the connection during the handshake");
            } else if (_stage == Stage::Open) {
                finishWithClose(kGoingAway, "Stream end encountered", false);
            } else {
                finishWithClose(kNoStatusReceived, "", false);
            }
        } else if (io == WebSocketChannel::Io::Failed) {
            failWith(WebSocketError::kConnectionLost, failure);
        }
        return;
    }
}

void WebSocketConnection::handleHandshakeBytes(const char* bytes, size_t length) {
    // Whatever follows the server's answer in the same read lands in rest; it is already frame
    // data and must not be lost.
    std::string rest;
    std::string failure;
    const WebSocketHandshake::Progress progress = _handshake->feed(bytes, length, &rest, &failure);
    if (progress == WebSocketHandshake::Progress::Incomplete) return;
    if (progress == WebSocketHandshake::Progress::Refused) {
        failWith(WebSocketError::kHandshakeRefused, failure);
        return;
    }
    {
        // Stored before the state turns open, so a client that sees the open connection can
        // already ask for the protocol.
        std::lock_guard<std::mutex> lock(_mutex);
        _selectedProtocol = _handshake->getSelectedProtocol();
    }
    int32_t expected = kConnecting;
    // requestClose may have moved the state to kClosing from the main thread. The exchange notices
    // that, where a plain store would reopen a connection the client has closed.
    if (!_readyState.compare_exchange_strong(expected, kOpen, std::memory_order_acq_rel)) {
        // Closed by the client while the answer was on its way.
        finishWithClose(kAbnormalClosure, "", false);
        return;
    }
    _stage = Stage::Open;
    // Posted before rest is handled, so the open event comes ahead of messages that arrived along
    // with the answer.
    post(WebSocketEvent{WebSocketEvent::Kind::Open, "", 0, false, {}});
    if (!rest.empty()) handleFrameBytes(rest.data(), rest.size());
}

// Messages decoded from one chunk are gathered and handed to the inbox together, not one at a
// time. An incomplete frame stays in the reader until more bytes come.
void WebSocketConnection::handleFrameBytes(const char* bytes, size_t length) {
    _reader->append(bytes, length);
    handleFrames();
    postReceived();
}

void WebSocketConnection::handleFrames() {
    // Frames are still taken while closing, since the server may send messages before its own
    // close frame. Handling one may end the connection, hence the check on each round.
    while (_stage == Stage::Open || _stage == Stage::Closing) {
        WebSocketInbound inbound;
        std::string failure;
        uint16_t failureCode = 0;
        const WebSocketFrameReader::Status status = _reader->next(&inbound, &failure, &failureCode);
        if (status == WebSocketFrameReader::Status::NeedMore) return;
        if (status == WebSocketFrameReader::Status::Failed) {
            failWith(WebSocketError::kProtocolViolation, failure, failureCode);
            return;
        }
        handleInbound(inbound);
        // The server's close frame is its last, so bytes behind it are not decoded.
        if (_endAfterFlush) return;
    }
}

void WebSocketConnection::handleInbound(WebSocketInbound& inbound) {
    using Kind = WebSocketInbound::Kind;
    switch (inbound.kind) {
        case Kind::Text:
        case Kind::Binary:
            receiveMessage(inbound);
            break;
        case Kind::Ping:
            // After a close frame has been sent no other frame may follow it, so such a ping goes
            // unanswered.
            if (!_sentClose) answerPing(inbound.payload);
            break;
        case Kind::Pong:
            break;
        case Kind::Close: {
            _readyState.store(kClosing, std::memory_order_release);
            // If this side began the closing, the server's frame is the answer and needs none in
            // return.
            if (!_sentClose) {
                // What the game sent before the server's close goes ahead of the answer.
                takeOutbox();
                closeOutbox();
                queueFrame(WebSocketFrameWriter::closeFrame(kNormalClosure));
                _sentClose = true;
            }
            _stage = Stage::Closing;
            // The close event is held back in _pendingClose until flushOutput has written the
            // queued answer.
            _endAfterFlush = true;
            WebSocketEvent event;
            event.kind = WebSocketEvent::Kind::Close;
            // A close frame without a code is reported as 1005: 0 becomes 1005, while 1000 is
            // passed on unchanged.
            event.closeCode = inbound.closeCode == 0 ? kNoStatusReceived : inbound.closeCode;
            event.payload = inbound.closeReason;
            event.wasClean = true;
            _pendingClose = std::move(event);
            break;
        }
    }
}

void WebSocketConnection::receiveMessage(WebSocketInbound& inbound) {
    // Reading pauses long before this; only a server that sends past the pause (a message
    // larger than what is left) gets here.
    if (_inbox->getWaitingBytes() + _receivedBytes + inbound.payload.size() > _maxReceivedBytes) {
        failWith(WebSocketError::kReceivedTooMuch, "The server sent more than the game has taken in",
                 kPolicyViolation);
        return;
    }
    WebSocketEvent event;
    event.kind = inbound.kind == WebSocketInbound::Kind::Text ? WebSocketEvent::Kind::Text : WebSocketEvent::Kind::Data;
    event.payload = std::move(inbound.payload);
    // Read from the event, because the payload has been moved out of inbound.
    _receivedBytes += event.payload.size();
    ++_messagesThisService;
    if (!_abandoned.load(std::memory_order_acquire)) _received.push_back(std::move(event));
}

void WebSocketConnection::answerPing(const std::string& payload) {
    std::string pong = WebSocketFrameWriter::frame(WebSocketFrameWriter::kPong, payload.data(), payload.size());
    // While pongs wait to be written only the latest ping is answered, so a server that
    // pings and never reads costs one pong, not one per ping.
    const bool started = _queuedPong && *_queuedPong == _framesWritten && _writeOffset > 0;
    if (_queuedPong && *_queuedPong >= _framesWritten && !started) {
        // _queuedPong numbers frames from the start of the connection, so it stays valid as the
        // queue shrinks. With 5 frames written and 3 waiting, a new pong gets number 5 + 4 - 1 =
        // 8; once 7 are written it is found at index 8 - 7 = 1. A pong already partly written
        // cannot be swapped, as the server has its first bytes.
        std::string& waiting = _writeQueue[*_queuedPong - _framesWritten];
        _queuedBytes.fetch_add(pong.size() - waiting.size(), std::memory_order_acq_rel);
        waiting = std::move(pong);
        return;
    }
    // Remembered only if it was queued; after an overflow there is no pong to replace.
    if (enqueue(std::move(pong))) _queuedPong = _framesWritten + _writeQueue.size() - 1;
}

// The limited way into the queue, used for pongs, which a server can ask for without end. Overflow
// is only flagged here, and serviceLocked fails the connection after reading.
bool WebSocketConnection::enqueue(std::string frame) {
    // The sender may be the main thread; the network thread ends the connection.
    if (_queueOverflowed.load(std::memory_order_acquire) ||
        _queuedBytes.load(std::memory_order_acquire) + frame.size() > _maxQueuedBytes) {
        _queueOverflowed.store(true, std::memory_order_release);
        return false;
    }
    queueFrame(std::move(frame));
    return true;
}

// Has no limit of its own: the upgrade request and close frames must go out even when the queue is
// nearly full.
void WebSocketConnection::queueFrame(std::string frame) {
    _queuedBytes.fetch_add(frame.size(), std::memory_order_acq_rel);
    _writeQueue.push_back(std::move(frame));
}

// A frame counts in full until its last byte is written, so its size is taken off in one go. The
// frame number moves along with the pop, which keeps _queuedPong pointing at the right entry.
void WebSocketConnection::dequeueFront() {
    _queuedBytes.fetch_sub(_writeQueue.front().size(), std::memory_order_acq_rel);
    _writeQueue.pop_front();
    _writeOffset = 0;
    ++_framesWritten;
}

void WebSocketConnection::startClosing() {
    // Messages accepted before the close go ahead of the close frame; closing the outbox first
    // would throw them away.
    takeOutbox();
    closeOutbox();
    queueFrame(WebSocketFrameWriter::closeFrame(kNormalClosure));
    _sentClose = true;
    _stage = Stage::Closing;
    // Bounds the wait for the server's close frame; when it passes, the connection ends as 1006.
    _closeDeadline = Clock::now() + WebSocketSettings::getShared().getCloseTimeout();
}

void WebSocketConnection::flushOutput() {
    while (!_writeQueue.empty()) {
        const std::string& front = _writeQueue.front();
        size_t wrote = 0;
        std::string failure;
        const WebSocketChannel::Io io =
            _channel.write(front.data() + _writeOffset, front.size() - _writeOffset, &wrote, &failure);
        if (io == WebSocketChannel::Io::Done) {
            // A partial write leaves the frame at the front. Of 1000 bytes with 400 written, the
            // next pass offers the 600 from offset 400.
            _writeOffset += wrote;
            if (_writeOffset == front.size()) dequeueFront();
            continue;
        }
        // The offset is kept, so the next service goes on with the same bytes.
        if (io == WebSocketChannel::Io::WantRead || io == WebSocketChannel::Io::WantWrite) return;
        // The server has already sent its close, so a failed write of the answer does not turn the
        // outcome into an error; the pending event is still reported below.
        if (_endAfterFlush) break;
        if (io == WebSocketChannel::Io::Closed && _stage == Stage::Open) {
            finishWithClose(kGoingAway, "Stream end encountered", false);
        } else if (io == WebSocketChannel::Io::Closed) {
            finishWithClose(kNoStatusReceived, "", false);
        } else {
            failWith(WebSocketError::kConnectionLost, failure);
        }
        return;
    }
    // Reached with the queue empty or given up on, which is the moment the closing handshake is
    // over on this side.
    if (_endAfterFlush && _pendingClose) {
        WebSocketEvent event = std::move(*_pendingClose);
        _pendingClose.reset();
        finishWithClose(event.closeCode, event.payload, event.wasClean);
    }
}

void WebSocketConnection::post(WebSocketEvent event) {
    // Messages gathered so far go first; otherwise a failure or close would overtake messages
    // received before it.
    postReceived();
    if (_abandoned.load(std::memory_order_acquire)) return;
    _inbox->push(std::move(event));
}

void WebSocketConnection::postReceived() {
    // The gathered bytes stop counting here because the batch leaves this object.
    _receivedBytes = 0;
    if (_abandoned.load(std::memory_order_acquire)) {
        _received.clear();
        return;
    }
    _inbox->pushAll(&_received);
}

void WebSocketConnection::failWith(int32_t code, const std::string& description, uint16_t closeCode) {
    // A closeCode of 0 means there is nothing to tell the server, as when the network itself
    // failed.
    if (closeCode != 0 && (_stage == Stage::Open || _stage == Stage::Closing) && !_sentClose) {
        // Best effort: the server learns why, if its socket takes the frame at once.
        const std::string frame = WebSocketFrameWriter::closeFrame(closeCode);
        size_t wrote = 0;
        std::string ignored;
        // Only with an empty queue: behind a half-written frame the server would read these bytes
        // as part of that frame.
        if (_writeQueue.empty()) _channel.write(frame.data(), frame.size(), &wrote, &ignored);
    }
    _readyState.store(kClosed, std::memory_order_release);
    // Guards against a second ending, so a failure is not followed by a close event or the
    // reverse.
    if (!_reportedEnd) {
        _reportedEnd = true;
        WebSocketEvent event;
        event.kind = WebSocketEvent::Kind::Fail;
        event.error = WebSocketError{code, description};
        post(std::move(event));
    }
    finish();
}

// The counterpart of failWith for endings reported as a close, clean or not. It writes no close
// frame; one that is due has to be queued and flushed beforehand.
void WebSocketConnection::finishWithClose(int32_t code, const std::string& reason, bool wasClean) {
    _readyState.store(kClosed, std::memory_order_release);
    if (!_reportedEnd) {
        _reportedEnd = true;
        post(WebSocketEvent{WebSocketEvent::Kind::Close, reason, code, wasClean, {}});
    }
    finish();
}

// The shared last step, run with _ioMutex held. It reports nothing, so callers post their event
// themselves, and unsent frames are dropped. Repeating it changes nothing.
void WebSocketConnection::finish() {
    _readyState.store(kClosed, std::memory_order_release);
    _channel.shutDown();
    closeOutbox();
    _writeQueue.clear();
    _writeOffset = 0;
    // The queue was emptied without dequeueFront, so the count is reset here to match it.
    _queuedBytes.store(0, std::memory_order_release);
    _queuedPong.reset();
    _stage = Stage::Finished;
}

}  // namespace host
}  // namespace kite
