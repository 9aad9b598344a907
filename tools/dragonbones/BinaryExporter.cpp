/*
 * Reads the same JSON text twice, once into an editable rapidjson tree and once through the
 * runtime's parser, then walks the two side by side. Armatures, skins, slots and animations are
 * paired by name, displays by index, and whatever has no partner keeps its JSON. The replace
 * functions edit the tree in place, sharing the document's allocator, so that offsets stand where
 * vertex and frame lists stood. After that the runtime's six arrays are copied out as blocks, and
 * the tree is serialized last because it has to carry their offsets.
 */
#include "tools/dragonbones/BinaryExporter.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "dragonbones/runtime/model/ActionData.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/MeshDisplayData.h"
#include "dragonbones/runtime/model/PathDisplayData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/TimelineData.h"
#include "dragonbones/runtime/model/UserData.h"
#include "dragonbones/runtime/parser/JSONDataParser.h"

namespace dragonBones {

namespace {

using rapidjson::Document;
using rapidjson::SizeType;
using rapidjson::Value;
using Allocator = Document::AllocatorType;

// The blocks are typed arrays over one buffer, so every block and the header's end lie on
// four bytes.
constexpr std::size_t Alignment = 4;

// The fallback covers a missing key and a value that is not a string. A key that holds an empty
// string gives the empty string, so callers that want a default there must test for it.
std::string textOf(const Value& json, const char* key, const std::string& fallback = std::string()) {
    auto member = json.FindMember(key);
    return member != json.MemberEnd() && member->value.IsString() ? member->value.GetString() : fallback;
}

// Copies the text into the document's allocator, so the tree stays valid after the runtime's data
// goes back to its pool.
Value stringValue(const std::string& text, Allocator& allocator) {
    return Value(text.c_str(), static_cast<SizeType>(text.size()), allocator);
}

// AddMember does not look for an existing key, so the old member is removed first; otherwise the
// object would hold the key twice. The value is moved in, which is why callers pass temporaries or
// use std::move.
void setMember(Value& object, const char* key, Value value, Allocator& allocator) {
    object.RemoveMember(key);
    object.AddMember(Value(key, allocator), value, allocator);
}

// The records the runtime wrote for a mesh or path replace its vertex lists.
void replaceMeshes(Value& skins, const ArmatureData& armature, Allocator& allocator) {
    // Keys outside this list, such as the name, stay in the display as they were read.
    static const char* const vertexKeys[] = {"vertices", "uvs", "triangles", "weights", "slotPose",
                                             "bonePose", "edges", "userEdges", "hullLength"};
    for (Value& skinJson : skins.GetArray()) {
        std::string skinName = textOf(skinJson, "name", "default");
        // textOf turns an absent name into "default" and this test does the same for an empty one,
        // so both find the default skin.
        const SkinData* skin = armature.getSkin(skinName.empty() ? "default" : skinName);
        auto slots = skinJson.FindMember("slot");
        if (!skin || slots == skinJson.MemberEnd() || !slots->value.IsArray()) continue;
        for (Value& slotJson : slots->value.GetArray()) {
            const std::vector<DisplayData*>* displays = skin->getDisplays(textOf(slotJson, "name"));
            auto list = slotJson.FindMember("display");
            if (!displays || list == slotJson.MemberEnd() || !list->value.IsArray()) continue;
            // Index d means the same display in both lists. The loop ends with the shorter one,
            // and an entry of the runtime's list may be null.
            for (SizeType d = 0; d < list->value.Size() && d < displays->size(); ++d) {
                Value& displayJson = list->value[d];
                const DisplayData* display = (*displays)[d];
                const VerticesData* vertices = nullptr;
                // A mesh with a "share" key keeps its JSON as it is and gets no offset of its own.
                if (display && display->type == DisplayType::Mesh && !displayJson.HasMember("share")) {
                    vertices = &static_cast<const MeshDisplayData*>(display)->vertices;
                } else if (display && display->type == DisplayType::Path) {
                    vertices = &static_cast<const PathDisplayData*>(display)->vertices;
                }
                if (!vertices) continue;
                for (const char* key : vertexKeys) displayJson.RemoveMember(key);
                // The offset is the index in intArray at which the record starts; the record
                // itself leads on to the floats.
                setMember(displayJson, "offset", Value(vertices->offset), allocator);
            }
        }
    }
}

// Optional parts are left out rather than written empty: bone and slot appear only when set, and
// each user data list only when it has values.
Value actionValue(const ActionData& action, Allocator& allocator) {
    Value json(rapidjson::kObjectType);
    json.AddMember("type", static_cast<int>(action.type), allocator);
    json.AddMember("name", stringValue(action.name, allocator), allocator);
    if (action.bone) json.AddMember("bone", stringValue(action.bone->name, allocator), allocator);
    if (action.slot) json.AddMember("slot", stringValue(action.slot->name, allocator), allocator);
    if (const UserData* data = action.data) {
        Value ints(rapidjson::kArrayType), floats(rapidjson::kArrayType), strings(rapidjson::kArrayType);
        for (int value : data->ints) ints.PushBack(value, allocator);
        for (float value : data->floats) floats.PushBack(value, allocator);
        for (const std::string& value : data->strings) strings.PushBack(stringValue(value, allocator), allocator);
        if (!ints.Empty()) json.AddMember("ints", ints, allocator);
        if (!floats.Empty()) json.AddMember("floats", floats, allocator);
        if (!strings.Empty()) json.AddMember("strings", strings, allocator);
    }
    return json;
}

// Gives each target one flat list of type and offset pairs. A target "arm" with a timeline of type
// 11 at offset 0 and one of type 12 at offset 24 becomes "arm": [11, 0, 12, 24].
Value timelineLists(const std::map<std::string, std::vector<TimelineData*>>& timelines, Allocator& allocator) {
    Value json(rapidjson::kObjectType);
    for (const auto& target : timelines) {
        Value list(rapidjson::kArrayType);
        for (const TimelineData* timeline : target.second) {
            list.PushBack(static_cast<int>(timeline->type), allocator);
            list.PushBack(timeline->offset, allocator);
        }
        json.AddMember(stringValue(target.first, allocator), list, allocator);
    }
    return json;
}

// An animation keeps its name, length and play settings; its frames become the block
// offsets of its records and the timeline addresses of each target.
void replaceAnimation(Value& json, const AnimationData& animation, Allocator& allocator) {
    static const char* const frameKeys[] = {"frame", "bone", "slot", "ffd", "deform", "ik", "zOrder", "constraint"};
    // This must come before the additions below, since "bone", "slot", "zOrder" and "constraint"
    // are used again with a new meaning. An animation without such timelines would otherwise keep
    // its old frame lists under those keys.
    for (const char* key : frameKeys) json.RemoveMember(key);
    setMember(json, "duration", Value(animation.frameCount), allocator);
    // The order is fixed, as only the position tells the three apart: int frames, float frames,
    // then frames.
    Value offsets(rapidjson::kArrayType);
    offsets.PushBack(animation.frameIntOffset, allocator)
        .PushBack(animation.frameFloatOffset, allocator)
        .PushBack(animation.frameOffset, allocator);
    setMember(json, "offset", std::move(offsets), allocator);
    // An animation has at most one action and one z-order timeline, so each is a bare offset
    // without the type that timelineLists writes.
    if (animation.actionTimeline) setMember(json, "action", Value(animation.actionTimeline->offset), allocator);
    if (animation.zOrderTimeline) setMember(json, "zOrder", Value(animation.zOrderTimeline->offset), allocator);
    if (!animation.boneTimelines.empty()) setMember(json, "bone", timelineLists(animation.boneTimelines, allocator), allocator);
    if (!animation.slotTimelines.empty()) setMember(json, "slot", timelineLists(animation.slotTimelines, allocator), allocator);
    if (!animation.constraintTimelines.empty()) {
        setMember(json, "constraint", timelineLists(animation.constraintTimelines, allocator), allocator);
    }
}

void replaceArmature(Value& json, const ArmatureData& armature, Allocator& allocator) {
    auto skins = json.FindMember("skin");
    if (skins != json.MemberEnd() && skins->value.IsArray()) replaceMeshes(skins->value, armature, allocator);
    Value actions(rapidjson::kArrayType);
    for (const ActionData* action : armature.actions) actions.PushBack(actionValue(*action, allocator), allocator);
    // The old list goes even when the runtime has no actions. Removing and adding members can move
    // the others, so the "animation" member is looked up only after this step.
    json.RemoveMember("actions");
    if (!actions.Empty()) json.AddMember("actions", actions, allocator);
    auto animations = json.FindMember("animation");
    if (animations == json.MemberEnd() || !animations->value.IsArray()) return;
    for (Value& animationJson : animations->value.GetArray()) {
        if (const AnimationData* animation = armature.getAnimation(textOf(animationJson, "name", "default"))) {
            replaceAnimation(animationJson, *animation, allocator);
        }
    }
}

// Adds one array to the blocks and its position and length, both in bytes, to the offsets.
// Positions count from the start of the first block, not of the file. An empty array still adds
// its pair, with length 0, so later pairs keep their places.
template <class T>
void appendBlock(std::string& blocks, const std::vector<T>& values, Value& offsets, Allocator& allocator) {
    // Padding goes before a block, never after the last, so the file ends with its data.
    const std::size_t bytes = values.size() * sizeof(T);
    // With 6 bytes so far this adds (4 - 2) % 4 = 2 zeros; with 8 the outer remainder turns 4 into
    // 0. The position is recorded after the padding, so it points at the data.
    if (bytes > 0) blocks.append((Alignment - blocks.size() % Alignment) % Alignment, '\0');
    offsets.PushBack(static_cast<uint64_t>(blocks.size()), allocator).PushBack(static_cast<uint64_t>(bytes), allocator);
    blocks.append(reinterpret_cast<const char*>(values.data()), bytes);
}

// Writes the low byte first whatever the machine's byte order: 0x01000000 becomes the bytes 00 00
// 00 01.
void appendUint32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

}  // namespace

// On failure only error is set and out keeps its content; on success error is not touched.
bool BinaryExporter::convert(const std::string& json, std::string& out, std::string& error) {
    Document document;
    if (document.Parse(json.data(), json.size()).HasParseError() || !document.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    JSONDataParser parser;
    DragonBonesData* data = parser.parseDragonBonesData(json.data(), json.size());
    if (!data) {
        error = "the runtime refused the data";
        return false;
    }
    Allocator& allocator = document.GetAllocator();
    auto armatures = document.FindMember("armature");
    for (Value& armatureJson : armatures->value.GetArray()) {
        // An armature the runtime does not know by this name keeps its JSON unchanged.
        if (const ArmatureData* armature = data->getArmature(textOf(armatureJson, "name"))) {
            replaceArmature(armatureJson, *armature, allocator);
        }
    }
    std::string blocks;
    Value offsets(rapidjson::kArrayType);
    // The order of these six calls is part of the format, because the offsets list holds twelve
    // plain numbers with no names.
    appendBlock(blocks, data->intArray, offsets, allocator);
    appendBlock(blocks, data->floatArray, offsets, allocator);
    appendBlock(blocks, data->frameIntArray, offsets, allocator);
    appendBlock(blocks, data->frameFloatArray, offsets, allocator);
    appendBlock(blocks, data->frameArray, offsets, allocator);
    appendBlock(blocks, data->timelineArray, offsets, allocator);
    // The arrays and names have been copied by now; neither data nor anything reached through it
    // may be used after this call.
    data->returnToPool();
    setMember(document, "offset", std::move(offsets), allocator);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    std::string header(buffer.GetString(), buffer.GetSize());
    // Four bytes each for the tag, the version and the header length.
    constexpr std::size_t preamble = 12;
    // JSON allows trailing spaces, so they can pad the header, and the length written below
    // includes them. A header of 101 bytes gets 3 spaces, as 12 + 101 leaves 1 over a multiple of
    // four, and the blocks then start at byte 116.
    header.append((Alignment - (preamble + header.size()) % Alignment) % Alignment, ' ');
    out.assign("DBDT");
    appendUint32(out, 0x01000000u);  // format version 1.0, as the exporter writes it
    appendUint32(out, static_cast<uint32_t>(header.size()));
    out += header;
    out += blocks;
    return true;
}

}  // namespace dragonBones
