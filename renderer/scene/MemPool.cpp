/*
 * Owns the UnitCommon objects through the id-indexed pool, while the creation-ordered list only
 * borrows the same pointers, so the two have to change together.
 */
#include "renderer/scene/MemPool.h"

#include <algorithm>

namespace kite {
namespace renderer {

MemPool::~MemPool() {
    for (UnitCommon* unit : _commonPool) delete unit;
    _commonPool.clear();
    _commonList.clear();
}

void MemPool::updateCommonData(size_t unitID, const SharedArray::Source& unitInfo,
                               const SharedArray::Source& slotInfo) {
    if (unitID > _commonPool.size()) return;
    // Only an empty place is appended; the unit made below then fills a new place and a refilled
    // hole alike. With two places, id 2 appends and id 3 is ignored.
    if (unitID == _commonPool.size()) _commonPool.push_back(nullptr);
    UnitCommon*& unit = _commonPool[unitID];
    if (unit == nullptr) {
        unit = new UnitCommon();
        _commonList.push_back(unit);
    }
    unit->unitID = unitID;
    unit->setUnitInfo(unitInfo);
    unit->setSlotInfo(slotInfo);
}

void MemPool::removeCommonData(size_t unitID) {
    if (unitID >= _commonPool.size() || _commonPool[unitID] == nullptr) return;
    // The search reads unitID from the listed units, so the entry leaves the list before its unit
    // is deleted.
    auto listed = std::find_if(_commonList.begin(), _commonList.end(),
                               [unitID](const UnitCommon* unit) { return unit->unitID == unitID; });
    if (listed != _commonList.end()) _commonList.erase(listed);
    delete _commonPool[unitID];
    _commonPool[unitID] = nullptr;
}

UnitCommon* MemPool::getCommonUnit(size_t unitID) const {
    return unitID < _commonPool.size() ? _commonPool[unitID] : nullptr;
}

}  // namespace renderer
}  // namespace kite
