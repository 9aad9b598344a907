/*
 * Holds the set-up description of a skeleton in lists of heap-made items, next to the header
 * values of its file. A reader fills the lists through the getters, which give the lists
 * themselves, and an item belongs to this object from the moment it is added. Timelines made by
 * the JSON reader refer to bones, slots and constraints by position, so those lists must keep
 * their order once animations are read.
 */
#pragma once

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Animation;
class BoneData;
class EventData;
class IkConstraintData;
class PathConstraintData;
class Skin;
class SlotData;
class TransformConstraintData;

// Everything a skeleton file describes; owns all of it.
class SkeletonData : public SpineObject {
public:
    SkeletonData();
    ~SkeletonData() override;

    // Null when the name is unknown; a pointer found stays owned by this object.
    BoneData* findBone(const String& name);
    // The position in getBones(), or -1 when the name is unknown.
    int findBoneIndex(const String& name);
    SlotData* findSlot(const String& name);
    int findSlotIndex(const String& name);
    Skin* findSkin(const String& name);
    EventData* findEvent(const String& name);
    Animation* findAnimation(const String& name);
    IkConstraintData* findIkConstraint(const String& name);
    TransformConstraintData* findTransformConstraint(const String& name);
    PathConstraintData* findPathConstraint(const String& name);
    int findPathConstraintIndex(const String& name);

    const String& getName() const { return _name; }
    void setName(const String& value) { _name = value; }
    Vector<BoneData*>& getBones() { return _bones; }
    Vector<SlotData*>& getSlots() { return _slots; }
    Vector<Skin*>& getSkins() { return _skins; }
    // Null until one is set. The JSON reader sets the skin named "default", which linked meshes
    // without a skin name need.
    Skin* getDefaultSkin() { return _defaultSkin; }
    // Does not add the skin to getSkins(), so it has to be in that list as well to be deleted.
    void setDefaultSkin(Skin* value) { _defaultSkin = value; }
    Vector<EventData*>& getEvents() { return _events; }
    Vector<Animation*>& getAnimations() { return _animations; }
    Vector<IkConstraintData*>& getIkConstraints() { return _ikConstraints; }
    Vector<TransformConstraintData*>& getTransformConstraints() { return _transformConstraints; }
    Vector<PathConstraintData*>& getPathConstraints() { return _pathConstraints; }
    float getX() const { return _x; }
    void setX(float value) { _x = value; }
    float getY() const { return _y; }
    void setY(float value) { _y = value; }
    float getWidth() const { return _width; }
    void setWidth(float value) { _width = value; }
    float getHeight() const { return _height; }
    void setHeight(float value) { _height = value; }
    const String& getVersion() const { return _version; }
    void setVersion(const String& value) { _version = value; }
    const String& getHash() const { return _hash; }
    void setHash(const String& value) { _hash = value; }
    const String& getImagesPath() const { return _imagesPath; }
    void setImagesPath(const String& value) { _imagesPath = value; }
    const String& getAudioPath() const { return _audioPath; }
    void setAudioPath(const String& value) { _audioPath = value; }
    // 0 until it is set; the JSON reader puts 30 when the file gives none.
    float getFps() const { return _fps; }
    void setFps(float value) { _fps = value; }

private:
    String _name;
    Vector<BoneData*> _bones;
    Vector<SlotData*> _slots;
    Vector<Skin*> _skins;
    // Not owned through this pointer.
    Skin* _defaultSkin;
    Vector<EventData*> _events;
    Vector<Animation*> _animations;
    Vector<IkConstraintData*> _ikConstraints;
    Vector<TransformConstraintData*> _transformConstraints;
    Vector<PathConstraintData*> _pathConstraints;
    float _x, _y, _width, _height;
    String _version, _hash, _imagesPath, _audioPath;
    float _fps;
};

}  // namespace spine
