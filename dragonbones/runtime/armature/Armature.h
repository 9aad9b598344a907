#pragma once

#include <string>
#include <vector>

#include "dragonbones/runtime/armature/IAnimatable.h"
#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/model/CachedBonePoses.h"

namespace dragonBones {

class ActionData;
class Animation;
class ArmatureData;
class Bone;
class Constraint;
class DragonBones;
class EventObject;
class IArmatureProxy;
class IEventDispatcher;
class Point;
class Slot;
class TextureAtlasData;

// A built armature: its bones (parents first), slots (in draw order), constraints and
// the proxy that shows it.
class Armature : public virtual IAnimatable, public BaseObject {
    DRAGONBONES_POOLED_CLASS(Armature)

public:
    Armature() = default;
    ~Armature() override { clearObject(); }

    bool inheritAnimation = true;
    void* userData = nullptr;

    void init(ArmatureData* armatureData, IArmatureProxy* proxy, void* display, DragonBones* dragonBones);
    // Poses bones, constraints and slots for this frame and lets the proxy update.
    void advanceTime(float passedTime) override;
    WorldClock* getClock() const override { return _clock; }
    void setClock(WorldClock* value) override;
    void render();
    // Locks the armature and hands it back to its pool at the runtime's next advance.
    void dispose();
    void invalidUpdate(const std::string& boneName = "", bool updateSlot = false);
    Slot* containsPoint(float x, float y) const;
    Slot* intersectsSegment(float xA, float yA, float xB, float yB, Point* intersectionPointA = nullptr,
                            Point* intersectionPointB = nullptr, Point* normalRadians = nullptr) const;

    Bone* getBone(const std::string& name) const;
    Bone* getBoneByDisplay(void* display) const;
    Slot* getSlot(const std::string& name) const;
    Slot* getSlotByDisplay(void* display) const;
    const std::vector<Bone*>& getBones() const { return _bones; }
    const std::vector<Slot*>& getSlots() const { return _slots; }
    // Counts changes to what a display draws of the slots (order, visibility, geometry,
    // colour, texture, matrices), so that geometry built after an advance is known to
    // still hold at render.
    unsigned int getRenderEpoch() const { return _renderEpoch; }
    void touchRenderState() { ++_renderEpoch; }
    const std::vector<Constraint*>& getConstraints() const { return _constraints; }
    const std::string& getName() const;
    ArmatureData* getArmatureData() const { return _armatureData; }
    Animation* getAnimation() const { return _animation; }
    IArmatureProxy* getProxy() const { return _proxy; }
    IEventDispatcher* getEventDispatcher() const;
    void* getDisplay() const { return _display; }
    Slot* getParent() const { return _parent; }
    IAnimatable* getAnimatable() { return this; }
    bool getFlipX() const { return _flipX; }
    void setFlipX(bool value);
    bool getFlipY() const { return _flipY; }
    void setFlipY(bool value);
    unsigned int getCacheFrameRate() const;
    // Sets the frame rate animations are cached at (on the data, and on child armatures that
    // have none); a rate that would cache more than 100,000 frames of one animation is refused.
    void setCacheFrameRate(unsigned int value);
    void* getReplacedTexture() const { return _replacedTexture; }
    void setReplacedTexture(void* value) { _replacedTexture = value; }

    void _addBone(Bone* value);
    void _addSlot(Slot* value);
    void _addConstraint(Constraint* value);
    void _bufferAction(EventObject* action, bool append);
    // Actions to run at the next advance, before the animation (a child armature's default
    // actions, or those of the display that shows it).
    // A child armature given no actions plays its default animation once it is shown.
    void _bufferActions(const std::vector<ActionData*>& actions, bool playDefaultWithout = false);
    // The default animation a child armature shown without actions plays, started now if it
    // waits for the armature's next advance.
    void playPendingDefault();
    // Shown again after it played, a child armature starts over as when it was first added:
    // the actions given, or else its default animation from the start.
    void _bufferActionsShownAgain(const std::vector<ActionData*>& actions);
    void _sortSlots();
    // Bone poses of a cached frame: taken instead of updating the bones, or kept after.
    void takeCachedPoses(CachedBonePoses::Pose& first);
    void keepCachedPoses(CachedBonePoses::Pose& first);
    void updateConstraintsEndingOn(const Bone& bone, int cacheFrameIndex);
    void updateChildrenTurnedBy(const Bone& turned, unsigned int before, int cacheFrameIndex);

    bool _lockUpdate = false;
    bool _slotsDirty = false;
    bool _zOrderDirty = false;
    bool _flipX = false;
    bool _flipY = false;
    int _cacheFrameIndex = -1;
    std::vector<Bone*> _bones;
    std::vector<Slot*> _slots;
    std::vector<Constraint*> _constraints;
    std::vector<EventObject*> _actions;
    std::vector<const ActionData*> _pendingActions;
    bool _pendingDefaultPlay = false;
    bool _pendingDefaultByName = false;  // plays the default animation, not the last state's
    bool _advancedOnce = false;
    unsigned int _renderEpoch = 0;  // never reset, so a pooled armature's old value never matches
    ArmatureData* _armatureData = nullptr;
    Animation* _animation = nullptr;
    IArmatureProxy* _proxy = nullptr;
    void* _display = nullptr;
    TextureAtlasData* _replaceTextureAtlasData = nullptr;
    void* _replacedTexture = nullptr;
    DragonBones* _dragonBones = nullptr;
    WorldClock* _clock = nullptr;
    Slot* _parent = nullptr;

protected:
    void clearObject() override;
};

}  // namespace dragonBones
