#pragma once

#include "renderer/scene/SharedArray.h"
#include "renderer/scene/UnitCommon.h"

#include <cstddef>
#include <vector>

namespace kite {
namespace renderer {

// The native registry of the bookkeeping arrays of every unit that script allocated.
// Units are indexed by id (removed units leave holes; the vector never shrinks) and also
// listed in the order they were created, which is the order the render flow walks them.
class MemPool {
public:
    MemPool() = default;
    virtual ~MemPool();
    MemPool(const MemPool&) = delete;
    MemPool& operator=(const MemPool&) = delete;

    // An id one past the end appends, an id inside reuses (or refills a hole), an id
    // further out is ignored.
    void updateCommonData(size_t unitID, const SharedArray::Source& unitInfo, const SharedArray::Source& slotInfo);
    void removeCommonData(size_t unitID);

    UnitCommon* getCommonUnit(size_t unitID) const;
    // Ids below this name a place (which may be empty); this one appends.
    size_t getCommonPlaceCount() const { return _commonPool.size(); }
    const std::vector<UnitCommon*>& getCommonList() const { return _commonList; }

private:
    std::vector<UnitCommon*> _commonPool;
    std::vector<UnitCommon*> _commonList;
};

}  // namespace renderer
}  // namespace kite
