#pragma once

#include "spine/runtime/Updatable.h"
#include "spine/runtime/Vector.h"

namespace spine {

class BoneData;
class Skeleton;

// A bone of a skeleton instance: its local pose, the applied pose the world transform was
// computed from, and the world transform itself (a 2x2 matrix and a position).
class Bone final : public Updatable {
public:
    // What drawing reads of a bone: its world transform and whether it is active. The
    // skeleton keeps its bones' entries in one array, two to a cache line, so a render pass that
    // comes after the update of many skeletons reads a few dense lines per skeleton
    // instead of two lines of every bone.
    struct alignas(32) World {
        // a, b, c, d, worldX, worldY one after another, for code that loads them as vectors.
        float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
        bool active = false;
        const float* transform() const { return &a; }
    };

    // world is the bone's entry in its skeleton's array, made fresh by the skeleton, which
    // outlives the bone.
    Bone(BoneData& data, Skeleton& skeleton, Bone* parent, World& world);
    ~Bone() override;

    // The process-wide orientation of world y: down for renderers whose y grows downwards.
    static void setYDown(bool value);
    static bool isYDown();

    void update() override;
    bool isActive() override { return _active; }
    // Kept in the bone for the update's reads and in its world entry for drawing's.
    void setActive(bool value) override {
        _active = value;
        _world.active = value;
    }

    void updateWorldTransform();
    // updateWorldTransform given the sine and cosine of rotation + shearX, computed ahead
    // (the skeleton computes them four bones at a time).
    void updateWorldTransform(float sinX, float cosX);
    void updateWorldTransform(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                              float shearY);
    void setToSetupPose();
    // Derives the applied pose from the world transform, after something changed the world
    // transform directly (constraints).
    void updateAppliedTransform();

    void worldToLocal(float worldX, float worldY, float& outLocalX, float& outLocalY);
    void localToWorld(float localX, float localY, float& outWorldX, float& outWorldY);
    float worldToLocalRotation(float worldRotation);
    float localToWorldRotation(float localRotation);
    void rotateWorld(float degrees);
    float getWorldToLocalRotationX();
    float getWorldToLocalRotationY();
    float getWorldRotationX();
    float getWorldRotationY();
    float getWorldScaleX();
    float getWorldScaleY();

    BoneData& getData() { return _data; }
    Skeleton& getSkeleton() { return _skeleton; }
    Bone* getParent() { return _parent; }
    // Kept by the skeleton: they are read only when the update order is built.
    Vector<Bone*>& getChildren();

    float getX() const { return _x; }
    void setX(float v) { _x = v; }
    float getY() const { return _y; }
    void setY(float v) { _y = v; }
    float getRotation() const { return _rotation; }
    // The angle of the local x axis, rotation + shearX, whose sine and cosine pose the bone.
    float localAxisAngle() const { return _rotation + _shearX; }
    void setRotation(float v) {
        _rotation = v;
        _rotationExact = v;
    }
    // The rotation as the animations computed it, before it was rounded to the float kept. A
    // track mixed over them compares its own angle with it: two angles a frame's time a hair
    // past a key apart differ by less than a float can tell, and the way the mix turns is
    // that difference's sign. Any other setter sets both.
    void setRotationExact(double v) {
        _rotation = (float)v;
        _rotationExact = v;
    }
    double getRotationExact() const { return _rotationExact; }
    float getScaleX() const { return _scaleX; }
    void setScaleX(float v) { _scaleX = v; }
    float getScaleY() const { return _scaleY; }
    void setScaleY(float v) { _scaleY = v; }
    float getShearX() const { return _shearX; }
    void setShearX(float v) { _shearX = v; }
    float getShearY() const { return _shearY; }
    void setShearY(float v) { _shearY = v; }
    float getAX() const { return _ax; }
    void setAX(float v) { _ax = v; }
    float getAY() const { return _ay; }
    void setAY(float v) { _ay = v; }
    float getAppliedRotation() const { return _arotation; }
    void setAppliedRotation(float v) { _arotation = v; }
    float getAScaleX() const { return _ascaleX; }
    void setAScaleX(float v) { _ascaleX = v; }
    float getAScaleY() const { return _ascaleY; }
    void setAScaleY(float v) { _ascaleY = v; }
    float getAShearX() const { return _ashearX; }
    void setAShearX(float v) { _ashearX = v; }
    float getAShearY() const { return _ashearY; }
    void setAShearY(float v) { _ashearY = v; }
    bool isAppliedValid() const { return _appliedValid; }
    void setAppliedValid(bool v) { _appliedValid = v; }
    float getA() const { return _world.a; }
    void setA(float v) { _world.a = v; }
    float getB() const { return _world.b; }
    void setB(float v) { _world.b = v; }
    float getC() const { return _world.c; }
    void setC(float v) { _world.c = v; }
    float getD() const { return _world.d; }
    void setD(float v) { _world.d = v; }
    const float* worldTransform() const { return _world.transform(); }
    const World& getWorld() const { return _world; }
    float getWorldX() const { return _world.worldX; }
    void setWorldX(float v) { _world.worldX = v; }
    float getWorldY() const { return _world.worldY; }
    void setWorldY(float v) { _world.worldY = v; }

    bool isSorted() const { return _sorted; }
    void setSorted(bool v) { _sorted = v; }

private:
    void updateFromLocalPose();
    void updateFromLocalPose(float sinX, float cosX);
    void updateNormalChild(float sinX, float cosX);
    void normalMatrix(float pa, float pb, float pc, float pd, float rotation, float scaleX, float scaleY, float shearX,
                      float shearY);
    // Each written as one block, which a child's reads of them then forward from.
    void storeWorldMatrix(float a, float b, float c, float d);
    void storeWorldPosition(float x, float y);
    void storeApplied(float x, float y, float rotation, float scaleX, float scaleY, float shearX, float shearY) {
        _ax = x;
        _ay = y;
        _arotation = rotation;
        _ascaleX = scaleX;
        _ascaleY = scaleY;
        _ashearX = shearX;
        _ashearY = shearY;
        _appliedValid = true;
    }

    static bool _yDown;
    // What a frame reads and writes comes first, in the order of its steps (timelines, world
    // transform), so a bone takes as few cache lines as it can; the flags fill the base's
    // padding.
    bool _active;
    bool _appliedValid;
    bool _sorted;
    // The entry in the skeleton's array. Its matrix and position are each written and read
    // as one block by children in the normal mode, so a child's reads forward from its
    // parent's writes without a stall.
    World& _world;
    BoneData& _data;
    Bone* _parent;
    float _x, _y, _rotation, _scaleX, _scaleY, _shearX, _shearY;
    float _ax, _ay, _arotation, _ascaleX, _ascaleY, _ashearX, _ashearY;
    Skeleton& _skeleton;
    double _rotationExact;
};

}  // namespace spine
