#pragma once

#include "renderer/scene/SharedArray.h"
#include "renderer/scene/UnitBase.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

class NodeProxy;

// The eleven per-node arrays of a unit. Element i of each array belongs to slot i.
// Script may hand arrays of any length, so every element is reached through a bounds
// check; the native proxy of each slot is kept here too, because the node addresses in
// the shared `node` array can be overwritten by script and are never trusted.
class UnitNode final : public UnitBase {
public:
    enum Array : size_t {
        DIRTY,
        TRS,
        LOCAL_MAT,
        WORLD_MAT,
        PARENT,
        Z_ORDER,
        CULLING_MASK,
        OPACITY,
        IS_3D,
        NODE,
        SKEW,
        ARRAY_COUNT
    };

    // Bytes of one node's element, per array.
    static constexpr std::array<size_t, ARRAY_COUNT> kBytesPerNode = {4, 40, 64, 64, 8, 4, 4, 1, 1, 8, 8};

    void bind(Array array, const SharedArray::Source& source) { _arrays[array].bind(source); }
    const SharedArray& array(Array array) const { return _arrays[array]; }

    // Slots for which every array has an element.
    size_t slotCount() const;

    // The element of slot in array, or null when the array does not reach that far.
    template <typename T>
    T* element(Array array, size_t slot) const {
        return _arrays[array].element<T>(slot, kBytesPerNode[array]);
    }

    // The native proxy living in a slot, or null.
    NodeProxy* proxyAt(size_t slot) const { return slot < _proxies.size() ? _proxies[slot] : nullptr; }
    void setProxy(size_t slot, NodeProxy* proxy);
    // Clears the slot only when it still holds that proxy.
    void clearProxy(size_t slot, const NodeProxy* proxy);
    const std::vector<NodeProxy*>& proxies() const { return _proxies; }

private:
    std::array<SharedArray, ARRAY_COUNT> _arrays;
    std::vector<NodeProxy*> _proxies;
};

}  // namespace renderer
}  // namespace kite
