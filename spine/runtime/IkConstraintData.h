/*
 * Stores the setup values of an IK constraint, apart from any skeleton. IkConstraint copies most
 * of them when it is built, and its timeline reads them again as the base for setup blending.
 */
#pragma once

#include "spine/runtime/ConstraintData.h"
#include "spine/runtime/Vector.h"

namespace spine {

class BoneData;

class IkConstraintData : public ConstraintData {
public:
    explicit IkConstraintData(const String& name);

    Vector<BoneData*>& getBones() { return _bones; }
    BoneData* getTarget() const { return _target; }
    void setTarget(BoneData* value) { _target = value; }
    int getBendDirection() const { return _bendDirection; }
    void setBendDirection(int value) { _bendDirection = value; }
    bool getCompress() const { return _compress; }
    void setCompress(bool value) { _compress = value; }
    bool getStretch() const { return _stretch; }
    void setStretch(bool value) { _stretch = value; }
    bool getUniform() const { return _uniform; }
    void setUniform(bool value) { _uniform = value; }
    float getMix() const { return _mix; }
    void setMix(float value) { _mix = value; }
    float getSoftness() const { return _softness; }
    void setSoftness(float value) { _softness = value; }

private:
    // Either one bone, or a parent followed by its child; the solver takes them in this order.
    Vector<BoneData*> _bones;
    // Null until set. The constraint looks up its own skeleton's bone by this one's name.
    BoneData* _target;
    int _bendDirection;
    bool _compress, _stretch, _uniform;
    float _mix, _softness;
};

}  // namespace spine
