/*
 * Computes a bone's world matrix and position from its local pose and its parent's world
 * transform, and converts points and angles between the two spaces. The update methods send a
 * child in normal mode down a short path and the rest to the seven-argument updateWorldTransform;
 * both record the pose they used as the applied pose. Results go into the World entry given to the
 * constructor, which children read, so a parent has to be updated before its children. Code that
 * changes the world transform directly can call updateAppliedTransform to derive the applied pose
 * again.
 */
#include "spine/runtime/Bone.h"

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "spine/runtime/BoneData.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SpineExtension.h"

namespace spine {

// Read when a bone takes the general path, so a change shows only after the next update.
bool Bone::_yDown = false;

namespace {

// The y axis at a quarter turn past the angle whose sine and cosine are given: the editor's
// runtime's quarter turn, a residue past pi / 2, so an axis along x leaves a y axis whose x
// part is that residue (times the scale), not zero, as there.
inline void quarterTurnOn(float sin, float cos, float& outX, float& outY) {
    outX = -(sin + cos * MathUtil::QuarterTurnResidue);
    outY = cos - sin * MathUtil::QuarterTurnResidue;
}

// The local 2x2 of a rotation, scale and shear: x axis at rotation + shearX, y axis at
// rotation + 90 + shearY. One sine-cosine pair serves both axes when the shears are equal.
// With the sine and cosine of rotation + shearX given.
inline void localMatrixFrom(float sx, float cx, float rotation, float scaleX, float scaleY, float shearX, float shearY,
                            float& la, float& lb, float& lc, float& ld) {
    // The given pair is copied only where the shears are equal, so it need not wait in
    // memory for the other case's call by reference.
    float sy, cy;
    if (shearY != shearX) {
        MathUtil::sinCosDeg(rotation + shearY, sy, cy);
    } else {
        sy = sx;
        cy = cx;
    }
    float yx, yy;
    quarterTurnOn(sy, cy, yx, yy);
    la = cx * scaleX;
    lc = sx * scaleX;
    lb = yx * scaleY;
    ld = yy * scaleY;
}

// The columns are the axes: (la, lc) is x and (lb, ld) is y. Rotation 90 with unit scales and no
// shear gives about la 0, lc 1, lb -1, ld 0.
inline void localMatrix(float rotation, float scaleX, float scaleY, float shearX, float shearY, float& la, float& lb,
                        float& lc, float& ld) {
    float sx, cx;
    MathUtil::sinCosDeg(rotation + shearX, sx, cx);
    float sy = sx, cy = cx;
    if (shearY != shearX) MathUtil::sinCosDeg(rotation + shearY, sy, cy);
    float yx, yy;
    quarterTurnOn(sy, cy, yx, yy);
    la = cx * scaleX;
    lc = sx * scaleX;
    lb = yx * scaleY;
    ld = yy * scaleY;
}

}  // namespace

void Bone::setYDown(bool value) { _yDown = value; }
bool Bone::isYDown() { return _yDown; }

// setToSetupPose replaces the zeros of the local pose at once. The applied pose stays zero and
// marked invalid until the first update.
Bone::Bone(BoneData& data, Skeleton& skeleton, Bone* parent, World& world)
    : Updatable(true), _active(false), _appliedValid(false), _sorted(false), _world(world), _data(data), _parent(parent), _x(0), _y(0),
      _rotation(0), _scaleX(0), _scaleY(0), _shearX(0), _shearY(0),
      _ax(0), _ay(0), _arotation(0), _ascaleX(0), _ascaleY(0), _ashearX(0), _ashearY(0), _skeleton(skeleton), _rotationExact(0) {
    setToSetupPose();
}

// A bone lives inside its skeleton's bone block, freed as one: nothing else tells that this
// address is gone.
Bone::~Bone() { SpineExtension::forget(this, __FILE__, __LINE__); }

Vector<Bone*>& Bone::getChildren() { return _skeleton.getBoneChildren(_data.getIndex()); }

void Bone::update() { updateFromLocalPose(); }

void Bone::updateWorldTransform() { updateFromLocalPose(); }

void Bone::updateWorldTransform(float sinX, float cosX) { updateFromLocalPose(sinX, cosX); }

// Most bones of most skeletons: a child in the normal transform mode, which the skeleton's
// scale does not touch; kept apart from the other modes so it inlines into the frame's loop.
inline void Bone::updateFromLocalPose() {
    // A root has to take the general path, because the skeleton's position, scale and y direction
    // enter there.
    if (!_parent || _data.getTransformMode() != TransformMode_Normal) {
        updateWorldTransform(_x, _y, _rotation, _scaleX, _scaleY, _shearX, _shearY);
        return;
    }
    float s, c;
    MathUtil::sinCosDeg(_rotation + _shearX, s, c);
    updateNormalChild(s, c);
}

// The given pair goes unused on the general path, which works out its own from the angles.
inline void Bone::updateFromLocalPose(float sinX, float cosX) {
    if (!_parent || _data.getTransformMode() != TransformMode_Normal) {
        updateWorldTransform(_x, _y, _rotation, _scaleX, _scaleY, _shearX, _shearY);
        return;
    }
    updateNormalChild(sinX, cosX);
}

// Needs a parent, and a sine and cosine that belong to the current _rotation + _shearX; a pair
// computed before the pose changed would give a matrix that disagrees with the applied pose stored
// here.
inline void Bone::updateNormalChild(float sinX, float cosX) {
    storeApplied(_x, _y, _rotation, _scaleX, _scaleY, _shearX, _shearY);
    const Bone& parent = *_parent;
#if defined(__SSE2__)
    // The same products and sums as below, in the same order, two and four at a time.
    float la, lb, lc, ld;
    localMatrixFrom(sinX, cosX, _rotation, _scaleX, _scaleY, _shearX, _shearY, la, lb, lc, ld);
    // Loads a, b, c and d in one go, which depends on their order in World.
    __m128 p = _mm_loadu_ps(&parent._world.a);
    // The shuffle macro names lanes from high to low, so this is (a, c, a, c) and the next is (b,
    // d, b, d): the columns that x and y multiply.
    __m128 columnX = _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 0, 2, 0));
    __m128 columnY = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 1, 3, 1));
    __m128 parentWorld = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&parent._world.worldX));
    __m128 world = _mm_add_ps(_mm_add_ps(_mm_mul_ps(columnX, _mm_set1_ps(_x)), _mm_mul_ps(columnY, _mm_set1_ps(_y))), parentWorld);
    // Stores just the low two floats; a store of four would run over the active flag that follows
    // worldY.
    _mm_storel_pi(reinterpret_cast<__m64*>(&_world.worldX), world);
    // These are (a, a, c, c) and (b, b, d, d), so the sum below yields all four entries of parent
    // times local in the order a, b, c, d.
    __m128 rowsX = _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 0, 0));
    __m128 rowsY = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 1, 1));
    __m128 matrix = _mm_add_ps(_mm_mul_ps(rowsX, _mm_setr_ps(la, lb, la, lb)), _mm_mul_ps(rowsY, _mm_setr_ps(lc, ld, lc, ld)));
    _mm_storeu_ps(&_world.a, matrix);
#else
    float pa = parent._world.a, pb = parent._world.b, pc = parent._world.c, pd = parent._world.d;
    _world.worldX = pa * _x + pb * _y + parent._world.worldX;
    _world.worldY = pc * _x + pd * _y + parent._world.worldY;
    float la, lb, lc, ld;
    localMatrixFrom(sinX, cosX, _rotation, _scaleX, _scaleY, _shearX, _shearY, la, lb, lc, ld);
    storeWorldMatrix(pa * la + pb * lc, pa * lb + pb * ld, pc * la + pd * lc, pc * lb + pd * ld);
#endif
}

inline void Bone::storeWorldMatrix(float a, float b, float c, float d) {
#if defined(__SSE2__)
    _mm_storeu_ps(&_world.a, _mm_setr_ps(a, b, c, d));
#else
    _world.a = a;
    _world.b = b;
    _world.c = c;
    _world.d = d;
#endif
}

inline void Bone::storeWorldPosition(float x, float y) {
#if defined(__SSE2__)
    _mm_storel_pi(reinterpret_cast<__m64*>(&_world.worldX), _mm_setr_ps(x, y, 0, 0));
#else
    _world.worldX = x;
    _world.worldY = y;
#endif
}

inline void Bone::normalMatrix(float pa, float pb, float pc, float pd, float rotation, float scaleX, float scaleY,
                               float shearX, float shearY) {
    float la, lb, lc, ld;
    localMatrix(rotation, scaleX, scaleY, shearX, shearY, la, lb, lc, ld);
    storeWorldMatrix(pa * la + pb * lc, pa * lb + pb * ld, pc * la + pd * lc, pc * lb + pd * ld);
}

void Bone::updateWorldTransform(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                float shearY) {
    storeApplied(x, y, rotation, scaleX, scaleY, shearX, shearY);
    float sx = _skeleton.getScaleX();
    // Y down is a sign on the vertical scale: a skeleton scale of 2 becomes -2.
    float sy = _skeleton.getScaleY() * (_yDown ? -1 : 1);
    if (!_parent) {
        float la, lb, lc, ld;
        localMatrix(rotation, scaleX, scaleY, shearX, shearY, la, lb, lc, ld);
        // The skeleton's scale acts after the bone's own matrix, so sx multiplies the whole x row
        // and sy the whole y row.
        storeWorldMatrix(la * sx, lb * sx, lc * sy, ld * sy);
        storeWorldPosition(x * sx + _skeleton.getX(), y * sy + _skeleton.getY());
        return;
    }
    float pa = _parent->_world.a, pb = _parent->_world.b, pc = _parent->_world.c, pd = _parent->_world.d;
    // The position follows the full parent matrix in every transform mode; the modes differ only
    // in the 2x2. It is computed before the cases below change pa to pd.
    storeWorldPosition(pa * x + pb * y + _parent->_world.worldX, pc * x + pd * y + _parent->_world.worldY);
    switch (_data.getTransformMode()) {
        case TransformMode_OnlyTranslation: {
            // The parent's matrix is left out altogether; only the position above depends on the
            // parent.
            localMatrix(rotation, scaleX, scaleY, shearX, shearY, _world.a, _world.b, _world.c, _world.d);
            break;
        }
        case TransformMode_NoRotationOrReflection: {
            float s = pa * pa + pc * pc, prx;
            // An x axis shorter than this has no usable direction and would be a divisor near
            // zero, so the other branch drops it and takes the angle from the y axis.
            if (s > 0.0001f) {
                // Rebuilds the parent's y axis at a right angle to its x axis, with the absolute
                // determinant removing any mirroring. With skeleton scales of 1, a parent of pa 2,
                // pb 0, pc 0, pd -3 gives s = 6 / 4 = 1.5 and so pd = 2 * 1.5 = 3.
                s = MathUtil::abs(pa * pd - pb * pc) / s;
                // Takes out the skeleton scale, which the store after the switch multiplies in
                // again.
                pa /= sx;
                pc /= sy;
                pb = pc * s;
                pd = pa * s;
                prx = MathUtil::atan2(pc, pa) * MathUtil::Rad_Deg;
            } else {
                pa = 0;
                pc = 0;
                prx = 90 - MathUtil::atan2(pd, pb) * MathUtil::Rad_Deg;
            }
            // Subtracting the parent's angle cancels the rotation its matrix adds back. Under an
            // unscaled parent turned by 90, a bone at 30 uses -60 here and ends at 30 in the
            // world.
            float rx = rotation + shearX - prx;
            float ry = rotation + shearY - prx + 90;
            float la = MathUtil::cosDeg(rx) * scaleX, lb = MathUtil::cosDeg(ry) * scaleY;
            float lc = MathUtil::sinDeg(rx) * scaleX, ld = MathUtil::sinDeg(ry) * scaleY;
            _world.a = pa * la - pb * lc;
            _world.b = pa * lb - pb * ld;
            _world.c = pc * la + pd * lc;
            _world.d = pc * lb + pd * ld;
            break;
        }
        case TransformMode_NoScale:
        case TransformMode_NoScaleOrReflection: {
            float cos = MathUtil::cosDeg(rotation), sin = MathUtil::sinDeg(rotation);
            // The bone's x direction as the parent turns it, with the skeleton scale taken out.
            // Only its direction is kept, since the next lines bring it to length 1.
            float za = (pa * cos + pb * sin) / sx;
            float zc = (pc * cos + pd * sin) / sy;
            float s = MathUtil::sqrt(za * za + zc * zc);
            // A length near zero is not inverted, which would blow the axis up. Measuring again
            // below then gives about 1 for a usable axis and about 0 for a collapsed one, and the
            // y axis takes that length.
            if (s > 0.00001f) s = 1 / s;
            za *= s;
            zc *= s;
            s = MathUtil::sqrt(za * za + zc * zc);
            // A negative parent determinant counts as the parent's own mirroring only if the
            // skeleton's scale signs do not account for it. With sx 1 and sy -1 it is expected and
            // nothing flips; with both positive it flips the y axis. The other mode never flips.
            if (_data.getTransformMode() == TransformMode_NoScale && (pa * pd - pb * pc < 0) != ((sx < 0) != (sy < 0)))
                s = -s;
            float r = MathUtil::Pi / 2 + MathUtil::atan2(zc, za);
            float zb = MathUtil::cos(r) * s, zd = MathUtil::sin(r) * s;
            // The rotation is already in za and zc, so this local matrix holds only shear and
            // scale.
            float la = MathUtil::cosDeg(shearX) * scaleX, lb = MathUtil::cosDeg(90 + shearY) * scaleY;
            float lc = MathUtil::sinDeg(shearX) * scaleX, ld = MathUtil::sinDeg(90 + shearY) * scaleY;
            _world.a = za * la + zb * lc;
            _world.b = za * lb + zb * ld;
            _world.c = zc * la + zd * lc;
            _world.d = zc * lb + zd * ld;
            break;
        }
        default: {
            // Normal, and any value a script stored outside the known modes.
            normalMatrix(pa, pb, pc, pd, rotation, scaleX, scaleY, shearX, shearY);
            // Returns instead of breaking, because the parent's matrix already carries the
            // skeleton's scale and the store after the switch would apply it twice.
            return;
        }
    }
    storeWorldMatrix(_world.a * sx, _world.b * sx, _world.c * sy, _world.d * sy);
}

void Bone::setToSetupPose() {
    _x = _data.getX();
    _y = _data.getY();
    // Goes through the setter so that the exact rotation is reset along with the rounded one.
    setRotation(_data.getRotation());
    _scaleX = _data.getScaleX();
    _scaleY = _data.getScaleY();
    _shearX = _data.getShearX();
    _shearY = _data.getShearY();
}

// Many combinations of rotation and shear give the same matrix, so this settles on one with shear
// x at 0. The local pose set by animations is not touched.
void Bone::updateAppliedTransform() {
    _appliedValid = true;
    if (!_parent) {
        _ax = _world.worldX;
        _ay = _world.worldY;
        _arotation = MathUtil::atan2(_world.c, _world.a) * MathUtil::Rad_Deg;
        _ascaleX = MathUtil::sqrt(_world.a * _world.a + _world.c * _world.c);
        _ascaleY = MathUtil::sqrt(_world.b * _world.b + _world.d * _world.d);
        _ashearX = 0;
        _ashearY = MathUtil::atan2(_world.a * _world.b + _world.c * _world.d, _world.a * _world.d - _world.b * _world.c) * MathUtil::Rad_Deg;
        return;
    }
    float pa = _parent->_world.a, pb = _parent->_world.b, pc = _parent->_world.c, pd = _parent->_world.d;
    float det = pa * pd - pb * pc;
    // A parent flattened to a line or point has no inverse. Using 0 makes the applied position and
    // scale come out as 0 instead of dividing by zero.
    float pid = det != 0 ? 1 / det : 0;
    float dx = _world.worldX - _parent->_world.worldX, dy = _world.worldY - _parent->_world.worldY;
    _ax = dx * pd * pid - dy * pb * pid;
    _ay = dy * pa * pid - dx * pc * pid;
    float ia = pid * pd, id = pid * pa, ib = pid * pb, ic = pid * pc;
    // The inverse of the parent's matrix times this bone's world matrix, which leaves the bone's
    // matrix relative to its parent.
    float ra = ia * _world.a - ib * _world.c, rb = ia * _world.b - ib * _world.d;
    float rc = id * _world.c - ic * _world.a, rd = id * _world.d - ic * _world.b;
    _ashearX = 0;
    _ascaleX = MathUtil::sqrt(ra * ra + rc * rc);
    // Guards the division by _ascaleX below. An x axis this short also gives no angle, so the
    // other branch works from the y axis.
    if (_ascaleX > 0.0001f) {
        float localDet = ra * rd - rb * rc;
        _ascaleY = localDet / _ascaleX;
        _ashearY = MathUtil::atan2(ra * rb + rc * rd, localDet) * MathUtil::Rad_Deg;
        _arotation = MathUtil::atan2(rc, ra) * MathUtil::Rad_Deg;
    } else {
        _ascaleX = 0;
        _ascaleY = MathUtil::sqrt(rb * rb + rd * rd);
        _ashearY = 0;
        _arotation = 90 - MathUtil::atan2(rd, rb) * MathUtil::Rad_Deg;
    }
}

// Subtracts the bone's position, then applies the inverse matrix. With a and d 2, b and c 0 and
// the bone at (10, 0), the world point (14, 6) becomes (2, 3). A matrix without an inverse gives
// (0, 0).
void Bone::worldToLocal(float worldX, float worldY, float& outLocalX, float& outLocalY) {
    float det = _world.a * _world.d - _world.b * _world.c;
    float invDet = det != 0 ? 1 / det : 0;
    float x = worldX - _world.worldX, y = worldY - _world.worldY;
    outLocalX = x * _world.d * invDet - y * _world.b * invDet;
    outLocalY = y * _world.a * invDet - x * _world.c * invDet;
}

void Bone::localToWorld(float localX, float localY, float& outWorldX, float& outWorldY) {
    outWorldX = localX * _world.a + localY * _world.b + _world.worldX;
    outWorldY = localX * _world.c + localY * _world.d + _world.worldY;
}

float Bone::worldToLocalRotation(float worldRotation) {
    float sin = MathUtil::sinDeg(worldRotation), cos = MathUtil::cosDeg(worldRotation);
    // Applies the inverse matrix to the direction without dividing by the determinant, since atan2
    // needs only the ratio and signs while the determinant is positive. The offset added at the
    // end is the one localToWorldRotation takes away first.
    return MathUtil::atan2(_world.a * sin - _world.c * cos, _world.d * cos - _world.b * sin) * MathUtil::Rad_Deg + _rotation - _shearX;
}

float Bone::localToWorldRotation(float localRotation) {
    localRotation -= _rotation - _shearX;
    float sin = MathUtil::sinDeg(localRotation), cos = MathUtil::cosDeg(localRotation);
    return MathUtil::atan2(cos * _world.c + sin * _world.d, cos * _world.a + sin * _world.b) * MathUtil::Rad_Deg;
}

void Bone::rotateWorld(float degrees) {
    // Copies are needed because a and b are overwritten before the lines for c and d read their
    // old values.
    float a = _world.a, b = _world.b, c = _world.c, d = _world.d;
    float cos = MathUtil::cosDeg(degrees), sin = MathUtil::sinDeg(degrees);
    _world.a = cos * a - sin * c;
    _world.b = cos * b - sin * d;
    _world.c = sin * a + cos * c;
    _world.d = sin * b + cos * d;
    // The matrix has turned but the applied pose has not, so the pose is marked stale until
    // updateAppliedTransform or a full update runs. The position stays as it was.
    _appliedValid = false;
}

// The angle of the world x axis as seen in the parent's space. A root has no such space and
// returns its applied rotation, as the y version also does.
float Bone::getWorldToLocalRotationX() {
    if (!_parent) return _arotation;
    float pa = _parent->_world.a, pb = _parent->_world.b, pc = _parent->_world.c, pd = _parent->_world.d;
    return MathUtil::atan2(pa * _world.c - pc * _world.a, pd * _world.a - pb * _world.c) * MathUtil::Rad_Deg;
}

float Bone::getWorldToLocalRotationY() {
    if (!_parent) return _arotation;
    float pa = _parent->_world.a, pb = _parent->_world.b, pc = _parent->_world.c, pd = _parent->_world.d;
    return MathUtil::atan2(pa * _world.d - pc * _world.b, pd * _world.b - pb * _world.d) * MathUtil::Rad_Deg;
}

// Column (a, c) is the world x axis and column (b, d) the world y axis; this and the next three
// methods read their angles and lengths.
float Bone::getWorldRotationX() { return MathUtil::atan2(_world.c, _world.a) * MathUtil::Rad_Deg; }

float Bone::getWorldRotationY() { return MathUtil::atan2(_world.d, _world.b) * MathUtil::Rad_Deg; }

// A length, so a mirrored axis gives the same positive value as one that is not.
float Bone::getWorldScaleX() { return MathUtil::sqrt(_world.a * _world.a + _world.c * _world.c); }

float Bone::getWorldScaleY() { return MathUtil::sqrt(_world.b * _world.b + _world.d * _world.d); }

}  // namespace spine
