/*
 * Counts a unit's usable slots and keeps its table of native proxies, which grows on demand.
 */
#include "renderer/scene/UnitNode.h"

#include <algorithm>

namespace kite {
namespace renderer {

constexpr std::array<size_t, UnitNode::ARRAY_COUNT> UnitNode::kBytesPerNode;

size_t UnitNode::slotCount() const {
    size_t slots = SIZE_MAX;
    // The shortest array decides: ten arrays reaching 100 slots and one reaching 40 give 40.
    for (size_t i = 0; i < ARRAY_COUNT; ++i) slots = std::min(slots, _arrays[i].count(kBytesPerNode[i]));
    return slots;
}

void UnitNode::setProxy(size_t slot, NodeProxy* proxy) {
    if (slot >= _proxies.size()) _proxies.resize(slot + 1, nullptr);
    _proxies[slot] = proxy;
}

void UnitNode::clearProxy(size_t slot, const NodeProxy* proxy) {
    // A slot since given to another proxy keeps it.
    if (slot < _proxies.size() && _proxies[slot] == proxy) _proxies[slot] = nullptr;
}

}  // namespace renderer
}  // namespace kite
