#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dragonbones/runtime/armature/DeformVertices.h"
#include "dragonbones/runtime/armature/TransformObject.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "dragonbones/runtime/geom/ColorTransform.h"

namespace dragonBones {

class Armature;
class BoundingBoxData;
class Bone;
class DisplayData;
class Point;
class SlotData;
class TextureData;
class VerticesData;

// A place on a bone that shows one of its displays. Engines derive from it: the runtime
// calls the hooks below whenever the frame, deformation, transform, visibility, blend
// mode, colour or display changes.
class Slot : public TransformObject {
public:
    using DisplayEntry = std::pair<void*, DisplayType>;

    // Sets the slot up from its data (displays from the build) and adds it to the armature.
    void init(const SlotData* slotData, Armature* armatureValue, void* rawDisplay, void* meshDisplay);
    void update(int cacheFrameIndex);
    void updateTransformAndMatrix();
    void invalidUpdate();
    bool containsPoint(float x, float y);
    int intersectsSegment(float xA, float yA, float xB, float yB, Point* intersectionPointA = nullptr,
                          Point* intersectionPointB = nullptr, Point* normalRadians = nullptr);

    // The display list (images and meshes show the raw or mesh display, armature
    // displays their child armature); a change refreshes the current display.
    void setDisplayList(const std::vector<DisplayEntry>& value);
    const std::vector<DisplayEntry>& getDisplayList() const { return _displayList; }
    void setRawDisplayDatas(const std::vector<DisplayData*>* value);
    void replaceDisplayData(DisplayData* value, int displayIndex = -1);
    int getDisplayIndex() const { return _displayIndex; }
    void setDisplayIndex(int value);
    // An animation's index past the display list shows its last display (none when the list
    // is empty), as the DragonBones runtime animates slots.
    bool _setDisplayIndex(int value, bool isAnimation = false);
    // The set-up index past the display list likewise, once the build gave the list.
    void clampDisplayIndexToList();
    bool _setZorder(int value);
    bool _setColor(const ColorTransform& value);
    bool getVisible() const { return _visible; }
    void setVisible(bool value);
    // Tells the armature that something its display draws of this slot changed.
    void touchRenderState();
    Armature* getChildArmature() const { return _childArmature; }
    // The child armature the slot shows, or will show once its display is refreshed.
    Armature* getShownChildArmature() const;
    // The display data of the shown display (the slot's own, else the raw one).
    DisplayData* shownDisplayData() const;
    // The vertices of the shown mesh, if one is shown; the deform offsets follow it.
    const VerticesData* shownMeshVertices();
    void setChildArmature(Armature* value);
    void* getDisplay() const { return _display; }
    void* getRawDisplay() const { return _rawDisplay; }
    void* getMeshDisplay() const { return _meshDisplay; }
    const std::string& getName() const;
    const SlotData* getSlotData() const { return _slotData; }
    Bone* getParent() const { return _parent; }
    BoundingBoxData* getBoundingBoxData() const { return _boundingBoxData; }
    const std::vector<DisplayData*>& getDisplayDatas() const { return _displayDatas; }
    const DisplayData* getCurrentDisplayData() const { return _displayData; }
    TextureData* getTextureData() const { return _textureData; }

    // What every frame's update and render read come first, so they share cache lines.
    bool _displayDirty = false;
    bool _zOrderDirty = false;
    bool _visibleDirty = false;
    bool _blendModeDirty = false;
    bool _colorDirty = false;
    bool _textureDirty = false;
    bool _transformDirty = false;
    bool _visible = true;
    // Whether the shown display is the mesh display with a vertices record: kept up to date
    // where either changes, so the frame's update need not look into the deformation.
    bool _showsMesh = false;
    BlendMode _blendMode = BlendMode::Normal;
    int _displayIndex = -1;
    int _cachedFrameIndex = -1;
    float _pivotX = 0.0f;
    float _pivotY = 0.0f;
    void* _display = nullptr;
    Bone* _parent = nullptr;
    Armature* _childArmature = nullptr;
    TextureData* _textureData = nullptr;
    // The matrix of the last composed local transform: a slot that keeps its place on the
    // bone does not take sines and cosines again.
    Matrix _localMatrix;
    Transform _localTransform;
    bool _localMatrixValid = false;

    DeformVertices* _deformVertices = nullptr;
    void* _meshDisplay = nullptr;
    // The display index animations last asked for. -1 is a display index animations ask for
    // (no display), so none asked yet is a value no key holds.
    static constexpr int NoAnimationDisplay = -0x7fffffff - 1;
    int _animationDisplayIndex = NoAnimationDisplay;
    int _zOrder = 0;
    unsigned int _index = 0;  // place in its armature's slot list when added
    ColorTransform _colorTransform;
    std::vector<DisplayData*> _displayDatas;
    std::vector<DisplayEntry> _displayList;
    const SlotData* _slotData = nullptr;
    const std::vector<DisplayData*>* _rawDisplayDatas = nullptr;
    DisplayData* _displayData = nullptr;
    BoundingBoxData* _boundingBoxData = nullptr;
    void* _rawDisplay = nullptr;
    std::vector<int>* _cachedFrameIndices = nullptr;
    std::string displayController;

    // Engine hooks.
    virtual void initDisplay(void* value, bool isRetain) = 0;
    virtual void disposeDisplay(void* value, bool isRelease) = 0;
    virtual void onUpdateDisplay() = 0;
    virtual void addDisplay() = 0;
    virtual void replaceDisplay(void* value, bool isArmatureDisplay) = 0;
    virtual void removeDisplay() = 0;
    virtual void updateZOrder() = 0;
    virtual void rebuildFrame() = 0;
    virtual void deformMesh() = 0;
    virtual void updateLocalMatrix() = 0;
    virtual void setIdentityTransform() = 0;
    virtual void syncVisible() = 0;
    virtual void propagateBlendMode() = 0;
    virtual void _updateColor() = 0;

protected:
    void clearObject() override;

private:
    int lastDisplayIndex() const;
    void refreshDisplay();
    void refreshFrameData();
    void bindDeformVertices(const VerticesData* vertices);
    void updateGlobalTransformMatrix();
    void refreshShowsMesh();
};

}  // namespace dragonBones
