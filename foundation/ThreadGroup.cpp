#include "foundation/ThreadGroup.h"

#include <system_error>
#include <utility>

namespace kite {

ThreadGroup::~ThreadGroup() { joinAll(); }

bool ThreadGroup::start(std::function<void()> body) {
    joinFinished();
    auto finished = std::make_shared<bool>(false);
    std::lock_guard<std::mutex> lock(_mutex);
    // Thread creation reports its failure by throwing; it stops here as a false.
    try {
        // The flag is set under the group's lock, so a thread marked finished only has its
        // own return left and joins at once.
        std::thread thread([this, body = std::move(body), finished] {
            body();
            std::lock_guard<std::mutex> done(_mutex);
            *finished = true;
        });
        _members.push_back(Member{std::move(thread), std::move(finished)});
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void ThreadGroup::joinFinished() {
    std::list<Member> finished;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto member = _members.begin(); member != _members.end();) {
            auto next = std::next(member);
            if (*member->finished) finished.splice(finished.end(), _members, member);
            member = next;
        }
    }
    for (Member& member : finished) member.thread.join();
}

void ThreadGroup::joinAll() {
    for (;;) {
        std::list<Member> members;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_members.empty()) return;
            members.swap(_members);
        }
        for (Member& member : members) member.thread.join();
    }
}

size_t ThreadGroup::size() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _members.size();
}

}  // namespace kite
