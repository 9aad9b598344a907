// A program that ends as the player does while a thread reads freed memory: a thread of
// the runtime's own ("listed", which the end stops and joins) or a library's ("unlisted",
// whose report is under way when main() returns). Built with the address sanitizer.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/player/SanitizerExit.h"
#include "foundation/BackgroundThreads.h"
#include "foundation/ThreadGroup.h"

namespace {

std::atomic<bool> ending{false};
std::atomic<bool> reportBegun{false};
int* volatile freed = nullptr;

void readFreedOnceEnding() {
    while (!ending.load()) std::this_thread::yield();
    std::printf("read %d\n", freed[1]);
}

}  // namespace

// Called by the sanitizer as a report begins, before it is written.
extern "C" void __asan_on_error() { reportBegun = true; }

int main(int argc, char** argv) {
    kite::player::SanitizerExit::install();
    const bool listed = argc > 1 && std::strcmp(argv[1], "listed") == 0;
    freed = new int[4]{1, 2, 3, 4};
    delete[] freed;
    // Never destroyed, as the runtime's long-lived owners are not: nothing joins it at
    // the end but the runtime's stop.
    auto* threads = new kite::ThreadGroup();
    if (listed) {
        static kite::BackgroundThreads::Listing listing{[threads] { threads->joinAll(); }};
        threads->start(readFreedOnceEnding);
    } else {
        std::thread(readFreedOnceEnding).detach();
    }
    ending = true;
    if (!listed) {
        while (!reportBegun.load()) std::this_thread::yield();
    }
    // Where the player's end stops the runtime's threads.
    kite::BackgroundThreads::stopAll();
    return 0;
}
