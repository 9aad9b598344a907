#include "renderer/scene/UnitCommon.h"

namespace kite {
namespace renderer {

bool UnitCommon::hasLiveNodes() const {
    const uint16_t* live = _unitInfo.element<uint16_t>(1);
    return live != nullptr && *live != 0;
}

bool UnitCommon::isSlotLive(size_t slot) const {
    const uint16_t* entry = _slotInfo.element<uint16_t>(slot, kSlotInfoBytes);
    return entry != nullptr && entry[1] != 0;
}

}  // namespace renderer
}  // namespace kite
