/*
 * Starts a bone's set-up data at no offset, rotation or shear with scale 1, and reports the
 * color's address to SpineExtension on destruction.
 */
#include "spine/runtime/BoneData.h"

#include "spine/runtime/SpineExtension.h"

namespace spine {

BoneData::BoneData(int index, const String& name, BoneData* parent)
    : _index(index), _name(name), _parent(parent), _length(0), _x(0), _y(0), _rotation(0), _scaleX(1), _scaleY(1),
      _shearX(0), _shearY(0), _transformMode(TransformMode_Normal), _skinRequired(false), _color(0, 0, 0, 0) {}

BoneData::~BoneData() { SpineExtension::forget(&_color, __FILE__, __LINE__); }

}  // namespace spine
