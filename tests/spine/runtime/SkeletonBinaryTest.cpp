#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "spine/runtime/Animation.h"
#include "spine/runtime/Atlas.h"
#include "spine/runtime/DeformTimeline.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonJson.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/SkeletonBinary.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Skin.h"
#include "tests/spine/runtime/CountingExtension.h"
#include "tests/spine/runtime/DumpComparison.h"
#include "tools/spine/SkeletonBinaryWriter.h"
#include "tools/spine/SkeletonDump.h"
#include "tools/spine/SkeletonFiles.h"
#include "tools/spine/SkeletonPlay.h"
#include "tools/spine/SkeletonPose.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

struct Pair {
    std::string skeleton, atlas;
};

std::vector<Pair> binaryPairs() {
    std::vector<Pair> pairs;
    std::istringstream list(readText("fixtures/pairs.txt"));
    Pair pair;
    while (list >> pair.skeleton >> pair.atlas) {
        if (pair.atlas == pair.skeleton || pair.skeleton == "generated") pairs.push_back(pair);
    }
    return pairs;
}

std::string dumpOf(const std::string& skeleton, const std::string& atlas) {
    kite::spinetool::SkeletonFiles files;
    EXPECT_TRUE(files.load("fixtures/" + skeleton, "fixtures/" + atlas + ".atlas")) << skeleton << ": " << files.error();
    return files.data() ? kite::spinetool::dumpSkeletonData(*files.data()) : "";
}

// The binary fixtures come from our converter; the reference runtime's binary reader read
// them to its JSON reader's data, and ours must read them to ours.
TEST(SkeletonBinary, FixturesReadAsTheirJsonAndAsTheReferenceReadsThem) {
    std::vector<Pair> pairs = binaryPairs();
    ASSERT_GE(pairs.size(), 3u);
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.skeleton);
        std::string json = dumpOf(p.skeleton + ".json", p.atlas);
        std::string binary = dumpOf(p.skeleton + ".skel", p.atlas);
        EXPECT_EQ("", kite::test::firstDumpDifference(binary, json, 1e-5));
        EXPECT_EQ("", kite::test::firstDumpDifference(binary, readText("expected/binary-" + p.skeleton + "--" + p.atlas + ".dump"), 1e-5));
        // Without nonessential data: colours of undrawn attachments, sizes and fps are absent.
        std::string essential = dumpOf(p.skeleton + "-essential.skel", p.atlas);
        EXPECT_EQ("", kite::test::firstDumpDifference(
                          essential, readText("expected/binary-" + p.skeleton + "-essential--" + p.atlas + ".dump"), 1e-4));
    }
}

TEST(SkeletonBinary, PosesAndPlaybackOfTheBinaryEqualTheJson) {
    kite::spinetool::SkeletonFiles json, binary;
    ASSERT_TRUE(json.load("fixtures/showcase.json", "fixtures/showcase.atlas"));
    ASSERT_TRUE(binary.load("fixtures/showcase.skel", "fixtures/showcase.atlas"));
    const std::vector<std::vector<std::string>> poses = {{}, {"--skin", "caped"}, {"--ydown", "--set", "torso.rotation=45"}};
    for (const auto& options : poses) {
        std::string a, b, error;
        ASSERT_TRUE(kite::spinetool::runPose(*json.data(), options, a, error)) << error;
        ASSERT_TRUE(kite::spinetool::runPose(*binary.data(), options, b, error)) << error;
        EXPECT_EQ("", kite::test::firstDumpDifference(b, a, 1e-5));
    }
    const char* sequences[] = {"0:walk:loop; +0.5 0:idle:loop mix=0.2; +0.1 0:walk mix=0.2",
                               "0:idle:loop; 1:walk alpha=0.5 additive; +1.1 clear 1; +0.5 empties mix=0.3"};
    for (const char* sequence : sequences) {
        std::string a, b, error;
        ASSERT_TRUE(kite::spinetool::runPlay(*json.data(), sequence, 300, a, error)) << error;
        ASSERT_TRUE(kite::spinetool::runPlay(*binary.data(), sequence, 300, b, error)) << error;
        // Bézier handles come back from their samples, so keyed values between keys can
        // differ in the last float bits, which two-bone IK magnifies a little.
        EXPECT_EQ("", kite::test::firstDumpDifference(b, a, 1e-4));
    }
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::string text = readText(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

// A damaged file is refused or read to data that is whole: reading never goes past the
// bytes, never allocates beyond what they could describe and never leaks.
TEST(SkeletonBinary, EveryTruncationAndManyMutationsAreRefusedOrReadWhole) {
    const char* files[] = {"fixtures/showcase.skel", "fixtures/showcase-essential.skel", "fixtures/generated.skel"};
    kite::test::CountingExtension counting;
    {
        spine::Atlas atlas(spine::String("fixtures/showcase.atlas"), nullptr);
        ASSERT_TRUE(atlas.getError().isEmpty());
        std::mt19937 random(20231);
        int refused = 0, read = 0;
        for (const char* file : files) {
            std::vector<unsigned char> bytes = readBytes(file);
            ASSERT_GT(bytes.size(), 100u);
            spine::SkeletonBinary binary(&atlas);
            for (size_t length = 0; length < bytes.size(); ++length) {
                spine::SkeletonData* data = binary.readSkeletonData(bytes.data(), (int)length);
                if (data) {
                    kite::spinetool::dumpSkeletonData(*data);
                    read++;
                } else {
                    EXPECT_FALSE(binary.getError().isEmpty());
                    refused++;
                }
                delete data;
            }
            for (int i = 0; i < 6667; ++i) {
                std::vector<unsigned char> damaged = bytes;
                int changes = 1 + (int)(random() % 4);
                for (int c = 0; c < changes; ++c) damaged[random() % damaged.size()] = (unsigned char)random();
                spine::SkeletonData* data = binary.readSkeletonData(damaged.data(), (int)damaged.size());
                if (data) {
                    kite::spinetool::dumpSkeletonData(*data);
                    read++;
                } else {
                    refused++;
                }
                delete data;
            }
        }
        EXPECT_GT(refused, 0);
        EXPECT_GT(read, 0);
    }
    EXPECT_EQ(0u, counting.liveBlocks());
}

// Files come through the extension, so an embedder's file system serves them.
class RecordingExtension : public kite::test::CountingExtension {
public:
    char* _readFile(const spine::String& path, int* length) override {
        paths.push_back(path.buffer() ? path.buffer() : "");
        return CountingExtension::_readFile(path, length);
    }
    std::vector<std::string> paths;
};

TEST(SkeletonBinary, FilesAreReadThroughTheExtension) {
    RecordingExtension extension;
    {
        spine::Atlas atlas(spine::String("fixtures/showcase.atlas"), nullptr);
        spine::SkeletonBinary binary(&atlas);
        spine::SkeletonData* data = binary.readSkeletonDataFile(spine::String("fixtures/showcase.skel"));
        ASSERT_NE(nullptr, data) << binary.getError().buffer();
        delete data;
        EXPECT_EQ(nullptr, binary.readSkeletonDataFile(spine::String("fixtures/missing.skel")));
        EXPECT_NE(nullptr, std::strstr(binary.getError().buffer(), "missing.skel"));
    }
    std::vector<std::string> expected = {"fixtures/showcase.atlas", "fixtures/showcase.skel", "fixtures/missing.skel"};
    EXPECT_EQ(expected, extension.paths);
    EXPECT_EQ(0u, extension.liveBlocks());
}

// A skeleton written byte by byte: one bone "b", one slot "s" on it, and a default skin
// whose entries for "s" the caller writes. Strings by reference: 1 "r", 2 "p", 3 "a".
class SkeletonBytes {
public:
    SkeletonBytes() {
        add({0, 7, '3', '.', '8', '.', '9', '9'});  // no hash, the version
        floats(4);                                  // x, y, width, height
        add({0, 3, 2, 'r', 2, 'p', 2, 'a'});         // not nonessential, the strings
        add({1, 2, 'b'});                           // one bone
        floats(8);                                  // its rotation, position, scale, shear, length
        add({0, 0});                                // transform mode, not skin-required
        add({1, 2, 's', 0});                        // one slot on bone 0
        add({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0});  // colour, no dark, no attachment, blend
        add({0, 0, 0});                             // no constraints
    }
    void add(std::initializer_list<unsigned char> more) { bytes.insert(bytes.end(), more); }
    void floats(int count) { bytes.insert(bytes.end(), (size_t)count * 4, 0); }
    // Entries of slot 0 in the default skin, then no other skins, events or animations.
    std::vector<unsigned char> withEntries(const std::vector<std::vector<unsigned char>>& entries) {
        add({1, 0, (unsigned char)entries.size()});
        for (const std::vector<unsigned char>& entry : entries) bytes.insert(bytes.end(), entry.begin(), entry.end());
        add({0, 0, 0});
        return bytes;
    }
    std::vector<unsigned char> bytes;
};

const unsigned char meshType = 2, linkedMeshType = 3, pointType = 5;

// A later entry of the same name in a slot replaces an earlier one; a linked mesh it
// replaces still waits for its parent then, and must outlive the wait.
TEST(SkeletonBinary, ALaterEntryOfTheSameNameReplacesALinkedMesh) {
    // Entry name, own name from the entry, type, then the type's fields.
    const std::vector<unsigned char> parent = {2, 0, meshType, 1, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
    const std::vector<unsigned char> linked = {3, 0, linkedMeshType, 1, 0xff, 0xff, 0xff, 0xff, 0, 2, 1};
    const std::vector<unsigned char> point = {3, 0, pointType, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* name;
        std::vector<unsigned char> later;
        bool linkedMesh;
    } cases[] = {{"a point", point, false}, {"a linked mesh", linked, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kite::test::CountingExtension counting;
        {
            const char* atlasText = "p.png\nsize: 32,32\nr\nxy: 0,0\nsize: 16,16\n";
            spine::Atlas atlas(atlasText, (int)std::strlen(atlasText), "", nullptr);
            spine::SkeletonBinary binary(&atlas);
            std::vector<unsigned char> bytes = SkeletonBytes().withEntries({parent, linked, c.later});
            spine::SkeletonData* data = binary.readSkeletonData(bytes.data(), (int)bytes.size());
            ASSERT_NE(nullptr, data) << binary.getError().buffer();
            spine::Attachment* attachment = data->getDefaultSkin()->getAttachment(0, "a");
            spine::MeshAttachment* mesh = dynamic_cast<spine::MeshAttachment*>(attachment);
            EXPECT_EQ(c.linkedMesh, mesh != nullptr);
            if (mesh) {
                EXPECT_EQ(data->getDefaultSkin()->getAttachment(0, "p"), mesh->getParentMesh());
            }
            EXPECT_EQ(1, attachment->getHolderCount());
            delete data;
        }
        EXPECT_EQ(0u, counting.liveBlocks());
    }
}

// A mesh's hull counts its outline's vertices, so it lies between none and all of them; the
// readers keep it doubled in an int, which a larger one overflowed. Both readers alike.
TEST(SkeletonBinary, AHullOutsideTheMeshIsRefusedByBothReaders) {
    const char* atlasText = "p.png\nsize: 32,32\nr\nxy: 0,0\nsize: 16,16\n";
    // A triangle mesh "r" of three vertices with the given hull, in each form.
    auto json = [](long long hull) {
        return "{\"skeleton\":{\"spine\":\"3.8.99\"},\"bones\":[{\"name\":\"b\"}],\"slots\":[{\"name\":\"s\","
               "\"bone\":\"b\"}],\"skins\":[{\"name\":\"default\",\"attachments\":{\"s\":{\"r\":{\"type\":\"mesh\","
               "\"uvs\":[0,0,1,0,1,1],\"triangles\":[0,1,2],\"vertices\":[0,0,1,0,1,1],\"hull\":" +
               std::to_string(hull) + "}}}}]}";
    };
    auto binary = [](unsigned long long hull) {
        std::vector<unsigned char> mesh = {1, 0, meshType, 1, 0xff, 0xff, 0xff, 0xff, 3};
        mesh.insert(mesh.end(), 6 * 4, 0);           // uvs
        mesh.insert(mesh.end(), {3, 0, 0, 0, 1, 0, 2});  // triangles
        mesh.push_back(0);                           // not weighted
        mesh.insert(mesh.end(), 6 * 4, 0);           // vertices
        do {                                         // the hull as a varint
            mesh.push_back((unsigned char)((hull & 0x7f) | (hull > 0x7f ? 0x80 : 0)));
            hull >>= 7;
        } while (hull);
        return SkeletonBytes().withEntries({mesh});
    };
    const struct {
        long long hull;
        bool read;
    } cases[] = {{0, true},           {3, true},           {4, false},          {-1, false},
                 {1LL << 30, false},  {2000000000, false}, {(1LL << 31) - 1, false}, {(1LL << 32) - 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hull);
        kite::test::CountingExtension counting;
        {
            spine::Atlas atlas(atlasText, (int)std::strlen(atlasText), "", nullptr);
            spine::SkeletonJson jsonReader(&atlas);
            spine::SkeletonBinary binaryReader(&atlas);
            const std::string text = json(c.hull);
            spine::SkeletonData* fromJson = c.hull < (1LL << 31) ? jsonReader.readSkeletonData(text.c_str()) : nullptr;
            std::vector<unsigned char> bytes = binary((unsigned long long)c.hull & 0xffffffffULL);
            spine::SkeletonData* fromBinary = binaryReader.readSkeletonData(bytes.data(), (int)bytes.size());
            for (spine::SkeletonData* data : {fromJson, fromBinary}) {
                if (data == fromJson && c.hull >= (1LL << 31)) continue;  // no int in JSON
                const char* error = data == fromJson ? jsonReader.getError().buffer() : binaryReader.getError().buffer();
                EXPECT_EQ(c.read, data != nullptr) << error;
                if (data) {
                    auto* mesh = static_cast<spine::MeshAttachment*>(data->getDefaultSkin()->getAttachment(0, "r"));
                    EXPECT_EQ(2 * c.hull, mesh->getHullLength());
                } else {
                    EXPECT_NE(nullptr, std::strstr(error, "Hull of mesh outside its vertices")) << error;
                }
            }
            delete fromJson;
            delete fromBinary;
        }
        EXPECT_EQ(0u, counting.liveBlocks());
    }
}

TEST(SkeletonBinary, OtherVersionsAreRefusedByName) {
    spine::Atlas atlas(spine::String("fixtures/showcase.atlas"), nullptr);
    spine::SkeletonBinary binary(&atlas);
    std::vector<unsigned char> bytes = readBytes("fixtures/showcase.skel");
    ASSERT_GT(bytes.size(), 16u) << "fixtures/showcase.skel (run from the test's own directory)";
    // The version follows the hash: a length byte, then "3.8.99".
    size_t hashLength = bytes[0] - 1;
    size_t version = 1 + hashLength + 1;
    ASSERT_EQ('3', bytes[version]);
    bytes[version + 2] = '7';
    EXPECT_EQ(nullptr, binary.readSkeletonData(bytes.data(), (int)bytes.size()));
    EXPECT_NE(nullptr, std::strstr(binary.getError().buffer(), "3.7.99")) << binary.getError().buffer();
}

// A mesh of 500 corners whose deform keys mostly give no vertices: as JSON and as its binary
// twin, such a key holds no list of its own (the keys took keys x vertices of memory), and
// reads as the set-up: the mesh's own positions, however many keys lie around.
TEST(SkeletonBinary, DeformKeysWithoutVerticesHoldNoListAndReadAsTheSetUp) {
    const int corners = 500, keys = 2000;
    std::string vertices, uvs;
    for (int i = 0; i < corners; ++i) {
        vertices += (i ? "," : "") + std::to_string(i % 50) + "," + std::to_string(i / 50);
        uvs += (i ? "," : "") + std::string("0.5,0.5");
    }
    std::string frames = "{\"time\":0,\"offset\":2,\"vertices\":[3,4]}";
    for (int k = 1; k < keys; ++k) frames += ",{\"time\":" + std::to_string(k * 0.01) + "}";
    const std::string json = "{\"skeleton\":{\"spine\":\"3.8.99\"},\"bones\":[{\"name\":\"root\"}],"
                             "\"slots\":[{\"name\":\"s\",\"bone\":\"root\",\"attachment\":\"r\"}],"
                             "\"skins\":[{\"name\":\"default\",\"attachments\":{\"s\":{\"r\":{\"type\":\"mesh\",\"uvs\":[" +
                             uvs + "],\"triangles\":[0,1,2],\"vertices\":[" + vertices + "],\"hull\":" +
                             std::to_string(corners) + "}}}}],\"animations\":{\"a\":{\"deform\":{\"default\":{\"s\":{\"r\":[" +
                             frames + "]}}}}}}";
    const char* atlasText = "p.png\nsize: 32,32\nr\nxy: 0,0\nsize: 16,16\n";
    spine::Atlas atlas(atlasText, (int)std::strlen(atlasText), "", nullptr);
    spine::SkeletonJson reader(&atlas);
    spine::SkeletonData* fromJson = reader.readSkeletonData(json.c_str());
    ASSERT_NE(nullptr, fromJson) << reader.getError().buffer();
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(kite::spinetool::writeSkeletonBinary(*fromJson, false, bytes, error)) << error;
    spine::SkeletonBinary binary(&atlas);
    spine::SkeletonData* fromBinary = binary.readSkeletonData(bytes.data(), (int)bytes.size());
    ASSERT_NE(nullptr, fromBinary) << binary.getError().buffer();
    for (spine::SkeletonData* data : {fromJson, fromBinary}) {
        SCOPED_TRACE(data == fromJson ? "JSON" : "binary");
        spine::Animation* animation = data->findAnimation("a");
        ASSERT_NE(nullptr, animation);
        auto* deform = dynamic_cast<spine::DeformTimeline*>(animation->getTimelines()[0]);
        ASSERT_NE(nullptr, deform);
        ASSERT_EQ((size_t)keys, deform->getVertices().size());
        size_t held = 0;
        for (size_t k = 0; k < deform->getVertices().size(); ++k) held += deform->getVertices()[k].size();
        EXPECT_EQ((size_t)corners * 2, held);
        spine::Skeleton skeleton(data);
        spine::Slot& slot = *skeleton.getSlots()[0];
        const spine::Vector<float>& setup = static_cast<spine::VertexAttachment*>(slot.getAttachment())->getVertices();
        for (float time : {0.0f, 0.005f, 7.777f, 30.0f}) {
            SCOPED_TRACE(time);
            deform->apply(skeleton, 0, time, nullptr, 1, spine::MixBlend_Setup, spine::MixDirection_In);
            ASSERT_EQ(setup.size(), slot.getDeform().size());
            // The first key moves corner 1 by (3, 4); halfway to the next, by half that.
            float moved = time == 0 ? 1.0f : time == 0.005f ? 0.5f : 0.0f;
            for (size_t i = 0; i < setup.size(); ++i) {
                float offset = i == 2 ? 3 * moved : i == 3 ? 4 * moved : 0;
                ASSERT_NEAR(setup[i] + offset, slot.getDeform()[i], 1e-4) << i;
            }
        }
    }
    delete fromJson;
    delete fromBinary;
}

}  // namespace
