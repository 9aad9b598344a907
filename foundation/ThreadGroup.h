#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace kite {

// Threads started for one piece of work each, kept joinable so that their owner can wait
// for them all before what they read goes away. A thread that has finished is joined on
// the next start, so a long run does not pile them up. Any thread.
class ThreadGroup {
public:
    ThreadGroup() = default;
    // Joins whatever still runs.
    ~ThreadGroup();
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;

    // False when no thread could be started; the body did not run then.
    bool start(std::function<void()> body);
    // Waits for every thread of the group, those started while it waits included. The
    // owner makes them return first: a body that waits for the caller never ends.
    void joinAll();
    // Threads started and not joined yet.
    size_t size();

private:
    struct Member {
        std::thread thread;
        std::shared_ptr<bool> finished;
    };
    void joinFinished();

    std::mutex _mutex;
    std::list<Member> _members;
};

}  // namespace kite
