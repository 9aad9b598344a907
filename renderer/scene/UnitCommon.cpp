/*
 * Reads a unit's live flag, taking a missing element as no live nodes.
 */
#include "renderer/scene/UnitCommon.h"

namespace kite {
namespace renderer {

bool UnitCommon::hasLiveNodes() const {
    const uint16_t* live = _unitInfo.element<uint16_t>(1);
    return live != nullptr && *live != 0;
}

}  // namespace renderer
}  // namespace kite
