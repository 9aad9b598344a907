#pragma once

#include "spine/runtime/BlendMode.h"
#include "spine/runtime/Color.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"

namespace spine {

class BoneData;

// The set-up state of one slot: its bone, colours, attachment and blending.
class SlotData : public SpineObject {
public:
    SlotData(int index, const String& name, BoneData& boneData);
    ~SlotData() override;

    int getIndex() const { return _index; }
    const String& getName() const { return _name; }
    BoneData& getBoneData() const { return _boneData; }
    Color& getColor() { return _color; }
    Color& getDarkColor() { return _darkColor; }
    bool hasDarkColor() const { return _hasDarkColor; }
    void setHasDarkColor(bool value) { _hasDarkColor = value; }
    const String& getAttachmentName() const { return _attachmentName; }
    void setAttachmentName(const String& value) { _attachmentName = value; }
    BlendMode getBlendMode() const { return _blendMode; }
    void setBlendMode(BlendMode value) { _blendMode = value; }

private:
    const int _index;
    // Next to the index, in the line a renderer reads for every slot it draws.
    BlendMode _blendMode;
    const String _name;
    BoneData& _boneData;
    Color _color;
    Color _darkColor;
    bool _hasDarkColor;
    String _attachmentName;
};

}  // namespace spine
