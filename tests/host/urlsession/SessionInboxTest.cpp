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

// An inbox on its own scheduler, handing its events to a receiver that counts them.
class SessionInboxTest : public ::testing::Test {
protected:
    void SetUp() override { inbox->setReceiver(receiver); }

    std::shared_ptr<Scheduler> scheduler = std::make_shared<Scheduler>();
    std::shared_ptr<CountingReceiver> receiver = std::make_shared<CountingReceiver>();
    std::shared_ptr<SessionInbox> inbox = std::make_shared<SessionInbox>(scheduler);
};

// A script restart drops the scheduler's posted functions; the events they would have
// delivered must not be lost with them.
TEST_F(SessionInboxTest, EventsOfADroppedDrainArriveWithTheNextOne) {
    inbox->push(eventFor(1));
    scheduler->removeAllPendingFunctions();
    inbox->push(eventFor(2));
    scheduler->update(0);
    EXPECT_EQ(receiver->taskIds, (std::vector<uint64_t>{1, 2}));
}

// Two restarts in a row: the second drops what the first one's clean-up posted, and a
// session's last event (its invalidation) has nothing after it to bring it along.
TEST_F(SessionInboxTest, TheLastEventArrivesThoughItsDrainWasDropped) {
    inbox->push(eventFor(7));
    scheduler->removeAllPendingFunctions();
    scheduler->update(0);
    EXPECT_EQ(receiver->taskIds, (std::vector<uint64_t>{7}));
}

TEST_F(SessionInboxTest, EventsForAReceiverThatIsGoneAreDropped) {
    inbox->push(eventFor(1));
    std::weak_ptr<CountingReceiver> watcher = receiver;
    receiver.reset();
    scheduler->update(0);
    EXPECT_TRUE(watcher.expired());
}

}  // namespace
}  // namespace host
}  // namespace kite
