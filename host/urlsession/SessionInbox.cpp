/*
 * Collects events under a lock and empties the queue with one swap, so the receiver runs without
 * the lock and may itself cause a push. Scheduler and receiver are held weakly; with no receiver
 * left, an event is discarded along with its downloaded file.
 */
#include "host/urlsession/SessionInbox.h"

#include <cstdio>
#include <utility>

#include "foundation/Scheduler.h"

namespace kite {
namespace host {

SessionInbox::SessionInbox(const std::shared_ptr<Scheduler>& scheduler) : _scheduler(scheduler) {}

SessionInbox::~SessionInbox() {
    for (const TransferEvent& event : _events) discard(event);
}

void SessionInbox::push(TransferEvent event) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _events.push_back(std::move(event));
    }
    if (auto scheduler = _scheduler.lock()) {
        // The captured pointer keeps the inbox alive until its drain has run.
        scheduler->deliverInMainThread([inbox = shared_from_this()] { inbox->drain(); });
    }
}

void SessionInbox::drain() {
    std::vector<TransferEvent> events;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        events.swap(_events);
    }
    auto receiver = _receiver.lock();
    for (TransferEvent& event : events) {
        if (receiver) {
            receiver->receive(event);
        } else {
            discard(event);
        }
    }
}

void SessionInbox::discard(const TransferEvent& event) {
    if (event.type == TransferEvent::Type::FinishedDownloading) std::remove(event.location.c_str());
}

}  // namespace host
}  // namespace kite
