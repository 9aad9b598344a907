/*
 * Feeds small skeleton documents to the JSON reader, most of them broken in one place, and checks
 * that it answers with null and a fitting error, or with the right data. The documents are nested
 * strings: skeleton() joins the sections, and withEntries, withSkin and withAnimation put a skin
 * or an animation into an otherwise valid one, so that the reader gets as far as the piece under
 * test. readCounting reads such a document under a counting extension, passes the data and the
 * error to a lambda, frees everything and then checks that no block is left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "spine/runtime/Atlas.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/PointAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"
#include "spine/runtime/Skin.h"
#include "tests/spine/runtime/CountingExtension.h"

namespace {

// One page with a single region, "r". Attachments that should load have to resolve to that name,
// and any other path brings out the missing region error.
const char* atlasText = "p.png\nsize: 32,32\nr\nxy: 0,0\nsize: 16,16\n";

struct BadSkeletonCase {
    const char* name;
    std::string json;
    // Part of the expected message, searched for with strstr, so the words around it are free to
    // change.
    const char* errorPart;
};

// A small valid skeleton with one piece of each section; each case breaks one thing.
std::string skeleton(const std::string& skeletonSection, const std::string& bones, const std::string& slots,
                     const std::string& rest) {
    // The text in rest follows the slots directly and must bring its own leading comma; left
    // empty, the document ends after the slots. An empty skeletonSection gives a skeleton without
    // a version, which the reader accepts.
    return "{\"skeleton\":{" + skeletonSection + "},\"bones\":[" + bones + "],\"slots\":[" + slots + "]" + rest + "}";
}

// In this order "root" is bone 0 and "b" is bone 1, the indices that the weighted vertices in the
// mesh cases refer to; 9 is therefore out of range.
const std::string goodBones = "{\"name\":\"root\"},{\"name\":\"b\",\"parent\":\"root\"}";
const std::string goodSlots = "{\"name\":\"s\",\"bone\":\"b\",\"attachment\":\"r\"}";

// The default skin with the given entries for slot "s".
std::string withEntries(const std::string& entries) {
    return skeleton("\"spine\":\"3.8.99\"", goodBones, goodSlots,
                    ",\"skins\":[{\"name\":\"default\",\"attachments\":{\"s\":{" + entries + "}}}]");
}

// The entry is named "r" like the atlas region, so even "{}" reads: without a type or a path of
// its own it becomes a region attachment that looks up "r".
std::string withSkin(const std::string& attachment) { return withEntries("\"r\":" + attachment); }

// The skin offers a region "r" and an unweighted mesh "m" of three vertices, that is six numbers
// to deform. The deform cases rely on both: offset 4 with three values would reach 7, beyond the
// six, and "r" has no vertices to deform at all. The event "e" is there for the event keys.
std::string withAnimation(const std::string& animation) {
    return skeleton("\"spine\":\"3.8.99\"", goodBones, goodSlots,
                    ",\"skins\":[{\"name\":\"default\",\"attachments\":{\"s\":{\"r\":{},\"m\":{\"type\":\"mesh\","
                    "\"path\":\"r\",\"uvs\":[0,0,1,0,1,1],\"triangles\":[0,1,2],\"vertices\":[0,0,1,0,1,1]}}}}],"
                    "\"events\":{\"e\":{}},\"animations\":{\"a\":" + animation + "}");
}

// The object is left open after a comma: the caller adds "vertices" and the closing brace. Its six
// uvs mean three vertices, so a vertex list of any length other than six is read as weighted.
const std::string goodMesh = "{\"type\":\"mesh\",\"path\":\"r\",\"uvs\":[0,0,1,0,1,1],\"triangles\":[0,1,2],";
// A mesh "p" and a mesh "a" linked to it, which later entries named "a" replace.
const std::string parentAndLinked = "\"p\":{\"type\":\"mesh\",\"path\":\"r\",\"uvs\":[],\"triangles\":[]},"
                                    "\"a\":{\"type\":\"linkedmesh\",\"path\":\"r\",\"parent\":\"p\"},";

// Reads the document with the test atlas, hands what came of it to `check`, and frees it:
// nothing the read allocated may be left afterwards.
template <typename Check>
void readCounting(const std::string& document, Check check) {
    // Declared outside the inner block, so that the atlas and the reader are destroyed before the
    // blocks are counted; counted any earlier, their own memory would look like a leak.
    kite::test::CountingExtension counting;
    {
        spine::Atlas atlas(atlasText, (int)std::strlen(atlasText), "", nullptr);
        spine::SkeletonJson json(&atlas);
        spine::SkeletonData* data = json.readSkeletonData(document.c_str());
        // Runs while the data and the reader still exist, so a check must not keep either
        // argument. A failed ASSERT inside the lambda returns from the lambda alone, and the
        // delete below still happens.
        check(data, json.getError());
        // Deleting null does nothing, so refused documents take the same way out.
        delete data;
    }
    EXPECT_EQ(0u, counting.liveBlocks());
}

// Shows that the unbroken builders read, which lets a refusal in the next test be put down to the
// piece that was changed there.
TEST(SkeletonJsonErrors, ValidBaseReads) {
    spine::Atlas atlas(atlasText, (int)std::strlen(atlasText), "", nullptr);
    spine::SkeletonJson json(&atlas);
    // The last two pin down the version rule: none at all and a bare "3.8" are accepted, whereas
    // the error cases expect "3.80" to be refused, so comparing the leading characters is not
    // enough.
    const std::string documents[] = {withSkin("{}"), withAnimation("{}"),
                                     skeleton("", goodBones, goodSlots, ""),
                                     skeleton("\"spine\":\"3.8\"", goodBones, goodSlots, "")};
    for (const std::string& document : documents) {
        spine::SkeletonData* data = json.readSkeletonData(document.c_str());
        EXPECT_NE(nullptr, data) << json.getError().buffer();
        delete data;
    }
}

TEST(SkeletonJsonErrors, BadInputGivesNullAndAnErrorAndLeaksNothing) {
    // Weighted vertices are a bone count, then bone, x, y and weight for each bone. Thus
    // [1,1,0,0,1] is one vertex on bone 1, and a list ending in [2,1,0,0,1] announces two bones
    // but holds one. Ten numbers make two such vertices where the uvs ask for three. Values like
    // 1e30 must be caught before they become an int, as that conversion is undefined when out of
    // range. The path has six vertices and so needs two lengths, not one.
    const BadSkeletonCase cases[] = {
        {"malformed JSON", "{\"bones\":[", "Invalid JSON"},
        {"not an object", "[1,2]", "object at the top"},
        {"bones not an array", "{\"bones\":{}}", "Expected an array"},
        {"bone name a number", skeleton("", "{\"name\":3}", "", ""), "Expected a string"},
        {"bone without a name", skeleton("", "{\"x\":3}", "", ""), "Bone without a name"},
        {"number a string", skeleton("", "{\"name\":\"root\",\"x\":\"3\"}", "", ""), "Expected a number"},
        {"unknown parent", skeleton("", "{\"name\":\"root\",\"parent\":\"nobody\"}", "", ""), "Parent bone not found"},
        {"version 3.7", skeleton("\"spine\":\"3.7.94\"", goodBones, goodSlots, ""), "3.7.94"},
        {"version 4.0", skeleton("\"spine\":\"4.0.31\"", goodBones, goodSlots, ""), "Unsupported skeleton version"},
        {"version 3.80", skeleton("\"spine\":\"3.80\"", goodBones, goodSlots, ""), "Unsupported skeleton version"},
        {"unknown transform mode", skeleton("", "{\"name\":\"root\",\"transform\":\"sideways\"}", "", ""), "Unknown transform mode"},
        {"unknown blend mode", skeleton("", goodBones, "{\"name\":\"s\",\"bone\":\"b\",\"blend\":\"glow\"}", ""), "Unknown blend mode"},
        {"slot bone missing", skeleton("", goodBones, "{\"name\":\"s\",\"bone\":\"x\"}", ""), "Slot bone not found"},
        {"bad colour", skeleton("", goodBones, "{\"name\":\"s\",\"bone\":\"b\",\"color\":\"ff00zz00\"}", ""), "Bad colour"},
        {"short colour", skeleton("", goodBones, "{\"name\":\"s\",\"bone\":\"b\",\"color\":\"ff00\"}", ""), "Bad colour"},
        {"ik target missing", skeleton("", goodBones, goodSlots, ",\"ik\":[{\"name\":\"i\",\"bones\":[\"b\"],\"target\":\"x\"}]"), "IK target bone not found"},
        {"ik with three bones", skeleton("", goodBones, goodSlots, ",\"ik\":[{\"name\":\"i\",\"bones\":[\"b\",\"b\",\"b\"],\"target\":\"root\"}]"), "one or two bones"},
        {"transform bone missing", skeleton("", goodBones, goodSlots, ",\"transform\":[{\"name\":\"t\",\"bones\":[\"q\"],\"target\":\"b\"}]"), "Constraint bone not found"},
        {"path target missing", skeleton("", goodBones, goodSlots, ",\"path\":[{\"name\":\"p\",\"bones\":[\"b\"],\"target\":\"nope\"}]"), "Path target slot not found"},
        {"unknown rotate mode", skeleton("", goodBones, goodSlots, ",\"path\":[{\"name\":\"p\",\"bones\":[\"b\"],\"target\":\"s\",\"rotateMode\":\"spin\"}]"), "Unknown rotate mode"},
        {"unknown attachment type", withSkin("{\"type\":\"sprite\"}"), "Unknown attachment type"},
        {"region missing from atlas", withSkin("{\"path\":\"missing\"}"), "Region not found in atlas"},
        {"skin slot missing", skeleton("", goodBones, goodSlots, ",\"skins\":[{\"name\":\"default\",\"attachments\":{\"q\":{\"r\":{}}}}]"), "Skin slot not found"},
        {"skin constraint missing", skeleton("", goodBones, goodSlots, ",\"skins\":[{\"name\":\"x\",\"ik\":[\"none\"]}]"), "Skin constraint not found"},
        {"mesh bone index out of range", withSkin(goodMesh + "\"vertices\":[1,9,0,0,1,1,1,0,0,1,1,1,0,0,1]}"), "Bone index out of range"},
        {"mesh negative bone count", withSkin(goodMesh + "\"vertices\":[-1,1,0,0,1,1,1,0,0,1,1,1,0,0,1]}"), "Bad bone count"},
        {"mesh bone count beyond the data", withSkin(goodMesh + "\"vertices\":[1,1,0,0,1,1,1,0,0,1,2,1,0,0,1]}"), "Vertex data ends early"},
        {"mesh vertex count does not fit", withSkin(goodMesh + "\"vertices\":[1,1,0,0,1,1,1,0,0,1]}"), "Vertex count does not fit"},
        {"mesh triangle index out of range", withSkin("{\"type\":\"mesh\",\"path\":\"r\",\"uvs\":[0,0,1,0,1,1],\"triangles\":[0,1,3],\"vertices\":[0,0,1,0,1,1]}"), "Index out of range"},
        {"mesh triangles not in threes", withSkin("{\"type\":\"mesh\",\"path\":\"r\",\"uvs\":[0,0,1,0,1,1],\"triangles\":[0,1],\"vertices\":[0,0,1,0,1,1]}"), "multiple of 3"},
        {"mesh without uvs", withSkin("{\"type\":\"mesh\",\"path\":\"r\",\"triangles\":[0,1,2],\"vertices\":[0,0,1,0,1,1]}"), "Mesh without uvs"},
        {"linked mesh parent missing", withSkin("{\"type\":\"linkedmesh\",\"path\":\"r\",\"parent\":\"ghost\"}"), "Parent mesh not found"},
        {"linked mesh skin missing", withSkin("{\"type\":\"linkedmesh\",\"path\":\"r\",\"parent\":\"r\",\"skin\":\"other\"}"), "Skin of linked mesh not found"},
        {"path lengths do not fit", withSkin("{\"type\":\"path\",\"vertexCount\":6,\"vertices\":[0,0,1,1,2,2,3,3,4,4,5,5],\"lengths\":[1]}"), "Path lengths"},
        {"clipping end slot missing", withSkin("{\"type\":\"clipping\",\"end\":\"q\",\"vertexCount\":3,\"vertices\":[0,0,1,0,1,1]}"), "Clipping end slot not found"},
        {"negative vertex count", withSkin("{\"type\":\"boundingbox\",\"vertexCount\":-2,\"vertices\":[]}"), "Negative vertex count"},
        {"bone count beyond any integer", withSkin("{\"type\":\"boundingbox\",\"vertexCount\":1,\"vertices\":[1e30]}"), "Bad bone count"},
        {"bone index beyond any integer", withSkin("{\"type\":\"boundingbox\",\"vertexCount\":1,\"vertices\":[1,1e30,0,0,1]}"), "Bone index out of range"},
        {"replaced linked mesh, then a bad entry", withEntries(parentAndLinked + "\"a\":{\"type\":\"point\"},\"z\":{\"type\":\"sprite\"}"), "Unknown attachment type"},
        {"replaced linked mesh without its parent", withEntries("\"a\":{\"type\":\"linkedmesh\",\"path\":\"r\",\"parent\":\"ghost\"},\"a\":{\"type\":\"point\"}"), "Parent mesh not found"},
        {"unknown animation section", withAnimation("{\"sparkles\":{}}"), "Unknown animation section"},
        {"unknown bone timeline", withAnimation("{\"bones\":{\"b\":{\"wobble\":[{}]}}}"), "Unknown timeline type for a bone"},
        {"unknown slot timeline", withAnimation("{\"slots\":{\"s\":{\"tint\":[{}]}}}"), "Unknown timeline type for a slot"},
        {"animated bone missing", withAnimation("{\"bones\":{\"zz\":{\"rotate\":[{}]}}}"), "Animated bone not found"},
        {"keys not objects", withAnimation("{\"bones\":{\"b\":{\"rotate\":[1,2]}}}"), "Expected an object for a key"},
        {"unknown curve", withAnimation("{\"bones\":{\"b\":{\"rotate\":[{\"curve\":\"wavy\"},{\"time\":1}]}}}"), "Unknown curve"},
        {"curve of the wrong type", withAnimation("{\"bones\":{\"b\":{\"rotate\":[{\"curve\":[1,2]},{\"time\":1}]}}}"), "curve"},
        {"deform beyond the vertices", withAnimation("{\"deform\":{\"default\":{\"s\":{\"m\":[{\"offset\":4,\"vertices\":[1,2,3]}]}}}}"), "Deform vertices do not fit"},
        {"deform of a missing attachment", withAnimation("{\"deform\":{\"default\":{\"s\":{\"zz\":[{}]}}}}"), "Deformed attachment not found"},
        {"deform of a region", withAnimation("{\"deform\":{\"default\":{\"s\":{\"r\":[{}]}}}}"), "Deformed attachment not found"},
        {"draw order offset out of range", withAnimation("{\"drawOrder\":[{\"offsets\":[{\"slot\":\"s\",\"offset\":3}]}]}"), "Draw order offset out of range"},
        {"draw order slot missing", withAnimation("{\"drawOrder\":[{\"offsets\":[{\"slot\":\"zz\",\"offset\":0}]}]}"), "Draw order slot not found"},
        {"event missing", withAnimation("{\"events\":[{\"name\":\"nope\"}]}"), "Event not found"},
        {"integer out of range", withAnimation("{\"events\":[{\"name\":\"e\",\"int\":1e40}]}"), "Integer out of range"},
        {"number out of range", skeleton("", "{\"name\":\"root\",\"x\":1e300}", "", ""), "Number out of range"},
        // Nested far deeper than any skeleton: the parser keeps its nesting off the stack.
        {"deep nesting cut short", std::string(250000, '['), "Invalid JSON at offset 250000"},
        {"deep nesting as the bones", "{\"bones\":" + std::string(250000, '[') + std::string(250000, ']') + "}", "Expected an object for a bone"},
    };
    // Each case gets a new atlas and reader through readCounting, so no error text can carry over
    // from the case before. In the first deep nesting case the expected offset equals the length
    // of the text: all 250000 brackets are consumed and the error lies at the end of the input.
    for (const BadSkeletonCase& c : cases) {
        SCOPED_TRACE(c.name);
        readCounting(c.json, [&](spine::SkeletonData* data, const spine::String& error) {
            EXPECT_EQ(nullptr, data);
            // Has to be an ASSERT: strstr on a null buffer is undefined, so the lambda must return
            // first.
            ASSERT_FALSE(error.isNull());
            EXPECT_NE(nullptr, std::strstr(error.buffer(), c.errorPart)) << error.buffer();
        });
    }
}

// Names the attachment by its dynamic type. A null pointer fails each cast and ends as "none", so
// a missing entry shows as a plain text mismatch.
const char* kindOf(spine::Attachment* attachment) {
    if (dynamic_cast<spine::PointAttachment*>(attachment)) return "point";
    if (dynamic_cast<spine::RegionAttachment*>(attachment)) return "region";
    spine::MeshAttachment* mesh = dynamic_cast<spine::MeshAttachment*>(attachment);
    // Plain and linked meshes share one class; having a parent mesh is what tells them apart.
    if (mesh) return mesh->getParentMesh() ? "linked mesh" : "mesh";
    return attachment ? "other" : "none";
}

// A name given twice in a slot keeps the later entry, as a JSON object's last key wins. The
// linked mesh it replaces is still waiting for its parent then, and must outlive the wait.
TEST(SkeletonJsonErrors, ALaterEntryOfTheSameNameReplacesALinkedMesh) {
    // The later entry, and what kind of attachment "a" is then.
    const char* cases[][2] = {
        {"{\"type\":\"point\"}", "point"},
        {"{\"path\":\"r\"}", "region"},
        {"{\"type\":\"linkedmesh\",\"path\":\"r\",\"parent\":\"p\",\"deform\":false}", "linked mesh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        // parentAndLinked ends in a comma, so the case's entry follows as a second "a" in the same
        // object, after the linked mesh of that name was read and before its parent "p" is looked
        // up.
        readCounting(withEntries(parentAndLinked + "\"a\":" + c[0]), [&](spine::SkeletonData* data, const spine::String& error) {
            ASSERT_NE(nullptr, data) << error.buffer();
            spine::Attachment* attachment = data->getDefaultSkin()->getAttachment(data->findSlotIndex("s"), "a");
            EXPECT_STREQ(c[1], kindOf(attachment));
            // The skin should be the one holder left. A higher count would mean that a hold taken
            // during reading was never given back, which for the linked mesh case includes the
            // wait for its parent.
            EXPECT_EQ(1, attachment->getHolderCount());
        });
    }
}

TEST(SkeletonJsonErrors, MissingFileGivesAnError) {
    spine::Atlas atlas(atlasText, (int)std::strlen(atlasText), "", nullptr);
    spine::SkeletonJson json(&atlas);
    EXPECT_EQ(nullptr, json.readSkeletonDataFile(spine::String("no/such/skeleton.json")));
    // The message has to name the path, so that a caller loading many files can tell which one
    // failed.
    EXPECT_NE(nullptr, std::strstr(json.getError().buffer(), "no/such/skeleton.json"));
}

TEST(SkeletonJsonErrors, ScaleAppliesToLengthsAndPositions) {
    spine::Atlas atlas(atlasText, (int)std::strlen(atlasText), "", nullptr);
    spine::SkeletonJson json(&atlas);
    // Set before reading, since the scale is applied while the values are read into the data.
    json.setScale(2);
    std::string document = skeleton("", "{\"name\":\"root\",\"x\":3,\"y\":-4,\"length\":5,\"rotation\":30,\"scaleX\":1.5}", "", "");
    spine::SkeletonData* data = json.readSkeletonData(document.c_str());
    ASSERT_NE(nullptr, data);
    spine::BoneData* root = data->findBone("root");
    // Positions and lengths double: 3 becomes 6, -4 becomes -8 and 5 becomes 10. The rotation of
    // 30 and the scaleX of 1.5 stay, because an angle and a ratio have no unit of length.
    EXPECT_FLOAT_EQ(6, root->getX());
    EXPECT_FLOAT_EQ(-8, root->getY());
    EXPECT_FLOAT_EQ(10, root->getLength());
    EXPECT_FLOAT_EQ(30, root->getRotation());
    EXPECT_FLOAT_EQ(1.5f, root->getScaleX());
    delete data;
}

}  // namespace
