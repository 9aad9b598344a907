/*
 * Places a chain of bones along a path and turns or stretches them to follow it. update() turns
 * bone lengths and spacing into _spaces, the distances between neighbouring points.
 * computeWorldPositions walks those distances along the path and writes x, y and, where needed, a
 * direction for each point into _positions. update() then mixes the bones toward these points in
 * chain order, changing their world transforms in place, so those must be computed beforehand. The
 * member vectors are scratch space reused from one update to the next.
 */
#include "spine/runtime/PathConstraint.h"

#include <cmath>

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/PathAttachment.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"

namespace spine {

PathConstraint::PathConstraint(PathConstraintData& data, Skeleton& skeleton)
    : _data(data), _target(skeleton.findSlot(data.getTarget() ? data.getTarget()->getName() : String())),
      _position(data.getPosition()), _spacing(data.getSpacing()), _rotateMix(data.getRotateMix()),
      _translateMix(data.getTranslateMix()), _active(false) {
    // Bones are looked up by name in this skeleton, and one that is not found is left out, so
    // _bones may be shorter than the data's list.
    for (size_t i = 0; i < data.getBones().size(); ++i) {
        Bone* bone = skeleton.findBone(data.getBones()[i]->getName());
        if (bone) _bones.add(bone);
    }
}

int PathConstraint::getOrder() { return (int)_data.getOrder(); }

namespace {

const float Epsilon = 0.00001f;
// Stand where a curve index would, for what _world holds: nothing yet, the line before the path,
// or the line after it. They are negative, so none can equal a real index.
const int None = -1, Before = -2, After = -3;

// The index of the first entry of `lengths` (below `count`) at or past `p`.
size_t locate(const Vector<float>& lengths, size_t start, size_t count, float p) {
    // With lengths 10, 25 and 40, a p of 25 gives 0 + 1 = 1, 26 gives 2, and 50 also gives 2,
    // because the last entry takes whatever lies beyond it. The search only moves forward from
    // start.
    size_t i = start;
    while (i + 1 < count && p > lengths[i]) i++;
    return i;
}

}  // namespace

void PathConstraint::update() {
    // With no bones there is nothing to place, and the spacing loops below count on one.
    if (!_target || _bones.size() == 0) return;
    // Null for an empty slot or another kind of attachment; the bones then keep their pose.
    PathAttachment* attachment = dynamic_cast<PathAttachment*>(_target->getAttachment());
    if (!attachment) return;
    float rotateMix = _rotateMix, translateMix = _translateMix;
    bool translate = translateMix > 0, rotate = rotateMix > 0;
    if (!translate && !rotate) return;
    bool percentSpacing = _data.getSpacingMode() == SpacingMode_Percent;
    RotateMode rotateMode = _data.getRotateMode();
    bool tangents = rotateMode == RotateMode_Tangent, scale = rotateMode == RotateMode_ChainScale;
    // In tangent mode a bone needs only its own point, which carries a direction. The other modes
    // aim each bone at the next point and so need one more: three bones take four points.
    size_t boneCount = _bones.size(), spacesCount = tangents ? boneCount : boneCount + 1;
    _spaces.setSize(spacesCount, 0);
    float spacing = _spacing;
    // Bone lengths matter only to length spacing and to chainScale, which stretch each space
    // by its bone's world length (a zero-length bone's space is nothing); otherwise fixed and
    // percent spacing place every bone the spacing as given apart.
    bool lengthSpacing = _data.getSpacingMode() == SpacingMode_Length;
    if (scale || lengthSpacing) {
        if (scale) _lengths.setSize(boneCount, 0);
        // The space after bone i goes into _spaces[i + 1], hence the increment inside the body.
        // When scale is set tangents is not, so n is then the full bone count and every entry of
        // _lengths is written.
        for (size_t i = 0, n = spacesCount - 1; i < n;) {
            Bone* bone = _bones[i];
            float setupLength = bone->getData().getLength();
            // Keeps a zero length out of the division below.
            if (setupLength < Epsilon) {
                if (scale) _lengths[i] = 0;
                _spaces[++i] = 0;
            } else {
                float x = setupLength * bone->getA(), y = setupLength * bone->getC();
                float length = MathUtil::sqrt(x * x + y * y);
                if (scale) _lengths[i] = length;
                // The factor length / setupLength is the bone's world scale along its own x axis.
                // A bone of setup length 50 that measures 100 in the world, with a spacing of 5,
                // gets (50 + 5) * 100 / 50 = 110 in length spacing, and 5 * 100 / 50 = 10
                // otherwise.
                _spaces[++i] = (lengthSpacing ? setupLength + spacing : spacing) * length / setupLength;
            }
        }
    } else {
        for (size_t i = 1; i < spacesCount; ++i) _spaces[i] = spacing;
    }
    Vector<float>& positions = computeWorldPositions(*attachment, (int)spacesCount, tangents,
                                                     _data.getPositionMode() == PositionMode_Percent, percentSpacing);
    // An emptied result means the path has no usable curve, so the bones are left as they are.
    if (positions.size() < spacesCount * 3 + 2) return;
    float boneX = positions[0], boneY = positions[1], offsetRotation = _data.getOffsetRotation();
    bool tip;
    if (offsetRotation == 0) {
        tip = rotateMode == RotateMode_Chain;
    } else {
        tip = false;
        Bone& p = _target->getBone();
        // A mirrored target bone, whose determinant is negative, reverses the sense of rotation,
        // so the offset changes sign with it. A determinant of zero is treated the same way.
        offsetRotation *= p.getA() * p.getD() - p.getB() * p.getC() > 0 ? MathUtil::Deg_Rad : -MathUtil::Deg_Rad;
    }
    // Here p is the index of the point after bone i. positions[p - 1] is therefore the direction
    // at the bone's own point, and positions[p + 2] the direction at the next one.
    for (size_t i = 0, p = 3; i < boneCount; i++, p += 3) {
        Bone& bone = *_bones[i];
        bone.setWorldX(bone.getWorldX() + (boneX - bone.getWorldX()) * translateMix);
        bone.setWorldY(bone.getWorldY() + (boneY - bone.getWorldY()) * translateMix);
        float x = positions[p], y = positions[p + 1], dx = x - boneX, dy = y - boneY;
        if (scale) {
            float length = _lengths[i];
            if (length != 0) {
                // Stretches only a and c, the bone's x axis, toward the next point. With a
                // distance of 120, a length of 100 and a mix of 0.5, s is (1.2 - 1) * 0.5 + 1 =
                // 1.1.
                float s = (MathUtil::sqrt(dx * dx + dy * dy) / length - 1) * rotateMix + 1;
                bone.setA(bone.getA() * s);
                bone.setC(bone.getC() * s);
            }
        }
        // The next bone starts from this path point unless the tip branch below moves it.
        boneX = x;
        boneY = y;
        if (rotate) {
            float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD(), r;
            if (tangents) {
                r = positions[p - 1];
            } else if (_spaces[i + 1] == 0) {
                // The two points coincide here, so atan2 of their difference would say nothing
                // about the path. computeWorldPositions works out a direction for exactly such
                // points.
                r = positions[p + 2];
            } else {
                r = MathUtil::atan2(dy, dx);
            }
            r -= MathUtil::atan2(c, a);
            if (tip) {
                float cos = MathUtil::cos(r), sin = MathUtil::sin(r);
                float length = bone.getData().getLength();
                // A rotated bone keeps its length, so its tip may miss the path point. This moves
                // the next bone's start from the path point toward the tip: all the way at a mix
                // of 1, not at all at 0.
                boneX += (length * (cos * a - sin * c) - dx) * rotateMix;
                boneY += (length * (sin * a + cos * c) - dy) * rotateMix;
            } else {
                r += offsetRotation;
            }
            // Wrapping comes before mixing so that the bone turns the shorter way: half of a 350
            // degree difference becomes -5 degrees, not 175.
            r = MathUtil::wrapPi(r) * rotateMix;
            float cos = MathUtil::cos(r), sin = MathUtil::sin(r);
            // Uses a, b, c and d as read before the turn, since the new a must not feed into c,
            // nor the new b into d.
            bone.setA(cos * a - sin * c);
            bone.setB(cos * b - sin * d);
            bone.setC(sin * a + cos * c);
            bone.setD(sin * b + cos * d);
        }
        // The world transform was changed directly, so the applied local values no longer describe
        // it.
        bone.setAppliedValid(false);
    }
}

Vector<float>& PathConstraint::computeWorldPositions(PathAttachment& path, int spacesCount, bool tangents,
                                                     bool percentPosition, bool percentSpacing) {
    Slot& target = *_target;
    float position = _position;
    // The two extra floats serve tangent mode, where the last bone has no next point but update()
    // still reads one. With three bones that is 9 + 2 floats, and the last bone reads indices 9
    // and 10.
    _positions.setSize((size_t)spacesCount * 3 + 2, 0);
    Vector<float>& out = _positions;
    bool closed = path.isClosed();
    int verticesLength = (int)path.getWorldVerticesLength();
    // Each anchor point comes with a handle on either side, six floats together. So 18 floats hold
    // three anchors, which make three curves when closed and two when open.
    int curveCount = verticesLength / 6;
    int prevCurve = None;
    if (verticesLength < 6 || (!closed && verticesLength < 8)) {
        out.clear();
        return out;
    }
    if (!path.isConstantSpeed()) {
        Vector<float>& lengths = path.getLengths();
        // From here curveCount is the index of the last curve, not a count: 1 for an open path of
        // 18 floats. The stored lengths are running totals, so the entry at that index is the
        // length of the whole path.
        curveCount -= closed ? 1 : 2;
        if (curveCount < 0 || (size_t)curveCount >= lengths.size()) {
            out.clear();
            return out;
        }
        float pathLength = lengths[curveCount];
        if (percentPosition) position *= pathLength;
        if (percentSpacing) {
            // Fractions become distances. The first point has no space before it to convert, so
            // the loop starts at 1.
            for (int i = 1; i < spacesCount; ++i) _spaces[i] *= pathLength;
        }
        _world.setSize(8, 0);
        Vector<float>& world = _world;
        for (int i = 0, o = 0, curve = 0; i < spacesCount; i++, o += 3) {
            float space = _spaces[i];
            position += space;
            float p = position;
            if (closed) {
                // On a path 100 long, 130 wraps to 30 and -30 to 70. A wrapped distance can be
                // smaller than the one before it, so the search for its curve restarts at 0.
                p = MathUtil::fmod(p, pathLength);
                if (p < 0) p += pathLength;
                curve = 0;
            } else if (p < 0) {
                if (prevCurve != Before) {
                    prevCurve = Before;
                    // Reads the first anchor and the handle after it, skipping the unused leading
                    // handle.
                    path.computeWorldVertices(target, 2, 4, world, 0, 2);
                }
                addBeforePosition(p, world, 0, out, o);
                continue;
            } else if (p > pathLength) {
                if (prevCurve != After) {
                    prevCurve = After;
                    // Reads the last anchor and the handle before it, which give the direction in
                    // which the path leaves its end.
                    path.computeWorldVertices(target, verticesLength - 6, 4, world, 0, 2);
                }
                addAfterPosition(p - pathLength, world, 0, out, o);
                continue;
            }
            curve = (int)locate(lengths, (size_t)curve, (size_t)curveCount + 1, p);
            // Turns the distance into a fraction of its curve: with lengths of 40 and 100, a p of
            // 70 lies in curve 1 at (70 - 40) / (100 - 40) = 0.5. The fraction is used directly as
            // the curve parameter, so movement within a curve is not even.
            float length = lengths[curve];
            if (curve == 0) {
                p = length != 0 ? p / length : 0;
            } else {
                float prev = lengths[curve - 1];
                p = length != prev ? (p - prev) / (length - prev) : 0;
            }
            // Neighbouring points often share a curve, whose vertices then need not be computed
            // again.
            if (curve != prevCurve) {
                prevCurve = curve;
                // The closing curve runs from the last anchor to the first, so its four points
                // come from both ends of the vertex list.
                if (closed && curve == curveCount) {
                    path.computeWorldVertices(target, verticesLength - 4, 4, world, 0, 2);
                    path.computeWorldVertices(target, 0, 4, world, 4, 2);
                } else {
                    path.computeWorldVertices(target, curve * 6 + 2, 8, world, 0, 2);
                }
            }
            addCurvePosition(p, world[0], world[1], world[2], world[3], world[4], world[5], world[6], world[7], out, o,
                             tangents || (i > 0 && space == 0));
        }
        return out;
    }
    // Constant speed: measure the curves in world space first.
    if (closed) {
        // Lays the loop out from its first anchor and repeats that anchor at the end, so curve i
        // starts at float i * 6. For 18 floats, _world takes 20: 16 from index 2 on, the leading
        // handle, and the anchor again.
        verticesLength += 2;
        _world.setSize((size_t)verticesLength, 0);
        path.computeWorldVertices(target, 2, (size_t)verticesLength - 4, _world, 0, 2);
        path.computeWorldVertices(target, 0, 2, _world, (size_t)verticesLength - 4, 2);
        _world[verticesLength - 2] = _world[0];
        _world[verticesLength - 1] = _world[1];
    } else {
        // Drops the two outer handles, which belong to no curve: 18 floats become 14, enough for
        // two curves that share an anchor.
        curveCount--;
        verticesLength -= 4;
        _world.setSize((size_t)verticesLength, 0);
        path.computeWorldVertices(target, 2, (size_t)verticesLength, _world, 0, 2);
    }
    Vector<float>& world = _world;
    _curves.setSize((size_t)curveCount, 0);
    float pathLength = 0;
    float x1 = world[0], y1 = world[1], cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0, x2 = 0, y2 = 0;
    float tmpx, tmpy, dddfx, dddfy, ddfx, ddfy, dfx, dfy;
    for (int i = 0, w = 2; i < curveCount; i++, w += 6) {
        cx1 = world[w];
        cy1 = world[w + 1];
        cx2 = world[w + 2];
        cy2 = world[w + 3];
        x2 = world[w + 4];
        y2 = world[w + 5];
        // Measures the curve as four chords by forward differences. With a step h of 1/4, 0.75 is
        // 3h, 0.1875 is 3h² and 0.09375 is 6h³, so each further chord takes additions and a square
        // root rather than a full evaluation.
        tmpx = (x1 - cx1 * 2 + cx2) * 0.1875f;
        tmpy = (y1 - cy1 * 2 + cy2) * 0.1875f;
        dddfx = ((cx1 - cx2) * 3 - x1 + x2) * 0.09375f;
        dddfy = ((cy1 - cy2) * 3 - y1 + y2) * 0.09375f;
        ddfx = tmpx * 2 + dddfx;
        ddfy = tmpy * 2 + dddfy;
        dfx = (cx1 - x1) * 0.75f + tmpx + dddfx * 0.16666667f;
        dfy = (cy1 - y1) * 0.75f + tmpy + dddfy * 0.16666667f;
        pathLength += MathUtil::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
        pathLength += MathUtil::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx;
        dfy += ddfy;
        pathLength += MathUtil::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx + dddfx;
        dfy += ddfy + dddfy;
        pathLength += MathUtil::sqrt(dfx * dfx + dfy * dfy);
        // A running total, so that locate can search it like the stored lengths.
        _curves[i] = pathLength;
        x1 = x2;
        y1 = y2;
    }
    // An open path of 8 to 11 floats gets this far with a single anchor and no curve.
    if (curveCount <= 0) {
        out.clear();
        return out;
    }
    // A fixed position stays a distance along the measured path.
    if (percentPosition) position *= pathLength;
    if (percentSpacing) {
        for (int i = 1; i < spacesCount; ++i) _spaces[i] *= pathLength;
    }
    _segments.setSize(10, 0);
    Vector<float>& segments = _segments;
    float curveLength = 0;
    for (int i = 0, o = 0, curve = 0, segment = 0; i < spacesCount; i++, o += 3) {
        float space = _spaces[i];
        position += space;
        float p = position;
        if (closed) {
            p = MathUtil::fmod(p, pathLength);
            if (p < 0) p += pathLength;
            curve = 0;
        } else if (p < 0) {
            addBeforePosition(p, world, 0, out, o);
            continue;
        } else if (p > pathLength) {
            // For an open path verticesLength is already the trimmed size of _world, so its last
            // four floats are the final handle and anchor.
            addAfterPosition(p - pathLength, world, verticesLength - 4, out, o);
            continue;
        }
        curve = (int)locate(_curves, (size_t)curve, (size_t)curveCount, p);
        float length = _curves[curve];
        if (curve == 0) {
            p = length != 0 ? p / length : 0;
        } else {
            float prev = _curves[curve - 1];
            p = length != prev ? (p - prev) / (length - prev) : 0;
        }
        if (curve != prevCurve) {
            prevCurve = curve;
            int ii = curve * 6;
            x1 = world[ii];
            y1 = world[ii + 1];
            cx1 = world[ii + 2];
            cy1 = world[ii + 3];
            cx2 = world[ii + 4];
            cy2 = world[ii + 5];
            x2 = world[ii + 6];
            y2 = world[ii + 7];
            // The same forward differences with a step of 1/10. The running chord lengths in
            // segments later turn a distance along this curve into a curve parameter.
            tmpx = (x1 - cx1 * 2 + cx2) * 0.03f;
            tmpy = (y1 - cy1 * 2 + cy2) * 0.03f;
            dddfx = ((cx1 - cx2) * 3 - x1 + x2) * 0.006f;
            dddfy = ((cy1 - cy2) * 3 - y1 + y2) * 0.006f;
            ddfx = tmpx * 2 + dddfx;
            ddfy = tmpy * 2 + dddfy;
            dfx = (cx1 - x1) * 0.3f + tmpx + dddfx * 0.16666667f;
            dfy = (cy1 - y1) * 0.3f + tmpy + dddfy * 0.16666667f;
            curveLength = MathUtil::sqrt(dfx * dfx + dfy * dfy);
            segments[0] = curveLength;
            for (ii = 1; ii < 8; ii++) {
                dfx += ddfx;
                dfy += ddfy;
                ddfx += dddfx;
                ddfy += dddfy;
                curveLength += MathUtil::sqrt(dfx * dfx + dfy * dfy);
                segments[ii] = curveLength;
            }
            dfx += ddfx;
            dfy += ddfy;
            curveLength += MathUtil::sqrt(dfx * dfx + dfy * dfy);
            segments[8] = curveLength;
            dfx += ddfx + dddfx;
            dfy += ddfy + dddfy;
            curveLength += MathUtil::sqrt(dfx * dfx + dfy * dfy);
            segments[9] = curveLength;
            segment = 0;
        }
        // The fraction came from the four-chord length; multiplying by the ten-chord length puts
        // it on the scale of segments.
        p *= curveLength;
        segment = (int)locate(segments, (size_t)segment, 10, p);
        float segmentLength = segments[segment];
        if (segment == 0) {
            p = segmentLength != 0 ? p / segmentLength : 0;
        } else {
            float prev = segments[segment - 1];
            // Counts in tenths of the curve: with segments[2] at 30 and segments[3] at 40, a p of
            // 35 gives 3 + 0.5, which the 0.1 below turns into the parameter 0.35.
            p = segment + (segmentLength != prev ? (p - prev) / (segmentLength - prev) : 0);
        }
        addCurvePosition(p * 0.1f, x1, y1, cx1, cy1, cx2, cy2, x2, y2, out, o, tangents || (i > 0 && space == 0));
    }
    return out;
}

// Extends the path in a straight line before its start. Since p is negative, stepping along the
// direction from anchor to handle leads backward, while the direction stored still points along
// the path.
void PathConstraint::addBeforePosition(float p, Vector<float>& temp, int i, Vector<float>& output, int o) {
    float x1 = temp[i], y1 = temp[i + 1], dx = temp[i + 2] - x1, dy = temp[i + 3] - y1, r = MathUtil::atan2(dy, dx);
    output[o] = x1 + p * MathUtil::cos(r);
    output[o + 1] = y1 + p * MathUtil::sin(r);
    output[o + 2] = r;
}

// Extends the path past its end, along the line from the last handle through the last anchor; p is
// the distance beyond that anchor.
void PathConstraint::addAfterPosition(float p, Vector<float>& temp, int i, Vector<float>& output, int o) {
    float x1 = temp[i + 2], y1 = temp[i + 3], dx = x1 - temp[i], dy = y1 - temp[i + 1], r = MathUtil::atan2(dy, dx);
    output[o] = x1 + p * MathUtil::cos(r);
    output[o + 1] = y1 + p * MathUtil::sin(r);
    output[o + 2] = r;
}

void PathConstraint::addCurvePosition(float p, float x1, float y1, float cx1, float cy1, float cx2, float cy2,
                                      float x2, float y2, Vector<float>& output, int o, bool tangents) {
    // The very start of a curve is measured a ten-thousandth in, so its direction is the
    // curve's own there, not the first handle's.
    if (p == 0 || MathUtil::isNan(p)) p = 0.0001f;
    if (tangents) {
        addCurveDirection(p, x1, y1, cx1, cy1, cx2, cy2, x2, y2, output, o);
        return;
    }
    // The direction slot is not written on this route. update() reads it only in tangent mode or
    // after a zero space, and both cases ask for tangents.
    float tt = p * p, ttt = tt * p, u = 1 - p, uu = u * u, uuu = uu * u;
    float ut = u * p, ut3 = ut * 3, uut3 = u * ut3, utt3 = ut3 * p;
    float x = x1 * uuu + cx1 * uut3 + cx2 * utt3 + x2 * ttt, y = y1 * uuu + cy1 * uut3 + cy2 * utt3 + y2 * ttt;
    output[o] = x;
    output[o + 1] = y;
}

// A direction is taken from two points on the curve that lie close together, the nearer the
// closer to the curve's start and the farther the path lies from the origin: in doubles, so
// single precision's rounding does not swamp it.
void PathConstraint::addCurveDirection(double p, double x1, double y1, double cx1, double cy1, double cx2, double cy2,
                                   double x2, double y2, Vector<float>& output, int o) {
    double tt = p * p, ttt = tt * p, u = 1 - p, uu = u * u, uuu = uu * u;
    double ut = u * p, ut3 = ut * 3, uut3 = u * ut3, utt3 = ut3 * p;
    double x = x1 * uuu + cx1 * uut3 + cx2 * utt3 + x2 * ttt, y = y1 * uuu + cy1 * uut3 + cy2 * utt3 + y2 * ttt;
    output[o] = (float)x;
    output[o + 1] = (float)y;
    // The point subtracted lies at p on the quadratic through the first three control points. By
    // de Casteljau's construction the line from it to the curve point is the tangent. At p = 0 the
    // two would coincide, which is why addCurvePosition moves p off zero.
    output[o + 2] = (float)std::atan2(y - (y1 * uu + cy1 * ut * 2 + cy2 * tt), x - (x1 * uu + cx1 * ut * 2 + cx2 * tt));
}

}  // namespace spine
