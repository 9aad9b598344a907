/*
 * Turns DragonBones JSON into a filled DragonBonesData, and a texture atlas description into atlas
 * regions. A Reader walks the document armature by armature: bones, slots, constraints, skins,
 * shared meshes, actions, then animations, since later sections look up names the earlier ones
 * filed. Errors gather in one JsonFields object; a failure ends the walk and the whole data goes
 * back to its pool. In JSON mode vertex, weight and key frame values are appended to the data's
 * flat arrays. In binary mode those arrays are already filled, and the Reader checks and links the
 * records in them.
 */
#include "dragonbones/runtime/parser/JSONDataParser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "dragonbones/runtime/animation/TimelineSampler.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "dragonbones/runtime/geom/Matrix.h"
#include "dragonbones/runtime/model/ActionData.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/ArmatureDisplayData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/BoundingBoxDisplayData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/EllipseBoundingBoxData.h"
#include "dragonbones/runtime/model/IKConstraintData.h"
#include "dragonbones/runtime/model/ImageDisplayData.h"
#include "dragonbones/runtime/model/MeshDisplayData.h"
#include "dragonbones/runtime/model/PathDisplayData.h"
#include "dragonbones/runtime/model/PolygonBoundingBoxData.h"
#include "dragonbones/runtime/model/RectangleBoundingBoxData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/TextureAtlasData.h"
#include "dragonbones/runtime/model/TextureData.h"
#include "dragonbones/runtime/model/TimelineData.h"
#include "dragonbones/runtime/model/UserData.h"
#include "dragonbones/runtime/model/WeightData.h"
#include "dragonbones/runtime/parser/JsonFields.h"
#include "foundation/Log.h"

namespace dragonBones {

namespace {

using rapidjson::SizeType;
using rapidjson::Value;

// 16-bit fields hold counts and offsets; float offsets may use the whole unsigned range.
constexpr int MaxInt16 = 32767;
constexpr std::size_t MaxFloatOffset = 65535;

constexpr double Pi = 3.14159265358979323846;
constexpr double DegreesToRadians = Pi / 180.0;

// Brings an angle into the range above -pi up to and including pi. fmod keeps the sign of its
// input, so a negative remainder is raised by pi instead of lowered: 1.5 pi leaves 0.5 pi and
// comes out as -0.5 pi, while -1.5 pi leaves -0.5 pi and comes out as 0.5 pi. A remainder of zero,
// from pi or -pi, gives pi.
double normalizedRadian(double value) {
    const double remainder = std::fmod(value + Pi, 2.0 * Pi);
    return remainder > 0.0 ? remainder - Pi : remainder + Pi;
}

// A rotate key frame's angle after the one before, which turns towards it as its `clockwise`
// says: 0 the shortest way; N > 0 clockwise, -N < 0 the other way, each with N - 1 whole turns
// more when the angle already lies that way and N whole turns when it does not (the key's own
// angle is kept, not the turns the keys before it piled up).
double turnedRotation(double previous, double rotation, double clockwise) {
    // In degrees, from 170 to -170 the difference of -340 normalizes to 20, so the key lands on
    // 190 and the bone turns 20 forward instead of 340 back.
    if (clockwise == 0.0) {
        return previous + normalizedRadian(rotation - previous);
    }
    // In degrees, from 10 to 90 with clockwise 1 the angle already lies ahead, so the count drops
    // to 0 and the result is 90. From 90 to 10 it stays 1 and the result is 10 + 360 = 370, a turn
    // of 280. With clockwise -1, going from 10 to 90 gives 90 - 360 = -270.
    if (clockwise > 0.0 ? rotation >= previous : rotation <= previous) {
        clockwise += clockwise > 0.0 ? -1.0 : 1.0;
    }
    return rotation + 2.0 * Pi * clockwise;
}

// Matches the name exactly, so a capital letter makes it unknown. An unknown name still returns
// Normal; the caller has to test known, as readSlots does, to tell that from a real normal.
BlendMode blendModeNamed(const std::string& name, bool& known) {
    static const std::map<std::string, BlendMode> modes = {
        {"normal", BlendMode::Normal},     {"add", BlendMode::Add},           {"alpha", BlendMode::Alpha},
        {"darken", BlendMode::Darken},     {"difference", BlendMode::Difference},
        {"erase", BlendMode::Erase},       {"hardlight", BlendMode::HardLight},
        {"invert", BlendMode::Invert},     {"layer", BlendMode::Layer},       {"lighten", BlendMode::Lighten},
        {"multiply", BlendMode::Multiply}, {"overlay", BlendMode::Overlay},   {"screen", BlendMode::Screen},
        {"subtract", BlendMode::Subtract}};
    auto found = modes.find(name);
    known = found != modes.end();
    return known ? found->second : BlendMode::Normal;
}

// Accepted data versions, as "major.minor" numbers.
bool isSupportedVersion(const std::string& version) {
    // strtod stops at the first character that cannot belong to the number, so 5.5.1 is read as
    // 5.5 and the last part plays no role. When it consumes nothing, as with an empty string, end
    // stays at the start and the version is refused.
    char* end = nullptr;
    const double value = std::strtod(version.c_str(), &end);
    if (end == version.c_str()) {
        return false;
    }
    // The small margins keep the limits themselves from failing on rounding: 4.0, 5.5 and 5.6
    // pass, 3.3 and 5.7 do not.
    return value >= 4.0 - 1e-9 && value <= 5.6 + 1e-9;
}

// Carries the state of one parse, so one Reader serves one document. The read methods create model
// objects, the write methods append key frames to the data's arrays, and the resolve methods
// settle references that could not be looked up when they were met. Methods report trouble through
// fields, and their callers test fields.failed() before going on.
class Reader {
public:
    // In binary mode meshes and timelines name records in the data's arrays (filled
    // beforehand from the file's blocks) instead of listing their values.
    Reader(DragonBonesData& data, float scale, bool binary) : _data(data), _scale(scale), _binary(binary) {}

    // Public because readDocument asks it, once readData is done, whether the data was refused and
    // why.
    JsonFields fields;

    void readData(const Value& root);

private:
    void readArmature(const Value& json);
    void readBones(const Value& json, ArmatureData& armature);
    void readSlots(const Value& json, ArmatureData& armature);
    void readSkins(const Value& json, ArmatureData& armature);
    DisplayData* readDisplay(const Value& json, ArmatureData& armature, SkinData& skin, const std::string& slotName);
    bool readMesh(const Value& json, ArmatureData& armature, MeshDisplayData& mesh);
    bool readPath(const Value& json, ArmatureData& armature, PathDisplayData& path);
    bool beginVerticesRecord(const Value& vertices, SizeType triangleCount, VerticesData& target,
                             std::vector<float>& positions);
    bool readWeights(const Value& json, ArmatureData& armature, unsigned int vertexCount,
                     const std::vector<float>& vertices, VerticesData& target);
    BoundingBoxData* readBoundingBox(const Value& json, ArmatureData& armature);
    void readConstraints(const Value& json, ArmatureData& armature);
    void readActions(const Value* json, ArmatureData& armature, std::vector<ActionData*>& into);
    ActionData* readAction(const Value& json, ArmatureData& armature);
    void readAnimation(const Value& json, ArmatureData& armature);
    void collectActions(const Value* frames, ArmatureData& armature, const std::string& slotName,
                        std::map<int, std::vector<int>>& byPosition);
    void writeActionTimeline(const std::map<int, std::vector<int>>& byPosition, AnimationData& animation);
    void writeSlotTimeline(const Value& frames, TimelineType type, AnimationData& animation, TimelineData& timeline);
    void writeZOrderTimeline(const Value& frames, const ArmatureData& armature, AnimationData& animation,
                             TimelineData& timeline);
    void writeIKTimeline(const Value& frames, AnimationData& animation, TimelineData& timeline);
    void writeWeightedDeform(const VerticesData& vertices, const std::vector<Matrix>& entryPoses,
                             const std::vector<float>& offsets);
    bool writeDeformTimeline(const Value& json, const Value& frames, ArmatureData& armature, AnimationData& animation,
                             TimelineData& timeline);
    std::size_t beginTimelineRecord(TimelineData& timeline, std::size_t keyFrames, unsigned int valueCount,
                                    std::size_t valueOffset, float scale = 1.0f, float offset = 0.0f);
    bool beginKeyFrame(const Value& frame, const AnimationData& animation, uint16_t& frameOffset);
    bool advancePosition(const Value& frame, int& position);
    void writeBoneTimeline(const Value& json, const Value& frames, TimelineType type, AnimationData& animation,
                           TimelineData& timeline);
    void writeTweenFrame(const Value& frame, bool isLast, int position);
    static double sampleBezier(const std::vector<double>& points, double x);
    void readTimelines(const Value& json, const char* key, TimelineType type, ArmatureData& armature,
                       AnimationData& animation, bool slotTarget, const char* nameKey = "name");
    UserData* readUserData(const Value& json);
    void readTransform(const Value* json, Transform& transform, float scale);
    void readColor(const Value& json, ColorTransform& color);
    void resolveSharedMeshes(ArmatureData& armature);
    void resolveChildArmatures();
    bool hasParentLoop(const ArmatureData& armature);
    void checkVertexArrays();

    bool readMeshRecord(const Value& json, ArmatureData& armature, MeshDisplayData& mesh);
    bool readVerticesRecord(const Value& json, ArmatureData& armature, VerticesData& vertices, bool isMesh);
    void readTimelineOffsets(const Value* json, ArmatureData& armature, AnimationData& animation, int target);
    TimelineData* timelineAt(int type, int offset, const AnimationData& animation);
    bool actionFramesFit(const TimelineData& timeline, const AnimationData& animation, const ArmatureData& armature) const;

    DragonBonesData& _data;
    float _scale;
    bool _binary;
    std::string _version;
    // Meshes that use another mesh's vertices, each with the name given in its share field.
    // readDisplay fills the list and resolveSharedMeshes empties it before the next armature
    // begins.
    std::vector<std::pair<MeshDisplayData*, std::string>> _sharedMeshes;
    // Gathered over the whole file, because a display may name an armature that is listed later.
    std::vector<ArmatureDisplayData*> _childArmatures;
    std::vector<const Value*> _boneJson;
    // Per weighted mesh, the inverse bone pose of each weight entry: deform key frames of
    // JSON move vertices in the mesh's space and are kept per entry in the bone's.
    std::map<const VerticesData*, std::vector<Matrix>> _entryPoses;
    std::vector<std::string> _boneOrder;  // file order: weights index bones by it
};

// Reads the data's own fields, then its armatures, then settles what spans several armatures. The
// frame rate must be set before the armature loop, since readArmature takes it as the default for
// armatures without one.
void Reader::readData(const Value& root) {
    if (!root.IsObject()) {
        fields.fail("the data is not a JSON object");
        return;
    }
    _version = fields.text(root, "version");
    const std::string compatible = fields.text(root, "compatibleVersion");
    if (fields.failed()) return;
    // Either version may qualify: a file of version 6.0 with compatibleVersion 5.5 is read, and
    // without that field it is refused.
    if (!isSupportedVersion(_version) && !(compatible.size() && isSupportedVersion(compatible))) {
        fields.fail("nonsupport data version: " + (_version.empty() ? std::string("(none)") : _version));
        return;
    }
    _data.version = _version;
    _data.name = fields.text(root, "name");
    // A missing rate means 24. Zero and negative rates are refused because readAnimation divides
    // an animation's frames by the rate of its armature, which may be this one.
    const int frameRate = fields.integer(root, "frameRate", 24);
    if (frameRate <= 0 || frameRate > 1000) {
        fields.fail("frame rate out of range");
        return;
    }
    _data.frameRate = static_cast<unsigned int>(frameRate);
    if (const Value* userData = fields.object(root, "userData")) {
        _data.userData = readUserData(*userData);
    }
    const Value* armatures = fields.array(root, "armature");
    if (!armatures || fields.failed()) {
        fields.fail("no armature list");
        return;
    }
    for (SizeType i = 0; i < armatures->Size() && !fields.failed(); ++i) {
        readArmature((*armatures)[i]);
    }
    // Child armatures are looked up only now, when each armature of the file has been filed under
    // its name.
    if (!fields.failed()) resolveChildArmatures();
    if (!fields.failed()) checkVertexArrays();
}

// Files the armature in the data before reading its parts, so that a failure in a part leaves it
// with the data, which readDocument returns as a whole. Only an armature that never got that far
// is released here.
void Reader::readArmature(const Value& json) {
    if (!json.IsObject()) {
        fields.fail("an armature is not an object");
        return;
    }
    ArmatureData* armature = BaseObject::borrowObject<ArmatureData>();
    armature->name = fields.text(json, "name");
    armature->scale = _scale;
    const int frameRate = fields.integer(json, "frameRate", static_cast<int>(_data.frameRate));
    // A rate out of range becomes 0, a mark that the test below refuses, so readAnimation never
    // divides by it.
    armature->frameRate = frameRate > 0 && frameRate <= 1000 ? static_cast<unsigned int>(frameRate) : 0;
    const std::string type = fields.text(json, "type", "Armature");
    armature->type = type == "MovieClip" ? ArmatureType::MovieClip
                     : type == "Stage"   ? ArmatureType::Stage
                                         : ArmatureType::Armature;
    if (armature->name.empty() || armature->frameRate == 0) {
        fields.fail(armature->name.empty() ? "an armature has no name" : "frame rate out of range");
    }
    if (!fields.failed() && !_data.addArmature(armature)) {
        fields.fail("duplicate armature \"" + armature->name + "\"");
    }
    if (fields.failed()) {
        // The parent tells whether the data has taken the armature over. Returning one that the
        // data holds would release it a second time with the data.
        if (!armature->parent) armature->returnToPool();
        return;
    }
    if (const Value* aabb = fields.object(json, "aabb")) {
        armature->aabb.x = fields.number(*aabb, "x", 0.0f) * _scale;
        armature->aabb.y = fields.number(*aabb, "y", 0.0f) * _scale;
        armature->aabb.width = fields.number(*aabb, "width", 0.0f) * _scale;
        armature->aabb.height = fields.number(*aabb, "height", 0.0f) * _scale;
    }
    if (const Value* userData = fields.object(json, "userData")) {
        armature->userData = readUserData(*userData);
    }
    // The order follows what each section looks up: slots and constraints name bones, skins name
    // slots and count bones, shared meshes need the finished skins, and animations refer to bones,
    // slots, meshes, constraints and, in the binary form, to the armature's actions by index.
    readBones(json, *armature);
    if (!fields.failed()) readSlots(json, *armature);
    if (!fields.failed()) readConstraints(json, *armature);
    if (!fields.failed()) readSkins(json, *armature);
    if (!fields.failed()) resolveSharedMeshes(*armature);
    if (!fields.failed()) readActions(fields.array(json, "defaultActions"), *armature, armature->defaultActions);
    if (!fields.failed()) readActions(fields.array(json, "actions"), *armature, armature->actions);
    if (const Value* animations = fields.array(json, "animation")) {
        for (SizeType i = 0; i < animations->Size() && !fields.failed(); ++i) {
            readAnimation((*animations)[i], *armature);
        }
    }
    // Weight records keep bone numbers in file order and were translated through _boneOrder, a
    // list of its own, so they do not depend on the order that sorting leaves.
    if (!fields.failed()) armature->sortBones();
}

// A missing transform gives the identity. The file's two angles, in degrees, become a rotation and
// a skew: rotation is skY, and skew is what skX has beyond it. With skX 50 and skY 30 the rotation
// is 30 degrees and the skew 20; with both at 30 the skew is 0. Only x and y are lengths and take
// the scale.
void Reader::readTransform(const Value* json, Transform& transform, float scale) {
    transform.identity();
    if (!json) {
        return;
    }
    transform.x = fields.number(*json, "x", 0.0f) * scale;
    transform.y = fields.number(*json, "y", 0.0f) * scale;
    const float skewX = fields.number(*json, "skX", 0.0f) * Transform::DEG_RAD;
    const float skewY = fields.number(*json, "skY", 0.0f) * Transform::DEG_RAD;
    transform.rotation = Transform::normalizeRadian(skewY);
    transform.skew = Transform::normalizeRadian(skewX - skewY);
    transform.scaleX = fields.number(*json, "scX", 1.0f);
    transform.scaleY = fields.number(*json, "scY", 1.0f);
}

// Multipliers stand in the file as percentages and become factors, so 50 gives 0.5 and a missing
// one gives 1. Offsets are kept as they are and default to 0.
void Reader::readColor(const Value& json, ColorTransform& color) {
    color.alphaMultiplier = fields.number(json, "aM", 100.0f) * 0.01f;
    color.redMultiplier = fields.number(json, "rM", 100.0f) * 0.01f;
    color.greenMultiplier = fields.number(json, "gM", 100.0f) * 0.01f;
    color.blueMultiplier = fields.number(json, "bM", 100.0f) * 0.01f;
    color.alphaOffset = fields.integer(json, "aO", 0);
    color.redOffset = fields.integer(json, "rO", 0);
    color.greenOffset = fields.integer(json, "gO", 0);
    color.blueOffset = fields.integer(json, "bO", 0);
}

// Returns a borrowed object that the caller must attach to an owner. After a failure it still
// returns what was read so far; the callers attach it before they look at the failure, so it is
// not lost.
UserData* Reader::readUserData(const Value& json) {
    UserData* userData = BaseObject::borrowObject<UserData>();
    if (const Value* ints = fields.array(json, "ints")) {
        for (SizeType i = 0; i < ints->Size(); ++i) userData->addInt(fields.integerAt(*ints, i));
    }
    if (const Value* floats = fields.array(json, "floats")) {
        for (SizeType i = 0; i < floats->Size(); ++i) userData->addFloat(fields.numberAt(*floats, i));
    }
    if (const Value* strings = fields.array(json, "strings")) {
        for (SizeType i = 0; i < strings->Size(); ++i) {
            // GetString may be called only on a string value, so another kind of value refuses the
            // file first.
            if (!(*strings)[i].IsString()) {
                fields.fail("user data strings hold something other than text");
                break;
            }
            userData->addString((*strings)[i].GetString());
        }
    }
    return userData;
}

// Works in two passes, because a bone may be listed before its parent. The first files the bones
// and notes the parents' names; the second looks those names up and links the bones. A bone
// without a parent name keeps a null parent and is a root.
void Reader::readBones(const Value& json, ArmatureData& armature) {
    _boneOrder.clear();
    const Value* bones = fields.array(json, "bone");
    if (!bones) {
        return;
    }
    std::vector<std::pair<BoneData*, std::string>> parents;
    for (SizeType i = 0; i < bones->Size() && !fields.failed(); ++i) {
        const Value& boneJson = (*bones)[i];
        if (!boneJson.IsObject()) {
            fields.fail("a bone is not an object");
            return;
        }
        BoneData* bone = BaseObject::borrowObject<BoneData>();
        bone->name = fields.text(boneJson, "name");
        bone->inheritTranslation = fields.boolean(boneJson, "inheritTranslation", true);
        bone->inheritRotation = fields.boolean(boneJson, "inheritRotation", true);
        bone->inheritScale = fields.boolean(boneJson, "inheritScale", true);
        bone->inheritReflection = fields.boolean(boneJson, "inheritReflection", true);
        bone->length = fields.number(boneJson, "length", 0.0f) * _scale;
        readTransform(fields.object(boneJson, "transform"), bone->transform, _scale);
        if (const Value* userData = fields.object(boneJson, "userData")) {
            bone->userData = readUserData(*userData);
        }
        const std::string parent = fields.text(boneJson, "parent");
        if (!fields.failed() && bone->name.empty()) fields.fail("a bone has no name");
        if (!fields.failed() && !armature.addBone(bone)) fields.fail("duplicate bone \"" + bone->name + "\"");
        if (fields.failed()) {
            // The bone is returned only if the armature does not hold it. For a duplicate the
            // lookup finds the earlier bone of that name, a different pointer, so the new one goes
            // back to the pool and the earlier one stays.
            if (!armature.getBone(bone->name) || armature.getBone(bone->name) != bone) bone->returnToPool();
            return;
        }
        // Mesh weights and bone poses name bones by their number in the file, so the place in this
        // list has to match the place in the bone array.
        _boneOrder.push_back(bone->name);
        if (!parent.empty()) parents.emplace_back(bone, parent);
    }
    for (auto& entry : parents) {
        // A parent name that finds nothing refuses the file instead of quietly making the bone a
        // root.
        entry.first->parent = armature.getBone(entry.second);
        if (!entry.first->parent) {
            fields.fail("bone \"" + entry.first->name + "\" names a missing parent \"" + entry.second + "\"");
            return;
        }
    }
    // Loops have to be refused before other code climbs the parents: if two bones were each
    // other's parent, a climb to the root would never end.
    if (hasParentLoop(armature)) {
        fields.fail("a bone of armature \"" + armature.name + "\" is its own ancestor");
    }
}

// Climbs from each bone towards its root. Meeting the starting bone again is a loop through it;
// taking more steps than there are bones means the climb entered a loop further up. With c below
// a, and a and b each other's parent, the climb from c goes a, b, a, b and passes the limit of 3
// at the fourth step without meeting c.
bool Reader::hasParentLoop(const ArmatureData& armature) {
    const std::size_t limit = armature.bones.size();
    for (const auto& entry : armature.bones) {
        std::size_t steps = 0;
        for (const BoneData* bone = entry.second->parent; bone; bone = bone->parent) {
            if (bone == entry.second || ++steps > limit) {
                return true;
            }
        }
    }
    return false;
}

// Reads the slots in list order. The checks run as one chain that ends in addSlot, so a slot
// reaches the armature only when its name, blend mode, display index and bone have passed.
void Reader::readSlots(const Value& json, ArmatureData& armature) {
    const Value* slots = fields.array(json, "slot");
    if (!slots) {
        return;
    }
    for (SizeType i = 0; i < slots->Size() && !fields.failed(); ++i) {
        const Value& slotJson = (*slots)[i];
        if (!slotJson.IsObject()) {
            fields.fail("a slot is not an object");
            return;
        }
        SlotData* slot = BaseObject::borrowObject<SlotData>();
        slot->name = fields.text(slotJson, "name");
        slot->displayIndex = fields.integer(slotJson, "displayIndex", 0);
        // The set-up drawing order is simply the place in the file's list; z-order key frames
        // later move slots relative to it.
        slot->zOrder = static_cast<int>(i);
        const std::string parent = fields.text(slotJson, "parent");
        const std::string blendMode = fields.text(slotJson, "blendMode", "normal");
        bool knownMode = false;
        slot->blendMode = blendModeNamed(blendMode, knownMode);
        if (const Value* color = fields.object(slotJson, "color")) {
            // A slot with a colour gets a ColorTransform of its own, which setColor takes over and
            // later deletes. The other slots point at the one shared default, which setColor never
            // deletes.
            ColorTransform* own = SlotData::createColor();
            readColor(*color, *own);
            slot->setColor(own);
        } else {
            slot->setColor(SlotData::getDefaultColor());
        }
        if (const Value* userData = fields.object(slotJson, "userData")) {
            slot->userData = readUserData(*userData);
        }
        // A missing bone leaves null here and is reported in the chain below, which still knows
        // the name that was asked for.
        slot->parent = armature.getBone(parent);
        if (!fields.failed()) {
            if (slot->name.empty()) fields.fail("a slot has no name");
            else if (!knownMode) fields.fail("slot \"" + slot->name + "\" has an unknown blend mode");
            else if (slot->displayIndex < -1 || slot->displayIndex > MaxInt16)
                fields.fail("slot \"" + slot->name + "\" has a display index out of range");
            else if (!slot->parent)
                fields.fail("slot \"" + slot->name + "\" names a missing bone \"" + parent + "\"");
            else if (!armature.addSlot(slot)) fields.fail("duplicate slot \"" + slot->name + "\"");
        }
        if (fields.failed()) {
            // As with bones, a refused duplicate finds the earlier slot under its name and is
            // returned, while a slot the armature holds is left to it.
            if (armature.getSlot(slot->name) != slot) slot->returnToPool();
            return;
        }
    }
}

// Reads the IK constraints after the bones they name. The place in the list becomes the order, and
// a constraint without a name takes its bone's name, so two unnamed ones on the same bone clash as
// duplicates.
void Reader::readConstraints(const Value& json, ArmatureData& armature) {
    const Value* constraints = fields.array(json, "ik");
    if (!constraints) {
        return;
    }
    for (SizeType i = 0; i < constraints->Size() && !fields.failed(); ++i) {
        const Value& ikJson = (*constraints)[i];
        if (!ikJson.IsObject()) {
            fields.fail("an IK constraint is not an object");
            return;
        }
        IKConstraintData* ik = BaseObject::borrowObject<IKConstraintData>();
        const std::string boneName = fields.text(ikJson, "bone");
        const std::string targetName = fields.text(ikJson, "target");
        ik->name = fields.text(ikJson, "name", boneName);
        ik->order = static_cast<int>(i);
        ik->bendPositive = fields.boolean(ikJson, "bendPositive", true);
        ik->scaleEnabled = fields.boolean(ikJson, "scale", false);
        ik->weight = fields.number(ikJson, "weight", 1.0f);
        const int chain = fields.integer(ikJson, "chain", 0);
        ik->bone = armature.getBone(boneName);
        ik->target = armature.getBone(targetName);
        if (!fields.failed()) {
            // The order of these tests matters: the last one reads the bone's parent and may run
            // only when the bone is known to exist.
            if (!ik->bone) fields.fail("IK \"" + ik->name + "\" names a missing bone \"" + boneName + "\"");
            else if (!ik->target) fields.fail("IK \"" + ik->name + "\" names a missing target \"" + targetName + "\"");
            else if (chain < 0 || chain > 1) fields.fail("IK \"" + ik->name + "\" has an unsupported chain length");
            else if (chain == 1 && !ik->bone->parent) fields.fail("IK \"" + ik->name + "\" has no parent to bend");
        }
        if (!fields.failed()) {
            // A chain of 0 makes the bone its own root, a chain of 1 starts at its parent: for a
            // forearm below an arm the root is the arm. The chain test above has made sure that
            // this parent exists.
            ik->root = chain == 1 ? ik->bone->parent : ik->bone;
            if (!armature.addConstraint(ik)) fields.fail("duplicate constraint \"" + ik->name + "\"");
        }
        if (fields.failed()) {
            if (armature.getConstraint(ik->name) != ik) ik->returnToPool();
            return;
        }
    }
}

// Files each skin first and then its displays, slot by slot, so that after a failure the skin and
// what it already holds stay with the armature.
void Reader::readSkins(const Value& json, ArmatureData& armature) {
    const Value* skins = fields.array(json, "skin");
    if (!skins) {
        return;
    }
    for (SizeType i = 0; i < skins->Size() && !fields.failed(); ++i) {
        const Value& skinJson = (*skins)[i];
        if (!skinJson.IsObject()) {
            fields.fail("a skin is not an object");
            return;
        }
        SkinData* skin = BaseObject::borrowObject<SkinData>();
        skin->name = fields.text(skinJson, "name", "default");
        // An empty name counts like a missing one. Both become default, so two nameless skins in
        // one armature are refused as duplicates.
        if (skin->name.empty()) skin->name = "default";
        if (!armature.addSkin(skin)) {
            fields.fail("duplicate skin \"" + skin->name + "\"");
            skin->returnToPool();
            return;
        }
        const Value* slots = fields.array(skinJson, "slot");
        for (SizeType s = 0; slots && s < slots->Size() && !fields.failed(); ++s) {
            const Value& slotJson = (*slots)[s];
            const std::string slotName = fields.text(slotJson, "name");
            if (!slotJson.IsObject() || !armature.getSlot(slotName)) {
                fields.fail("skin \"" + skin->name + "\" names a missing slot \"" + slotName + "\"");
                return;
            }
            if (skin->getDisplays(slotName)) {
                fields.fail("skin \"" + skin->name + "\" lists slot \"" + slotName + "\" twice");
                return;
            }
            // Indexing the map creates an empty list, so even a slot without displays is known to
            // the skin and the test above catches a second entry for it.
            skin->displays[slotName];
            const Value* displays = fields.array(slotJson, "display");
            for (SizeType d = 0; displays && d < displays->Size() && !fields.failed(); ++d) {
                DisplayData* display = readDisplay((*displays)[d], armature, *skin, slotName);
                // A null display without a failure is an intended gap and is added, so that later
                // displays keep their index: in a list of image, null, mesh the mesh stays at 2.
                // After a failure the half-read display has no owner yet and goes back to the pool
                // here.
                if (!fields.failed()) {
                    skin->addDisplay(slotName, display);
                } else if (display) {
                    display->returnToPool();
                }
            }
        }
    }
}

// Creates the display object for the given type, image when none is given. Null without a failure
// stands for an empty place, and null with a failure for a wrong or unknown entry. When a field
// inside a display fails, the half-read object is still returned, so the caller must test
// fields.failed() before keeping it.
DisplayData* Reader::readDisplay(const Value& json, ArmatureData& armature, SkinData& skin,
                                 const std::string& slotName) {
    if (json.IsNull()) {
        return nullptr;
    }
    if (!json.IsObject()) {
        fields.fail("a display is not an object");
        return nullptr;
    }
    const std::string type = fields.text(json, "type", "image");
    DisplayData* display = nullptr;
    if (type == "image") {
        auto* image = BaseObject::borrowObject<ImageDisplayData>();
        // An image without a pivot keeps the default of its class; a pivot that lacks x or y gets
        // 0.5 for the missing one.
        if (const Value* pivot = fields.object(json, "pivot")) {
            image->pivot.x = fields.number(*pivot, "x", 0.5f);
            image->pivot.y = fields.number(*pivot, "y", 0.5f);
        }
        display = image;
    } else if (type == "armature") {
        auto* child = BaseObject::borrowObject<ArmatureDisplayData>();
        child->inheritAnimation = fields.boolean(json, "inheritAnimation", true);
        readActions(fields.array(json, "actions"), armature, child->actions);
        // Only remembered here. The pointer is filled in by resolveChildArmatures, from the path
        // that is set further below.
        _childArmatures.push_back(child);
        display = child;
    } else if (type == "mesh") {
        auto* mesh = BaseObject::borrowObject<MeshDisplayData>();
        display = mesh;
        // The inner read supplies the default of the outer one: inheritDeform wins when both keys
        // are present, inheritFFD counts when it stands alone, and without either the answer is
        // true.
        mesh->vertices.inheritDeform = fields.boolean(json, "inheritDeform", fields.boolean(json, "inheritFFD", true));
        mesh->vertices.data = &_data;
        const std::string share = fields.text(json, "share");
        if (!share.empty()) {
            // The named mesh may sit in a later slot or skin, so only the request is kept. Until
            // resolveSharedMeshes has run, this mesh has no record of its own.
            _sharedMeshes.emplace_back(mesh, share);
        } else if (_binary) {
            readMeshRecord(json, armature, *mesh);
        } else {
            readMesh(json, armature, *mesh);
        }
    } else if (type == "boundingBox") {
        auto* box = BaseObject::borrowObject<BoundingBoxDisplayData>();
        display = box;
        box->boundingBox = readBoundingBox(json, armature);
    } else if (type == "path") {
        auto* path = BaseObject::borrowObject<PathDisplayData>();
        display = path;
        path->closed = fields.boolean(json, "closed", false);
        path->constantSpeed = fields.boolean(json, "constantSpeed", false);
        path->vertices.data = &_data;
        if (const Value* lengths = fields.array(json, "lengths")) {
            // The curve lengths take the scale here, while the path's vertices go into the float
            // array in file units.
            for (SizeType i = 0; i < lengths->Size(); ++i) path->curveLengths.push_back(fields.numberAt(*lengths, i) * _scale);
        }
        if (_binary) {
            readVerticesRecord(json, armature, path->vertices, false);
        } else {
            readPath(json, armature, *path);
        }
    } else {
        fields.fail("display of unknown type \"" + type + "\"");
        return nullptr;
    }
    display->name = fields.text(json, "name");
    // The path falls back to the name. An armature display without a path therefore looks for an
    // armature called like itself, and the test below refuses it only when both are empty.
    display->path = fields.text(json, "path", display->name);
    readTransform(fields.object(json, "transform"), display->transform, _scale);
    if (display->type == DisplayType::Armature && display->path.empty() && !fields.failed()) {
        fields.fail("an armature display in slot \"" + slotName + "\" names no armature");
    }
    return display;
}

// Appends the mesh to the data's arrays: a head of four numbers and the triangle indices to the
// integers, the positions and then the uvs to the floats. A quad of 4 vertices and 2 triangles
// adds 4 + 6 = 10 integers and 8 + 8 = 16 floats, before its weights. The order of the appends is
// the layout, so nothing else may be pushed in between.
bool Reader::readMesh(const Value& json, ArmatureData& armature, MeshDisplayData& mesh) {
    const Value* vertices = fields.array(json, "vertices");
    const Value* uvs = fields.array(json, "uvs");
    const Value* triangles = fields.array(json, "triangles");
    if (fields.failed()) return false;
    if (!vertices || !uvs || !triangles) {
        fields.fail("a mesh lacks vertices, uvs or triangles");
        return false;
    }
    const SizeType vertexCount = vertices->Size() / 2;
    const SizeType triangleCount = triangles->Size() / 3;
    // Positions and uvs are pairs and must be equally many; triangles are groups of three. Both
    // counts are written as 16-bit integers, hence the limit of 32767.
    if (vertices->Size() % 2 || vertexCount == 0 || uvs->Size() != vertices->Size() || triangles->Size() % 3 ||
        vertexCount > MaxInt16 || triangleCount > MaxInt16) {
        fields.fail("mesh \"" + fields.text(json, "name") + "\" has inconsistent vertex, uv or triangle counts");
        return false;
    }
    std::vector<float> positions;
    if (!beginVerticesRecord(*vertices, triangleCount, mesh.vertices, positions)) return false;
    const std::size_t intOffset = mesh.vertices.offset;
    for (SizeType i = 0; i < triangles->Size(); ++i) {
        const int index = fields.integerAt(*triangles, i);
        // An index must name one of the mesh's own vertices, so 4 vertices allow 0 to 3. The
        // negative test comes first because the cast would turn such a number into a large one.
        if (index < 0 || static_cast<SizeType>(index) >= vertexCount) {
            fields.fail("mesh \"" + fields.text(json, "name") + "\" has a triangle index outside its vertices");
            return false;
        }
        _data.intArray.push_back(static_cast<int16_t>(index));
    }
    // The arrays keep file units; readers apply the armature's scale.
    for (float value : positions) _data.floatArray.push_back(value);
    for (SizeType i = 0; i < uvs->Size(); ++i) _data.floatArray.push_back(fields.numberAt(*uvs, i));
    if (const Value* weights = fields.array(json, "weights")) {
        // The weight record starts behind the mesh's own numbers, so its place is known only now.
        // The last field of the head, -1 until here, is then pointed at it.
        if (!readWeights(json, armature, vertexCount, positions, mesh.vertices)) return false;
        _data.intArray[intOffset + MeshLayout::WeightOffset] = static_cast<int16_t>(mesh.vertices.weight->offset);
        (void)weights;
    }
    return !fields.failed();
}

// Writes a record's head (vertex count, triangle count, float offset, no weights yet) and
// reads the vertex positions; the caller appends indices and floats.
bool Reader::beginVerticesRecord(const Value& vertices, SizeType triangleCount, VerticesData& target,
                                 std::vector<float>& positions) {
    positions.resize(vertices.Size());
    for (SizeType i = 0; i < vertices.Size(); ++i) positions[i] = fields.numberAt(vertices, i);
    const std::size_t floatOffset = _data.floatArray.size();
    // Tested before anything is written, because the record names its first float in a 16-bit
    // field. The record may start at the limit and run past it; only the start has to fit.
    if (floatOffset > MaxFloatOffset || fields.failed()) {
        fields.fail("too much vertex data for one file");
        return false;
    }
    target.offset = static_cast<unsigned int>(_data.intArray.size());
    _data.intArray.push_back(static_cast<int16_t>(vertices.Size() / 2));
    _data.intArray.push_back(static_cast<int16_t>(triangleCount));
    // The offset is kept as a bit pattern in a signed field: 40000 is stored as -25536, and
    // readers get it back through unsignedOffset.
    _data.intArray.push_back(static_cast<int16_t>(static_cast<uint16_t>(floatOffset)));
    // A negative weight offset means that the vertices have no weights. readMesh and readPath
    // overwrite it when they find some.
    _data.intArray.push_back(-1);
    return true;
}

// Writes a path as a vertex record without triangles and without uvs: the head, then the positions
// alone. Weights are handled as for a mesh, and at least one vertex pair is required.
bool Reader::readPath(const Value& json, ArmatureData& armature, PathDisplayData& path) {
    const Value* vertices = fields.array(json, "vertices");
    if (fields.failed()) return false;
    if (!vertices || vertices->Empty() || vertices->Size() % 2 || vertices->Size() / 2 > MaxInt16) {
        fields.fail("path \"" + fields.text(json, "name") + "\" has no vertex pairs");
        return false;
    }
    const SizeType vertexCount = vertices->Size() / 2;
    std::vector<float> positions;
    if (!beginVerticesRecord(*vertices, 0, path.vertices, positions)) return false;
    for (float value : positions) _data.floatArray.push_back(value);
    const std::size_t intOffset = path.vertices.offset;
    if (fields.array(json, "weights")) {
        if (!readWeights(json, armature, vertexCount, positions, path.vertices)) return false;
        _data.intArray[intOffset + MeshLayout::WeightOffset] = static_cast<int16_t>(path.vertices.weight->offset);
    }
    return !fields.failed();
}

// Works in two passes. The first checks the whole list and numbers the bones in use, which must be
// known early because the record begins with them. The second writes each vertex's bone count and
// bone places to the integers, and a weight with a position in the bone's space to the floats. For
// one vertex with 2, 5, 0.7, 8, 0.3 the integers are 2, the float offset, 5, 8, then 2, 0, 1.
bool Reader::readWeights(const Value& json, ArmatureData& armature, unsigned int vertexCount,
                         const std::vector<float>& vertices, VerticesData& target) {
    // Both callers have found this array before calling, so the pointer is not tested.
    const Value& weights = *fields.array(json, "weights");
    const Value* slotPose = fields.array(json, "slotPose");
    const Value* bonePose = fields.array(json, "bonePose");
    Matrix slotMatrix;
    if (slotPose && slotPose->Size() >= 6) {
        slotMatrix.a = fields.numberAt(*slotPose, 0);
        slotMatrix.b = fields.numberAt(*slotPose, 1);
        slotMatrix.c = fields.numberAt(*slotPose, 2);
        slotMatrix.d = fields.numberAt(*slotPose, 3);
        slotMatrix.tx = fields.numberAt(*slotPose, 4);
        slotMatrix.ty = fields.numberAt(*slotPose, 5);
    }
    std::map<int, Matrix> inverseBonePoses;
    if (bonePose) {
        if (bonePose->Size() % 7) {
            fields.fail("a mesh's bone poses are not groups of seven numbers");
            return false;
        }
        // Each group is a bone number and six matrix values. The poses are kept inverted, since
        // what is needed is the way from the space of the poses into the bone's own.
        for (SizeType i = 0; i + 6 < bonePose->Size(); i += 7) {
            Matrix pose;
            const int boneIndex = fields.integerAt(*bonePose, i);
            pose.a = fields.numberAt(*bonePose, i + 1);
            pose.b = fields.numberAt(*bonePose, i + 2);
            pose.c = fields.numberAt(*bonePose, i + 3);
            pose.d = fields.numberAt(*bonePose, i + 4);
            pose.tx = fields.numberAt(*bonePose, i + 5);
            pose.ty = fields.numberAt(*bonePose, i + 6);
            pose.invert();
            inverseBonePoses[boneIndex] = pose;
        }
    }
    // First pass: which bones weigh the mesh, in order of first use.
    std::vector<int> usedBones;
    // Maps a bone's number in the file to its place among the bones this mesh uses: numbers met as
    // 5, 8, 5 give place 0 to bone 5 and place 1 to bone 8.
    std::map<int, int> weightIndexOf;
    std::vector<int> entries;  // per vertex: count, then (bone, weight-position) pairs
    SizeType cursor = 0;
    for (unsigned int v = 0; v < vertexCount; ++v) {
        if (cursor >= weights.Size()) {
            fields.fail("a mesh's weights end early");
            return false;
        }
        const int count = fields.integerAt(weights, cursor++);
        // A vertex needs at least one bone, and its pairs must fit into the rest of the list. With
        // the cursor at 1 after a count of 2, four more numbers are needed, so the list must hold
        // at least 5.
        if (count <= 0 || count > MaxInt16 || cursor + 2 * static_cast<SizeType>(count) > weights.Size()) {
            fields.fail("a mesh's weights hold a bone count out of range");
            return false;
        }
        for (int k = 0; k < count; ++k) {
            const int boneIndex = fields.integerAt(weights, cursor);
            if (boneIndex < 0 || static_cast<std::size_t>(boneIndex) >= _boneOrder.size()) {
                fields.fail("a mesh's weights name a missing bone");
                return false;
            }
            if (!weightIndexOf.count(boneIndex)) {
                weightIndexOf[boneIndex] = static_cast<int>(usedBones.size());
                usedBones.push_back(boneIndex);
            }
            cursor += 2;
        }
    }
    // Numbers left over mean that the list was made for another count of vertices, so they refuse
    // the mesh just as a list that ends early does.
    if (cursor != weights.Size() || fields.failed()) {
        fields.fail("a mesh's weights do not match its vertices");
        return false;
    }
    const std::size_t intOffset = _data.intArray.size();
    const std::size_t floatOffset = _data.floatArray.size();
    // The start among the integers goes into a signed field where negative means no weights, so it
    // may not pass 32767. The start among the floats may use the whole unsigned range.
    if (intOffset > MaxInt16 || floatOffset > MaxFloatOffset) {
        fields.fail("too much mesh data for one file");
        return false;
    }
    WeightData* weight = BaseObject::borrowObject<WeightData>();
    weight->offset = static_cast<unsigned int>(intOffset);
    // Attached before it is filled, so that the vertices own it from here on and a failure below
    // does not leave it without an owner.
    target.weight = weight;
    _data.intArray.push_back(static_cast<int16_t>(usedBones.size()));
    _data.intArray.push_back(static_cast<int16_t>(static_cast<uint16_t>(floatOffset)));
    for (int boneIndex : usedBones) {
        _data.intArray.push_back(static_cast<int16_t>(boneIndex));
        // The integers get the bone's number and the weight object the bone itself, in the same
        // order, so one place means the same bone in both.
        weight->addBone(armature.getBone(_boneOrder[static_cast<std::size_t>(boneIndex)]));
    }
    cursor = 0;
    for (unsigned int v = 0; v < vertexCount; ++v) {
        const int count = fields.integerAt(weights, cursor++);
        _data.intArray.push_back(static_cast<int16_t>(count));
        float x = 0.0f, y = 0.0f;
        // The slot pose is applied once for each vertex; the result then passes through the
        // inverse pose of each of its bones.
        slotMatrix.transformPoint(vertices[v * 2], vertices[v * 2 + 1], x, y);
        for (int k = 0; k < count; ++k) {
            const int boneIndex = fields.integerAt(weights, cursor++);
            const float boneWeight = fields.numberAt(weights, cursor++);
            _data.intArray.push_back(static_cast<int16_t>(weightIndexOf[boneIndex]));
            float localX = x, localY = y;
            auto pose = inverseBonePoses.find(boneIndex);
            if (pose != inverseBonePoses.end()) {
                pose->second.transformPoint(x, y, localX, localY);
            }
            // Keeps one pose for each weight entry, in the order the entries are written, because
            // writeWeightedDeform steps through both lists together. A bone without a pose leaves
            // the position as it is and adds a fresh Matrix to keep the lists in step.
            _entryPoses[&target].push_back(pose != inverseBonePoses.end() ? pose->second : Matrix());
            _data.floatArray.push_back(boneWeight);
            _data.floatArray.push_back(localX);
            _data.floatArray.push_back(localY);
            // Counts bones over all vertices: three vertices with 1, 2 and 2 bones give 5.
            ++weight->count;
        }
    }
    return !fields.failed();
}

// Hands back the box even when a polygon's vertices are refused, so that the display which asked
// for it takes it along to the pool. Only an unknown kind gives null.
BoundingBoxData* Reader::readBoundingBox(const Value& json, ArmatureData& armature) {
    const std::string subType = fields.text(json, "subType", "rectangle");
    BoundingBoxData* box = nullptr;
    if (subType == "rectangle") {
        box = BaseObject::borrowObject<RectangleBoundingBoxData>();
    } else if (subType == "ellipse") {
        box = BaseObject::borrowObject<EllipseBoundingBoxData>();
    } else if (subType == "polygon") {
        auto* polygon = BaseObject::borrowObject<PolygonBoundingBoxData>();
        box = polygon;
        const Value* vertices = fields.array(json, "vertices");
        if (!vertices || vertices->Size() < 6 || vertices->Size() % 2) {
            fields.fail("a polygon bounding box needs at least three vertex pairs");
            return box;
        }
        // The first vertex sets all four limits, so the zeros here never take part: a polygon
        // whose x runs from 10 to 30 gets x 10 and width 20 instead of starting at 0. The points
        // take the scale as they are read, unlike mesh vertices.
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (SizeType i = 0; i < vertices->Size(); i += 2) {
            const float x = fields.numberAt(*vertices, i) * _scale;
            const float y = fields.numberAt(*vertices, i + 1) * _scale;
            polygon->vertices.push_back(x);
            polygon->vertices.push_back(y);
            if (i == 0 || x < minX) minX = x;
            if (i == 0 || x > maxX) maxX = x;
            if (i == 0 || y < minY) minY = y;
            if (i == 0 || y > maxY) maxY = y;
        }
        polygon->x = minX;
        polygon->y = minY;
        polygon->width = maxX - minX;
        polygon->height = maxY - minY;
        return box;
    } else {
        fields.fail("bounding box of unknown type \"" + subType + "\"");
        return nullptr;
    }
    box->width = fields.number(json, "width", 0.0f) * _scale;
    box->height = fields.number(json, "height", 0.0f) * _scale;
    return box;
}

// A missing list adds nothing. readAction returns null only after a failure, which ends the loop;
// actions read before that stay in the caller's list.
void Reader::readActions(const Value* json, ArmatureData& armature, std::vector<ActionData*>& into) {
    if (!json) {
        return;
    }
    for (SizeType i = 0; i < json->Size() && !fields.failed(); ++i) {
        if (ActionData* action = readAction((*json)[i], armature)) {
            into.push_back(action);
        }
    }
}

// Accepts two shapes: a gotoAndPlay field that names what to play, or a type with a name. The
// caller takes over the result. On failure the action has already gone back to the pool and null
// is returned.
ActionData* Reader::readAction(const Value& json, ArmatureData& armature) {
    if (!json.IsObject()) {
        fields.fail("an action is not an object");
        return nullptr;
    }
    ActionData* action = BaseObject::borrowObject<ActionData>();
    if (fields.has(json, "gotoAndPlay")) {
        action->type = ActionType::Play;
        action->name = fields.text(json, "gotoAndPlay");
    } else {
        // Without a type the object itself stands in. It is not a string, so the numeric branch
        // runs and its default of 0 applies.
        const Value& typeValue = json.HasMember("type") ? json["type"] : json;
        if (typeValue.IsString()) {
            const std::string type = typeValue.GetString();
            action->type = type == "frame" ? ActionType::Frame : type == "sound" ? ActionType::Sound : ActionType::Play;
        } else {
            const int type = fields.integer(json, "type", 0);
            // The number is cast straight to ActionType, so values other than 0, 10 and 11 are
            // refused. As text, a word other than frame and sound counts as Play.
            if (type != 0 && type != 10 && type != 11) fields.fail("an action has an unknown type");
            action->type = static_cast<ActionType>(type);
        }
        action->name = fields.text(json, "name");
    }
    const std::string boneName = fields.text(json, "bone");
    const std::string slotName = fields.text(json, "slot");
    // The lookup is stored and tested in one step. An action without a bone or slot name keeps
    // null, but a name that is given must exist.
    if (!boneName.empty() && !(action->bone = armature.getBone(boneName))) {
        fields.fail("an action names a missing bone \"" + boneName + "\"");
    }
    if (!slotName.empty() && !(action->slot = armature.getSlot(slotName))) {
        fields.fail("an action names a missing slot \"" + slotName + "\"");
    }
    // The custom values stand directly in the action and not in an object of their own, so the
    // action itself is passed on.
    if (fields.has(json, "ints") || fields.has(json, "floats") || fields.has(json, "strings")) {
        action->data = readUserData(json);
    }
    if (fields.failed()) {
        action->returnToPool();
        return nullptr;
    }
    return action;
}

// The actions of a list of frames (the animation's own, or a slot's display frames), made
// into the armature's action list and filed by the position of their frame.
void Reader::collectActions(const Value* frames, ArmatureData& armature, const std::string& slotName,
                            std::map<int, std::vector<int>>& byPosition) {
    if (!frames) {
        return;
    }
    // Counts in frames from the start of the animation: with durations of 5 and 10, the actions of
    // the first three frames are filed under 0, 5 and 15.
    int position = 0;
    for (SizeType i = 0; i < frames->Size() && !fields.failed(); ++i) {
        const Value& frame = (*frames)[i];
        if (!frame.IsObject()) {
            fields.fail("a frame is not an object");
            return;
        }
        // Takes over one action; null, which readAction returns on failure, is passed by. A slot's
        // display frame gives its slot to an action that names none. The index is noted before the
        // action is added, because the size of the list is the place it is about to take, and the
        // limit keeps that index within 16 bits.
        auto file = [&](ActionData* action) {
            if (!action) return;
            if (!slotName.empty() && !action->slot) action->slot = armature.getSlot(slotName);
            if (armature.actions.size() >= static_cast<std::size_t>(MaxInt16)) {
                fields.fail("too many actions in one armature");
                action->returnToPool();
                return;
            }
            byPosition[position].push_back(static_cast<int>(armature.actions.size()));
            armature.addAction(action, false);
        };
        // Serves the short form, where the frame names the action directly. A missing or empty
        // name adds nothing.
        auto named = [&](const char* key, ActionType type) {
            const std::string name = fields.text(frame, key);
            if (name.empty()) return;
            ActionData* action = BaseObject::borrowObject<ActionData>();
            action->type = type;
            action->name = name;
            file(action);
        };
        named("action", ActionType::Play);
        named("event", ActionType::Frame);
        named("sound", ActionType::Sound);
        if (const Value* events = fields.array(frame, "events")) {
            for (SizeType e = 0; e < events->Size() && !fields.failed(); ++e) {
                ActionData* action = readAction((*events)[e], armature);
                // readAction falls back to Play, but an entry under events without a type is an
                // event. The null test has to come first, because HasMember may be called only on
                // an object and readAction gives null for anything else.
                if (action && !(*events)[e].HasMember("type")) action->type = ActionType::Frame;
                file(action);
            }
        }
        if (const Value* actions = fields.array(frame, "actions")) {
            for (SizeType e = 0; e < actions->Size() && !fields.failed(); ++e) {
                file(readAction((*actions)[e], armature));
            }
        }
        if (!advancePosition(frame, position)) return;
    }
}

// The action timeline: one key frame per position with actions (and one at the start),
// each listing its actions by index: position, count, indices.
void Reader::writeActionTimeline(const std::map<int, std::vector<int>>& byPosition, AnimationData& animation) {
    // Works on a copy so that an empty key frame can be added at 0 when there is none, and the map
    // keeps the positions rising. A single action at position 12 gives the frames 0, 0 and 12, 1,
    // index, which start at 0 and 2.
    std::map<int, std::vector<int>> frames = byPosition;
    frames[0];
    auto& timelines = _data.timelineArray;
    TimelineData* timeline = BaseObject::borrowObject<TimelineData>();
    timeline->type = TimelineType::Action;
    timeline->keyFrameCount = static_cast<unsigned int>(frames.size());
    timeline->offset = static_cast<unsigned int>(timelines.size());
    animation.actionTimeline = timeline;
    timelines.insert(timelines.end(), {100, 0, static_cast<uint16_t>(frames.size()), 0, 0});
    for (const auto& frame : frames) {
        timelines.push_back(static_cast<uint16_t>(_data.frameArray.size() - animation.frameOffset));
        _data.frameArray.push_back(static_cast<int16_t>(frame.first));
        _data.frameArray.push_back(static_cast<int16_t>(frame.second.size()));
        for (int index : frame.second) _data.frameArray.push_back(static_cast<int16_t>(index));
    }
}

// A timeline record's head: scale and offset in hundredths, key frame count, value count,
// value offset; then room for the key frames' offsets. Returns where those offsets start.
std::size_t Reader::beginTimelineRecord(TimelineData& timeline, std::size_t keyFrames, unsigned int valueCount,
                                        std::size_t valueOffset, float scale, float offset) {
    auto& timelines = _data.timelineArray;
    timeline.offset = static_cast<unsigned int>(timelines.size());
    // A scale of 1 becomes 100. A negative offset keeps its low 16 bits: -0.5 becomes -50 and is
    // stored as 65486.
    timelines.insert(timelines.end(), {static_cast<uint16_t>(std::lround(scale * 100.0f)),
                                       static_cast<uint16_t>(std::lround(offset * 100.0f)),
                                       static_cast<uint16_t>(keyFrames), static_cast<uint16_t>(valueCount),
                                       static_cast<uint16_t>(valueOffset)});
    const std::size_t frameOffsets = timelines.size();
    // The room is made at once because the frames' own offsets are known only while they are
    // written. The caller gets an index and not a pointer, since the array may move when it grows.
    timelines.resize(timelines.size() + keyFrames, 0);
    return frameOffsets;
}

// Moves past a frame's duration; false (and the file refused) for one out of range.
bool Reader::advancePosition(const Value& frame, int& position) {
    // A missing duration is one frame, and 0 is allowed. The position is tested before the sum, so
    // it can reach 20000000 at most, far below the limit of an int.
    const int duration = fields.integer(frame, "duration", 1);
    if (duration < 0 || duration > 10000000 || position > 10000000) {
        fields.fail("a frame has a duration out of range");
        return false;
    }
    position += duration;
    return true;
}

// Notes where a key frame's record starts; false (and the file refused) for a non-object.
bool Reader::beginKeyFrame(const Value& frame, const AnimationData& animation, uint16_t& frameOffset) {
    if (!frame.IsObject()) {
        fields.fail("a frame is not an object");
        return false;
    }
    // Counted from the animation's own first frame number and not from the start of the array,
    // which leaves the full 16 bits to each animation.
    frameOffset = static_cast<uint16_t>(_data.frameArray.size() - animation.frameOffset);
    return true;
}

// Z-order frames: position, then the count and the (slot index, offset) pairs that move
// slots away from their set-up order; a frame without pairs restores it.
void Reader::writeZOrderTimeline(const Value& frames, const ArmatureData& armature, AnimationData& animation,
                                 TimelineData& timeline) {
    const std::size_t frameOffsets = beginTimelineRecord(timeline, frames.Size(), 0, 0);
    auto& timelines = _data.timelineArray;
    const int slotCount = static_cast<int>(armature.sortedSlots.size());
    int position = 0;
    for (SizeType i = 0; i < frames.Size() && !fields.failed(); ++i) {
        const Value& frame = frames[i];
        if (!beginKeyFrame(frame, animation, timelines[frameOffsets + i])) return;
        const Value* pairs = fields.array(frame, "zOrder");
        const SizeType count = pairs ? pairs->Size() : 0;
        // An odd number of entries would pair each later slot with the wrong number, so the frame
        // is refused.
        if (count % 2) {
            fields.fail("a z-order frame lists a slot without its offset");
            return;
        }
        _data.frameArray.push_back(static_cast<int16_t>(position));
        // The count is that of the numbers which follow, two for each pair: the list 1, 2, 4, -1
        // writes 4.
        _data.frameArray.push_back(static_cast<int16_t>(count));
        int previousSlot = -1;
        for (SizeType k = 0; k < count; k += 2) {
            const int slot = fields.integerAt(*pairs, k);
            const int offset = fields.integerAt(*pairs, k + 1);
            // Slots must come in rising order, which rules out doubles and, since previousSlot
            // starts at -1, negative numbers too. The slot's new place must lie in the list: among
            // 5 slots, slot 3 may move by 1 but not by 2.
            if (slot <= previousSlot || slot >= slotCount || slot + offset < 0 || slot + offset >= slotCount) {
                fields.fail("a z-order frame moves a slot out of the armature's slots");
                return;
            }
            previousSlot = slot;
            _data.frameArray.push_back(static_cast<int16_t>(slot));
            _data.frameArray.push_back(static_cast<int16_t>(offset));
        }
        if (!advancePosition(frame, position)) return;
    }
}

// IK frames: a tween frame each, with the weight and the bend direction (1 or 0) as floats.
void Reader::writeIKTimeline(const Value& frames, AnimationData& animation, TimelineData& timeline) {
    // The value offset counts from the animation's first float. With two floats for each key
    // frame, the values of key frame i start 2 * i further on.
    const std::size_t frameOffsets =
        beginTimelineRecord(timeline, frames.Size(), 2, _data.frameFloatArray.size() - animation.frameFloatOffset);
    auto& timelines = _data.timelineArray;
    int position = 0;
    for (SizeType i = 0; i < frames.Size() && !fields.failed(); ++i) {
        const Value& frame = frames[i];
        if (!beginKeyFrame(frame, animation, timelines[frameOffsets + i])) return;
        writeTweenFrame(frame, i + 1 == frames.Size(), position);
        _data.frameFloatArray.push_back(fields.number(frame, "weight", 1.0f));
        _data.frameFloatArray.push_back(fields.boolean(frame, "bendPositive", true) ? 1.0f : 0.0f);
        if (!advancePosition(frame, position)) return;
    }
}

// Slot display frames (position, display index) and colour frames (a tween frame each,
// with the colour record's place in the integer array among the frame integers).
void Reader::writeSlotTimeline(const Value& frames, TimelineType type, AnimationData& animation,
                               TimelineData& timeline) {
    auto& timelines = _data.timelineArray;  // (grows only in beginTimelineRecord)
    const bool colour = type == TimelineType::SlotColor;
    // A colour key frame has one integer as its value. A display key frame keeps its index in the
    // frame array instead, so its value count is 0.
    const std::size_t frameOffsets = beginTimelineRecord(
        timeline, frames.Size(), colour ? 1 : 0, _data.frameIntArray.size() - animation.frameIntOffset);
    int position = 0;
    for (SizeType i = 0; i < frames.Size() && !fields.failed(); ++i) {
        const Value& frame = frames[i];
        if (!beginKeyFrame(frame, animation, timelines[frameOffsets + i])) return;
        if (colour) {
            writeTweenFrame(frame, i + 1 == frames.Size(), position);
            ColorTransform color;
            // The value field wins over color; with neither, the frame uses a fresh
            // ColorTransform.
            if (const Value* value = fields.object(frame, "value")) readColor(*value, color);
            else if (const Value* value = fields.object(frame, "color")) readColor(*value, color);
            // The place of the colour is about to be stored in a signed 16-bit number, so a record
            // may start at 32767 at the latest.
            if (_data.intArray.size() > MaxInt16) {
                fields.fail("too many colours for one file");
                return;
            }
            // The frame stores only where its colour starts. The eight numbers there are four
            // multipliers in hundredths and four offsets, alpha first: half alpha and no other
            // change gives 50, 100, 100, 100, 0, 0, 0, 0.
            _data.frameIntArray.push_back(static_cast<int16_t>(_data.intArray.size()));
            for (float multiplier : {color.alphaMultiplier, color.redMultiplier, color.greenMultiplier, color.blueMultiplier}) {
                _data.intArray.push_back(static_cast<int16_t>(std::lround(multiplier * 100.0f)));
            }
            for (int offset : {color.alphaOffset, color.redOffset, color.greenOffset, color.blueOffset}) {
                _data.intArray.push_back(static_cast<int16_t>(std::max(-32768, std::min(32767, offset))));
            }
        } else {
            _data.frameArray.push_back(static_cast<int16_t>(position));
            // The value field wins over displayIndex, and 0 is used without either. Numbers
            // outside -1 to 32767 are brought to the nearer limit instead of refusing the file.
            const int value = fields.integer(frame, "value", fields.integer(frame, "displayIndex", 0));
            _data.frameArray.push_back(static_cast<int16_t>(std::max(-1, std::min(MaxInt16, value))));
        }
        if (!advancePosition(frame, position)) return;
    }
}

// A tween frame in the frame array: position, tween type and, for eased and curved
// tweens, the easing or the curve's samples (both in ten-thousandths).
void Reader::writeTweenFrame(const Value& frame, bool isLast, int position) {
    const int duration = fields.integer(frame, "duration", 1);
    auto& frameArray = _data.frameArray;
    frameArray.push_back(static_cast<int16_t>(position));
    const Value* curve = fields.array(frame, "curve");
    // Null and a missing field both mean no tween, whereas 0 means an even one. The presence is
    // tested by itself because a default of 0 could not tell them apart.
    const bool hasEasing = frame.IsObject() && frame.HasMember("tweenEasing") && !frame["tweenEasing"].IsNull();
    // A last frame that lasts tweens on to the first, where the timeline begins again.
    if ((isLast && duration <= 0) || (!curve && !hasEasing)) {
        // This kind has no further numbers, so the frame is just the position and the type.
        frameArray.push_back(static_cast<int16_t>(TweenType::None));
        return;
    }
    if (curve) {
        // One sample of the curve's y per frame of the tween and one more, at even steps of x
        // strictly between its end points.
        const int sampleCount = std::max(0, std::min(MaxInt16 - 1, duration)) + 1;
        // The file gives only the two inner control points, and the ends 0, 0 and 1, 1 are put
        // around them. Four numbers make the eight that sampleBezier needs; with fewer it returns
        // x itself, a straight line.
        std::vector<double> points = {0.0, 0.0};
        for (SizeType i = 0; i < curve->Size(); ++i) {
            points.push_back((*curve)[i].IsNumber() ? (*curve)[i].GetDouble() : (fields.numberAt(*curve, i), 0.0));
        }
        points.push_back(1.0);
        points.push_back(1.0);
        frameArray.push_back(static_cast<int16_t>(TweenType::Curve));
        frameArray.push_back(static_cast<int16_t>(sampleCount));
        for (int i = 0; i < sampleCount; ++i) {
            // A duration of 3 gives 4 samples, at x 0.2, 0.4, 0.6 and 0.8. The ends are left out
            // because the curve is fixed at 0 and 1 there.
            const double x = static_cast<double>(i + 1) / static_cast<double>(sampleCount + 1);
            frameArray.push_back(static_cast<int16_t>(std::lround(sampleBezier(points, x) * 10000.0)));
        }
        return;
    }
    const float easing = fields.number(frame, "tweenEasing", 0.0f);
    // An easing of 0 is an even tween and needs no amount after its type.
    if (easing == 0.0f) {
        frameArray.push_back(static_cast<int16_t>(TweenType::Line));
        return;
    }
    // Negative easing eases in, up to one eases out, above one eases both ways; the amount
    // is kept in hundredths.
    const TweenType eased = easing > 1.0f ? TweenType::QuadInOut : easing < 0.0f ? TweenType::QuadIn : TweenType::QuadOut;
    frameArray.push_back(static_cast<int16_t>(eased));
    // Easing both ways starts at 1, so that part is taken off: 1.5 is stored as 50, the same
    // amount that 0.5 and -0.5 get under their own types. Amounts above 1 are cut to 100.
    const float amount = eased == TweenType::QuadInOut ? easing - 1.0f : std::fabs(easing);
    frameArray.push_back(static_cast<int16_t>(std::lround(std::min(1.0f, amount) * 100.0f)));
}

// Returns the height of the curve at x. The search holds the wanted point between low and high
// only if the curve's x rises with t.
double Reader::sampleBezier(const std::vector<double>& points, double x) {
    // points: x0 y0 x1 y1 x2 y2 x3 y3 of a cubic curve; t with curve.x(t) = x by thirteen
    // halvings, which is as exact as the curve's samples are kept.
    auto at = [](double a, double b, double c, double d, double t) {
        const double u = 1.0 - t;
        return u * u * u * a + 3.0 * u * u * t * b + 3.0 * u * t * t * c + t * t * t * d;
    };
    if (points.size() < 8) {
        return x;
    }
    double low = 0.0, high = 1.0;
    // The last interval is 1/8192 wide and its middle is used. For the points 0 0 0 0 1 1 1 1 and
    // x 0.5, the first middle gives exactly 0.5 and becomes high; low then climbs towards it, so t
    // ends at 0.49994 and y at 0.49991, which is stored as 4999.
    for (int i = 0; i < 13; ++i) {
        const double middle = (low + high) * 0.5;
        (at(points[0], points[2], points[4], points[6], middle) < x ? low : high) = middle;
    }
    return at(points[1], points[3], points[5], points[7], (low + high) * 0.5);
}

// A deform timeline: among the frame integers the mesh record's offset, the deform value
// count, the count each key frame holds, the first value it moves and where its floats
// start; tween frames in the frame array. The timeline record's value count and value
// offset fields hold where those integers and the floats start. Each key frame keeps every
// value (zero where it moves nothing), per weight entry in the bone's space for weighted meshes.
bool Reader::writeDeformTimeline(const Value& json, const Value& frames, ArmatureData& armature,
                                 AnimationData& animation, TimelineData& timeline) {
    const std::string skinName = fields.text(json, "skin", "");
    // Without a skin name the default skin is searched. The type is tested before the cast below,
    // as another kind of display may carry the name. Skins must therefore be complete before
    // animations are read.
    const SkinData* skin = skinName.empty() ? armature.getDefaultSkin() : armature.getSkin(skinName);
    const DisplayData* display = skin ? skin->getDisplay(fields.text(json, "slot"), fields.text(json, "name")) : nullptr;
    if (!display || display->type != DisplayType::Mesh) {
        fields.fail("animation \"" + animation.name + "\" deforms a missing mesh \"" + fields.text(json, "name") + "\"");
        return false;
    }
    const VerticesData& vertices = static_cast<const MeshDisplayData*>(display)->vertices;
    if (vertices.offset + MeshLayout::VertexIndices > _data.intArray.size()) {
        fields.fail("animation \"" + animation.name + "\" deforms a mesh outside the data's arrays");
        return false;
    }
    const unsigned int vertexCount = static_cast<uint16_t>(_data.intArray[vertices.offset + MeshLayout::VertexCount]);
    // The poses are filed by the address of the vertices. That address stays the same because the
    // vertices are a member of the display itself.
    const auto poses = _entryPoses.find(&vertices);
    const bool weighted = vertices.weight && poses != _entryPoses.end();
    // Two floats for each weight entry, or for each vertex without weights: 4 vertices with 2
    // bones each have 8 entries and 16 values in a key frame, while 4 vertices without weights
    // have 8 values.
    const std::size_t deformCount = weighted ? poses->second.size() * 2 : vertexCount * 2;
    if (frames.Size() > MaxInt16 || deformCount > MaxInt16 ||
        _data.frameFloatArray.size() - animation.frameFloatOffset + deformCount * frames.Size() > 0x7fffffff) {
        fields.fail("animation \"" + animation.name + "\" has too many deform frames");
        return false;
    }
    const std::size_t floatStart = _data.frameFloatArray.size() - animation.frameFloatOffset;
    // Both starts go into 16-bit fields of the timeline record, so they are tested before anything
    // is written.
    if (floatStart > 65535 || _data.frameIntArray.size() - animation.frameIntOffset > 65535) {
        fields.fail("animation \"" + animation.name + "\" has too many deform frames");
        return false;
    }
    const std::size_t frameOffsets = beginTimelineRecord(
        timeline, frames.Size(), static_cast<unsigned int>(_data.frameIntArray.size() - animation.frameIntOffset),
        floatStart);
    // For a mesh of 4 vertices without weights, with its record at 20 and the floats starting at
    // 100, the five integers are 20, 8, 8, 0, 100.
    for (std::size_t value : {static_cast<std::size_t>(vertices.offset), deformCount, deformCount, std::size_t{0},
                              floatStart}) {
        _data.frameIntArray.push_back(static_cast<int16_t>(static_cast<uint16_t>(value)));
    }
    std::vector<float> offsets(vertexCount * 2);
    int position = 0;
    for (SizeType i = 0; i < frames.Size() && !fields.failed(); ++i) {
        const Value& frame = frames[i];
        if (!beginKeyFrame(frame, animation, _data.timelineArray[frameOffsets + i])) return false;
        writeTweenFrame(frame, i + 1 == frames.Size(), position);
        // Cleared for each key frame, because a frame lists only the run of numbers it moves. With
        // an offset of 2 and two numbers on a mesh of 4 vertices, the third and fourth values are
        // set and the other six stay 0.
        std::fill(offsets.begin(), offsets.end(), 0.0f);
        const int first = fields.integer(frame, "offset", 0);
        if (const Value* moved = fields.array(frame, "vertices")) {
            for (SizeType k = 0; k < moved->Size(); ++k) {
                const long index = static_cast<long>(first) + static_cast<long>(k);
                const float value = fields.numberAt(*moved, k) * _scale;
                // Numbers that fall before or behind the mesh's values are passed over and do not
                // refuse the file.
                if (index >= 0 && static_cast<std::size_t>(index) < offsets.size()) offsets[static_cast<std::size_t>(index)] = value;
            }
        }
        if (!weighted) {
            _data.frameFloatArray.insert(_data.frameFloatArray.end(), offsets.begin(), offsets.end());
        } else {
            writeWeightedDeform(vertices, poses->second, offsets);
        }
        if (!advancePosition(frame, position)) return false;
    }
    return !fields.failed();
}

// Each vertex's offset turned into the space of every bone that weighs it.
void Reader::writeWeightedDeform(const VerticesData& vertices, const std::vector<Matrix>& entryPoses,
                                 const std::vector<float>& offsets) {
    const auto& ints = _data.intArray;
    // Steps over the head of the weight record, which is the bone count, the float offset and one
    // number for each bone. The cursor then stands on the first vertex's count.
    std::size_t cursor = vertices.weight->offset + 2 + vertices.weight->bones.size();
    std::size_t entry = 0;
    for (std::size_t v = 0; v * 2 < offsets.size(); ++v) {
        const int count = cursor < ints.size() ? ints[cursor] : 0;
        // Moves past this vertex's bone places as well. They are not read, since entryPoses
        // already runs in the same order.
        cursor += 1 + static_cast<std::size_t>(std::max(0, count));
        for (int k = 0; k < count && entry < entryPoses.size(); ++k, ++entry) {
            const Matrix& pose = entryPoses[entry];
            // Only a, b, c and d take part, because an offset is a direction and tx and ty would
            // add the place of the bone to it. With a 0, b 1, c -1, d 0, a quarter turn, the
            // offset 2, 0 becomes 0, 2.
            _data.frameFloatArray.push_back(pose.a * offsets[v * 2] + pose.c * offsets[v * 2 + 1]);
            _data.frameFloatArray.push_back(pose.b * offsets[v * 2] + pose.d * offsets[v * 2 + 1]);
        }
    }
}

// Bone translate, rotate and scale timelines as the binary form lays them out: a record in
// the timeline array (scale and offset in hundredths, key frame count, value count, value
// offset, frame offsets), tween frames in the frame array and two floats per key frame.
void Reader::writeBoneTimeline(const Value& json, const Value& frames, TimelineType type, AnimationData& animation,
                               TimelineData& timeline) {
    auto& timelines = _data.timelineArray;
    const std::size_t frameCount = frames.Size();
    // The starts of the frames and floats are stored as 16-bit distances from the animation's own
    // start, so both are tested before the record begins.
    if (frameCount > MaxInt16 || _data.frameArray.size() - animation.frameOffset > 65535 ||
        _data.frameFloatArray.size() - animation.frameFloatOffset > 65535) {
        fields.fail("animation \"" + animation.name + "\" has too many frames");
        return;
    }
    const std::size_t frameOffsets = beginTimelineRecord(timeline, frameCount, 2,
                                                         _data.frameFloatArray.size() - animation.frameFloatOffset,
                                                         fields.number(json, "scale", 1.0f),
                                                         fields.number(json, "offset", 0.0f));
    int position = 0;
    double previousRotation = 0.0;
    double previousClockwise = 0.0;
    for (SizeType i = 0; i < frames.Size() && !fields.failed(); ++i) {
        const Value& frame = frames[i];
        if (!beginKeyFrame(frame, animation, timelines[frameOffsets + i])) return;
        writeTweenFrame(frame, i + 1 == frames.Size(), position);
        auto& values = _data.frameFloatArray;
        if (type == TimelineType::BoneTranslate) {
            values.push_back(fields.number(frame, "x", 0.0f) * _scale);
            values.push_back(fields.number(frame, "y", 0.0f) * _scale);
        } else if (type == TimelineType::BoneRotate) {
            // Each key frame turns from the one before as that one's `clockwise` says; the first
            // keeps its whole turns, which show when a fade or weight takes a share of it. Worked
            // out in double: in single precision the turn to the range about pi costs small angles
            // their digits.
            double rotation = fields.precise(frame, "rotate", 0.0) * DegreesToRadians;
            // The first key frame has none before it and keeps its angle. A second key at 350
            // degrees after one at 0, with clockwise 0, becomes -10, so the bone turns the short
            // way.
            if (i > 0) {
                rotation = turnedRotation(previousRotation, rotation, previousClockwise);
            }
            // The next key frame is measured from this turned angle, kept in double, and turns as
            // this frame's clockwise says. Both have to be noted before moving on.
            previousRotation = rotation;
            previousClockwise = fields.precise(frame, "clockwise", 0.0);
            values.push_back(static_cast<float>(rotation));
            values.push_back(static_cast<float>(normalizedRadian(fields.precise(frame, "skew", 0.0) * DegreesToRadians)));
        } else {
            // These are factors and not lengths, so the scale is not applied, and a missing one is
            // 1.
            values.push_back(fields.number(frame, "x", 1.0f));
            values.push_back(fields.number(frame, "y", 1.0f));
        }
        if (!advancePosition(frame, position)) return;
    }
}

// Reads one key frame list of a bone or slot entry and attaches the timeline to the animation.
// slotTarget says whether the name is looked up among the slots or the bones. nameKey is the field
// that holds it: deform entries pass slot, because their name field is the mesh's.
void Reader::readTimelines(const Value& json, const char* key, TimelineType type, ArmatureData& armature,
                           AnimationData& animation, bool slotTarget, const char* nameKey) {
    const Value* frames = fields.array(json, key);
    if (!frames || frames->Empty() || fields.failed()) {
        return;  // a timeline without key frames changes nothing
    }
    const std::string target = fields.text(json, nameKey);
    if (slotTarget ? !armature.getSlot(target) : !armature.getBone(target)) {
        fields.fail(std::string("animation \"") + animation.name + "\" has a timeline for a missing " +
                    (slotTarget ? "slot" : "bone") + " \"" + target + "\"");
        return;
    }
    TimelineData* timeline = BaseObject::borrowObject<TimelineData>();
    timeline->type = type;
    timeline->keyFrameCount = frames->Size();
    if (type == TimelineType::BoneTranslate || type == TimelineType::BoneRotate || type == TimelineType::BoneScale) {
        writeBoneTimeline(json, *frames, type, animation, *timeline);
    } else if (type == TimelineType::SlotDisplay || type == TimelineType::SlotColor) {
        writeSlotTimeline(*frames, type, animation, *timeline);
    } else if (type == TimelineType::SlotDeform && !writeDeformTimeline(json, *frames, armature, animation, *timeline)) {
        // The deform writer reports a failure by its result, and its timeline has no owner yet.
        // The other writers leave the failure in fields, and their timeline still goes to the
        // animation.
        timeline->returnToPool();
        return;
    }
    if (slotTarget) {
        animation.addSlotTimeline(target, timeline);
    } else {
        animation.addBoneTimeline(target, timeline);
    }
}

// Reads the length and play settings, files the animation in the armature and then fills its
// timelines. The binary form gives offsets of records that are already in the arrays; from JSON
// the records are written here, and their order in the arrays follows the order of the calls
// below.
void Reader::readAnimation(const Value& json, ArmatureData& armature) {
    if (!json.IsObject()) {
        fields.fail("an animation is not an object");
        return;
    }
    AnimationData* animation = BaseObject::borrowObject<AnimationData>();
    animation->name = fields.text(json, "name", "default");
    // The binary form leaves out a zero duration; JSON leaves out a duration of one frame.
    const int duration = fields.integer(json, "duration", _binary ? 0 : 1);
    const int playTimes = fields.integer(json, "playTimes", 1);
    animation->fadeInTime = fields.number(json, "fadeInTime", 0.0f);
    animation->scale = fields.number(json, "scale", 1.0f);
    // The same field read again in double, for uses where a float would round it.
    animation->preciseScale = fields.precise(json, "scale", 1.0);
    if (!fields.failed() && (duration < 0 || duration > 10000000 || playTimes < 0)) {
        fields.fail("animation \"" + animation->name + "\" has a duration or play count out of range");
    }
    if (!fields.failed() && !armature.addAnimation(animation)) {
        fields.fail("duplicate animation \"" + animation->name + "\"");
    }
    if (fields.failed()) {
        // An animation that the armature does not hold is returned here; one it does hold goes
        // back with the armature.
        if (armature.getAnimation(animation->name) != animation) animation->returnToPool();
        return;
    }
    // Marks where this animation's numbers begin in the shared arrays. The writers store 16-bit
    // distances from these marks, so they must be set before the first timeline is written.
    animation->frameIntOffset = static_cast<unsigned int>(_data.frameIntArray.size());
    animation->frameFloatOffset = static_cast<unsigned int>(_data.frameFloatArray.size());
    animation->frameOffset = static_cast<unsigned int>(_data.frameArray.size());
    animation->frameCount = static_cast<unsigned int>(duration);
    animation->playTimes = static_cast<unsigned int>(playTimes);
    // In seconds: 48 frames at a rate of 24 last 2. readArmature has refused a rate of 0.
    animation->duration = static_cast<float>(duration) / static_cast<float>(armature.frameRate);
    if (_binary) {
        if (const Value* offsets = fields.array(json, "offset")) {
            if (offsets->Size() < 3) {
                fields.fail("animation \"" + animation->name + "\" has a short block offset list");
                return;
            }
            // The list gives the starts of the frame integers, the frame floats and the frames, in
            // this order, and replaces the marks set above. A negative start is taken as 0.
            animation->frameIntOffset = static_cast<unsigned int>(std::max(0, fields.integerAt(*offsets, 0)));
            animation->frameFloatOffset = static_cast<unsigned int>(std::max(0, fields.integerAt(*offsets, 1)));
            animation->frameOffset = static_cast<unsigned int>(std::max(0, fields.integerAt(*offsets, 2)));
        }
        readTimelineOffsets(fields.object(json, "bone"), armature, *animation, 0);
        readTimelineOffsets(fields.object(json, "slot"), armature, *animation, 1);
        readTimelineOffsets(fields.object(json, "constraint"), armature, *animation, 2);
        if (fields.has(json, "action")) {
            // The action and z-order timelines belong to no bone or slot, so each is a single
            // offset here. Action frames vary in length with their count, and for that reason they
            // get a check of their own.
            animation->actionTimeline = timelineAt(0, fields.integer(json, "action", 0), *animation);
            if (animation->actionTimeline && !actionFramesFit(*animation->actionTimeline, *animation, armature)) {
                fields.fail("animation \"" + animation->name + "\" has an action frame listing actions it does not hold");
            }
        }
        if (fields.has(json, "zOrder")) {
            animation->zOrderTimeline = timelineAt(1, fields.integer(json, "zOrder", 0), *animation);
        }
        return;
    }
    // The action timeline gathers the animation's own action and event frames and the
    // actions of slot display frames.
    std::map<int, std::vector<int>> actions;
    // The animation's own frames are collected before those of the slots, so at the same position
    // its actions come first.
    collectActions(fields.array(json, "frame"), armature, "", actions);
    if (const Value* slots = fields.array(json, "slot")) {
        for (SizeType i = 0; i < slots->Size() && !fields.failed(); ++i) {
            if ((*slots)[i].IsObject()) {
                collectActions(fields.array((*slots)[i], "displayFrame"), armature, fields.text((*slots)[i], "name"),
                               actions);
            }
        }
    }
    // Without actions the animation keeps a null action timeline, not an empty one.
    if (!actions.empty() && !fields.failed()) {
        writeActionTimeline(actions, *animation);
    }
    if (const Value* zOrder = fields.object(json, "zOrder")) {
        const Value* frames = fields.array(*zOrder, "frame");
        if (frames && !frames->Empty()) {
            // Attached to the animation before its frames are written, so that a failure in the
            // writer does not leave it without an owner.
            animation->zOrderTimeline = BaseObject::borrowObject<TimelineData>();
            animation->zOrderTimeline->type = TimelineType::ZOrder;
            animation->zOrderTimeline->keyFrameCount = frames->Size();
            writeZOrderTimeline(*frames, armature, *animation, *animation->zOrderTimeline);
        }
    }
    if (const Value* bones = fields.array(json, "bone")) {
        for (SizeType i = 0; i < bones->Size() && !fields.failed(); ++i) {
            const Value& bone = (*bones)[i];
            readTimelines(bone, "frame", TimelineType::BoneAll, armature, *animation, false);
            readTimelines(bone, "translateFrame", TimelineType::BoneTranslate, armature, *animation, false);
            readTimelines(bone, "rotateFrame", TimelineType::BoneRotate, armature, *animation, false);
            readTimelines(bone, "scaleFrame", TimelineType::BoneScale, armature, *animation, false);
        }
    }
    if (const Value* slots = fields.array(json, "slot")) {
        for (SizeType i = 0; i < slots->Size() && !fields.failed(); ++i) {
            const Value& slot = (*slots)[i];
            readTimelines(slot, "displayFrame", TimelineType::SlotDisplay, armature, *animation, true);
            readTimelines(slot, "colorFrame", TimelineType::SlotColor, armature, *animation, true);
            // The plain frame list of a slot is read as colour frames, like colorFrame.
            readTimelines(slot, "frame", TimelineType::SlotColor, armature, *animation, true);
        }
    }
    // Two keys for the same kind of entry; when both are present, both lists are read.
    const char* deformKeys[] = {"ffd", "deform"};
    for (const char* key : deformKeys) {
        if (const Value* deforms = fields.array(json, key)) {
            for (SizeType i = 0; i < deforms->Size() && !fields.failed(); ++i) {
                readTimelines((*deforms)[i], "frame", TimelineType::SlotDeform, armature, *animation, true, "slot");
            }
        }
    }
    if (const Value* iks = fields.array(json, "ik")) {
        for (SizeType i = 0; i < iks->Size() && !fields.failed(); ++i) {
            const std::string name = fields.text((*iks)[i], "name");
            // Constraints are found by name, so the armature's own must have been read before. A
            // name that finds nothing refuses the file even if its frame list is empty.
            ConstraintData* constraint = armature.getConstraint(name);
            const Value* frames = fields.array((*iks)[i], "frame");
            if (!constraint) {
                fields.fail("animation \"" + animation->name + "\" has a timeline for a missing constraint \"" +
                            name + "\"");
            } else if (frames && !frames->Empty()) {
                TimelineData* timeline = BaseObject::borrowObject<TimelineData>();
                timeline->type = TimelineType::IKConstraint;
                timeline->keyFrameCount = frames->Size();
                animation->addConstraintTimeline(constraint, timeline);
                writeIKTimeline(*frames, *animation, *timeline);
            }
        }
    }
}

// Checks a timeline record of the binary form and wraps it in a TimelineData that the caller takes
// over; null means that a failure was noted. The five numbers of the head must fit before the key
// frame count among them can be read. A record at 10 with 3 key frames needs 10 + 5 + 3 = 18
// numbers in the block.
TimelineData* Reader::timelineAt(int type, int offset, const AnimationData& animation) {
    const std::string& animationName = animation.name;
    const auto& timelines = _data.timelineArray;
    // Scale, offset, key frame count, value count, value offset, then one frame offset per key frame.
    if (fields.failed() || offset < 0 || static_cast<std::size_t>(offset) + 5 > timelines.size() ||
        static_cast<std::size_t>(offset) + 5 + timelines[static_cast<std::size_t>(offset) + 2] > timelines.size()) {
        fields.fail("animation \"" + animationName + "\" has a timeline outside the timeline block");
        return nullptr;
    }
    // Samplers write a kind's values into buffers of that size: a file must not choose more.
    const int valueCount = TimelineSampler::valueCountOf(static_cast<TimelineType>(type));
    // A negative count from the sampler means that the kind has no fixed number of values, and the
    // file's own number is then not compared.
    if (valueCount >= 0 && timelines[static_cast<std::size_t>(offset) + 3] != valueCount) {
        fields.fail("animation \"" + animationName + "\" has a timeline of type " + std::to_string(type) + " with " +
                    std::to_string(timelines[static_cast<std::size_t>(offset) + 3]) + " values per key frame, not " +
                    std::to_string(valueCount));
        return nullptr;
    }
    TimelineData* timeline = BaseObject::borrowObject<TimelineData>();
    timeline->type = static_cast<TimelineType>(type);
    timeline->offset = static_cast<unsigned int>(offset);
    timeline->keyFrameCount = timelines[static_cast<std::size_t>(offset) + 2];
    // Every frame the timeline names, and for tweened kinds every value, must lie inside the blocks.
    const auto kind = static_cast<TimelineType>(type);
    const bool tweened = kind == TimelineType::BoneTranslate || kind == TimelineType::BoneRotate ||
                         kind == TimelineType::BoneScale || kind == TimelineType::IKConstraint ||
                         kind == TimelineType::BoneAll;
    if (!TimelineSampler::fitsArrays(_data, animation, *timeline, tweened)) {
        fields.fail("animation \"" + animationName + "\" has a timeline whose frames lie outside the blocks");
        timeline->returnToPool();
        return nullptr;
    }
    return timeline;
}

// An action key frame holds its position, its action count and that many action indices.
// The list must lie inside the frame block and name the armature's actions: a damaged count
// would otherwise run whatever follows the frame (or action 0, past the block's end) as
// thousands of actions at every frame.
bool Reader::actionFramesFit(const TimelineData& timeline, const AnimationData& animation,
                             const ArmatureData& armature) const {
    const auto& timelines = _data.timelineArray;
    const auto& frames = _data.frameArray;
    const unsigned int keyFrames = timelines[timeline.offset + 2];
    for (unsigned int k = 0; k < keyFrames; ++k) {
        // timelineAt has checked that the frame's position and count lie inside the block.
        const std::size_t frame = static_cast<std::size_t>(animation.frameOffset) + timelines[timeline.offset + 5 + k];
        const int count = frames[frame + 1];
        // The sign is tested before the cast, which would turn a negative count into a huge one. A
        // frame of 12, 2, 0, 3 has its two indices at places 2 and 3, so four numbers must lie
        // inside the block.
        if (count < 0 || frame + 2 + static_cast<std::size_t>(count) > frames.size()) return false;
        for (int i = 0; i < count; ++i) {
            const int index = frames[frame + 2 + static_cast<std::size_t>(i)];
            // Indices refer to the armature's action list, which readArmature fills before it
            // reads animations. For a frame listing actions 0 and 3, the armature needs at least
            // four.
            if (index < 0 || static_cast<std::size_t>(index) >= armature.actions.size()) return false;
        }
    }
    return true;
}

// target: 0 bones, 1 slots, 2 constraints; each lists [type, offset, type, offset, ...].
void Reader::readTimelineOffsets(const Value* json, ArmatureData& armature, AnimationData& animation, int target) {
    if (!json) {
        return;
    }
    for (auto member = json->MemberBegin(); member != json->MemberEnd() && !fields.failed(); ++member) {
        // Built with its length, so a name that contains a NUL is not cut short and matched to a
        // shorter one.
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        const bool known = target == 0 ? armature.getBone(name) != nullptr
                           : target == 1 ? armature.getSlot(name) != nullptr
                                         : armature.getConstraint(name) != nullptr;
        if (!known) {
            fields.fail("animation \"" + animation.name + "\" has a timeline for a missing target \"" + name + "\"");
            return;
        }
        // The list is made of pairs, so an odd length would leave a type without its offset.
        if (!member->value.IsArray() || member->value.Size() % 2) {
            fields.fail("animation \"" + animation.name + "\" lists timelines wrongly");
            return;
        }
        for (SizeType i = 0; i + 1 < member->value.Size() && !fields.failed(); i += 2) {
            const int type = fields.integerAt(member->value, i);
            TimelineData* timeline = timelineAt(type, fields.integerAt(member->value, i + 1), animation);
            // The failure has already been noted by timelineAt, and the timelines attached so far
            // stay with the animation.
            if (!timeline) return;
            if (target == 0) animation.addBoneTimeline(name, timeline);
            else if (target == 1) animation.addSlotTimeline(name, timeline);
            else animation.addConstraintTimeline(armature.getConstraint(name), timeline);
        }
    }
}

// A mesh of the binary form: its record must lie inside the arrays, and so must
// everything the record points to.
bool Reader::readMeshRecord(const Value& json, ArmatureData& armature, MeshDisplayData& mesh) {
    return readVerticesRecord(json, armature, mesh.vertices, true);
}

// A mesh's record holds triangles and, after its positions, its uvs; a path's only positions.
bool Reader::readVerticesRecord(const Value& json, ArmatureData& armature, VerticesData& vertices, bool isMesh) {
    const auto& ints = _data.intArray;
    const std::size_t floatCount = _data.floatArray.size();
    // A missing offset reads as -1 and is refused below, so a mesh or path of the binary form
    // cannot go without a record.
    const int offset = fields.integer(json, "offset", -1);
    auto refuse = [this]() {
        fields.fail("a mesh or path record lies outside the data's arrays");
        return false;
    };
    if (fields.failed() || offset < 0 || static_cast<std::size_t>(offset) + MeshLayout::VertexIndices > ints.size()) {
        return refuse();
    }
    const std::size_t o = static_cast<std::size_t>(offset);
    // In order: n vertices, t triangles, the first float f and the weight record w, which is
    // negative when there is none. They come from the file, so each is tested before it leads to a
    // place in the arrays.
    const int n = ints[o + MeshLayout::VertexCount];
    const int t = ints[o + MeshLayout::TriangleCount];
    const std::size_t f = static_cast<std::size_t>(unsignedOffset(ints[o + MeshLayout::FloatOffset]));
    const int w = ints[o + MeshLayout::WeightOffset];
    const std::size_t floatsPerVertex = isMesh ? 4 : 2;
    // A mesh has two floats of position and two of uv for each vertex, a path only the position.
    // With n 4 and f 100 a mesh needs 116 floats in the array; with t 2 it needs 6 more integers
    // behind the head.
    if (n <= 0 || t < 0 || (!isMesh && t != 0) || f + floatsPerVertex * static_cast<std::size_t>(n) > floatCount ||
        o + MeshLayout::VertexIndices + 3 * static_cast<std::size_t>(t) > ints.size()) {
        return refuse();
    }
    for (int i = 0; i < 3 * t; ++i) {
        const int index = ints[o + MeshLayout::VertexIndices + static_cast<std::size_t>(i)];
        if (index < 0 || index >= n) return refuse();
    }
    vertices.offset = static_cast<unsigned int>(o);
    if (w < 0) {
        return true;
    }
    const std::size_t wo = static_cast<std::size_t>(w);
    if (wo + WeightLayout::BoneIndices > ints.size()) return refuse();
    const int boneCount = ints[wo + WeightLayout::BoneCount];
    // Two cursors walk the weight data together: p over the floats from the first weight, q over
    // the integers from just behind the bone list. A vertex with 2 bones moves q by 3 and p by 6.
    std::size_t p = static_cast<std::size_t>(unsignedOffset(ints[wo + WeightLayout::FloatOffset]));
    std::size_t q = wo + WeightLayout::BoneIndices + static_cast<std::size_t>(boneCount < 0 ? 0 : boneCount);
    if (boneCount <= 0 || q > ints.size()) return refuse();
    WeightData* weight = BaseObject::borrowObject<WeightData>();
    weight->offset = static_cast<unsigned int>(wo);
    // Attached at once, so that a refusal further down leaves it with the vertices and not without
    // an owner.
    vertices.weight = weight;
    for (int i = 0; i < boneCount; ++i) {
        const int boneIndex = ints[wo + WeightLayout::BoneIndices + static_cast<std::size_t>(i)];
        // The number counts bones in file order, which _boneOrder translates to a name and so to
        // the bone.
        if (boneIndex < 0 || static_cast<std::size_t>(boneIndex) >= _boneOrder.size()) return refuse();
        weight->addBone(armature.getBone(_boneOrder[static_cast<std::size_t>(boneIndex)]));
    }
    for (int v = 0; v < n; ++v) {
        if (q >= ints.size()) return refuse();
        const int count = ints[q++];
        if (count <= 0 || q + static_cast<std::size_t>(count) > ints.size() ||
            p + 3 * static_cast<std::size_t>(count) > floatCount) {
            return refuse();
        }
        for (int k = 0; k < count; ++k) {
            const int entry = ints[q++];
            // An entry here is a place in this record's bone list, not a bone number of the file,
            // so the limit is boneCount.
            if (entry < 0 || entry >= boneCount) return refuse();
        }
        p += 3 * static_cast<std::size_t>(count);
        // Adds up the bones over all vertices, the same sum that readWeights makes for JSON.
        weight->count += static_cast<unsigned int>(count);
    }
    return true;
}

// Runs when the armature's skins are complete, because the mesh that is shared may stand behind
// the one that asks for it. The search goes by display name through all skins of this armature and
// keeps the first match; a mesh never matches itself.
void Reader::resolveSharedMeshes(ArmatureData& armature) {
    for (auto& entry : _sharedMeshes) {
        const MeshDisplayData* source = nullptr;
        for (const auto& skin : armature.skins) {
            for (const auto& slot : skin.second->displays) {
                for (const DisplayData* display : slot.second) {
                    if (!source && display && display->type == DisplayType::Mesh && display->name == entry.second &&
                        !static_cast<const MeshDisplayData*>(display)->vertices.isShared &&
                        display != entry.first) {
                        source = static_cast<const MeshDisplayData*>(display);
                    }
                }
            }
        }
        if (!source || source->vertices.data != &_data ||
            (source->vertices.offset == 0 && _data.intArray.empty())) {
            fields.fail("a mesh shares a missing mesh \"" + entry.second + "\"");
            return;
        }
        // Takes over the source's offset and weight pointer and marks the mesh as shared. That
        // mark keeps VerticesData::clear from returning a weight object that belongs to the
        // source.
        entry.first->vertices.shareFrom(source->vertices);
    }
    // The next armature uses the same list, and requests of this one must not be looked up in its
    // skins.
    _sharedMeshes.clear();
}

void Reader::resolveChildArmatures() {
    for (ArmatureDisplayData* child : _childArmatures) {
        // The path holds the armature's name, or the display's own name when the file gave no
        // path.
        child->armature = _data.getArmature(child->path);
        if (!child->armature) {
            fields.fail("an armature display names a missing armature \"" + child->path + "\"");
            return;
        }
    }
}

// Every mesh record must lie inside the arrays, so readers of the layout never look past them.
void Reader::checkVertexArrays() {
    // The last mesh may start at float 65535 and hold 32767 vertices of 4 floats each, which
    // allows 65536 + 131068 = 196604 floats in all.
    if (_data.floatArray.size() > MaxFloatOffset + 1 + 4 * MaxInt16) {
        fields.fail("too much mesh data for one file");
    }
}

}  // namespace

namespace {

// Reads one JSON document into data; on failure logs one line and returns data to its pool.
DragonBonesData* readDocument(const char* text, std::size_t length, DragonBonesData* data, float scale,
                              bool binary) {
    const char* refusal = nullptr;
    rapidjson::Document document;
    // The text and the scale are tested before the parse, so a wrong call is reported as such and
    // not as broken JSON. The scale test is written as a negation to refuse NaN as well.
    if (!text || length == 0) {
        refusal = "no data to parse";
    } else if (!(scale > 0.0f) || !std::isfinite(scale)) {
        refusal = "scale must be a positive number";
    } else if (document.Parse<rapidjson::kParseIterativeFlag>(text, length).HasParseError()) {
        kite::log("DragonBones: the data is not valid JSON (at byte %zu)", document.GetErrorOffset());
        data->returnToPool();
        return nullptr;
    }
    if (refusal) {
        kite::log("DragonBones: %s", refusal);
        data->returnToPool();
        return nullptr;
    }
    Reader reader(*data, scale, binary);
    reader.readData(document);
    // readData returns nothing; fields tells how it went. Data that was filled in part goes back
    // to the pool whole, so the caller gets either a complete result or null.
    if (reader.fields.failed()) {
        kite::log("DragonBones: data refused: %s", reader.fields.error().c_str());
        data->returnToPool();
        return nullptr;
    }
    return data;
}

}  // namespace

// Borrows the data object and leaves it to readDocument, which fills it or returns it to the pool.
// A result that is not null belongs to the caller.
DragonBonesData* JSONDataParser::parseDragonBonesData(const char* rawData, std::size_t length, float scale) {
    return readDocument(rawData, length, BaseObject::borrowObject<DragonBonesData>(), scale, false);
}

// Expects data whose arrays are already filled from the file's blocks. It is taken over in any
// case, so after a null result the caller must neither use it nor return it again.
DragonBonesData* JSONDataParser::parseBinaryHeader(const char* header, std::size_t length, DragonBonesData* data,
                                                  float scale) {
    return readDocument(header, length, data, scale, true);
}

// Fills an atlas that the caller owns. A failure is not undone: the name, the size and the regions
// read before it stay in the atlas, so after false the caller has to clear or drop it.
bool JSONDataParser::parseTextureAtlasData(const char* rawData, std::size_t length, TextureAtlasData& atlas,
                                           float scale) {
    rapidjson::Document document;
    if (!rawData || length == 0) {
        kite::log("DragonBones: no texture atlas data to parse");
        return false;
    }
    // The iterative flag makes the parser keep its own stack, so deeply nested input does not use
    // up the call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(rawData, length);
    if (document.HasParseError() || !document.IsObject()) {
        kite::log("DragonBones: the texture atlas data is not a JSON object");
        return false;
    }
    JsonFields fields;
    atlas.name = fields.text(document, "name");
    atlas.imagePath = fields.text(document, "imagePath");
    const int width = fields.integer(document, "width", 0);
    const int height = fields.integer(document, "height", 0);
    const float ownScale = fields.number(document, "scale", 1.0f);
    atlas.width = width > 0 ? static_cast<unsigned int>(width) : 0;
    atlas.height = height > 0 ? static_cast<unsigned int>(height) : 0;
    // The scale passed in wins if it is positive and not 1, then the file's own if positive, then
    // 1. Passing 0.5 for a file with 2 gives 0.5; passing 1 gives 2.
    atlas.scale = scale > 0.0f && scale != 1.0f ? scale : (ownScale > 0.0f ? ownScale : 1.0f);
    const Value* textures = fields.array(document, "SubTexture");
    for (SizeType i = 0; textures && i < textures->Size() && !fields.failed(); ++i) {
        const Value& json = (*textures)[i];
        const std::string name = fields.text(json, "name");
        if (!json.IsObject() || name.empty()) {
            fields.fail("a region has no name");
            break;
        }
        // addTexture would replace the earlier region and free it, so a second region of the same
        // name is refused before one is created.
        if (atlas.getTexture(name)) {
            fields.fail("duplicate region \"" + name + "\"");
            break;
        }
        TextureData* texture = atlas.createTexture();
        // The name must be set before addTexture, which files the region under it.
        texture->name = name;
        texture->rotated = fields.boolean(json, "rotated", false);
        texture->region.x = fields.number(json, "x", 0.0f);
        texture->region.y = fields.number(json, "y", 0.0f);
        texture->region.width = fields.number(json, "width", 0.0f);
        texture->region.height = fields.number(json, "height", 0.0f);
        const float frameWidth = fields.number(json, "frameWidth", -1.0f);
        const float frameHeight = fields.number(json, "frameHeight", -1.0f);
        // The default of -1 marks a missing size. Unless both sides are positive the region gets
        // no frame and counts as untrimmed.
        if (frameWidth > 0.0f && frameHeight > 0.0f) {
            Rectangle* frame = TextureData::createRectangle();
            frame->x = fields.number(json, "frameX", 0.0f);
            frame->y = fields.number(json, "frameY", 0.0f);
            frame->width = frameWidth;
            frame->height = frameHeight;
            // The region owns the frame from here on and deletes it when it is cleared.
            texture->setFrame(frame);
        }
        // Hands the region over to the atlas, which also sets itself as its parent.
        atlas.addTexture(texture);
    }
    if (fields.failed()) {
        kite::log("DragonBones: texture atlas refused: %s", fields.error().c_str());
        return false;
    }
    return true;
}

}  // namespace dragonBones
