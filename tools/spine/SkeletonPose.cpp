/*
 * Puts a skeleton into a requested pose and writes what the runtime computes from it as text.
 * runPose walks the options in order, sends "--set" values through parsePoseEdit and
 * applyPoseEdit, then updates the world transforms once and calls dumpPose. The dump functions
 * share one writer and rely on those transforms without refreshing them, so the update has to come
 * after the last edit. An edit that cannot be parsed or applied ends the run with an error and no
 * text.
 */
#include "tools/spine/SkeletonPose.h"

#include <cstdlib>
#include <cstring>

#include "spine/runtime/Attachment.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/IkConstraint.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/PathAttachment.h"
#include "spine/runtime/PathConstraint.h"
#include "spine/runtime/PointAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/SkeletonBounds.h"
#include "spine/runtime/SkeletonClipping.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/TransformConstraint.h"
#include "tools/spine/DumpWriter.h"

namespace kite {
namespace spinetool {

using namespace spine;

// "ik:leg.upper.mix=0.5" gives target "ik:leg.upper", property "mix" and value 0.5. The dot is
// searched backwards from the '=', so dots in the target name or in the number do no harm.
bool parsePoseEdit(const std::string& text, PoseEdit& edit) {
    size_t equals = text.find('=');
    if (equals == std::string::npos) return false;
    size_t dot = text.rfind('.', equals);
    if (dot == std::string::npos || dot == 0) return false;
    edit.target = text.substr(0, dot);
    edit.property = text.substr(dot + 1, equals - dot - 1);
    char* end = nullptr;
    std::string number = text.substr(equals + 1);
    edit.value = std::strtof(number.c_str(), &end);
    // The whole number must be used up: "1.5x" is refused, and so is an empty one, which strtof
    // would read as 0.
    return !number.empty() && end && *end == 0;
}

namespace {

// Returns false for an unknown property. "transform" takes the mode's number and is stored in the
// BoneData, which other skeletons of the same data share; the other properties stay with this
// bone.
bool editBone(Bone& bone, const std::string& p, float v) {
    if (p == "x") bone.setX(v);
    else if (p == "y") bone.setY(v);
    else if (p == "rotation") bone.setRotation(v);
    else if (p == "scaleX") bone.setScaleX(v);
    else if (p == "scaleY") bone.setScaleY(v);
    else if (p == "shearX") bone.setShearX(v);
    else if (p == "shearY") bone.setShearY(v);
    else if (p == "transform") bone.getData().setTransformMode((TransformMode)(int)v);
    else return false;
    return true;
}

// An unknown kind, name or property gives false alike. Since the value is a float, the on/off
// properties treat anything but 0 as on, and bendDirection drops the fraction.
bool editConstraint(Skeleton& skeleton, const std::string& kind, const std::string& name, const std::string& p, float v) {
    String key(name.c_str());
    if (kind == "ik") {
        IkConstraint* c = skeleton.findIkConstraint(key);
        if (!c) return false;
        if (p == "mix") c->setMix(v);
        else if (p == "softness") c->setSoftness(v);
        else if (p == "bendDirection") c->setBendDirection((int)v);
        else if (p == "compress") c->setCompress(v != 0);
        else if (p == "stretch") c->setStretch(v != 0);
        else return false;
        return true;
    }
    if (kind == "transform") {
        TransformConstraint* c = skeleton.findTransformConstraint(key);
        if (!c) return false;
        if (p == "rotateMix") c->setRotateMix(v);
        else if (p == "translateMix") c->setTranslateMix(v);
        else if (p == "scaleMix") c->setScaleMix(v);
        else if (p == "shearMix") c->setShearMix(v);
        else return false;
        return true;
    }
    if (kind == "path") {
        PathConstraint* c = skeleton.findPathConstraint(key);
        if (!c) return false;
        if (p == "position") c->setPosition(v);
        else if (p == "spacing") c->setSpacing(v);
        else if (p == "rotateMix") c->setRotateMix(v);
        else if (p == "translateMix") c->setTranslateMix(v);
        else return false;
        return true;
    }
    return false;
}

}  // namespace

// The target's form picks the object: the word "skeleton", then anything with a colon as kind and
// name, then a bone. A bone called "skeleton" or with a colon in its name is therefore not
// reached.
bool applyPoseEdit(Skeleton& skeleton, const PoseEdit& edit, std::string& error) {
    bool done = false;
    size_t colon = edit.target.find(':');
    if (edit.target == "skeleton") {
        const std::string& p = edit.property;
        done = true;
        if (p == "x") skeleton.setX(edit.value);
        else if (p == "y") skeleton.setY(edit.value);
        else if (p == "scaleX") skeleton.setScaleX(edit.value);
        else if (p == "scaleY") skeleton.setScaleY(edit.value);
        else done = false;
    } else if (colon != std::string::npos) {
        done = editConstraint(skeleton, edit.target.substr(0, colon), edit.target.substr(colon + 1), edit.property, edit.value);
    } else if (Bone* bone = skeleton.findBone(String(edit.target.c_str()))) {
        done = editBone(*bone, edit.property, edit.value);
    }
    if (!done) error = "cannot set " + edit.target + "." + edit.property;
    return done;
}

namespace {

void dumpBones(DumpWriter& out, Skeleton& skeleton) {
    for (size_t i = 0; i < skeleton.getBones().size(); ++i) {
        Bone& b = *skeleton.getBones()[i];
        out.word("bone").integer((long long)i).text(b.getData().getName()).field("active").flag(b.isActive());
        out.field("a").number(b.getA()).field("b").number(b.getB()).field("c").number(b.getC()).field("d").number(b.getD());
        out.field("worldX").number(b.getWorldX()).field("worldY").number(b.getWorldY());
        out.endLine();
    }
}

// Goes in draw order but prints the slot's data index, so both the order and the identity show.
void dumpAttachments(DumpWriter& out, Skeleton& skeleton) {
    Vector<float> world;
    for (size_t i = 0; i < skeleton.getDrawOrder().size(); ++i) {
        Slot& slot = *skeleton.getDrawOrder()[i];
        Attachment* attachment = slot.getAttachment();
        if (!attachment || !slot.getBone().isActive()) continue;
        out.word("attachment").integer(slot.getData().getIndex()).text(slot.getData().getName()).text(attachment->getName());
        if (RegionAttachment* region = dynamic_cast<RegionAttachment*>(attachment)) {
            world.setSize(8, 0);
            region->computeWorldVertices(slot.getBone(), world, 0, 2);
            out.field("world").numbers(world);
        } else if (VertexAttachment* vertices = dynamic_cast<VertexAttachment*>(attachment)) {
            // Covers meshes, paths, clips and bounding boxes, which all derive from
            // VertexAttachment. The length counts floats, two per vertex.
            world.setSize(vertices->getWorldVerticesLength(), 0);
            vertices->computeWorldVertices(slot, 0, vertices->getWorldVerticesLength(), world, 0, 2);
            out.field("world").numbers(world);
        } else if (PointAttachment* point = dynamic_cast<PointAttachment*>(attachment)) {
            float x, y;
            point->computeWorldPosition(slot.getBone(), x, y);
            out.field("world").beginList().listNumber(x).listNumber(y).endList();
            out.field("rotation").number(point->computeWorldRotation(slot.getBone()));
        }
        out.endLine();
    }
}

// What a clip leaves of one attachment's triangles: their total area and box (the split
// into triangles is the clipper's own business).
void dumpClipped(DumpWriter& out, Slot& slot, SkeletonClipping& clipper, Vector<float>& world, Vector<float>& uvs,
                 Vector<unsigned short>& triangles) {
    // The results live in the clipper and are replaced by the next clip, so they are read out at
    // once.
    clipper.clipTriangles(world, triangles, uvs, 2);
    Vector<float>& v = clipper.getClippedVertices();
    Vector<unsigned short>& t = clipper.getClippedTriangles();
    float area = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        float x1 = v[t[i] * 2], y1 = v[t[i] * 2 + 1], x2 = v[t[i + 1] * 2], y2 = v[t[i + 1] * 2 + 1];
        float x3 = v[t[i + 2] * 2], y3 = v[t[i + 2] * 2 + 1];
        // Half the cross product of two edges: corners (0,0), (4,0), (0,3) give (4 * 3 - 0 * 0) /
        // 2 = 6. Taking abs keeps triangles of opposite winding from cancelling out.
        area += MathUtil::abs((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1)) / 2;
    }
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        // The first vertex seeds the box; otherwise the initial zeros would count as a point.
        if (i == 0 || v[i] < minX) minX = v[i];
        if (i == 0 || v[i] > maxX) maxX = v[i];
        if (i == 0 || v[i + 1] < minY) minY = v[i + 1];
        if (i == 0 || v[i + 1] > maxY) maxY = v[i + 1];
    }
    out.word("clip").integer(slot.getData().getIndex()).text(slot.getData().getName()).field("area").number(area);
    out.field("min").beginList().listNumber(minX).listNumber(minY).endList();
    out.field("max").beginList().listNumber(maxX).listNumber(maxY).endList();
    out.endLine();
}

// Walks the draw order as a renderer would: a clipping attachment opens a clip, the regions and
// meshes after it are cut against it, and clipEnd(slot) closes it at its end slot. Slots outside a
// clip write nothing.
void dumpClipping(DumpWriter& out, Skeleton& skeleton) {
    SkeletonClipping clipper;
    Vector<float> world;
    Vector<unsigned short> quad;
    // Two triangles over a region's four corners, sharing the edge from corner 0 to corner 2.
    const unsigned short quadIndexes[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) quad.add(quadIndexes[i]);
    for (size_t i = 0; i < skeleton.getDrawOrder().size(); ++i) {
        Slot& slot = *skeleton.getDrawOrder()[i];
        Attachment* attachment = slot.getAttachment();
        if (!slot.getBone().isActive()) {
            // A slot on an inactive bone can still be the clip's end slot; skipping this call
            // would let the clip run on over later slots.
            clipper.clipEnd(slot);
            continue;
        }
        if (ClippingAttachment* clip = dynamic_cast<ClippingAttachment*>(attachment)) {
            clipper.clipStart(slot, clip);
        } else if (clipper.isClipping()) {
            if (RegionAttachment* region = dynamic_cast<RegionAttachment*>(attachment)) {
                world.setSize(8, 0);
                region->computeWorldVertices(slot.getBone(), world, 0, 2);
                dumpClipped(out, slot, clipper, world, region->getUVs(), quad);
            } else if (MeshAttachment* mesh = dynamic_cast<MeshAttachment*>(attachment)) {
                world.setSize(mesh->getWorldVerticesLength(), 0);
                mesh->computeWorldVertices(slot, 0, mesh->getWorldVerticesLength(), world, 0, 2);
                dumpClipped(out, slot, clipper, world, mesh->getUVs(), mesh->getTriangles());
            }
        }
        clipper.clipEnd(slot);
    }
    // Closes a clip whose end slot was not met in the draw order.
    clipper.clipEnd();
}

void dumpBounds(DumpWriter& out, Skeleton& skeleton) {
    SkeletonBounds bounds;
    bounds.update(skeleton, true);
    out.word("bounds").field("polygons").integer((long long)bounds.getPolygons().size());
    out.field("min").beginList().listNumber(bounds.getMinX()).listNumber(bounds.getMinY()).endList();
    out.field("max").beginList().listNumber(bounds.getMaxX()).listNumber(bounds.getMaxY()).endList();
    out.endLine();
    if (bounds.getPolygons().size() == 0) return;
    // A grid over the box, one step beyond each side, so misses are tested too.
    const int steps = 8;
    float width = bounds.getWidth(), height = bounds.getHeight();
    // With 8 steps there are 11 rows: row 0 lies one step below the box, row 1 on its lower edge,
    // row 9 on the upper and row 10 one step above, before the offset is added.
    for (int row = 0; row <= steps + 2; ++row) {
        out.word("hits").integer(row).beginList();
        // For minY 0 and height 80, row 0 samples -9.9863 and row 9 samples 80.0137. The offset
        // moves samples off the exact edges, where a hit would hang on rounding.
        float y = bounds.getMinY() + height * (row - 1) / steps + 0.0137f;
        for (int column = 0; column <= steps + 2; ++column) {
            float x = bounds.getMinX() + width * (column - 1) / steps + 0.0173f;
            BoundingBoxAttachment* hit = bounds.containsPoint(x, y);
            out.listText(hit ? hit->getName() : String("-"));
        }
        out.endList();
        out.endLine();
    }
}

}  // namespace

std::string dumpPose(Skeleton& skeleton) {
    DumpWriter out;
    dumpBones(out, skeleton);
    dumpAttachments(out, skeleton);
    dumpClipping(out, skeleton);
    dumpBounds(out, skeleton);
    return out.result();
}

bool runPose(SkeletonData& data, const std::vector<std::string>& options, std::string& text, std::string& error) {
    Skeleton skeleton(&data);
    bool yDown = false;
    for (size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        if (option == "--ydown") {
            yDown = true;
            continue;
        }
        // Only "--ydown" stands alone, so what gets this far takes the next word as its value.
        if (i + 1 >= options.size()) {
            error = "missing value after " + option;
            return false;
        }
        const std::string& value = options[++i];
        if (option == "--skin") {
            Skin* skin = data.findSkin(String(value.c_str()));
            if (!skin) {
                error = "no skin " + value;
                return false;
            }
            skeleton.setSkin(skin);
            // Slots are set up again so that their attachments are looked up in the new skin.
            // Earlier "--set" edits survive, as they touch bones, constraints and the skeleton,
            // not slots.
            skeleton.setSlotsToSetupPose();
        } else if (option == "--set") {
            PoseEdit edit;
            if (!parsePoseEdit(value, edit)) {
                error = "bad --set " + value;
                return false;
            }
            if (!applyPoseEdit(skeleton, edit, error)) return false;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    // The axis direction is one static setting for all skeletons, so the old value is put back.
    // The early returns above come before it changes.
    bool wasYDown = Bone::isYDown();
    Bone::setYDown(yDown);
    skeleton.updateWorldTransform();
    text = dumpPose(skeleton);
    Bone::setYDown(wasYDown);
    return true;
}

}  // namespace spinetool
}  // namespace kite
