/*
 * Turns loaded skeleton data, and a texture atlas if there is one, into plain text with one fact
 * line per item. Control goes from the data to its armatures, then to their displays, meshes and
 * timelines, and every step appends to the same vector of lines. Each line opens with its kind and
 * a key such as armature/slot/index, so it can be understood wherever it lands. That matters
 * because the lines are sorted at the end, which makes the text independent of the order in which
 * the containers are walked.
 */
#include "tools/dragonbones/DataDumper.h"

#include <algorithm>
#include <vector>

#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "dragonbones/runtime/geom/Matrix.h"
#include "dragonbones/runtime/model/ActionData.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/ArmatureDisplayData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/BoundingBoxDisplayData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/IKConstraintData.h"
#include "dragonbones/runtime/model/ImageDisplayData.h"
#include "dragonbones/runtime/model/MeshDisplayData.h"
#include "dragonbones/runtime/model/PathDisplayData.h"
#include "dragonbones/runtime/model/PolygonBoundingBoxData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/TextureAtlasData.h"
#include "dragonbones/runtime/model/TextureData.h"
#include "dragonbones/runtime/model/TimelineData.h"
#include "dragonbones/runtime/model/WeightData.h"
#include "tools/dragonbones/PoseWriter.h"

namespace dragonBones {

namespace {

// Every float in the dump goes through PoseWriter's formatting, so a change there changes this
// text too.
std::string num(float value) { return PoseWriter::number(value); }

// Puts a space before each value, so the label in front must not end with one: " pivot" and {1, 2}
// join as a label and two separate numbers. An empty list adds nothing.
std::string nums(const std::vector<float>& values) {
    std::string out;
    for (float value : values) out += " " + num(value);
    return out;
}

// Prints the resulting matrix instead of the transform's own fields, so two transforms that give
// the same matrix give the same text.
std::string transformText(const Transform& transform) {
    Matrix m;
    transform.toMatrix(m);
    return nums({m.a, m.b, m.c, m.d, m.tx, m.ty});
}

const char* displayTypeName(DisplayType type) {
    switch (type) {
        case DisplayType::Image: return "image";
        case DisplayType::Armature: return "armature";
        case DisplayType::Mesh: return "mesh";
        case DisplayType::BoundingBox: return "boundingBox";
        case DisplayType::Path: return "path";
    }
    // Reached only by a value outside the cases above. The switch has no default, which lets a
    // compiler warn when a new display type is not named here.
    return "?";
}

// The mesh record read through the arrays, as every consumer of the layout reads it.
void dumpMesh(const std::string& key, const VerticesData& vertices, std::vector<std::string>& lines) {
    // Both arrays are shared by all records of the data, so every index below starts from an
    // offset and never from zero.
    const auto& ints = vertices.data->intArray;
    const auto& floats = vertices.data->floatArray;
    const unsigned int o = vertices.offset;
    const int n = ints[o + MeshLayout::VertexCount];
    const int t = ints[o + MeshLayout::TriangleCount];
    // The place of the floats is itself stored in the int array and has to pass through
    // unsignedOffset before use, as for weights and paths below.
    const int f = unsignedOffset(ints[o + MeshLayout::FloatOffset]);
    lines.push_back("meshsize " + key + " vertices " + std::to_string(n) + " triangles " + std::to_string(t) +
 " weighted " + (vertices.weight ? "1" : "0") + " inheritDeform " + (vertices.inheritDeform ? "1" : "0"));
    // Each vertex has two floats, and the uvs follow straight after all positions. With f = 10 and
    // n = 4, positions are floats 10 to 17 and uvs 18 to 25.
    lines.push_back("positions " + key + nums(std::vector<float>(floats.begin() + f, floats.begin() + f + 2 * n)));
    lines.push_back("uvs " + key +
                    nums(std::vector<float>(floats.begin() + f + 2 * n, floats.begin() + f + 4 * n)));
    std::string indices = "indices " + key;
    // Three indices for each triangle, so t = 2 reads six ints from VertexIndices on.
    for (int i = 0; i < 3 * t; ++i) indices += " " + std::to_string(ints[o + MeshLayout::VertexIndices + i]);
    lines.push_back(indices);
    // Without weights the dump of the mesh ends here, and no "weightbones" or "weights" line
    // appears for its key.
    if (!vertices.weight) return;
    // The weight record has its own offset in the same int array, separate from that of the mesh.
    const unsigned int w = vertices.weight->offset;
    const int boneCount = static_cast<int>(vertices.weight->bones.size());
    int p = unsignedOffset(ints[w + WeightLayout::FloatOffset]);
    std::string bones = "weightbones " + key;
    for (const BoneData* bone : vertices.weight->bones) bones += " " + bone->name;
    lines.push_back(bones);
    // Skips the record's head and its list of bones, one int each, to land on the influence count
    // of the first vertex.
    std::size_t q = w + WeightLayout::BoneIndices + static_cast<std::size_t>(boneCount);
    std::string weights = "weights " + key;
    for (int v = 0; v < n; ++v) {
        // For each vertex the ints hold a count and then that many bone indices, while the floats
        // hold three values per influence. A vertex with two influences moves q by 3 and p by 6.
        // No vertex has an offset of its own, so a single wrong step would shift all that follow.
        const int count = ints[q++];
        weights += " " + std::to_string(count);
        for (int k = 0; k < count; ++k) {
            // The index points into this mesh's own bone list, not into the armature's bones;
            // printing the name makes the line readable without that list.
            weights += " " + vertices.weight->bones[static_cast<std::size_t>(ints[q++])]->name;
            weights += nums({floats[static_cast<std::size_t>(p)], floats[static_cast<std::size_t>(p) + 1],
                             floats[static_cast<std::size_t>(p) + 2]});
            p += 3;
        }
    }
    lines.push_back(weights);
}

// Builds the part common to all displays first and then adds what the type needs. The type field
// decides the static_cast, so it must match the object's real class.
void dumpDisplay(const std::string& key, const DisplayData& display, std::vector<std::string>& lines) {
    std::string line = "display " + key + " " + displayTypeName(display.type) + " name " + display.name + " path " +
                       display.path + " transform" + transformText(display.transform);
    switch (display.type) {
        case DisplayType::Image: {
            const auto& image = static_cast<const ImageDisplayData&>(display);
            line += " pivot" + nums({image.pivot.x, image.pivot.y});
            break;
        }
        case DisplayType::Armature:
            line += " armature " + display.path;
            break;
        case DisplayType::Mesh:
            // A mesh adds nothing to the display line; its geometry goes into separate lines under
            // the same key.
            dumpMesh(key, static_cast<const MeshDisplayData&>(display).vertices, lines);
            break;
        case DisplayType::Path: {
            const auto& path = static_cast<const PathDisplayData&>(display);
            // A path's record starts with the same fields as a mesh's, so MeshLayout serves here
            // too. Only the 2 * n position floats are read, with no uvs or triangles.
            const auto& ints = path.vertices.data->intArray;
            const auto& floats = path.vertices.data->floatArray;
            const unsigned int o = path.vertices.offset;
            const int n = ints[o + MeshLayout::VertexCount];
            const int f = unsignedOffset(ints[o + MeshLayout::FloatOffset]);
            line += std::string(" closed ") + (path.closed ? "1" : "0") + " constantSpeed " +
                    (path.constantSpeed ? "1" : "0") + " lengths" + nums(path.curveLengths) + " vertices" +
                    nums(std::vector<float>(floats.begin() + f, floats.begin() + f + 2 * n));
            break;
        }
        case DisplayType::BoundingBox: {
            const BoundingBoxData* box = static_cast<const BoundingBoxDisplayData&>(display).boundingBox;
            line += " box " + std::to_string(box->getType()) + nums({box->width, box->height});
            // Width and height are printed for every kind of box, but only a polygon has a vertex
            // list, so the type is tested before the cast.
            if (box->type == BoundingBoxType::Polygon) {
                line += " vertices" + nums(static_cast<const PolygonBoundingBoxData*>(box)->vertices);
            }
            break;
        }
        default:
            // A type without a case still gets the common part of its line.
            break;
    }
    lines.push_back(line);
}

// Writes one line per timeline, so a target with several has several lines that share a key and
// differ by type. For the key "hero/walk/bone" and the target "arm", a line begins "timeline
// hero/walk/bone/arm type".
void dumpTimelines(const std::string& key, const std::map<std::string, std::vector<TimelineData*>>& timelines,
                   std::vector<std::string>& lines) {
    for (const auto& entry : timelines) {
        for (const TimelineData* timeline : entry.second) {
            lines.push_back("timeline " + key + "/" + entry.first + " type " +
                            std::to_string(static_cast<int>(timeline->type)) + " frames " +
                            std::to_string(timeline->keyFrameCount));
        }
    }
}

void dumpArmature(const ArmatureData& armature, std::vector<std::string>& lines) {
    // The armature's name leads every key below, which keeps equal bone or slot names of different
    // armatures apart after sorting.
    const std::string& a = armature.name;
    lines.push_back("armature " + a + " type " + std::to_string(armature.getType()) + " frameRate " +
                    std::to_string(armature.frameRate) + " aabb" +
                    nums({armature.aabb.x, armature.aabb.y, armature.aabb.width, armature.aabb.height}) +
                    " bones " + std::to_string(armature.bones.size()) + " slots " +
                    std::to_string(armature.slots.size()) + " animations " +
                    std::to_string(armature.animations.size()));
    for (const auto& entry : armature.bones) {
        const BoneData& bone = *entry.second;
        // A root bone has no parent and shows "-". The four inherit flags are written as one group
        // in the order translation, rotation, scale, reflection, so "1101" means that only scale
        // is not inherited.
        lines.push_back("bone " + a + "/" + bone.name + " parent " + (bone.parent ? bone.parent->name : "-") +
                        " length " + num(bone.length) + " inherit " + (bone.inheritTranslation ? "1" : "0") +
                        (bone.inheritRotation ? "1" : "0") + (bone.inheritScale ? "1" : "0") +
                        (bone.inheritReflection ? "1" : "0") + " transform" + transformText(bone.transform));
    }
    for (const auto& entry : armature.slots) {
        const SlotData& slot = *entry.second;
        const ColorTransform& c = *slot.color;
        // Unlike a bone, a slot is expected to have a parent, and its colour must be set as well.
        lines.push_back("slot " + a + "/" + slot.name + " parent " + slot.parent->name + " displayIndex " +
                        std::to_string(slot.displayIndex) + " zOrder " + std::to_string(slot.zOrder) +
                        " blendMode " + std::to_string(slot.getBlendMode()) + " color" +
                        nums({c.alphaMultiplier, c.redMultiplier, c.greenMultiplier, c.blueMultiplier,
                              static_cast<float>(c.alphaOffset), static_cast<float>(c.redOffset),
                              static_cast<float>(c.greenOffset), static_cast<float>(c.blueOffset)}));
    }
    for (const auto& skinEntry : armature.skins) {
        for (const auto& slotEntry : skinEntry.second->displays) {
            for (std::size_t i = 0; i < slotEntry.second.size(); ++i) {
                // The key is made of armature, slot and display index, as in "hero/hand/0"; the
                // skin's name is not part of it.
                const std::string key = a + "/" + slotEntry.first + "/" + std::to_string(i);
                // An empty place gets a line too, so the dump shows that the index exists and the
                // displays after it keep their numbers.
                if (slotEntry.second[i]) dumpDisplay(key, *slotEntry.second[i], lines);
                else lines.push_back("display " + key + " none");
            }
        }
    }
    for (const auto& entry : armature.constraints) {
        // The cast is unchecked and holds only while every entry of constraints is an
        // IKConstraintData.
        const auto& ik = static_cast<const IKConstraintData&>(*entry.second);
 // When bone and root are the same, the chain has one bone and its name is printed once; otherwise
 // the root comes first, as in "upper,lower".
 const std::string chain = ik.bone == ik.root ? ik.root->name : ik.root->name + "," + ik.bone->name;
        lines.push_back("ik " + a + "/" + ik.name + " chain " + chain + " target " + ik.target->name +
                        " bendPositive " + (ik.bendPositive ? "1" : "0") + " weight " +
                        num(ik.weight));
    }
    // These come from defaultActions, not from the armature's actions list. They are keyed by
    // position, which preserves their order in the text even though the lines get sorted.
    for (std::size_t i = 0; i < armature.defaultActions.size(); ++i) {
        const ActionData& action = *armature.defaultActions[i];
        lines.push_back("action " + a + "/" + std::to_string(i) + " type " +
                        std::to_string(static_cast<int>(action.type)) + " name " + action.name);
    }
    for (const auto& entry : armature.animations) {
        const AnimationData& animation = *entry.second;
        const std::string key = a + "/" + animation.name;
        lines.push_back("animation " + key + " frames " + std::to_string(animation.frameCount) + " playTimes " +
                        std::to_string(animation.playTimes) + " duration " + num(animation.duration) + " fadeIn " +
                        num(animation.fadeInTime) + " scale " + num(animation.scale));
        // The added "/bone", "/slot" or "/constraint" keeps targets apart when, for example, a
        // bone and a slot have the same name.
        dumpTimelines(key + "/bone", animation.boneTimelines, lines);
        dumpTimelines(key + "/slot", animation.slotTimelines, lines);
        dumpTimelines(key + "/constraint", animation.constraintTimelines, lines);
        // Action and z-order timelines are single pointers without a target, so they do not go
        // through dumpTimelines. Their type numbers are fixed text here, and a null pointer gives
        // no line.
        if (animation.actionTimeline) {
            lines.push_back("timeline " + key + "/action type 0 frames " +
                            std::to_string(animation.actionTimeline->keyFrameCount));
        }
        if (animation.zOrderTimeline) {
            lines.push_back("timeline " + key + "/zorder type 1 frames " +
                            std::to_string(animation.zOrderTimeline->keyFrameCount));
        }
    }
}

}  // namespace

// The atlas may be null, in which case the text has no atlas or texture lines. Nothing is changed
// in either argument.
std::string DataDumper::write(const DragonBonesData& data, const TextureAtlasData* atlas) {
    std::vector<std::string> lines;
    lines.push_back("data " + data.name + " version " + data.version + " frameRate " + std::to_string(data.frameRate) +
                    " armatures " + std::to_string(data.armatures.size()));
    for (const auto& entry : data.armatures) {
        dumpArmature(*entry.second, lines);
    }
    if (atlas) {
        lines.push_back("atlas " + atlas->name + " image " + atlas->imagePath + " size " + std::to_string(atlas->width) +
                        " " + std::to_string(atlas->height) + " scale " + num(atlas->scale));
        for (const auto& entry : atlas->textures) {
            const TextureData& texture = *entry.second;
            std::string line = "texture " + texture.name + " rotated " + (texture.rotated ? "1" : "0") + " region" +
                               nums({texture.region.x, texture.region.y, texture.region.width, texture.region.height});
            // A texture without a frame says so in words, so its line differs from one whose frame
            // is all zeros.
            line += texture.frame ? " frame" + nums({texture.frame->x, texture.frame->y, texture.frame->width,
                                                     texture.frame->height})
                                  : std::string(" frame none");
            lines.push_back(line);
        }
    }
    // The order is that of plain text, not of numbers, so display 10 of a slot comes before
    // display 2.
    std::sort(lines.begin(), lines.end());
    std::string out;
    // Every line ends with a line break, the last one included.
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace dragonBones
