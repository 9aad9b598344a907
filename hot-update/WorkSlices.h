#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace kite {
namespace extension {

// Fewer steps than this are not worth a thread's start.
constexpr size_t kFewestStepsPerSlice = 1024;

// Starts work(begin, begin + length) on a thread of its own. A process out of threads or
// memory refuses the thread: then nothing is started and the caller keeps the slice.
template <typename Work>
bool startSlice(std::vector<std::thread>& helpers, const Work& work, size_t begin, size_t length) {
    try {
        helpers.emplace_back([&work, begin, length] { work(begin, begin + length); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Calls work(begin, end) for consecutive slices of [0, count), each slice on a thread of
// its own but the last, which runs on the caller's; returns when all are done. For loops
// over a few hundred thousand assets whose steps wait mostly on memory and share nothing.
// Slices no thread could be started for are done on the caller's thread too.
template <typename Work>
void forEachSlice(size_t count, size_t slices, const Work& work) {
    slices = std::max<size_t>(1, std::min(slices, count / kFewestStepsPerSlice));
    const size_t length = (count + slices - 1) / slices;
    std::vector<std::thread> helpers;
    helpers.reserve(slices);
    size_t begin = 0;
    while (begin + length < count && startSlice(helpers, work, begin, length)) begin += length;
    work(begin, count);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace extension
}  // namespace kite
