#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "host/urlsession/TransferEvent.h"
#include "host/urlsession/TransferEventReceiver.h"

namespace kite {
class Scheduler;

namespace host {

// The events of one session on their way to the main thread. Every push posts a drain to
// the scheduler, and a drain hands over everything queued so far. The drains are posted to
// be kept when the scheduler drops its posted functions (as a script restart does): the
// last event of a session, its invalidation, has no later push whose drain would take it.
class SessionInbox : public std::enable_shared_from_this<SessionInbox> {
public:
    explicit SessionInbox(const std::shared_ptr<Scheduler>& scheduler);
    // Removes downloaded files that never reached the session.
    ~SessionInbox();
    SessionInbox(const SessionInbox&) = delete;
    SessionInbox& operator=(const SessionInbox&) = delete;

    // Main thread, before the first push.
    void setReceiver(const std::weak_ptr<TransferEventReceiver>& receiver) { _receiver = receiver; }

    // Any thread.
    void push(TransferEvent event);
    // Main thread.
    void drain();

private:
    static void discard(const TransferEvent& event);

    std::weak_ptr<Scheduler> _scheduler;
    std::weak_ptr<TransferEventReceiver> _receiver;
    std::mutex _mutex;
    std::vector<TransferEvent> _events;
};

}  // namespace host
}  // namespace kite
