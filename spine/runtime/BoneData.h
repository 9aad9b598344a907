/*
 * Holds the pose a bone starts from, along with its transform mode and its place in the hierarchy.
 * Index, name and parent are fixed at construction, while the rest is filled in through setters.
 * Bone::setToSetupPose copies the pose values from here, but the transform mode is read again at
 * each bone update.
 */
#pragma once

#include "spine/runtime/Color.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/TransformMode.h"

namespace spine {

// The set-up pose of one bone.
class BoneData : public SpineObject {
public:
    BoneData(int index, const String& name, BoneData* parent = nullptr);
    ~BoneData() override;

    int getIndex() const { return _index; }
    const String& getName() const { return _name; }
    BoneData* getParent() const { return _parent; }
    float getLength() const { return _length; }
    void setLength(float value) { _length = value; }
    float getX() const { return _x; }
    void setX(float value) { _x = value; }
    float getY() const { return _y; }
    void setY(float value) { _y = value; }
    float getRotation() const { return _rotation; }
    void setRotation(float value) { _rotation = value; }
    float getScaleX() const { return _scaleX; }
    // Bones already made keep their own scale until they are next set to the set-up pose.
    void setScaleX(float value) { _scaleX = value; }
    float getScaleY() const { return _scaleY; }
    void setScaleY(float value) { _scaleY = value; }
    float getShearX() const { return _shearX; }
    void setShearX(float value) { _shearX = value; }
    float getShearY() const { return _shearY; }
    void setShearY(float value) { _shearY = value; }
    TransformMode getTransformMode() const { return _transformMode; }
    void setTransformMode(TransformMode value) { _transformMode = value; }
    bool isSkinRequired() const { return _skinRequired; }
    void setSkinRequired(bool value) { _skinRequired = value; }
    Color& getColor() { return _color; }

private:
    // Bone::getChildren uses this index to find the bone's child list in the skeleton.
    const int _index;
    const String _name;
    // Not owned: the destructor leaves the parent alone.
    BoneData* const _parent;
    float _length, _x, _y, _rotation, _scaleX, _scaleY, _shearX, _shearY;
    TransformMode _transformMode;
    bool _skinRequired;
    Color _color;
};

}  // namespace spine
