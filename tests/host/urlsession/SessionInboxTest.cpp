#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/Scheduler.h"
#include "host/urlsession/SessionInbox.h"

namespace kite {
namespace host {
namespace {

class CountingReceiver : public TransferEventReceiver {
public:
    void receive(TransferEvent& event) override { taskIds.push_back(event.taskId); }
    std::vector<uint64_t> taskIds;
};

TransferEvent eventFor(uint64_t taskId) {
    TransferEvent event;
    event.taskId = taskId;
    return event;
}

// A script restart drops the scheduler's posted functions; the events they would have
// delivered must not be lost with them.
TEST(SessionInboxTest, EventsOfADroppedDrainArriveWithTheNextOne) {
    auto scheduler = std::make_shared<Scheduler>();
    auto receiver = std::make_shared<CountingReceiver>();
    auto inbox = std::make_shared<SessionInbox>(scheduler);
    inbox->setReceiver(receiver);
    inbox->push(eventFor(1));
    scheduler->removeAllPendingFunctions();
    inbox->push(eventFor(2));
    scheduler->update(0);
    EXPECT_EQ(receiver->taskIds, (std::vector<uint64_t>{1, 2}));
}

TEST(SessionInboxTest, EventsForAReceiverThatIsGoneAreDropped) {
    auto scheduler = std::make_shared<Scheduler>();
    auto receiver = std::make_shared<CountingReceiver>();
    auto inbox = std::make_shared<SessionInbox>(scheduler);
    inbox->setReceiver(receiver);
    inbox->push(eventFor(1));
    std::weak_ptr<CountingReceiver> watcher = receiver;
    receiver.reset();
    scheduler->update(0);
    EXPECT_TRUE(watcher.expired());
}

}  // namespace
}  // namespace host
}  // namespace kite
