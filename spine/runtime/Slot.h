#pragma once

#include "spine/runtime/Bone.h"
#include "spine/runtime/Color.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Attachment;
class Skeleton;
class SlotData;

// A slot of a skeleton instance: what it shows, in which colours, with which deform.
class Slot : public SpineObject {
public:
    Slot(SlotData& data, Bone& bone);
    ~Slot() override;

    void setToSetupPose();

    SlotData& getData() { return _data; }
    Bone& getBone() { return _bone; }
    // The bone's world transform and active flag, read without the bone itself.
    const Bone::World& getBoneWorld() const { return _boneWorld; }
    Skeleton& getSkeleton();
    Color& getColor() { return _color; }
    Color& getDarkColor() { return _darkColor; }
    bool hasDarkColor() const { return _hasDarkColor; }
    Attachment* getAttachment() { return _attachment; }
    // A new attachment restarts the attachment time and drops the deform, unless both
    // attachments deform as the same one (linked meshes).
    void setAttachment(Attachment* attachment);
    int getAttachmentState() const { return _attachmentState; }
    void setAttachmentState(int value);
    float getAttachmentTime();
    void setAttachmentTime(float time);
    Vector<float>& getDeform() { return _deform; }

private:
    // What every frame reads comes first, in the object's first 64 bytes: drawing reads the
    // data (blend mode), bone entry, attachment and colour, and world vertices the bone and
    // attachment. The skeleton keeps its slots line-aligned. The next line holds what a mesh
    // (deform) and a tint (dark colour and its flag) read besides.
    SlotData& _data;
    Bone& _bone;
    const Bone::World& _boneWorld;
    Attachment* _attachment;
    Color _color;
    Vector<float> _deform;
    Color _darkColor;
    bool _hasDarkColor;
    int _attachmentState;
    float _attachmentTime;
    Skeleton& _skeleton;
};

}  // namespace spine
