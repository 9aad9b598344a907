#pragma once

#include <string>
#include <vector>

namespace kite {

// The runtime's threads that must end with the application, counted while they run. The
// application's end stops and joins them all (BackgroundThreads); one that still runs
// afterwards was left behind, detached or never listed, and would run on into the
// process's teardown. The end asks here, so such a thread fails the run whether or not it
// happens to touch freed memory. Any thread.
class ThreadCensus {
public:
    // Made by the starter of a thread and moved into the thread's function, so that the
    // thread counts from its start, before it is first scheduled, until its function has
    // returned.
    class Member {
    public:
        // `name` names the kind of thread in the end's report; it outlives the member.
        explicit Member(const char* name);
        ~Member();
        Member(Member&& other) noexcept : _name(other._name) { other._name = nullptr; }
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;
        Member& operator=(Member&&) = delete;

    private:
        const char* _name;
    };

    // The members that run now, one name each, sorted.
    static std::vector<std::string> running();
};

}  // namespace kite
