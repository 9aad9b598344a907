/*
 * Turns a 3.8 skeleton JSON text into a SkeletonData. SkeletonJson checks that it has a text and a
 * loader, then hands both to a JsonSkeletonReader made for that one document. The reader parses
 * the text and goes through the sections in a fixed order, because later ones look up by name what
 * earlier ones made: slots need bones, constraints need bones and slots, skins need all of these,
 * and animations refer to all of them. The first error ends the reading, stays in the shared error
 * string and gives a null result.
 */
#include "spine/runtime/SkeletonJson.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "spine/runtime/Animation.h"
#include "spine/runtime/AtlasAttachmentLoader.h"
#include "spine/runtime/AttachmentTimeline.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/ColorTimeline.h"
#include "spine/runtime/DeformTimeline.h"
#include "spine/runtime/DrawOrderTimeline.h"
#include "spine/runtime/Event.h"
#include "spine/runtime/EventData.h"
#include "spine/runtime/EventTimeline.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/IkConstraintTimeline.h"
#include "spine/runtime/LinkedMeshes.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/NameIndex.h"
#include "spine/runtime/PathAttachment.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/PathConstraintMixTimeline.h"
#include "spine/runtime/PathConstraintPositionTimeline.h"
#include "spine/runtime/PathConstraintSpacingTimeline.h"
#include "spine/runtime/PointAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/RotateTimeline.h"
#include "spine/runtime/ScaleTimeline.h"
#include "spine/runtime/ShearTimeline.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/SpineExtension.h"
#include "spine/runtime/TransformConstraintData.h"
#include "spine/runtime/TransformConstraintTimeline.h"
#include "spine/runtime/TranslateTimeline.h"
#include "spine/runtime/TwoColorTimeline.h"

namespace spine {

namespace {

using Json = rapidjson::Value;

// The reading of one document. Every method returns false once an error is recorded;
// everything made so far is already owned by the skeleton data or deleted.
class JsonSkeletonReader {
public:
    // The loader and the error string are held by reference, so both must outlive the reader. The
    // data pointer stays null until the text has parsed.
    JsonSkeletonReader(AttachmentLoader& loader, float scale, String& error)
        : _loader(loader), _scale(scale), _error(error), _data(nullptr) {}

    SkeletonData* read(const char* json, size_t length);

private:
    bool fail(const char* what, const char* name = nullptr);
    bool fail(const char* what, const String& name) { return fail(what, name.buffer()); }

    // Field access: a missing (or null) field gives the default; a field of another type fails.
    bool number(const Json& map, const char* key, float fallback, float& out);
    // The type of `out` picks the overload, so a plain 0 or 1 as fallback works with either.
    bool number(const Json& map, const char* key, double fallback, double& out);
    bool integer(const Json& map, const char* key, int fallback, int& out);
    bool boolean(const Json& map, const char* key, bool fallback, bool& out);
    bool string(const Json& map, const char* key, String& out);
    // `present` tells a missing colour from a given one, which a slot's dark colour needs.
    bool color(const Json& map, const char* key, bool withAlpha, Color& out, bool* present = nullptr);
    // Gives null both for a missing field and for one of the wrong type; `ok` tells the two apart.
    const Json* member(const Json& map, const char* key, bool (Json::*isType)() const, const char* typeName, bool& ok);
    bool floats(const Json& array, const char* key, float scale, Vector<float>& out);
    bool shorts(const Json& array, const char* key, size_t limit, Vector<unsigned short>& out);

    bool readSkeleton(const Json& root);
    bool readBones(const Json& root);
    bool readSlots(const Json& root);
    bool readConstraintBase(const Json& map, ConstraintData& data, const char* kind);
    bool readConstraintBones(const Json& map, Vector<BoneData*>& bones, const char* kind);
    bool readIk(const Json& root);
    bool readTransforms(const Json& root);
    bool readPaths(const Json& root);
    bool readSkins(const Json& root);
    bool readSkinAttachments(const Json& attachments, Skin& skin);
    bool readAttachment(const Json& map, Skin& skin, size_t slotIndex, const String& name, Attachment*& out);
    bool readVertices(const Json& map, VertexAttachment& attachment, size_t verticesLength);
    bool resolveLinkedMeshes();
    bool readEvents(const Json& root);
    bool readAnimations(const Json& root);
    bool readAnimation(const Json& map, const String& name);
    bool readSlotTimelines(const Json& slots, Vector<Timeline*>& timelines, float& duration);
    bool readBoneTimelines(const Json& bones, Vector<Timeline*>& timelines, float& duration);
    bool readIkTimelines(const Json& ik, Vector<Timeline*>& timelines, float& duration);
    bool readTransformTimelines(const Json& transforms, Vector<Timeline*>& timelines, float& duration);
    bool readPathTimelines(const Json& paths, Vector<Timeline*>& timelines, float& duration);
    bool readDeformTimelines(const Json& deform, Vector<Timeline*>& timelines, float& duration);
    bool readDrawOrderTimeline(const Json& keys, Vector<Timeline*>& timelines, float& duration);
    bool readEventTimeline(const Json& keys, Vector<Timeline*>& timelines, float& duration);
    bool readCurve(const Json& key, CurveTimeline& timeline, size_t frameIndex);
    bool keys(const Json& value, const char* what);
    bool time(const Json& key, float& out) { return number(key, "time", 0, out); }

    // Null for an unknown name. During readBones it finds just the bones read so far.
    BoneData* findBone(const String& name) {
        int index = findBoneIndex(name);
        return index < 0 ? nullptr : _data->getBones()[index];
    }
    int findBoneIndex(const String& name) {
        // The index works with positions; the lambda lets it read the name at a position from the
        // data itself.
        return _bones.find(name, [this](int i) -> const String& { return _data->getBones()[i]->getName(); });
    }
    SlotData* findSlot(const String& name) {
        int index = findSlotIndex(name);
        return index < 0 ? nullptr : _data->getSlots()[index];
    }
    int findSlotIndex(const String& name) {
        return _slots.find(name, [this](int i) -> const String& { return _data->getSlots()[i]->getName(); });
    }

    AttachmentLoader& _loader;
    // Multiplies lengths and positions. Angles, scale factors, mixes and weights stay as written.
    float _scale;
    // Belongs to the caller, which empties it before a read.
    String& _error;
    SkeletonData* _data;
    // Meshes whose geometry comes from another mesh, resolved once every skin is read.
    LinkedMeshes _linkedMeshes;
    // Filled in step with the bone list: each entry is added right after its bone, under the
    // bone's position.
    NameIndex _bones;
    NameIndex _slots;
};

// Keeps the first error, since that message is the one nearest the cause and outer methods may
// fail again on the way back. Always gives false, so a caller can end with `return fail(...)` or
// write `condition || fail(...)`. For example fail("Skin slot not found", "arm") records "Skin
// slot not found: arm".
bool JsonSkeletonReader::fail(const char* what, const char* name) {
    if (!_error.isEmpty()) return false;
    _error = what;
    if (name) {
        _error.append(": ");
        _error.append(name);
    }
    return false;
}

// One lookup for every field type: the caller passes the RapidJSON test, such as &Json::IsArray,
// and the words for the message. A missing or null field gives null with `ok` true, which is why
// the section readers end with `return ok` when they get null. A wrong type gives null with `ok`
// false and, for a number x, the error "Expected a number for: x".
const Json* JsonSkeletonReader::member(const Json& map, const char* key, bool (Json::*isType)() const,
                                       const char* typeName, bool& ok) {
    // Overwrites what the caller had in `ok`, so a caller that already failed must not call this
    // with the same flag.
    ok = true;
    Json::ConstMemberIterator it = map.FindMember(key);
    if (it == map.MemberEnd() || it->value.IsNull()) return nullptr;
    if (!(it->value.*isType)()) {
        String what("Expected ");
        what.append(typeName);
        what.append(" for");
        ok = fail(what.buffer(), key);
        return nullptr;
    }
    return &it->value;
}

// Goes through the double version, which does the type and range checks. `out` is set even when
// that fails, so the result must be tested before the value is used.
bool JsonSkeletonReader::number(const Json& map, const char* key, float fallback, float& out) {
    double value;
    bool ok = number(map, key, (double)fallback, value);
    out = (float)value;
    return ok;
}

// A number as written, for the few values used in double before they are stored as floats.
bool JsonSkeletonReader::number(const Json& map, const char* key, double fallback, double& out) {
    bool ok;
    const Json* value = member(map, key, &Json::IsNumber, "a number", ok);
    out = value ? value->GetDouble() : fallback;
    // Tested as a float because the values end up as floats: 1e39 is a fine double but becomes
    // infinity as a float.
    if (ok && value && !std::isfinite((float)out)) return fail("Number out of range for", key);
    return ok;
}

// Takes any JSON number and cuts off the fraction, so 2.0 and 2.7 both give 2. A missing field
// gives the fallback.
bool JsonSkeletonReader::integer(const Json& map, const char* key, int fallback, int& out) {
    bool ok;
    const Json* value = member(map, key, &Json::IsNumber, "a number", ok);
    if (!ok) return false;
    if (!value) {
        out = fallback;
        return true;
    }
    double d = value->GetDouble();
    // The range comes before the cast, since converting a double outside int's range is undefined.
    // 2147483648 fails here.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return fail("Integer out of range for", key);
    out = (int)d;
    return true;
}

bool JsonSkeletonReader::boolean(const Json& map, const char* key, bool fallback, bool& out) {
    bool ok;
    const Json* value = member(map, key, &Json::IsBool, "a boolean", ok);
    out = value ? value->GetBool() : fallback;
    return ok;
}

// A missing field leaves `out` as it was, so what the caller puts there beforehand is the default.
// Names start as null strings and are then tested with isNull(); an attachment's name starts as
// its entry name.
bool JsonSkeletonReader::string(const Json& map, const char* key, String& out) {
    bool ok;
    const Json* value = member(map, key, &Json::IsString, "a string", ok);
    if (value) out = String(value->GetString(), (size_t)value->GetStringLength());
    return ok;
}

// Takes both cases of letters; -1 marks a character that is no hex digit.
static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads eight hex digits as red, green, blue, alpha, or six without alpha. A missing field
// succeeds and leaves `out` alone, so it keeps the default set before. "ff8000ff" gives 1, about
// 0.502, 0 and 1.
bool JsonSkeletonReader::color(const Json& map, const char* key, bool withAlpha, Color& out, bool* present) {
    String text;
    if (!string(map, key, text)) return false;
    if (present) *present = !text.isNull();
    if (text.isNull()) return true;
    size_t digits = withAlpha ? 8 : 6;
    if (text.length() != digits) return fail("Bad colour for", key);
    // Alpha starts at 1 and stays so when just three pairs are read.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < digits / 2; ++i) {
        int hi = hexDigit(text.buffer()[i * 2]), lo = hexDigit(text.buffer()[i * 2 + 1]);
        if (hi < 0 || lo < 0) return fail("Bad colour for", key);
        // Two digits make 0 to 255: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        channels[i] = (hi * 16 + lo) / 255.0f;
    }
    out.set(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// Replaces the contents of `out` with the array's numbers times `scale`. Callers pass 1 when the
// list holds anything that is no length, such as UVs or bone weights.
bool JsonSkeletonReader::floats(const Json& array, const char* key, float scale, Vector<float>& out) {
    out.clear();
    // Room for the whole array is taken first, so a lack of memory becomes a read error before any
    // number is stored.
    if (!out.ensureCapacity(array.Size())) return fail("Out of memory reading", key);
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        if (!array[i].IsNumber()) return fail("Expected numbers in", key);
        float v = (float)array[i].GetDouble();
        if (!std::isfinite(v)) return fail("Number out of range in", key);
        out.add(v * scale);
    }
    return true;
}

// `limit` is exclusive: with 4 vertices the indexes 0 to 3 pass and 4 fails. IsUint also refuses
// negative numbers and fractions.
bool JsonSkeletonReader::shorts(const Json& array, const char* key, size_t limit, Vector<unsigned short>& out) {
    out.clear();
    if (!out.ensureCapacity(array.Size())) return fail("Out of memory reading", key);
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        if (!array[i].IsUint() || array[i].GetUint() >= limit) return fail("Index out of range in", key);
        out.add((unsigned short)array[i].GetUint());
    }
    return true;
}

// Checks the shape of a whole key list before a timeline is made from it. The key loops look up
// fields straight away, and RapidJSON asserts when the value searched is not an object. An empty
// list passes, so callers test the count themselves.
bool JsonSkeletonReader::keys(const Json& value, const char* what) {
    if (!value.IsArray()) return fail("Expected an array of keys for", what);
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
        if (!value[i].IsObject()) return fail("Expected an object for a key of", what);
    }
    return true;
}

// Parses the text and runs the section readers. The caller owns the result; null means that the
// error string holds the reason.
SkeletonData* JsonSkeletonReader::read(const char* json, size_t length) {
    rapidjson::Document document;
    // The iterative parser keeps its nesting on the heap: the recursive one takes a stack
    // frame for each '[' or '{', and a file of a few hundred thousand of them overflows the
    // stack before the parser can report anything. The reader below only goes as deep as
    // the format's own sections, and the document's pool frees its values without recursion.
    document.Parse<rapidjson::kParseIterativeFlag>(json, length);
    if (document.HasParseError()) {
        char text[160];
        std::snprintf(text, sizeof(text), "Invalid JSON at offset %zu: %s", document.GetErrorOffset(),
                      rapidjson::GetParseError_En(document.GetParseError()));
        fail(text);
        return nullptr;
    }
    // Needed before the first field lookup, which RapidJSON allows on objects only.
    if (!document.IsObject()) {
        fail("Expected an object at the top of the skeleton file");
        return nullptr;
    }
    _data = new (__FILE__, __LINE__) SkeletonData();
    // The format's fps when a file gives none.
    _data->setFps(30);
    // The chain stops at the first section that fails. Linked meshes wait until all skins are
    // read, because a parent may stand in a later skin, and they come before the animations, whose
    // deform keys are sized by an attachment's vertices.
    bool ok = readSkeleton(document) && readBones(document) && readSlots(document) && readIk(document) &&
              readTransforms(document) && readPaths(document) && readSkins(document) && resolveLinkedMeshes() &&
              readEvents(document) && readAnimations(document);
    if (!ok) {
        // Makes sure a null result always comes with a message.
        if (_error.isEmpty()) fail("Skeleton data could not be read");
        // Takes along everything read so far, since items are put into the data's lists as soon as
        // they are made.
        delete _data;
        return nullptr;
    }
    return _data;
}

// The section is optional: without it the header values keep their defaults, among them the fps of
// 30 set by read.
bool JsonSkeletonReader::readSkeleton(const Json& root) {
    bool ok;
    const Json* skeleton = member(root, "skeleton", &Json::IsObject, "an object", ok);
    if (!skeleton) return ok;
    String hash, version, images, audio;
    float x, y, width, height, fps;
    if (!string(*skeleton, "hash", hash) || !string(*skeleton, "spine", version) || !string(*skeleton, "images", images) ||
        !string(*skeleton, "audio", audio) || !number(*skeleton, "x", 0, x) || !number(*skeleton, "y", 0, y) ||
        !number(*skeleton, "width", 0, width) || !number(*skeleton, "height", 0, height) ||
        !number(*skeleton, "fps", 30, fps))
        return false;
    // The dot in the prefix matters: "3.8" and "3.8.99" pass, while "3.80" and "4.0" fail. A file
    // without a version is accepted.
    if (!version.isNull() && !(version == "3.8" || version.startsWith("3.8.")))
        return fail("Unsupported skeleton version (3.8.x is read)", version);
    _data->setHash(hash);
    _data->setVersion(version);
    _data->setImagesPath(images);
    _data->setAudioPath(audio);
    _data->setX(x);
    _data->setY(y);
    _data->setWidth(width);
    _data->setHeight(height);
    _data->setFps(fps);
    return true;
}

// A parent has to stand before its children in the file, as findBone sees only the bones already
// added. The finished list therefore holds each parent at a lower index than its children.
bool JsonSkeletonReader::readBones(const Json& root) {
    bool ok;
    const Json* bones = member(root, "bones", &Json::IsArray, "an array", ok);
    if (!bones) return ok;
    // The position in this list is cast to TransformMode below, so the order must match that enum.
    static const char* modes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                  "noScaleOrReflection"};
    for (rapidjson::SizeType i = 0; i < bones->Size(); ++i) {
        const Json& map = (*bones)[i];
        if (!map.IsObject()) return fail("Expected an object for a bone");
        String name, parentName, mode;
        if (!string(map, "name", name) || !string(map, "parent", parentName) || !string(map, "transform", mode))
            return false;
        if (name.isNull()) return fail("Bone without a name");
        BoneData* parent = nullptr;
        if (!parentName.isNull()) {
            parent = findBone(parentName);
            if (!parent) return fail("Parent bone not found", parentName);
        }
        // The index is the list's size before the bone is added, which makes it the bone's
        // position.
        BoneData* bone = new (__FILE__, __LINE__) BoneData((int)_data->getBones().size(), name, parent);
        // Added before the other fields are read, so a failure below leaves the bone with an
        // owner.
        _data->getBones().add(bone);
        _bones.add(bone->getName(), bone->getIndex());
        float length, x, y, rotation, scaleX, scaleY, shearX, shearY;
        bool skin;
        // Scale factors default to 1 and offsets and angles to 0, which together change nothing.
        // The colour is read straight into the bone and keeps the bone's own default when missing.
        if (!number(map, "length", 0, length) || !number(map, "x", 0, x) || !number(map, "y", 0, y) ||
            !number(map, "rotation", 0, rotation) || !number(map, "scaleX", 1, scaleX) ||
            !number(map, "scaleY", 1, scaleY) || !number(map, "shearX", 0, shearX) ||
            !number(map, "shearY", 0, shearY) || !boolean(map, "skin", false, skin) ||
            !color(map, "color", true, bone->getColor()))
            return false;
        bone->setLength(length * _scale);
        bone->setX(x * _scale);
        bone->setY(y * _scale);
        bone->setRotation(rotation);
        bone->setScaleX(scaleX);
        bone->setScaleY(scaleY);
        bone->setShearX(shearX);
        bone->setShearY(shearY);
        bone->setSkinRequired(skin);
        // Without a mode the bone keeps the one it was made with.
        if (!mode.isNull()) {
            int found = -1;
            for (int m = 0; m < 5; ++m) {
                if (mode == modes[m]) found = m;
            }
            if (found < 0) return fail("Unknown transform mode", mode);
            bone->setTransformMode((TransformMode)found);
        }
    }
    return true;
}

// The order of this list is the base that draw order keys count from: a slot's index is its
// original place there.
bool JsonSkeletonReader::readSlots(const Json& root) {
    bool ok;
    const Json* slots = member(root, "slots", &Json::IsArray, "an array", ok);
    if (!slots) return ok;
    // Cast to BlendMode by position, so the order must match that enum.
    static const char* blends[] = {"normal", "additive", "multiply", "screen"};
    for (rapidjson::SizeType i = 0; i < slots->Size(); ++i) {
        const Json& map = (*slots)[i];
        if (!map.IsObject()) return fail("Expected an object for a slot");
        String name, boneName, attachment, blend;
        if (!string(map, "name", name) || !string(map, "bone", boneName) || !string(map, "attachment", attachment) ||
            !string(map, "blend", blend))
            return false;
        if (name.isNull()) return fail("Slot without a name");
        // A slot without a known bone is an error, as SlotData takes its bone by reference.
        BoneData* bone = findBone(boneName);
        if (!bone) return fail("Slot bone not found", boneName);
        SlotData* slot = new (__FILE__, __LINE__) SlotData((int)_data->getSlots().size(), name, *bone);
        _data->getSlots().add(slot);
        _slots.add(slot->getName(), slot->getIndex());
        bool hasDark = false;
        if (!color(map, "color", true, slot->getColor()) || !color(map, "dark", false, slot->getDarkColor(), &hasDark))
            return false;
        if (hasDark) slot->getDarkColor().a = 1;
        slot->setHasDarkColor(hasDark);
        // Stored as a name only, and null when the slot starts without an attachment; skins are
        // read later, so it cannot be looked up here.
        slot->setAttachmentName(attachment);
        if (!blend.isNull()) {
            int found = -1;
            for (int b = 0; b < 4; ++b) {
                if (blend == blends[b]) found = b;
            }
            if (found < 0) return fail("Unknown blend mode", blend);
            slot->setBlendMode((BlendMode)found);
        }
    }
    return true;
}

// Reads the fields that the three kinds of constraint share.
bool JsonSkeletonReader::readConstraintBase(const Json& map, ConstraintData& data, const char* kind) {
    int order;
    bool skin;
    if (!integer(map, "order", 0, order) || !boolean(map, "skin", false, skin)) return false;
    // Refused because the order is stored unsigned: -1 would turn into a huge number.
    if (order < 0) return fail("Negative order of constraint", data.getName());
    data.setOrder((size_t)order);
    data.setSkinRequired(skin);
    return true;
}

// Turns a list of bone names into pointers, for constraints and for skins. A missing list succeeds
// and adds nothing, so a caller that needs bones has to check the count, as readIk does.
bool JsonSkeletonReader::readConstraintBones(const Json& map, Vector<BoneData*>& bones, const char* kind) {
    bool ok;
    const Json* names = member(map, "bones", &Json::IsArray, "an array", ok);
    if (!names) return ok;
    for (rapidjson::SizeType i = 0; i < names->Size(); ++i) {
        if (!(*names)[i].IsString()) return fail("Expected bone names for constraint bones of", kind);
        BoneData* bone = findBone(String((*names)[i].GetString()));
        if (!bone) return fail("Constraint bone not found", (*names)[i].GetString());
        bones.add(bone);
    }
    return true;
}

bool JsonSkeletonReader::readIk(const Json& root) {
    bool ok;
    const Json* list = member(root, "ik", &Json::IsArray, "an array", ok);
    if (!list) return ok;
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
        const Json& map = (*list)[i];
        if (!map.IsObject()) return fail("Expected an object for an IK constraint");
        String name, target;
        if (!string(map, "name", name) || !string(map, "target", target)) return false;
        if (name.isNull()) return fail("IK constraint without a name");
        IkConstraintData* data = new (__FILE__, __LINE__) IkConstraintData(name);
        // The data owns the constraint from here on, so the returns below need no cleanup.
        _data->getIkConstraints().add(data);
        if (!readConstraintBase(map, *data, "ik") || !readConstraintBones(map, data->getBones(), "ik")) return false;
        // Checked after the bones are read, because a missing list is no error to
        // readConstraintBones.
        if (data->getBones().size() == 0 || data->getBones().size() > 2)
            return fail("IK constraint needs one or two bones", name);
        data->setTarget(findBone(target));
        if (!data->getTarget()) return fail("IK target bone not found", target);
        float mix, softness;
        bool bendPositive, compress, stretch, uniform;
        if (!number(map, "mix", 1, mix) || !number(map, "softness", 0, softness) ||
            !boolean(map, "bendPositive", true, bendPositive) || !boolean(map, "compress", false, compress) ||
            !boolean(map, "stretch", false, stretch) || !boolean(map, "uniform", false, uniform))
            return false;
        data->setMix(mix);
        // Softness is a distance, so it follows the scale; the mix is a share and does not.
        data->setSoftness(softness * _scale);
        // The flag becomes a sign: 1 for positive, -1 otherwise. The IK timelines store it the
        // same way.
        data->setBendDirection(bendPositive ? 1 : -1);
        data->setCompress(compress);
        data->setStretch(stretch);
        data->setUniform(uniform);
    }
    return true;
}

bool JsonSkeletonReader::readTransforms(const Json& root) {
    bool ok;
    const Json* list = member(root, "transform", &Json::IsArray, "an array", ok);
    if (!list) return ok;
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
        const Json& map = (*list)[i];
        if (!map.IsObject()) return fail("Expected an object for a transform constraint");
        String name, target;
        if (!string(map, "name", name) || !string(map, "target", target)) return false;
        if (name.isNull()) return fail("Transform constraint without a name");
        TransformConstraintData* data = new (__FILE__, __LINE__) TransformConstraintData(name);
        _data->getTransformConstraints().add(data);
        if (!readConstraintBase(map, *data, "transform") || !readConstraintBones(map, data->getBones(), "transform"))
            return false;
        data->setTarget(findBone(target));
        if (!data->getTarget()) return fail("Transform constraint target bone not found", target);
        bool local, relative;
        float rotation, x, y, scaleX, scaleY, shearY, rotateMix, translateMix, scaleMix, shearMix;
        // The scale fields are offsets here and default to 0, unlike a bone's scale of 1. The
        // mixes default to 1, which is the full effect.
        if (!boolean(map, "local", false, local) || !boolean(map, "relative", false, relative) ||
            !number(map, "rotation", 0, rotation) || !number(map, "x", 0, x) || !number(map, "y", 0, y) ||
            !number(map, "scaleX", 0, scaleX) || !number(map, "scaleY", 0, scaleY) ||
            !number(map, "shearY", 0, shearY) || !number(map, "rotateMix", 1, rotateMix) ||
            !number(map, "translateMix", 1, translateMix) || !number(map, "scaleMix", 1, scaleMix) ||
            !number(map, "shearMix", 1, shearMix))
            return false;
        data->setLocal(local);
        data->setRelative(relative);
        data->setOffsetRotation(rotation);
        // Just the two position offsets are lengths and take the scale.
        data->setOffsetX(x * _scale);
        data->setOffsetY(y * _scale);
        data->setOffsetScaleX(scaleX);
        data->setOffsetScaleY(scaleY);
        data->setOffsetShearY(shearY);
        data->setRotateMix(rotateMix);
        data->setTranslateMix(translateMix);
        data->setScaleMix(scaleMix);
        data->setShearMix(shearMix);
    }
    return true;
}

// The position of a name in a fixed list, or -1. The callers cast it to an enum, so the lists must
// be in enum order.
static int findName(const String& value, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        if (value == names[i]) return i;
    }
    return -1;
}

// Reads the path constraints. Their target is a slot and not a bone as for the other kinds, so
// this must run after readSlots.
bool JsonSkeletonReader::readPaths(const Json& root) {
    bool ok;
    const Json* list = member(root, "path", &Json::IsArray, "an array", ok);
    if (!list) return ok;
    static const char* positionModes[] = {"fixed", "percent"};
    static const char* spacingModes[] = {"length", "fixed", "percent"};
    static const char* rotateModes[] = {"tangent", "chain", "chainScale"};
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
        const Json& map = (*list)[i];
        if (!map.IsObject()) return fail("Expected an object for a path constraint");
        String name, target, positionMode, spacingMode, rotateMode;
        if (!string(map, "name", name) || !string(map, "target", target) ||
            !string(map, "positionMode", positionMode) || !string(map, "spacingMode", spacingMode) ||
            !string(map, "rotateMode", rotateMode))
            return false;
        if (name.isNull()) return fail("Path constraint without a name");
        PathConstraintData* data = new (__FILE__, __LINE__) PathConstraintData(name);
        _data->getPathConstraints().add(data);
        if (!readConstraintBase(map, *data, "path") || !readConstraintBones(map, data->getBones(), "path")) return false;
        data->setTarget(findSlot(target));
        if (!data->getTarget()) return fail("Path target slot not found", target);
        // A missing mode picks the format's default by position: "percent" (1) for the position,
        // "length" (0) for the spacing and "tangent" (0) for the rotation. A name that is given
        // but unknown gives -1 and fails below.
        int position = positionMode.isNull() ? 1 : findName(positionMode, positionModes, 2);
        int spacing = spacingMode.isNull() ? 0 : findName(spacingMode, spacingModes, 3);
        int rotate = rotateMode.isNull() ? 0 : findName(rotateMode, rotateModes, 3);
        if (position < 0) return fail("Unknown position mode", positionMode);
        if (spacing < 0) return fail("Unknown spacing mode", spacingMode);
        if (rotate < 0) return fail("Unknown rotate mode", rotateMode);
        data->setPositionMode((PositionMode)position);
        data->setSpacingMode((SpacingMode)spacing);
        data->setRotateMode((RotateMode)rotate);
        float rotation, positionValue, spacingValue, rotateMix, translateMix;
        if (!number(map, "rotation", 0, rotation) || !number(map, "position", 0, positionValue) ||
            !number(map, "spacing", 0, spacingValue) || !number(map, "rotateMix", 1, rotateMix) ||
            !number(map, "translateMix", 1, translateMix))
            return false;
        data->setOffsetRotation(rotation);
        // A fixed position is a distance along the path and takes the scale, while a percentage
        // does not: at scale 0.5 a fixed 100 becomes 50 and a percent value of 0.25 stays.
        // readPathTimelines follows the same rule, and the two must agree or animated values would
        // not match the set-up.
        data->setPosition(position == PositionMode_Fixed ? positionValue * _scale : positionValue);
        // Both "length" and "fixed" spacing are distances; only "percent" is left unscaled.
        data->setSpacing(spacing == SpacingMode_Length || spacing == SpacingMode_Fixed ? spacingValue * _scale
                                                                                         : spacingValue);
        data->setRotateMix(rotateMix);
        data->setTranslateMix(translateMix);
    }
    return true;
}

// Reads each skin with the bones and constraints it brings along and then its attachments. The
// constraints must be read by now, since a skin refers to them by name.
bool JsonSkeletonReader::readSkins(const Json& root) {
    bool ok;
    const Json* skins = member(root, "skins", &Json::IsArray, "an array", ok);
    if (!skins) return ok;
    for (rapidjson::SizeType i = 0; i < skins->Size(); ++i) {
        const Json& map = (*skins)[i];
        if (!map.IsObject()) return fail("Expected an object for a skin");
        String name;
        if (!string(map, "name", name)) return false;
        if (name.isNull()) return fail("Skin without a name");
        Skin* skin = new (__FILE__, __LINE__) Skin(name);
        _data->getSkins().add(skin);
        // Remembered for linked meshes that name no skin.
        if (name == "default") _data->setDefaultSkin(skin);
        if (!readConstraintBones(map, skin->getBones(), "skin")) return false;
        static const char* kinds[] = {"ik", "transform", "path"};
        // Each kind is looked up in its own list, so constraints of different kinds may share a
        // name.
        for (int k = 0; k < 3; ++k) {
            const Json* names = member(map, kinds[k], &Json::IsArray, "an array", ok);
            if (!ok) return false;
            // A missing list gives null with `ok` true, and the test on `names` then skips the
            // loop.
            for (rapidjson::SizeType n = 0; names && n < names->Size(); ++n) {
                if (!(*names)[n].IsString()) return fail("Expected constraint names in skin", name);
                String constraintName((*names)[n].GetString());
                ConstraintData* constraint = nullptr;
                if (k == 0) constraint = _data->findIkConstraint(constraintName);
                if (k == 1) constraint = _data->findTransformConstraint(constraintName);
                if (k == 2) constraint = _data->findPathConstraint(constraintName);
                if (!constraint) return fail("Skin constraint not found", constraintName);
                skin->getConstraints().add(constraint);
            }
        }
        const Json* attachments = member(map, "attachments", &Json::IsObject, "an object", ok);
        if (!ok || (attachments && !readSkinAttachments(*attachments, *skin))) return false;
    }
    return true;
}

// Two levels of objects: slot name, then entry name, then the attachment's own fields.
bool JsonSkeletonReader::readSkinAttachments(const Json& attachments, Skin& skin) {
    for (Json::ConstMemberIterator slot = attachments.MemberBegin(); slot != attachments.MemberEnd(); ++slot) {
        String slotName(slot->name.GetString());
        int slotIndex = findSlotIndex(slotName);
        if (slotIndex < 0) return fail("Skin slot not found", slotName);
        if (!slot->value.IsObject()) return fail("Expected an object for the attachments of slot", slotName);
        for (Json::ConstMemberIterator entry = slot->value.MemberBegin(); entry != slot->value.MemberEnd(); ++entry) {
            String name(entry->name.GetString());
            if (!entry->value.IsObject()) return fail("Expected an object for attachment", name);
            Attachment* attachment = nullptr;
            // On failure readAttachment has already deleted what it made, so `attachment` must not
            // be touched then.
            if (!readAttachment(entry->value, skin, (size_t)slotIndex, name, attachment)) return false;
            // Stored under the entry name, even when the attachment has another name of its own,
            // because deform keys and linked meshes look it up by this key.
            skin.setAttachment((size_t)slotIndex, name, attachment);
        }
    }
    return true;
}

// Makes one attachment through the loader and fills it. Until this returns true the attachment
// belongs to this method, which deletes it on each failing path after its creation; afterwards the
// caller puts it into the skin. The loader's configureAttachment comes last, when the fields are
// set. For linked meshes that step waits for resolveLinkedMeshes.
bool JsonSkeletonReader::readAttachment(const Json& map, Skin& skin, size_t slotIndex, const String& entryName,
                                        Attachment*& out) {
    // The name starts as the entry name, and the path falls back to the name. An entry "head" with
    // the name "head-red" and no path therefore looks for the region "head-red".
    String name = entryName, type, path;
    if (!string(map, "name", name) || !string(map, "type", type) || !string(map, "path", path)) return false;
    if (path.isNull()) path = name;
    // An attachment without a type is a region.
    if (type.isNull() || type == "region") {
        RegionAttachment* region = _loader.newRegionAttachment(skin, name, path);
        if (!region) return fail("Region not found in atlas", path);
        out = region;
        float x, y, scaleX, scaleY, rotation, width, height;
        if (!number(map, "x", 0, x) || !number(map, "y", 0, y) || !number(map, "scaleX", 1, scaleX) ||
            !number(map, "scaleY", 1, scaleY) || !number(map, "rotation", 0, rotation) ||
            !number(map, "width", 32, width) || !number(map, "height", 32, height) ||
            !color(map, "color", true, region->getColor())) {
            delete region;
            return false;
        }
        region->setPath(path);
        region->setX(x * _scale);
        region->setY(y * _scale);
        region->setScaleX(scaleX);
        region->setScaleY(scaleY);
        region->setRotation(rotation);
        region->setWidth(width * _scale);
        region->setHeight(height * _scale);
        // Must follow the setters above, as the offsets are worked out from the position, scale,
        // rotation and size.
        region->updateOffset();
        _loader.configureAttachment(region);
        return true;
    }
    // Both mesh types share this branch; what decides between them further down is whether a
    // parent is given.
    if (type == "mesh" || type == "linkedmesh") {
        MeshAttachment* mesh = _loader.newMeshAttachment(skin, name, path);
        if (!mesh) return fail("Region not found in atlas", path);
        out = mesh;
        float width, height;
        String parent, parentSkin;
        bool inheritDeform;
        bool ok = color(map, "color", true, mesh->getColor()) && number(map, "width", 0, width) &&
                  number(map, "height", 0, height) && string(map, "parent", parent) && string(map, "skin", parentSkin) &&
                  boolean(map, "deform", true, inheritDeform);
        if (ok && type == "linkedmesh" && parent.isNull()) ok = fail("Linked mesh without a parent", name);
        if (!ok) {
            delete mesh;
            return false;
        }
        mesh->setPath(path);
        mesh->setWidth(width * _scale);
        mesh->setHeight(height * _scale);
        // Geometry from a parent cannot be taken yet, as the parent's skin may not have been read.
        // The mesh is noted for resolveLinkedMeshes and goes into the skin as it is; the fields
        // for UVs, vertices and triangles are not looked at.
        if (!parent.isNull()) {
            if (_linkedMeshes.add(mesh, parentSkin, slotIndex, parent, inheritDeform)) return true;
            delete mesh;
            return fail("Out of memory reading linked mesh", name);
        }
        bool hasArray;
        const Json* uvs = member(map, "uvs", &Json::IsArray, "an array", hasArray);
        int hull;
        // Each step relies on the ones before it: `uvs || fail(...)` turns a missing list into an
        // error before *uvs is used. There are two UVs for each vertex, so their count is also the
        // number of vertex coordinates: 4 vertices have 8.
        ok = hasArray && (uvs || fail("Mesh without uvs", name)) && floats(*uvs, "uvs", 1, mesh->getRegionUVs()) &&
             (uvs->Size() % 2 == 0 || fail("Odd uv count of mesh", name)) && readVertices(map, *mesh, uvs->Size());
        // Skipped after a failure, because member sets `ok` to true again and would hide it.
        const Json* triangles = ok ? member(map, "triangles", &Json::IsArray, "an array", ok) : nullptr;
        if (ok && !triangles) ok = fail("Mesh without triangles", name);
        // Half the UV count is the number of vertices, so each triangle index has to be below it.
        ok = ok && shorts(*triangles, "triangles", uvs->Size() / 2, mesh->getTriangles()) &&
             (triangles->Size() % 3 == 0 || fail("Triangle index count of mesh is not a multiple of 3", name)) &&
             integer(map, "hull", 0, hull) &&
             // The hull's length is kept doubled in an int: a hull past the vertices would overflow it.
             ((hull >= 0 && (size_t)hull <= uvs->Size() / 2) || fail("Hull of mesh outside its vertices", name));
        // Edges are optional. Their entries may reach the number of coordinates, not of vertices:
        // up to 7 for 4 vertices.
        const Json* edges = ok ? member(map, "edges", &Json::IsArray, "an array", ok) : nullptr;
        if (ok && edges) ok = shorts(*edges, "edges", uvs->Size(), mesh->getEdges());
        if (!ok) {
            delete mesh;
            return false;
        }
        // From vertices to coordinates: a hull of 4 vertices is stored as 8.
        mesh->setHullLength(hull * 2);
        // Works from the region UVs, so it has to come after they are read.
        mesh->updateUVs();
        _loader.configureAttachment(mesh);
        return true;
    }
    // These three kinds are all a vertex list with a colour, so they share the reading of both.
    // What belongs to one kind follows after it.
    if (type == "boundingbox" || type == "path" || type == "clipping") {
        VertexAttachment* vertices = nullptr;
        // Each of the three classes is asked for its own colour, so a pointer to it is taken while
        // the exact type is known. A null attachment gives a null pointer, which the test below
        // catches before its use.
        Color* attachmentColor = nullptr;
        if (type == "boundingbox") {
            BoundingBoxAttachment* box = _loader.newBoundingBoxAttachment(skin, name);
            vertices = box;
            attachmentColor = box ? &box->getColor() : nullptr;
        } else if (type == "path") {
            PathAttachment* pathAttachment = _loader.newPathAttachment(skin, name);
            vertices = pathAttachment;
            attachmentColor = pathAttachment ? &pathAttachment->getColor() : nullptr;
        } else {
            ClippingAttachment* clip = _loader.newClippingAttachment(skin, name);
            vertices = clip;
            attachmentColor = clip ? &clip->getColor() : nullptr;
        }
        if (!vertices) return fail("Attachment refused by the loader", name);
        out = vertices;
        int vertexCount;
        // The count is tested for a negative value before it is converted to size_t. It counts
        // vertices and readVertices wants coordinates, hence the doubling.
        bool ok = integer(map, "vertexCount", 0, vertexCount) && (vertexCount >= 0 || fail("Negative vertex count", name)) &&
                  readVertices(map, *vertices, (size_t)vertexCount * 2) && color(map, "color", true, *attachmentColor);
        if (ok && type == "path") {
            PathAttachment* pathAttachment = static_cast<PathAttachment*>(vertices);
            bool closed, constantSpeed;
            bool hasLengths;
            const Json* lengths = member(map, "lengths", &Json::IsArray, "an array", hasLengths);
            ok = hasLengths && boolean(map, "closed", false, closed) && boolean(map, "constantSpeed", true, constantSpeed);
            // Lengths are distances along the path and take the scale like the vertices.
            if (ok && lengths) ok = floats(*lengths, "lengths", _scale, pathAttachment->getLengths());
            // One length for every three vertices: a path of 12 vertices needs 4. A missing list
            // counts as no lengths, so it fails for a path of three vertices or more.
            if (ok && pathAttachment->getLengths().size() != (size_t)vertexCount / 3)
                ok = fail("Path lengths do not fit its vertex count", name);
            if (ok) {
                pathAttachment->setClosed(closed);
                pathAttachment->setConstantSpeed(constantSpeed);
            }
        }
        if (ok && type == "clipping") {
            String end;
            ok = string(map, "end", end);
            // Without an end the attachment keeps the end slot it was made with; a name that is
            // given has to exist.
            if (ok && !end.isNull()) {
                SlotData* endSlot = findSlot(end);
                if (!endSlot) ok = fail("Clipping end slot not found", end);
                static_cast<ClippingAttachment*>(vertices)->setEndSlot(endSlot);
            }
        }
        if (!ok) {
            delete vertices;
            return false;
        }
        _loader.configureAttachment(vertices);
        return true;
    }
    if (type == "point") {
        PointAttachment* point = _loader.newPointAttachment(skin, name);
        if (!point) return fail("Attachment refused by the loader", name);
        out = point;
        float x, y, rotation;
        if (!number(map, "x", 0, x) || !number(map, "y", 0, y) || !number(map, "rotation", 0, rotation) ||
            !color(map, "color", true, point->getColor())) {
            delete point;
            return false;
        }
        point->setX(x * _scale);
        point->setY(y * _scale);
        point->setRotation(rotation);
        _loader.configureAttachment(point);
        return true;
    }
    // A type from outside the format is an error and not skipped, so an attachment never goes
    // missing without a message.
    return fail("Unknown attachment type", type);
}

// Vertices are either verticesLength coordinates relative to the slot's bone, or per vertex
// a bone count followed by (bone index, x, y, weight) for each of those bones.
bool JsonSkeletonReader::readVertices(const Json& map, VertexAttachment& attachment, size_t verticesLength) {
    bool ok;
    // The two forms are told apart by the number of values. For 4 vertices the plain form has 8
    // numbers, while the weighted form with one bone for each vertex has 20.
    const Json* vertices = member(map, "vertices", &Json::IsArray, "an array", ok);
    if (!ok) return false;
    // No list is fine only when no vertices are expected.
    if (!vertices) return verticesLength == 0 || fail("Attachment without vertices", attachment.getName());
    // Two floats for each vertex in either form, however many bones move it.
    attachment.setWorldVerticesLength(verticesLength);
    Vector<float> values;
    // Read unscaled because the weighted form mixes counts, bone indexes and weights with the
    // coordinates. The scale is applied below to the coordinates alone.
    if (!floats(*vertices, "vertices", 1, values)) return false;
    if (values.size() == verticesLength) {
        if (_scale != 1) {
            for (size_t i = 0; i < values.size(); ++i) values[i] *= _scale;
        }
        attachment.getVertices().clearAndAddAll(values);
        return true;
    }
    size_t boneCount = _data->getBones().size();
    Vector<size_t>& bones = attachment.getBones();
    Vector<float>& weights = attachment.getVertices();
    size_t vertexGroups = 0;
    // Each pass takes one vertex: its bone count and then four values for each bone, with `i`
    // moved on inside the loop.
    for (size_t i = 0; i < values.size();) {
        float countValue = values[i++];
        // The range first: converting a float beyond size_t's range is undefined.
        if (!(countValue >= 0 && countValue <= (float)boneCount) || countValue != (float)(size_t)countValue)
            return fail("Bad bone count in the vertices of", attachment.getName());
        // Exact, as the test above lets through whole numbers only.
        size_t count = (size_t)countValue;
        // Compared with what is left, so the inner loop cannot run past the end: a count of 2
        // needs 8 more values.
        if (count * 4 > values.size() - i) return fail("Vertex data ends early in", attachment.getName());
        // The two lists run in step. A vertex on bones 3 and 5 adds 2, 3, 5 to the bones and two
        // groups of x, y, weight to the weights.
        bones.add(count);
        for (size_t end = i + count * 4; i < end; i += 4) {
            float boneValue = values[i];
            if (!(boneValue >= 0 && boneValue < (float)boneCount) || boneValue != (float)(size_t)boneValue)
                return fail("Bone index out of range in the vertices of", attachment.getName());
            bones.add((size_t)boneValue);
            // The coordinates are relative to the bone and take the scale; the weight is a share
            // and does not.
            weights.add(values[i + 1] * _scale);
            weights.add(values[i + 2] * _scale);
            weights.add(values[i + 3]);
        }
        vertexGroups++;
    }
    // The groups found must be as many as the vertices announced, or the world vertices would not
    // fit the length set above.
    if (vertexGroups * 2 != verticesLength) return fail("Vertex count does not fit in", attachment.getName());
    return true;
}

// Gives each noted mesh the geometry of its parent, which is looked up by slot and entry name in
// the skin given for it, or in the default skin. The meshes themselves already belong to their
// skins, so a failure here has nothing to delete.
bool JsonSkeletonReader::resolveLinkedMeshes() {
    for (size_t i = 0; i < _linkedMeshes.size(); ++i) {
        LinkedMeshes::Entry& linked = _linkedMeshes[i];
        Skin* skin = linked.skin.isNull() ? _data->getDefaultSkin() : _data->findSkin(linked.skin);
        if (!skin) return fail("Skin of linked mesh not found", linked.skin.isNull() ? String("default") : linked.skin);
        // The cast gives null for a missing attachment and for one that is no mesh, so both are
        // reported alike.
        MeshAttachment* parent = dynamic_cast<MeshAttachment*>(skin->getAttachment(linked.slotIndex, linked.parent));
        if (!parent) return fail("Parent mesh not found", linked.parent);
        // With inheritDeform the mesh follows deform keys made for its parent; otherwise it
        // answers only to its own.
        linked.mesh->setDeformAttachment(linked.inheritDeform ? parent : linked.mesh);
        linked.mesh->setParentMesh(parent);
        // Must follow setParentMesh, as the region UVs it works from come from the parent.
        linked.mesh->updateUVs();
        _loader.configureAttachment(linked.mesh);
    }
    _linkedMeshes.clear();
    return true;
}

// Reads the declared events with their default values. Event keys in animations fall back on these
// for the number and text fields they leave out.
bool JsonSkeletonReader::readEvents(const Json& root) {
    bool ok;
    const Json* events = member(root, "events", &Json::IsObject, "an object", ok);
    if (!events) return ok;
    for (Json::ConstMemberIterator it = events->MemberBegin(); it != events->MemberEnd(); ++it) {
        String name(it->name.GetString());
        if (!it->value.IsObject()) return fail("Expected an object for event", name);
        EventData* data = new (__FILE__, __LINE__) EventData(name);
        _data->getEvents().add(data);
        int intValue;
        float floatValue, volume, balance;
        String text(""), audio;
        if (!integer(it->value, "int", 0, intValue) || !number(it->value, "float", 0, floatValue) ||
            !string(it->value, "string", text) || !string(it->value, "audio", audio) ||
            !number(it->value, "volume", 1, volume) || !number(it->value, "balance", 0, balance))
            return false;
        data->setIntValue(intValue);
        data->setFloatValue(floatValue);
        data->setStringValue(text);
        data->setAudioPath(audio);
        // Volume and balance are checked in any case but kept only for an event that has audio.
        if (!audio.isNull()) {
            data->setVolume(volume);
            data->setBalance(balance);
        }
    }
    return true;
}

bool JsonSkeletonReader::readAnimations(const Json& root) {
    bool ok;
    const Json* animations = member(root, "animations", &Json::IsObject, "an object", ok);
    if (!animations) return ok;
    for (Json::ConstMemberIterator it = animations->MemberBegin(); it != animations->MemberEnd(); ++it) {
        String name(it->name.GetString());
        if (!it->value.IsObject()) return fail("Expected an object for animation", name);
        if (!readAnimation(it->value, name)) return false;
    }
    return true;
}

// Sections are read in one fixed order whatever order the file lists them in, so the
// timeline order (and what wins when two key the same property) does not depend on it.
bool JsonSkeletonReader::readAnimation(const Json& map, const String& name) {
    // Two spellings of the draw order section are accepted.
    static const char* sections[] = {"slots", "bones", "ik", "transform", "path", "deform", "drawOrder", "draworder",
                                     "events"};
    // Names are checked before any timeline is made, so an unknown section is reported instead of
    // being passed over by the lookups below.
    for (Json::ConstMemberIterator it = map.MemberBegin(); it != map.MemberEnd(); ++it) {
        bool known = false;
        for (const char* section : sections) known = known || std::strcmp(it->name.GetString(), section) == 0;
        if (!known) return fail("Unknown animation section", it->name.GetString());
    }
    // The timelines belong to this method until the animation is made; the section readers only
    // add to the list.
    Vector<Timeline*> timelines;
    // Grows to the latest last key of all the timelines.
    float duration = 0;
    bool ok = true;
    for (const char* section : sections) {
        Json::ConstMemberIterator it = map.FindMember(section);
        // A failure skips the remaining sections instead of returning, so the cleanup after the
        // loop is reached.
        if (!ok || it == map.MemberEnd()) continue;
        const Json& value = it->value;
        // Events and draw order are plain lists of keys, which their readers check through keys();
        // the other sections are objects with names as fields.
        bool keyList = std::strcmp(section, "events") == 0 || std::strncmp(section, "draw", 4) == 0;
        if (!keyList && !value.IsObject()) {
            ok = fail("Expected an object for", section);
            continue;
        }
        bool isObject = !keyList;
        if (std::strcmp(section, "slots") == 0) {
            ok = isObject && readSlotTimelines(value, timelines, duration);
        } else if (std::strcmp(section, "bones") == 0) {
            ok = isObject && readBoneTimelines(value, timelines, duration);
        } else if (std::strcmp(section, "ik") == 0) {
            ok = isObject && readIkTimelines(value, timelines, duration);
        } else if (std::strcmp(section, "transform") == 0) {
            ok = isObject && readTransformTimelines(value, timelines, duration);
        } else if (std::strcmp(section, "path") == 0) {
            ok = isObject && readPathTimelines(value, timelines, duration);
        } else if (std::strcmp(section, "deform") == 0) {
            ok = isObject && readDeformTimelines(value, timelines, duration);
        } else if (std::strcmp(section, "events") == 0) {
            ok = readEventTimeline(value, timelines, duration);
        } else {
            ok = readDrawOrderTimeline(value, timelines, duration);
        }
    }
    if (!ok) {
        // No one else owns these yet, so a failed animation has to delete them, half-filled ones
        // included.
        for (size_t i = 0; i < timelines.size(); ++i) delete timelines[i];
        return false;
    }
    // The animation takes over the timelines.
    _data->getAnimations().add(new (__FILE__, __LINE__) Animation(name, timelines, duration));
    return true;
}

// Sets how the values run from this key to the next. Without a curve the timeline keeps its
// default for that frame, which is linear; "stepped" holds the value, and a number starts a Bezier
// curve.
bool JsonSkeletonReader::readCurve(const Json& key, CurveTimeline& timeline, size_t frameIndex) {
    Json::ConstMemberIterator it = key.FindMember("curve");
    if (it == key.MemberEnd() || it->value.IsNull()) return true;
    const Json& curve = it->value;
    if (curve.IsString()) {
        if (std::strcmp(curve.GetString(), "stepped") != 0) return fail("Unknown curve", curve.GetString());
        timeline.setStepped(frameIndex);
        return true;
    }
    if (!curve.IsNumber()) return fail("Expected a number or \"stepped\" for", "curve");
    // The control points as written: the sampled curve is worked out from them in double and
    // only its points are stored as floats.
    double cx1 = curve.GetDouble(), cy1, cx2, cy2;
    // This field may be a string or a number, so it is not read through number() and needs its own
    // range check.
    if (!std::isfinite((float)cx1)) return fail("Number out of range for", "curve");
    // The first control point is in "curve" and "c2", the second in "c3" and "c4". A key with just
    // "curve": 0.25 therefore gets the points (0.25, 0) and (1, 1).
    if (!number(key, "c2", 0.0, cy1) || !number(key, "c3", 1.0, cx2) || !number(key, "c4", 1.0, cy2)) return false;
    timeline.setCurve(frameIndex, cx1, cy1, cx2, cy2);
    return true;
}

static float maxOf(float a, float b) { return a > b ? a : b; }

// Goes from slot name to timeline kind to key list. A timeline is put into the list before its
// keys are read, so readAnimation can delete it when a key fails. The other timeline readers do
// the same.
bool JsonSkeletonReader::readSlotTimelines(const Json& slots, Vector<Timeline*>& timelines, float& duration) {
    for (Json::ConstMemberIterator slot = slots.MemberBegin(); slot != slots.MemberEnd(); ++slot) {
        String slotName(slot->name.GetString());
        int slotIndex = findSlotIndex(slotName);
        if (slotIndex < 0) return fail("Animated slot not found", slotName);
        if (!slot->value.IsObject()) return fail("Expected an object for the timelines of slot", slotName);
        for (Json::ConstMemberIterator it = slot->value.MemberBegin(); it != slot->value.MemberEnd(); ++it) {
            const char* kind = it->name.GetString();
            const Json& list = it->value;
            if (!keys(list, kind)) return false;
            int count = (int)list.Size();
            // An empty list makes no timeline: the duration below reads the last key, which would
            // lie before the start of the frames.
            if (count == 0) continue;
            if (std::strcmp(kind, "attachment") == 0) {
                AttachmentTimeline* timeline = new (__FILE__, __LINE__) AttachmentTimeline(count);
                timelines.add(timeline);
                timeline->setSlotIndex(slotIndex);
                for (int i = 0; i < count; ++i) {
                    float t;
                    // Stays null for a key without a name, which means no attachment from that
                    // time on.
                    String name;
                    if (!time(list[i], t) || !string(list[i], "name", name)) return false;
                    timeline->setFrame(i, t, name);
                }
                // This timeline keeps its times alone in the frames, so the last key's time is at
                // count - 1. The last key is taken as the latest, so keys have to be in rising
                // time order.
                duration = maxOf(duration, timeline->getFrames()[count - 1]);
            } else if (std::strcmp(kind, "color") == 0) {
                ColorTimeline* timeline = new (__FILE__, __LINE__) ColorTimeline(count);
                timelines.add(timeline);
                timeline->setSlotIndex(slotIndex);
                for (int i = 0; i < count; ++i) {
                    float t;
                    // White and opaque for a key without a colour.
                    Color c(1, 1, 1, 1);
                    if (!time(list[i], t) || !color(list[i], "color", true, c)) return false;
                    timeline->setFrame(i, t, c.r, c.g, c.b, c.a);
                    // The last key has no next one to run to, so a curve on it is not read.
                    if (i < count - 1 && !readCurve(list[i], *timeline, i)) return false;
                }
                // The time comes first in each group of ENTRIES floats, so with three keys the
                // last time is at 2 * ENTRIES.
                duration = maxOf(duration, timeline->getFrames()[(count - 1) * ColorTimeline::ENTRIES]);
            } else if (std::strcmp(kind, "twoColor") == 0) {
                TwoColorTimeline* timeline = new (__FILE__, __LINE__) TwoColorTimeline(count);
                timelines.add(timeline);
                timeline->setSlotIndex(slotIndex);
                for (int i = 0; i < count; ++i) {
                    float t;
                    Color light(1, 1, 1, 1), dark(1, 1, 1, 1);
                    // The dark colour has six digits and no alpha, so just its three channels go
                    // into the frame.
                    if (!time(list[i], t) || !color(list[i], "light", true, light) || !color(list[i], "dark", false, dark))
                        return false;
                    timeline->setFrame(i, t, light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b);
                    if (i < count - 1 && !readCurve(list[i], *timeline, i)) return false;
                }
                duration = maxOf(duration, timeline->getFrames()[(count - 1) * TwoColorTimeline::ENTRIES]);
            } else {
                return fail("Unknown timeline type for a slot", kind);
            }
        }
    }
    return true;
}

// Goes from bone name to timeline kind to key list. Rotation has one value for each key and is
// read on its own; the other kinds share the loop for x and y.
bool JsonSkeletonReader::readBoneTimelines(const Json& bones, Vector<Timeline*>& timelines, float& duration) {
    for (Json::ConstMemberIterator bone = bones.MemberBegin(); bone != bones.MemberEnd(); ++bone) {
        String boneName(bone->name.GetString());
        int boneIndex = findBoneIndex(boneName);
        if (boneIndex < 0) return fail("Animated bone not found", boneName);
        if (!bone->value.IsObject()) return fail("Expected an object for the timelines of bone", boneName);
        for (Json::ConstMemberIterator it = bone->value.MemberBegin(); it != bone->value.MemberEnd(); ++it) {
            const char* kind = it->name.GetString();
            const Json& list = it->value;
            if (!keys(list, kind)) return false;
            int count = (int)list.Size();
            if (count == 0) continue;
            if (std::strcmp(kind, "rotate") == 0) {
                RotateTimeline* timeline = new (__FILE__, __LINE__) RotateTimeline(count);
                timelines.add(timeline);
                timeline->setBoneIndex(boneIndex);
                for (int i = 0; i < count; ++i) {
                    float t, angle;
                    if (!time(list[i], t) || !number(list[i], "angle", 0, angle)) return false;
                    timeline->setFrame(i, t, angle);
                    if (i < count - 1 && !readCurve(list[i], *timeline, i)) return false;
                }
                duration = maxOf(duration, timeline->getFrames()[(count - 1) * RotateTimeline::ENTRIES]);
                continue;
            }
            // The scale and shear timelines are also TranslateTimelines, so one pointer and one
            // loop fill all three.
            TranslateTimeline* timeline;
            // What differs between the three kinds: the value of a missing x or y, and the factor.
            // Only translation is a length and takes the reader's scale.
            float fallback = 0, scale = 1;
            if (std::strcmp(kind, "translate") == 0) {
                timeline = new (__FILE__, __LINE__) TranslateTimeline(count);
                scale = _scale;
            } else if (std::strcmp(kind, "scale") == 0) {
                timeline = new (__FILE__, __LINE__) ScaleTimeline(count);
                // A missing scale means unchanged: a key with only x = 2 keeps y at 1.
                fallback = 1;
            } else if (std::strcmp(kind, "shear") == 0) {
                timeline = new (__FILE__, __LINE__) ShearTimeline(count);
            } else {
                return fail("Unknown timeline type for a bone", kind);
            }
            // Added after the kind is settled; the failing branch above returns before anything
            // was made.
            timelines.add(timeline);
            timeline->setBoneIndex(boneIndex);
            for (int i = 0; i < count; ++i) {
                float t, x, y;
                if (!time(list[i], t) || !number(list[i], "x", fallback, x) || !number(list[i], "y", fallback, y))
                    return false;
                timeline->setFrame(i, t, x * scale, y * scale);
                if (i < count - 1 && !readCurve(list[i], *timeline, i)) return false;
            }
            duration = maxOf(duration, timeline->getFrames()[(count - 1) * TranslateTimeline::ENTRIES]);
        }
    }
    return true;
}

// Reads one timeline for each IK constraint, with the same defaults and the same treatment of
// softness and bend direction as readIk.
bool JsonSkeletonReader::readIkTimelines(const Json& ik, Vector<Timeline*>& timelines, float& duration) {
    for (Json::ConstMemberIterator it = ik.MemberBegin(); it != ik.MemberEnd(); ++it) {
        String name(it->name.GetString());
        IkConstraintData* constraint = _data->findIkConstraint(name);
        if (!constraint) return fail("Animated IK constraint not found", name);
        const Json& list = it->value;
        if (!keys(list, "ik")) return false;
        int count = (int)list.Size();
        if (count == 0) continue;
        IkConstraintTimeline* timeline = new (__FILE__, __LINE__) IkConstraintTimeline(count);
        timelines.add(timeline);
        // Timelines keep the constraint's position in the data's list, not the pointer.
        timeline->setIkConstraintIndex(_data->getIkConstraints().indexOf(constraint));
        for (int i = 0; i < count; ++i) {
            float t, mix, softness;
            bool bendPositive, compress, stretch;
            if (!time(list[i], t) || !number(list[i], "mix", 1, mix) || !number(list[i], "softness", 0, softness) ||
                !boolean(list[i], "bendPositive", true, bendPositive) || !boolean(list[i], "compress", false, compress) ||
                !boolean(list[i], "stretch", false, stretch))
                return false;
            timeline->setFrame(i, t, mix, softness * _scale, bendPositive ? 1 : -1, compress, stretch);
            if (i < count - 1 && !readCurve(list[i], *timeline, i)) return false;
        }
        duration = maxOf(duration, timeline->getFrames()[(count - 1) * IkConstraintTimeline::ENTRIES]);
    }
    return true;
}

// Keys hold only the four mixes, each 1 when missing. Mixes are shares, so nothing is scaled.
bool JsonSkeletonReader::readTransformTimelines(const Json& transforms, Vector<Timeline*>& timelines, float& duration) {
    for (Json::ConstMemberIterator it = transforms.MemberBegin(); it != transforms.MemberEnd(); ++it) {
        String name(it->name.GetString());
        TransformConstraintData* constraint = _data->findTransformConstraint(name);
        if (!constraint) return fail("Animated transform constraint not found", name);
        const Json& list = it->value;
        if (!keys(list, "transform")) return false;
        int count = (int)list.Size();
        if (count == 0) continue;
        TransformConstraintTimeline* timeline = new (__FILE__, __LINE__) TransformConstraintTimeline(count);
        timelines.add(timeline);
        timeline->setTransformConstraintIndex(_data->getTransformConstraints().indexOf(constraint));
        for (int i = 0; i < count; ++i) {
            float t, rotate, translate, scale, shear;
            if (!time(list[i], t) || !number(list[i], "rotateMix", 1, rotate) ||
                !number(list[i], "translateMix", 1, translate) || !number(list[i], "scaleMix", 1, scale) ||
                !number(list[i], "shearMix", 1, shear))
                return false;
            timeline->setFrame((size_t)i, t, rotate, translate, scale, shear);
            if (i < count - 1 && !readCurve(list[i], *timeline, i)) return false;
        }
        duration = maxOf(duration, timeline->getFrames()[(count - 1) * TransformConstraintTimeline::ENTRIES]);
    }
    return true;
}

bool JsonSkeletonReader::readPathTimelines(const Json& paths, Vector<Timeline*>& timelines, float& duration) {
    for (Json::ConstMemberIterator it = paths.MemberBegin(); it != paths.MemberEnd(); ++it) {
        String name(it->name.GetString());
        // The index serves twice: the timelines store it, and it leads to the constraint whose
        // modes decide the scaling.
        int index = _data->findPathConstraintIndex(name);
        if (index < 0) return fail("Animated path constraint not found", name);
        PathConstraintData* data = _data->getPathConstraints()[index];
        if (!it->value.IsObject()) return fail("Expected an object for the timelines of path constraint", name);
        for (Json::ConstMemberIterator kindIt = it->value.MemberBegin(); kindIt != it->value.MemberEnd(); ++kindIt) {
            const char* kind = kindIt->name.GetString();
            const Json& list = kindIt->value;
            if (!keys(list, kind)) return false;
            int count = (int)list.Size();
            if (count == 0) continue;
            bool position = std::strcmp(kind, "position") == 0, spacing = std::strcmp(kind, "spacing") == 0;
            if (position || spacing) {
                // The spacing timeline is also a position timeline, so one loop fills either.
                PathConstraintPositionTimeline* timeline =
                    spacing ? new (__FILE__, __LINE__) PathConstraintSpacingTimeline(count)
                            : new (__FILE__, __LINE__) PathConstraintPositionTimeline(count);
                timelines.add(timeline);
                timeline->setPathConstraintIndex(index);
                float scale = 1;
                // The same rule as in readPaths: the value takes the scale only when the
                // constraint's mode makes it a distance.
                if (spacing && (data->getSpacingMode() == SpacingMode_Length || data->getSpacingMode() == SpacingMode_Fixed))
                    scale = _scale;
                if (position && data->getPositionMode() == PositionMode_Fixed) scale = _scale;
                for (int i = 0; i < count; ++i) {
                    float t, value;
                    // The value's field has the same name as the timeline, "position" or
                    // "spacing", so `kind` serves as its key.
                    if (!time(list[i], t) || !number(list[i], kind, 0, value)) return false;
                    timeline->setFrame(i, t, value * scale);
                    if (i < count - 1 && !readCurve(list[i], *timeline, i)) return false;
                }
                duration = maxOf(duration, timeline->getFrames()[(count - 1) * PathConstraintPositionTimeline::ENTRIES]);
            } else if (std::strcmp(kind, "mix") == 0) {
                PathConstraintMixTimeline* timeline = new (__FILE__, __LINE__) PathConstraintMixTimeline(count);
                timelines.add(timeline);
                timeline->setPathConstraintIndex(index);
                for (int i = 0; i < count; ++i) {
                    float t, rotate, translate;
                    if (!time(list[i], t) || !number(list[i], "rotateMix", 1, rotate) ||
                        !number(list[i], "translateMix", 1, translate))
                        return false;
                    timeline->setFrame(i, t, rotate, translate);
                    if (i < count - 1 && !readCurve(list[i], *timeline, i)) return false;
                }
                duration = maxOf(duration, timeline->getFrames()[(count - 1) * PathConstraintMixTimeline::ENTRIES]);
            } else {
                return fail("Unknown timeline type for a path constraint", kind);
            }
        }
    }
    return true;
}

// Goes from skin to slot to attachment to key list. The attachment is needed to size the keys, so
// skins and linked meshes must be finished by now.
bool JsonSkeletonReader::readDeformTimelines(const Json& deform, Vector<Timeline*>& timelines, float& duration) {
    for (Json::ConstMemberIterator skinIt = deform.MemberBegin(); skinIt != deform.MemberEnd(); ++skinIt) {
        String skinName(skinIt->name.GetString());
        Skin* skin = _data->findSkin(skinName);
        if (!skin) return fail("Deformed skin not found", skinName);
        if (!skinIt->value.IsObject()) return fail("Expected an object for the deforms of skin", skinName);
        for (Json::ConstMemberIterator slotIt = skinIt->value.MemberBegin(); slotIt != skinIt->value.MemberEnd(); ++slotIt) {
            String slotName(slotIt->name.GetString());
            int slotIndex = findSlotIndex(slotName);
            if (slotIndex < 0) return fail("Deformed slot not found", slotName);
            if (!slotIt->value.IsObject()) return fail("Expected an object for the deforms of slot", slotName);
            for (Json::ConstMemberIterator it = slotIt->value.MemberBegin(); it != slotIt->value.MemberEnd(); ++it) {
                String attachmentName(it->name.GetString());
                VertexAttachment* attachment =
                    dynamic_cast<VertexAttachment*>(skin->getAttachment((size_t)slotIndex, attachmentName));
                // Also reached for an attachment that exists but has no vertices to deform, such
                // as a region.
                if (!attachment) return fail("Deformed attachment not found", attachmentName);
                const Json& list = it->value;
                if (!keys(list, "deform")) return false;
                int count = (int)list.Size();
                if (count == 0) continue;
                bool weighted = attachment->getBones().size() > 0;
                Vector<float>& setup = attachment->getVertices();
                // A weighted attachment stores x, y and weight for each bone of each vertex, and a
                // deform moves just x and y: 12 stored floats, or 4 influences, need 8 deform
                // values. The unweighted form has one value for each coordinate.
                size_t deformLength = weighted ? setup.size() / 3 * 2 : setup.size();
                DeformTimeline* timeline = new (__FILE__, __LINE__) DeformTimeline(count);
                timelines.add(timeline);
                timeline->setSlotIndex(slotIndex);
                timeline->setAttachment(attachment);
                for (int i = 0; i < count; ++i) {
                    float t;
                    int offset;
                    bool present;
                    // `present` is false only for a field of the wrong type; a missing one gives
                    // null and is handled below.
                    const Json* values = member(list[i], "vertices", &Json::IsArray, "an array", present);
                    if (!present || !time(list[i], t) || !integer(list[i], "offset", 0, offset)) return false;
                    // A key without vertices is the set-up: its list stays empty, so a long run
                    // of them costs nothing per vertex.
                    Vector<float> vertices;
                    if (values) {
                        Vector<float> keyed;
                        if (!floats(*values, "vertices", _scale, keyed)) return false;
                        // The length is tested first so that the subtraction cannot wrap below
                        // zero. With a deform length of 8 and 4 keyed values the offset may be 0
                        // to 4.
                        if (offset < 0 || keyed.size() > deformLength || (size_t)offset > deformLength - keyed.size())
                            return fail("Deform vertices do not fit attachment", attachmentName);
                        // A key lists just a run of values from its offset on; the rest stay 0,
                        // which is no movement. With length 8, offset 2 and values 5, 6 the result
                        // is 0, 0, 5, 6, 0, 0, 0, 0.
                        vertices.setSize(deformLength, 0);
                        for (size_t v = 0; v < keyed.size(); ++v) vertices[(size_t)offset + v] = keyed[v];
                        // Unweighted keys are stored as finished positions, set-up plus offset,
                        // while weighted ones stay offsets. Both parts of the sum already have the
                        // scale in them.
                        if (!weighted) {
                            for (size_t v = 0; v < deformLength; ++v) vertices[v] += setup[v];
                        }
                    }
                    timeline->setFrame(i, t, vertices);
                    if (i < count - 1 && !readCurve(list[i], *timeline, i)) return false;
                }
                duration = maxOf(duration, timeline->getFrames()[count - 1]);
            }
        }
    }
    return true;
}

// A key names only the slots that move, each with its distance; the others fill the free places in
// their old order. With slots a, b, c, d and c at offset -2, c goes from place 2 to 0, a, b and d
// are left over, and the stored order is 2, 0, 1, 3.
bool JsonSkeletonReader::readDrawOrderTimeline(const Json& list, Vector<Timeline*>& timelines, float& duration) {
    if (!keys(list, "drawOrder")) return false;
    int count = (int)list.Size();
    if (count == 0) return true;
    DrawOrderTimeline* timeline = new (__FILE__, __LINE__) DrawOrderTimeline(count);
    timelines.add(timeline);
    int slotCount = (int)_data->getSlots().size();
    for (int i = 0; i < count; ++i) {
        float t;
        bool ok;
        if (!time(list[i], t)) return false;
        const Json* offsets = member(list[i], "offsets", &Json::IsArray, "an array", ok);
        if (!ok) return false;
        // Stays empty for a key without offsets, which stands for the set-up order.
        Vector<int> drawOrder;
        if (offsets) {
            // Has to come before the subtraction below, which gives the number of slots that do
            // not move.
            if ((int)offsets->Size() > slotCount) return fail("More draw order offsets than slots");
            // -1 marks a place not taken yet.
            drawOrder.setSize((size_t)slotCount, -1);
            Vector<int> unchanged;
            unchanged.setSize((size_t)(slotCount - (int)offsets->Size()), 0);
            int originalIndex = 0, unchangedIndex = 0;
            for (rapidjson::SizeType k = 0; k < offsets->Size(); ++k) {
                const Json& entry = (*offsets)[k];
                if (!entry.IsObject()) return fail("Expected an object for a draw order offset");
                String slotName;
                int offset;
                if (!string(entry, "slot", slotName) || !integer(entry, "offset", 0, offset)) return false;
                int slotIndex = findSlotIndex(slotName);
                if (slotIndex < 0) return fail("Draw order slot not found", slotName);
                // originalIndex only moves forward, so the entries must be in slot order. A slot
                // listed twice fails here as well, as the index has already passed it.
                if (slotIndex < originalIndex) return fail("Draw order offsets out of slot order", slotName);
                // The slots between the last moved one and this one do not move and are noted in
                // order.
                while (originalIndex != slotIndex) {
                    if (unchangedIndex >= (int)unchanged.size()) return fail("Bad draw order offsets", slotName);
                    unchanged[unchangedIndex++] = originalIndex++;
                }
                long target = (long)originalIndex + offset;
                // The place must exist and still be free, as two moved slots cannot share one.
                if (target < 0 || target >= slotCount || drawOrder[(size_t)target] != -1)
                    return fail("Draw order offset out of range", slotName);
                drawOrder[(size_t)target] = originalIndex++;
            }
            // Everything behind the last moved slot is unmoved too.
            while (originalIndex < slotCount) {
                if (unchangedIndex >= (int)unchanged.size()) return fail("Bad draw order offsets");
                unchanged[unchangedIndex++] = originalIndex++;
            }
            // Filling from the back while counting unchangedIndex down keeps the unmoved slots in
            // their old order.
            for (int s = slotCount - 1; s >= 0; --s) {
                if (drawOrder[s] == -1) {
                    if (unchangedIndex <= 0) return fail("Bad draw order offsets");
                    drawOrder[s] = unchanged[--unchangedIndex];
                }
            }
        }
        timeline->setFrame((size_t)i, t, drawOrder);
    }
    duration = maxOf(duration, timeline->getFrames()[count - 1]);
    return true;
}

// Makes one event for each key. All events of an animation are in one timeline, since each event
// knows its own data.
bool JsonSkeletonReader::readEventTimeline(const Json& list, Vector<Timeline*>& timelines, float& duration) {
    if (!keys(list, "events")) return false;
    int count = (int)list.Size();
    if (count == 0) return true;
    EventTimeline* timeline = new (__FILE__, __LINE__) EventTimeline(count);
    timelines.add(timeline);
    for (int i = 0; i < count; ++i) {
        float t;
        String name;
        if (!time(list[i], t) || !string(list[i], "name", name)) return false;
        EventData* data = _data->findEvent(name);
        if (!data) return fail("Event not found", name);
        int intValue;
        float floatValue, volume, balance;
        // Text, int and float start from the declared event, so a key needs to list only what
        // differs. Volume and balance fall back on 1 and 0 instead.
        String text = data->getStringValue();
        if (!integer(list[i], "int", data->getIntValue(), intValue) ||
            !number(list[i], "float", data->getFloatValue(), floatValue) || !string(list[i], "string", text) ||
            !number(list[i], "volume", 1, volume) || !number(list[i], "balance", 0, balance))
            return false;
        // Made after every field of the key was read, so the failing returns above have no event
        // to delete.
        Event* event = new (__FILE__, __LINE__) Event(t, *data);
        event->setIntValue(intValue);
        event->setFloatValue(floatValue);
        event->setStringValue(text);
        if (!data->getAudioPath().isNull()) {
            event->setVolume(volume);
            event->setBalance(balance);
        }
        // No time is passed, as the event carries its own.
        timeline->setFrame((size_t)i, event);
    }
    duration = maxOf(duration, timeline->getFrames()[count - 1]);
    return true;
}

}  // namespace

// Makes its own atlas loader, which the destructor deletes again.
SkeletonJson::SkeletonJson(Atlas* atlas)
    : _attachmentLoader(new (__FILE__, __LINE__) AtlasAttachmentLoader(atlas)), _ownsLoader(true), _scale(1) {}

// The loader stays the caller's and has to live as long as this object reads with it. A null one
// is reported by readSkeletonData.
SkeletonJson::SkeletonJson(AttachmentLoader* attachmentLoader)
    : _attachmentLoader(attachmentLoader), _ownsLoader(false), _scale(1) {}

SkeletonJson::~SkeletonJson() {
    if (_ownsLoader) delete _attachmentLoader;
}

// Reads a whole file and passes it on. The caller owns the result; null means an error was
// recorded.
SkeletonData* SkeletonJson::readSkeletonDataFile(const String& path) {
    int length = 0;
    char* json = SpineExtension::readFile(path, &length);
    // An empty file counts as unreadable, though its buffer still has to be freed when there is
    // one.
    if (!json || length <= 0) {
        if (json) SpineExtension::free(json, __FILE__, __LINE__);
        _error = "Unable to read skeleton file: ";
        _error.append(path);
        return nullptr;
    }
    SkeletonData* data = readSkeletonData(json, (size_t)length);
    // Freed on success and failure alike; the parser works on a copy of the text, so nothing
    // points into it.
    SpineExtension::free(json, __FILE__, __LINE__);
    return data;
}

// For zero-terminated text. Null passes on with length 0, so strlen is not called on it and the
// other overload reports it.
SkeletonData* SkeletonJson::readSkeletonData(const char* json) {
    return readSkeletonData(json, json ? std::strlen(json) : 0);
}

SkeletonData* SkeletonJson::readSkeletonData(const char* json, size_t length) {
    // Has to be emptied first, because fail() keeps the first message: one left from an earlier
    // read would hide the new error.
    _error = "";
    if (!json) {
        _error = "No skeleton JSON given";
        return nullptr;
    }
    if (!_attachmentLoader) {
        _error = "No attachment loader";
        return nullptr;
    }
    // A new reader for each document, so no name index or linked mesh carries over from one read
    // to the next.
    JsonSkeletonReader reader(*_attachmentLoader, _scale, _error);
    return reader.read(json, length);
}

}  // namespace spine
