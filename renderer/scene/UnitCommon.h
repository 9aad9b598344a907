#pragma once

#include "renderer/scene/SharedArray.h"
#include "renderer/scene/UnitBase.h"

#include <cstdint>

namespace kite {
namespace renderer {

// The bookkeeping arrays of a unit: whether it holds live nodes and which slots do.
// Everything is read through bounds checks, because script may hand arrays of any length.
class UnitCommon final : public UnitBase {
public:
    void setUnitInfo(const SharedArray::Source& source) { _unitInfo.bind(source); }
    void setSlotInfo(const SharedArray::Source& source) { _slotInfo.bind(source); }

    // Element 1 of unitInfo is nonzero; false when the array is too short to say.
    bool hasLiveNodes() const;
    // One 4-byte slotInfo entry per slot.
    size_t slotCount() const { return _slotInfo.count(kSlotInfoBytes); }
    // The second 16-bit half of slot i's entry is nonzero.
    bool isSlotLive(size_t slot) const {
        const uint16_t* entry = _slotInfo.element<uint16_t>(slot, kSlotInfoBytes);
        return entry != nullptr && entry[1] != 0;
    }

    const SharedArray& unitInfo() const { return _unitInfo; }
    const SharedArray& slotInfo() const { return _slotInfo; }

    static constexpr size_t kSlotInfoBytes = 4;

private:
    SharedArray _unitInfo;
    SharedArray _slotInfo;
};

}  // namespace renderer
}  // namespace kite
