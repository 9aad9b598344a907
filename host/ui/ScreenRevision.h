#pragma once

#include <cstdint>

namespace kite {
namespace host {

// A counter every change to what the views show moves on, so the screen is drawn
// again only when something it shows changed.
class ScreenRevision {
public:
    static uint64_t current();
    static void bump();
};

}  // namespace host
}  // namespace kite
