/*
 * Starts slot data with normal blending, full colour and no dark colour, and reports both embedded
 * colours to the extension on destruction.
 */
#include "spine/runtime/SlotData.h"

#include "spine/runtime/SpineExtension.h"

namespace spine {

SlotData::SlotData(int index, const String& name, BoneData& boneData)
    : _index(index), _blendMode(BlendMode_Normal), _name(name), _boneData(boneData), _color(1, 1, 1, 1),
      _darkColor(0, 0, 0, 0), _hasDarkColor(false) {}

SlotData::~SlotData() {
    SpineExtension::forget(&_color, __FILE__, __LINE__);
    SpineExtension::forget(&_darkColor, __FILE__, __LINE__);
}

}  // namespace spine
