/*
 * Poses one or two bones so that they point at or reach a target. update picks the static solver
 * by the number of bones, and both solvers work in the same way: bring the target into the space
 * of the bone's parent, find the angles there, turn them into a difference from the current
 * rotation, scale that by the mix and write it with updateWorldTransform. The solvers read the
 * bones' applied values, so those are refreshed first when they are not valid.
 */
#include "spine/runtime/IkConstraint.h"

#include <algorithm>
#include <cmath>

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Skeleton.h"

namespace spine {

namespace {

// The space a bone's local values live in: its parent's world transform, or the
// skeleton's placement for a root bone.
struct ParentSpace {
    // Maps a local point to the world as x' = a*x + b*y + worldX and y' = c*x + d*y + worldY.
    float a, b, c, d, worldX, worldY;
};

// A root bone gets a matrix without rotation, its y scale negated when the y axis points down.
ParentSpace parentSpaceOf(Bone& bone) {
    Bone* parent = bone.getParent();
    if (parent) return {parent->getA(), parent->getB(), parent->getC(), parent->getD(), parent->getWorldX(), parent->getWorldY()};
    Skeleton& skeleton = bone.getSkeleton();
    float sy = skeleton.getScaleY() * (Bone::isYDown() ? -1 : 1);
    return {skeleton.getScaleX(), 0, 0, sy, skeleton.getX(), skeleton.getY()};
}

// Removes or adds a single turn, so 270 becomes -90; input must lie within -540 to 540 to end up
// in range.
float wrap180(float degrees) {
    if (degrees > 180) return degrees - 360;
    if (degrees < -180) return degrees + 360;
    return degrees;
}

double wrap180d(double degrees) {
    if (degrees > 180) return degrees - 360;
    if (degrees < -180) return degrees + 360;
    return degrees;
}

}  // namespace

// Copies the settings and finds this skeleton's bones by name. A bone that is not found is left
// out, which lowers the count that update uses to choose a solver.
IkConstraint::IkConstraint(IkConstraintData& data, Skeleton& skeleton)
    : _data(data), _target(skeleton.findBone(data.getTarget() ? data.getTarget()->getName() : String())),
      _bendDirection(data.getBendDirection()), _compress(data.getCompress()), _stretch(data.getStretch()),
      _mix(data.getMix()), _softness(data.getSoftness()), _active(false) {
    for (size_t i = 0; i < data.getBones().size(); ++i) {
        Bone* bone = skeleton.findBone(data.getBones()[i]->getName());
        if (bone) _bones.add(bone);
    }
}

int IkConstraint::getOrder() { return (int)_data.getOrder(); }

// Does nothing without a target or with a bone count other than 1 or 2. Compress and uniform take
// part only in the one-bone case.
void IkConstraint::update() {
    if (!_target) return;
    if (_bones.size() == 1) {
        apply(*_bones[0], _target->getWorldX(), _target->getWorldY(), _compress, _stretch, _data.getUniform(), _mix);
    } else if (_bones.size() == 2) {
        apply(*_bones[0], *_bones[1], _target->getWorldX(), _target->getWorldY(), _bendDirection, _stretch, _softness,
              _mix);
    }
}

void IkConstraint::apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                         float alpha) {
    if (!bone.isAppliedValid()) bone.updateAppliedTransform();
    ParentSpace p = parentSpaceOf(bone);
    Skeleton& skeleton = bone.getSkeleton();
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    // Starts from minus the current angle, so adding the target's angle gives the turn still
    // needed. With no shear, a rotation of 30 and a target at 90 give 60, and an alpha of 0.5 then
    // ends at 60.
    float rotationIK = -bone.getAShearX() - bone.getAppliedRotation(), tx, ty;
    TransformMode mode = bone.getData().getTransformMode();
    if (mode == TransformMode_OnlyTranslation) {
        tx = targetX - bone.getWorldX();
        ty = targetY - bone.getWorldY();
    } else {
        // Replaces the parent's y axis with one at right angles to its x axis, keeping the area
        // but dropping any reflection, then adds the parent's angle because the bone does not
        // inherit it.
        if (mode == TransformMode_NoRotationOrReflection) {
            float sx = skeleton.getScaleX(), sy = skeleton.getScaleY() * (Bone::isYDown() ? -1 : 1);
            float s = MathUtil::abs(pa * pd - pb * pc) / (pa * pa + pc * pc);
            float sa = pa / sx, sc = pc / sy;
            pb = -sc * s * sx;
            pd = sa * s * sy;
            rotationIK += MathUtil::atan2(sc, sa) * MathUtil::Rad_Deg;
        }
        float x = targetX - p.worldX, y = targetY - p.worldY;
        // A parent without area (a scale of 0) leaves no inverse: the quotients are what the
        // residues of its quarter turns make of the division by nothing (an infinity of their
        // sign, whose angle is kept), or NaN where nothing at all is left, as the editor's
        // runtime shows them, rather than last frame's pose.
        float d = pa * pd - pb * pc;
        // Applies the inverse of the parent matrix and subtracts the bone's position, leaving the
        // direction to the target in parent space.
        tx = (x * pd - y * pb) / d - bone.getAX();
        ty = (y * pa - x * pc) / d - bone.getAY();
    }
    rotationIK += MathUtil::atan2(ty, tx) * MathUtil::Rad_Deg;
    // A negative x scale makes the bone point backwards, which half a turn corrects.
    if (bone.getAScaleX() < 0) rotationIK += 180;
    // Takes the short way round; otherwise a partial mix could swing the bone through the long
    // arc.
    rotationIK = wrap180(rotationIK);
    float sx = bone.getAScaleX(), sy = bone.getAScaleY();
    if (compress || stretch) {
        // These modes ignore the parent's scale, so the distance is measured in world units
        // instead.
        if (mode == TransformMode_NoScale || mode == TransformMode_NoScaleOrReflection) {
            tx = targetX - bone.getWorldX();
            ty = targetY - bone.getWorldY();
        }
        float b = bone.getData().getLength() * sx, dd = MathUtil::sqrt(tx * tx + ty * ty);
        // The lower limit on b avoids dividing by zero for a bone without length, and also skips
        // bones with a negative x scale. At length 100, distance 150 and alpha 0.5, stretching
        // scales by 1.25.
        if (((compress && dd < b) || (stretch && dd > b)) && b > 0.0001f) {
            float s = (dd / b - 1) * alpha + 1;
            sx *= s;
            if (uniform) sy *= s;
        }
    }
    bone.updateWorldTransform(bone.getAX(), bone.getAY(), bone.getAppliedRotation() + rotationIK * alpha, sx, sy,
                              bone.getAShearX(), bone.getAShearY());
}

void IkConstraint::apply(Bone& parent, Bone& child, float targetXf, float targetYf, int bendDir, bool stretch,
                         float softnessf, float alphaf) {
    // Two-bone solving is sensitive near a straight chain: it runs in double.
    double targetX = targetXf, targetY = targetYf, softness = softnessf, alpha = alphaf;
    // A mix of 0 leaves the parent as it is but still brings the child's world transform up to
    // date.
    if (alpha == 0) {
        child.updateWorldTransform();
        return;
    }
    if (!parent.isAppliedValid()) parent.updateAppliedTransform();
    if (!child.isAppliedValid()) child.updateAppliedTransform();
    double px = parent.getAX(), py = parent.getAY(), psx = parent.getAScaleX(), sx = psx, psy = parent.getAScaleY();
    double csx = child.getAScaleX();
    // The triangle is solved with positive scales. os1 and os2 restore the half turns that
    // negative x scales stand for, and s2 is -1 when exactly one of the parent's scales is
    // negative, since that mirrors the child's angle.
    int os1, os2, s2;
    if (psx < 0) {
        psx = -psx;
        os1 = 180;
        s2 = -1;
    } else {
        os1 = 0;
        s2 = 1;
    }
    if (psy < 0) {
        psy = -psy;
        s2 = -s2;
    }
    if (csx < 0) {
        csx = -csx;
        os2 = 180;
    } else {
        os2 = 0;
    }
    double cx = child.getAX(), cy, cwx, cwy, a = parent.getA(), b = parent.getB(), c = parent.getC(), d = parent.getD();
    // Equal parent scales keep the child's reach a circle, which the law of cosines can solve.
    // Otherwise the reach is an ellipse, and the child's y offset is taken as 0.
    bool u = std::fabs(psx - psy) <= 0.0001f;
    if (!u) {
        cy = 0;
        cwx = a * cx + parent.getWorldX();
        cwy = c * cx + parent.getWorldY();
    } else {
        cy = child.getAY();
        cwx = a * cx + b * cy + parent.getWorldX();
        cwy = c * cx + d * cy + parent.getWorldY();
    }
    // From here a to d hold the space the parent lives in, no longer the parent's own matrix.
    ParentSpace pp = parentSpaceOf(parent);
    a = pp.a;
    b = pp.b;
    c = pp.c;
    d = pp.d;
    // No guard for a parent space without area: NaN, as in the single-bone case.
    double det = a * d - b * c;
    double id = 1 / det, x = cwx - pp.worldX, y = cwy - pp.worldY;
    // The child's origin relative to the parent's, in that space; its length l1 is the first side
    // of the triangle.
    double dx = (x * d - y * b) * id - px, dy = (y * a - x * c) * id - py;
    double l1 = std::sqrt(dx * dx + dy * dy), l2 = child.getData().getLength() * csx, a1, a2;
    // With both origins in one place there is no triangle, so the parent alone aims at the target
    // and the child's rotation is set to 0.
    if (l1 < 0.0001f) {
        apply(parent, targetX, targetY, false, stretch, false, alpha);
        child.updateWorldTransform(cx, cy, 0, child.getAScaleX(), child.getAScaleY(), child.getAShearX(),
                                   child.getAShearY());
        return;
    }
    x = targetX - pp.worldX;
    y = targetY - pp.worldY;
    double tx = (x * d - y * b) * id - px, ty = (y * a - x * c) * id - py;
    double dd = tx * tx + ty * ty;
    if (softness != 0) {
        // Eases the chain towards full reach by pulling the target in. With a reach of 100 and a
        // scaled softness of 20, a target at 90 moves to 88.75, and from 120 onwards it stays at
        // 100.
        softness *= psx * (csx + 1) / 2;
        double td = std::sqrt(dd), sd = td - l1 - l2 * psx + softness;
        if (sd > 0) {
            double p = std::min(1.0, sd / (softness * 2)) - 1;
            p = (sd - softness * (1 - p * p)) / td;
            tx -= p * tx;
            ty -= p * ty;
            dd = tx * tx + ty * ty;
        }
    }
    if (u) {
        l2 *= psx;
        // Law of cosines for the bend between the bones: 1 is straight, -1 is folded back. Sides
        // of 50 and 50 with a squared distance of 5000 give 0, a right angle.
        double cos = (dd - l1 * l1 - l2 * l2) / (2 * l1 * l2);
        // A child of no length whose target softness brings to exactly the parent's reach
        // divides nothing by nothing. Straight and folded are then one pose for the parent,
        // and the child's turn is a rounding's choice: folded, not a pose of NaN.
        if (std::isnan(cos)) cos = -1;
        // Below -1 the target is too close to reach, above 1 too far, and acos accepts neither.
        if (cos < -1) {
            cos = -1;
        } else if (cos > 1) {
            cos = 1;
            // Only the parent's x scale grows: a reach of 100 and a distance of 150 give 1.5 at
            // full mix.
            if (stretch) sx *= (std::sqrt(dd) / (l1 + l2) - 1) * alpha + 1;
        }
        a2 = std::acos(cos) * bendDir;
        // a and b now hold the chain's tip with the parent unrotated; a1 is the angle from that
        // tip to the target.
        a = l1 + l2 * cos;
        b = l2 * std::sin(a2);
        a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
    } else {
        // The tip moves on an ellipse centred at l1 with half axes a and b. The quadratic finds
        // the x at which a point on it is as far from the parent as the target is.
        a = psx * l2;
        b = psy * l2;
        double aa = a * a, bb = b * b, ta = std::atan2(ty, tx);
        c = bb * l1 * l1 + aa * dd - aa * bb;
        double c1 = -2 * bb * l1, c2 = bb - aa;
        d = c1 * c1 - 4 * c2 * c;
        bool solved = false;
        if (d >= 0) {
            double q = std::sqrt(d);
            // Giving q the sign of c1 adds the two magnitudes, which avoids losing digits by
            // cancellation.
            if (c1 < 0) q = -q;
            q = -(c1 + q) / 2;
            double r0 = q / c2, r1 = c / q;
            double r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            // Needed for a real square root below; when it fails, the fallback chooses the pose.
            if (r * r <= dd) {
                y = std::sqrt(dd - r * r) * bendDir;
                a1 = ta - std::atan2(y, r);
                a2 = std::atan2(y / psy, (r - l1) / psx);
                solved = true;
            }
        }
        // No usable crossing: aim with the nearest or farthest point of the ellipse instead. The
        // two ends on the x axis are the first candidates.
        if (!solved) {
            double minAngle = 3.14159265358979323846, minX = l1 - a, minDist = minX * minX, minY = 0;
            double maxAngle = 0, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0;
            // Cosine of the angle where the distance has a further extreme; outside -1 to 1 there
            // is none.
            c = -a * l1 / (aa - bb);
            if (c >= -1 && c <= 1) {
                c = std::acos(c);
                x = a * std::cos(c) + l1;
                y = b * std::sin(c);
                d = x * x + y * y;
                if (d < minDist) {
                    minAngle = c;
                    minDist = d;
                    minX = x;
                    minY = y;
                }
                if (d > maxDist) {
                    maxAngle = c;
                    maxDist = d;
                    maxX = x;
                    maxY = y;
                }
            }
            if (dd <= (minDist + maxDist) / 2) {
                a1 = ta - std::atan2(minY * bendDir, minX);
                a2 = minAngle * bendDir;
            } else {
                a1 = ta - std::atan2(maxY * bendDir, maxX);
                a2 = maxAngle * bendDir;
            }
        }
    }
    // The solution assumes the child sits on the parent's x axis. Its real offset angle is taken
    // off the parent's turn and added to the child's.
    double os = std::atan2(cy, cx) * s2;
    double rotation = parent.getAppliedRotation();
    a1 = wrap180d((a1 - os) * (180 / 3.14159265358979323846) + os1 - rotation);
    // The parent is written before the child, whose world transform builds on it, and its shear is
    // set to 0.
    parent.updateWorldTransform(px, py, rotation + a1 * alpha, sx, parent.getAScaleY(), 0, 0);
    rotation = child.getAppliedRotation();
    a2 = wrap180d(((a2 + os) * (180 / 3.14159265358979323846) - child.getAShearX()) * s2 + os2 - rotation);
    child.updateWorldTransform(cx, cy, rotation + a2 * alpha, child.getAScaleX(), child.getAScaleY(),
                               child.getAShearX(), child.getAShearY());
}

}  // namespace spine
