#pragma once

#include <utility>

namespace kite {
namespace network {

// Calls a copy of a callback member, so the call survives its owner being destroyed by
// the callback itself (a script callback may drop the last reference to its downloader).
template <typename Callback, typename... Arguments>
void callDetached(const Callback& callback, Arguments&&... arguments) {
    if (!callback) return;
    Callback copy = callback;
    copy(std::forward<Arguments>(arguments)...);
}

}  // namespace network
}  // namespace kite
