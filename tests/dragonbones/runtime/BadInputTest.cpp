// Outside files that are wrong in one way each: refused with one log line, nothing kept,
// no crash (this suite also runs under ASan/UBSan).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tools/dragonbones/HeadlessFactory.h"
#include "tools/dragonbones/PlayScript.h"
#include "tools/dragonbones/PoseWriter.h"

namespace dragonBones {
namespace {

// One armature with a bone chain, a slot with an image, a mesh and a child armature.
std::string validData(const std::string& bones = R"([{"name":"root"},{"name":"a","parent":"root"}])",
                      const std::string& slots = R"([{"name":"s","parent":"a"}])",
                      const std::string& displays = R"([{"name":"img"}])", const std::string& extra = "",
                      const std::string& version = "5.5") {
    // The parts are pasted in as raw JSON, so a caller passes complete arrays for bones, slots and
    // displays. The extra text lands inside the armature "arm", right after its skin, and
    // therefore has to begin with a comma. The second armature, "kid", is the same in all
    // variants.
    return R"({"version":")" + version + R"(","name":"d","armature":[{"name":"arm","bone":)" + bones +
           R"(,"slot":)" + slots + R"(,"skin":[{"name":"","slot":[{"name":"s","display":)" + displays + "}]}]" +
           extra + R"(},{"name":"kid","bone":[{"name":"root"}]}]})";
}

// Wraps the fields into a display list with one mesh named "m". The fields must not end with a
// comma, since the closing brace follows directly.
const std::string mesh(const std::string& fields) {
    return R"([{"type":"mesh","name":"m",)" + fields + "}]";
}

// Counts line ends, so a last line without one is not counted. A test that expects 1 therefore
// also requires the message to be terminated.
int countLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

struct BadCase {
    // Names the fault in the test trace, since the text itself may be very long.
    const char* what;
    std::string text;
};

std::vector<BadCase> badCases() {
    // Three vertices with their uvs, so 0 to 2 are the valid indices and the index 3 in a case
    // below is the first one outside. The trailing comma lets a case append its own fields
    // directly.
    const std::string quad = R"("vertices":[0,0,1,0,1,1],"uvs":[0,0,1,0,1,1],)";
    // The version cases replace the first "5.5" in the text, which is the version field because it
    // is written first. The mesh weights give, vertex by vertex, a bone count followed by a bone
    // index and a weight for each bone. So [1,0,1,1,0,1,1,0,1] binds three vertices to bone 0 with
    // weight 1, [1,9,1,...] asks for a bone 9, and [1,0,1] ends after the first vertex.
    return {
        {"not JSON", "{\"version\":"},
        {"not an object", "[1,2]"},
        {"old version", validData().replace(validData().find("5.5"), 3, "3.0")},
        {"new version", validData().replace(validData().find("5.5"), 3, "6.0")},
        {"no armature list", R"({"version":"5.5","name":"d"})"},
        {"armature of wrong type", R"({"version":"5.5","armature":[7]})"},
        {"frame rate as text", R"({"version":"5.5","frameRate":"fast","armature":[]})"},
        {"huge frame rate", R"({"version":"5.5","frameRate":1e12,"armature":[]})"},
        {"bone name of wrong type", validData(R"([{"name":5}])")},
        {"duplicate bone", validData(R"([{"name":"root"},{"name":"a"},{"name":"a"}])")},
        {"missing parent bone", validData(R"([{"name":"root"},{"name":"a","parent":"ghost"}])")},
        {"bone its own parent", validData(R"([{"name":"root"},{"name":"a","parent":"a"}])")},
        {"bone its own ancestor",
         validData(R"([{"name":"a","parent":"b"},{"name":"b","parent":"c"},{"name":"c","parent":"a"}])")},
        {"transform of wrong type", validData(R"([{"name":"a","transform":{"x":"left"}}])")},
        {"duplicate slot", validData(R"([{"name":"a"}])", R"([{"name":"s","parent":"a"},{"name":"s","parent":"a"}])")},
        {"slot on missing bone", validData(R"([{"name":"a"}])", R"([{"name":"s","parent":"ghost"}])")},
        {"unknown blend mode", validData(R"([{"name":"a"}])", R"([{"name":"s","parent":"a","blendMode":"glow"}])")},
        {"huge display index", validData(R"([{"name":"a"}])", R"([{"name":"s","parent":"a","displayIndex":1e9}])")},
        {"skin names missing slot",
         R"({"version":"5.5","armature":[{"name":"arm","skin":[{"slot":[{"name":"ghost","display":[]}]}]}]})"},
        {"duplicate skin", R"({"version":"5.5","armature":[{"name":"arm","skin":[{"name":"x"},{"name":"x"}]}]})"},
        {"unknown display type", validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])",
                                           R"([{"type":"hologram","name":"h"}])")},
        {"child armature missing", validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])",
                                             R"([{"type":"armature","name":"ghost"}])")},
        {"triangle index outside vertices",
         validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])", mesh(quad + R"("triangles":[0,1,3])"))},
        {"negative triangle index",
         validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])", mesh(quad + R"("triangles":[0,-1,2])"))},
        {"uvs shorter than vertices",
         validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])",
                   mesh(R"("vertices":[0,0,1,0,1,1],"uvs":[0,0],"triangles":[0,1,2])"))},
        {"mesh without triangles", validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])",
                                             mesh(R"("vertices":[0,0,1,0,1,1],"uvs":[0,0,1,0,1,1])"))},
        {"huge weight count",
         validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])",
                   mesh(quad + R"("triangles":[0,1,2],"weights":[999999,0,1,1,0,1,1,0,1])"))},
        {"negative weight count",
         validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])",
                   mesh(quad + R"("triangles":[0,1,2],"weights":[-1,0,1,1,0,1,1,0,1])"))},
        {"weight on missing bone",
         validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])",
                   mesh(quad + R"("triangles":[0,1,2],"weights":[1,9,1,1,0,1,1,0,1])"))},
        {"weights end early", validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])",
                                        mesh(quad + R"("triangles":[0,1,2],"weights":[1,0,1])"))},
        {"shared mesh missing", validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])",
                                          mesh(R"("share":"ghost")"))},
        {"polygon with two points", validData("[{\"name\":\"a\"}]", R"([{"name":"s","parent":"a"}])",
                                              R"([{"type":"boundingBox","subType":"polygon","vertices":[0,0,1,1]}])")},
        {"IK on missing bone", validData(R"([{"name":"a"}])", "[]", "[]", R"(,"ik":[{"bone":"ghost","target":"a"}])")},
        {"IK towards missing target",
         validData(R"([{"name":"a"}])", "[]", "[]", R"(,"ik":[{"bone":"a","target":"ghost"}])")},
        {"IK chain too long",
         validData(R"([{"name":"a"},{"name":"b","parent":"a"}])", "[]", "[]",
                   R"(,"ik":[{"bone":"b","target":"a","chain":5}])")},
        {"IK chain without parent",
         validData(R"([{"name":"a"}])", "[]", "[]", R"(,"ik":[{"bone":"a","target":"a","chain":1}])")},
        {"action on missing bone", validData(R"([{"name":"a"}])", "[]", "[]",
                                             R"(,"defaultActions":[{"type":10,"name":"e","bone":"ghost"}])")},
        {"timeline of missing bone",
         validData(R"([{"name":"a"}])", "[]", "[]", R"(,"animation":[{"name":"w","bone":[{"name":"ghost","translateFrame":[{}]}]}])")},
        {"deform of missing mesh",
         validData(R"([{"name":"root"},{"name":"a","parent":"root"}])", R"([{"name":"s","parent":"a"}])",
                   mesh(quad + R"("triangles":[0,1,2])"),
                   R"(,"animation":[{"name":"w","ffd":[{"name":"ghost","slot":"s","frame":[{}]}]}])")},
        {"deform of an image", validData(R"([{"name":"root"},{"name":"a","parent":"root"}])", R"([{"name":"s","parent":"a"}])",
                                         R"([{"name":"img"}])",
                                         R"(,"animation":[{"name":"w","ffd":[{"name":"img","slot":"s","frame":[{}]}]}])")},
        {"negative duration", validData(R"([{"name":"a"}])", "[]", "[]", R"(,"animation":[{"name":"w","duration":-5}])")},
        {"duplicate animation",
         validData(R"([{"name":"a"}])", "[]", "[]", R"(,"animation":[{"name":"w"},{"name":"w"}])")},
        {"duplicate armature", R"({"version":"5.5","armature":[{"name":"x"},{"name":"x"}]})"},
        // Deeper than a reader that recursed per level could go on any thread's stack.
        {"nesting a quarter of a million deep", std::string(250000, '[')},
    };
}

TEST(BadInputTest, EachFaultIsRefusedWithOneLineAndNothingKept) {
    // The table's base is well-formed: it must load.
    {
        // If the base text were refused too, the cases derived from it would pass without testing
        // their own fault. The inner scope ends this factory before the loop starts to count
        // objects.
        HeadlessFactory factory;
        const std::string text = validData();
        ASSERT_NE(factory.parseDragonBonesData(text.c_str(), "good"), nullptr);
    }
    for (const BadCase& entry : badCases()) {
        SCOPED_TRACE(entry.what);
        HeadlessFactory factory;
        // Taken after the factory was made, so objects the factory itself creates belong to the
        // baseline, and a difference afterwards comes from the parse.
        const std::size_t liveBefore = BaseObject::getAllObjects().size();
        testing::internal::CaptureStdout();
        // The capture surrounds just the parse, and it is ended before the checks, so that their
        // failure messages are not swallowed with it.
        DragonBonesData* data = factory.parseDragonBonesData(entry.text.c_str(), "bad");
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(factory.getDragonBonesData("bad"), nullptr);
        // Looks at the whole registry as well as the name "bad", in case a refused file was kept
        // under another name.
        EXPECT_TRUE(factory.getAllDragonBonesData().empty());
        EXPECT_EQ(countLines(output), 1) << output;
        // Searching backwards from position 0 can match at the very start or not at all, so this
        // is a test for the prefix.
        EXPECT_EQ(output.rfind("DragonBones: ", 0), 0u) << output;
        // A parser that gives up halfway must hand back the bones, slots and armatures it had
        // already made. One object too many here means such a leftover.
        EXPECT_EQ(BaseObject::getAllObjects().size(), liveBefore) << "objects left half-registered";
    }
}

TEST(BadInputTest, VersionIsNamedWhenRefused) {
    HeadlessFactory factory;
    testing::internal::CaptureStdout();
    // The message has to contain the version it refuses, so that someone reading the log can tell
    // which export setting to look at.
    factory.parseDragonBonesData(validData("[]", "[]", "[]", "", "6.0").c_str(), "x");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("6.0"), std::string::npos);
}

TEST(BadInputTest, ASecondDataUnderOneNameIsRefused) {
    HeadlessFactory factory;
    const std::string text = validData();
    DragonBonesData* first = factory.parseDragonBonesData(text.c_str(), "same");
    ASSERT_NE(first, nullptr);
    testing::internal::CaptureStdout();
    // The same sound text is refused the second time purely because the name is taken.
    EXPECT_EQ(factory.parseDragonBonesData(text.c_str(), "same"), nullptr);
    EXPECT_EQ(countLines(testing::internal::GetCapturedStdout()), 1);
    // The first data must stay registered and be the same object: Armatures built from it would be
    // left with a dangling pointer if the second parse replaced it.
    EXPECT_EQ(factory.getDragonBonesData("same"), first);
}

TEST(BadInputTest, AnArmatureShowingItselfIsBuiltWithoutTheLoop) {
    HeadlessFactory factory;
    // Armature "a" shows "b" in its slot and "b" shows "a" in its own, so building without a check
    // would go on for ever. Both references name existing armatures, which is why the file itself
    // loads.
    const std::string text = R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"r"}],
        "slot":[{"name":"s","parent":"r"}],
        "skin":[{"slot":[{"name":"s","display":[{"type":"armature","name":"b"}]}]}]},
        {"name":"b","bone":[{"name":"r"}],"slot":[{"name":"s","parent":"r"}],
        "skin":[{"slot":[{"name":"s","display":[{"type":"armature","name":"a"}]}]}]}]})";
    ASSERT_NE(factory.parseDragonBonesData(text.c_str(), "loop"), nullptr);
    testing::internal::CaptureStdout();
    // The loop is noticed while building and not while parsing, so this is the call whose output
    // is captured.
    Armature* armature = factory.buildArmature("a", "loop");
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_NE(armature, nullptr);
    armature->advanceTime(0.0f);
    Armature* child = armature->getSlot("s")->getChildArmature();
    ASSERT_NE(child, nullptr);
    // The chain is a, then b, then nothing: the child is built as usual, and its slot stays empty
    // where "a" would come round again.
    EXPECT_EQ(child->getSlot("s")->getChildArmature(), nullptr);
    EXPECT_EQ(countLines(output), 1) << output;
    armature->returnToPool();
}

TEST(BadInputTest, BadAtlasesAreRefused) {
    // In order: text that is not JSON, two regions of one name, a region without a name, a width
    // given as text, and nesting deep enough to exhaust the stack of a reader that recurses.
    const std::string atlases[] = {
        "not json",
        R"({"SubTexture":[{"name":"a"},{"name":"a"}]})",
        R"({"SubTexture":[{"x":1}]})",
        R"({"SubTexture":[{"name":"a","width":"wide"}]})",
        std::string(250000, '['),
    };
    for (const std::string& text : atlases) {
        // The trace takes the first 40 characters, which identifies the case without printing a
        // quarter of a million brackets.
        SCOPED_TRACE(text.substr(0, 40));
        HeadlessFactory factory;
        testing::internal::CaptureStdout();
        EXPECT_EQ(factory.parseTextureAtlasData(text.c_str(), nullptr, "atlas"), nullptr);
        EXPECT_EQ(countLines(testing::internal::GetCapturedStdout()), 1);
        EXPECT_EQ(factory.getTextureAtlasData("atlas"), nullptr);
    }
}

// Random damage to a rich file: whatever loads must build and pose; nothing may crash.
TEST(BadInputTest, SeededMutationsFailCleanly) {
    const std::string original = readFixture("fixtures/generated_ske.json");
    // An empty fixture would also break the edits below, which take random positions modulo the
    // text's length.
    ASSERT_FALSE(original.empty());
    // The seed is fixed and the sequence of std::mt19937 is laid down by the standard, so a round
    // that fails will fail again when the same build is run.
    std::mt19937 random(3105);
    // JSON punctuation, digits, number signs and the letters of true, false and null. Replacing
    // with these tends to give text that still looks like JSON and so gets further into the reader
    // than random bytes would.
    const char alphabet[] = "{}[]\",:0123456789-.eE truefalsnul";
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text = original;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The length is read again for each edit, as the edits before it may have shortened or
            // lengthened the text.
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
                // The array's size includes the terminating zero, which is left out of the choice
                // by the minus one.
                case 0: text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
                // Removes 1 to 16 characters. Near the end erase() takes what is left, so no bound
                // check is needed.
                case 1: text.erase(at, 1 + random() % 16); break;
                // Copies 1 to 24 characters from one place of the text to another, which produces
                // doubled keys, repeated entries and unbalanced brackets.
                default: text.insert(at, text.substr(random() % text.size(), 1 + random() % 24)); break;
            }
        }
        HeadlessFactory factory;
        testing::internal::CaptureStdout();
        if (DragonBonesData* data = factory.parseDragonBonesData(text.c_str(), "m")) {
            ++loaded;
            for (const std::string& name : data->armatureNames) {
                // A damaged file that loads may still name an armature that cannot be built, so a
                // null result is accepted here.
                if (Armature* armature = factory.buildArmature(name, "m")) {
                    // An advance by zero time is enough to work out the pose once.
                    armature->advanceTime(0.0f);
                    armature->returnToPool();
                }
            }
        }
        // The text is thrown away, because any number of log lines is fine here. The capture still
        // has to be ended, since googletest allows one at a time and the next round starts
        // another.
        testing::internal::GetCapturedStdout();
    }
    EXPECT_GT(loaded, 0);  // some damage (inside numbers) leaves a loadable file
}

// The exporter's files, and our converter's twins of the fixtures with meshes (plain and
// weighted), IK, actions and child armatures, and every tween kind.
const char* const binaryFixtures[] = {"fixtures/real/mecha_1406_ske.dbbin",
                                      "fixtures/real/mecha_1002_101d_show_ske.dbbin",
                                      "fixtures/dbbin/deform_ske.dbbin",
                                      "fixtures/dbbin/nested_ske.dbbin",
                                      "fixtures/dbbin/ik_ske.dbbin",
                                      "fixtures/dbbin/tweens_ske.dbbin"};

// A cut can fall in the header, between the blocks or inside a value, and trying all lengths from
// 0 up to one byte short of the whole covers each of these without knowing the layout.
TEST(BadInputTest, EveryTruncationOfABinaryFileIsRefused) {
    for (const char* fixture : binaryFixtures) {
        SCOPED_TRACE(fixture);
        const std::string bytes = readFixture(fixture);
        ASSERT_GT(bytes.size(), 100u);
        {
            HeadlessFactory factory;
            // Shows that the complete file loads, so that the refusals below come from the missing
            // bytes.
            ASSERT_NE(factory.parseDragonBonesData(bytes.data(), bytes.size(), "whole"), nullptr);
        }
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            // A copy of exactly that length, so reading past it is caught.
            const std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            HeadlessFactory factory;
            testing::internal::CaptureStdout();
            DragonBonesData* data = factory.parseDragonBonesData(cut.data(), cut.size(), "cut");
            const std::string output = testing::internal::GetCapturedStdout();
            // An assertion and not an expectation, so that the first failing length ends the test
            // instead of reporting thousands of them.
            ASSERT_EQ(data, nullptr) << "length " << length;
            ASSERT_EQ(countLines(output), 1) << "length " << length << ": " << output;
        }
    }
}

TEST(BadInputTest, LyingBinaryHeadersAreRefused) {
    // This one file is chosen because the block list searched for below contains its own block
    // length. Another order in binaryFixtures would make that search fail.
    const std::string bytes = readFixture(binaryFixtures[1]);
    ASSERT_GT(bytes.size(), 12u);
    // The header's length is stored in bytes 8 to 11, lowest byte first, and the JSON header
    // begins at byte 12. For example 250000, which is 0x3D090, is written as 90 D0 03 00.
    // Everything else in the copy stays as it was.
    const auto withHeaderLength = [&bytes](uint32_t value) {
        std::string copy = bytes;
        for (int i = 0; i < 4; ++i) copy[8 + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        return copy;
    };
    // The search text goes up to the eighth number of the list, the length that the two changes
    // below falsify.
    const std::string blockList = "\"offset\":[0,0,0,0,0,0,0,1520";
    const std::size_t offsets = bytes.find(blockList);
    ASSERT_NE(offsets, std::string::npos);
    std::string blockPastEnd = bytes;
    // The new number has as many digits as the old one. The header therefore keeps its length and
    // the blocks behind it stay where they were, leaving this number as the sole fault.
    blockPastEnd.replace(offsets, blockList.size(), "\"offset\":[0,0,0,0,0,0,0,9520");
    std::string oddLength = bytes;
    // One byte more than the true length makes the number odd, so it can no longer be a whole
    // number of two-byte values.
    oddLength.replace(offsets, blockList.size(), "\"offset\":[0,0,0,0,0,0,0,1521");
    const std::string deepHeader(250000, '[');
    // Keeps the 12 bytes before the header, with a length that is correct for what follows, and
    // then puts the brackets in place of the JSON. The length check passes and the nesting itself
    // is what has to be refused.
    const std::string deeplyNested =
        withHeaderLength(static_cast<uint32_t>(deepHeader.size())).substr(0, 12) + deepHeader;
    // The first length is the largest that 32 bits can hold, which also tests that adding 12 to it
    // does not wrap round. The second equals the size of the whole file and so runs 12 bytes past
    // its end, as the header starts at 12. The third cuts the JSON off after three characters.
    const std::string cases[] = {withHeaderLength(0xffffffffu), withHeaderLength(static_cast<uint32_t>(bytes.size())),
                                 withHeaderLength(3), blockPastEnd, oddLength, deeplyNested};
    for (const std::string& text : cases) {
        HeadlessFactory factory;
        testing::internal::CaptureStdout();
        EXPECT_EQ(factory.parseDragonBonesData(text.data(), text.size(), "lie"), nullptr);
        EXPECT_EQ(countLines(testing::internal::GetCapturedStdout()), 1);
    }
}

TEST(BadInputTest, SeededBinaryMutationsFailCleanly) {
    for (const char* fixture : binaryFixtures) {
        const std::string original = readFixture(fixture);
        // The generator starts anew for each fixture, so the damage done to one file does not
        // depend on which files come before it in the list.
        std::mt19937 random(3205);
        for (int round = 0; round < 400; ++round) {
            std::vector<char> bytes(original.begin(), original.end());
            // Between 1 and 8 bytes are overwritten and none are added or removed, so the blocks
            // keep their places and the damage often gets past the checks on lengths.
            const int edits = 1 + static_cast<int>(random() % 8);
            for (int e = 0; e < edits; ++e) {
                bytes[random() % bytes.size()] = static_cast<char>(random() & 0xff);
            }
            HeadlessFactory factory;
            testing::internal::CaptureStdout();
            if (DragonBonesData* data = factory.parseDragonBonesData(bytes.data(), bytes.size(), "m")) {
                for (const std::string& name : data->armatureNames) {
                    if (Armature* armature = factory.buildArmature(name, "m")) {
                        // Damaged frames and timelines are only read while something plays.
                        armature->getAnimation()->play();
                        // Eight steps of 0.1 seconds carry the playback through several key
                        // frames, while a single advance would read little more than the first.
                        for (int frame = 0; frame < 8; ++frame) armature->advanceTime(0.1f);
                        armature->returnToPool();
                    }
                }
            }
            testing::internal::GetCapturedStdout();
        }
    }
}

// Where a binary file keeps the value count of each of its timelines: the byte position of
// the field, with the timeline's kind (type number) and animation.
struct ValueCountField {
    // Lets a test pick out the timelines of one animation by name.
    std::string animation;
    int kind;
    // Counted from the start of the file. The field found there is two bytes wide.
    std::size_t at;
};

// Reads the file's layout independently of the parser under test. It checks nothing on the way, so
// it must be given a sound file, and the tests call it on the undamaged fixture before they change
// a copy.
std::vector<ValueCountField> valueCountFields(const std::string& bytes) {
    std::vector<ValueCountField> fields;
    uint32_t headerLength = 0;
    // Copied out byte by byte because the position need not be aligned for a 32-bit read. The
    // value is taken in the machine's own byte order, which has to be lowest byte first to match
    // the file.
    std::memcpy(&headerLength, bytes.data() + 8, 4);
    rapidjson::Document header;
    // The length is passed along, since the JSON is followed directly by binary data and has no
    // terminating zero.
    header.Parse(bytes.data() + 12, headerLength);
    // The entry at index 10 of the offset list is where the timeline block starts, counted from
    // the end of the header. Adding 12 and the header's length makes it a position in the file.
    const std::size_t timelines = 12 + headerLength + header["offset"][10].GetUint();
    for (const auto& armature : header["armature"].GetArray()) {
        if (!armature.HasMember("animation")) continue;
        for (const auto& animation : armature["animation"].GetArray()) {
            const std::string name = animation["name"].GetString();
            // A timeline's offset counts two-byte units from the start of the block, and the value
            // count is the fourth unit of its record. An offset of 5 thus leads to byte 2 * (5 +
            // 3) = 16 of the block.
            auto note = [&](int kind, unsigned int offset) { fields.push_back({name, kind, timelines + 2 * (offset + 3)}); };
            for (const char* target : {"bone", "slot", "constraint"}) {
                if (!animation.HasMember(target)) continue;
                for (const auto& member : animation[target].GetObject()) {
                    const auto& list = member.value.GetArray();
                    // The list is flat, with a kind and an offset taking turns, hence the step of
                    // two. The condition on i + 1 leaves out a last kind that has no offset after
                    // it.
                    for (rapidjson::SizeType i = 0; i + 1 < list.Size(); i += 2) note(list[i].GetInt(), list[i + 1].GetUint());
                }
            }
            // Action and z-order timelines belong to the whole animation and are stored as a bare
            // offset without a kind, so the kinds 0 and 1 are supplied here.
            if (animation.HasMember("action")) note(0, animation["action"].GetUint());
            if (animation.HasMember("zOrder")) note(1, animation["zOrder"].GetUint());
        }
    }
    return fields;
}

// The field of the first timeline of each kind, by the kind's type number.
std::map<int, std::size_t> firstValueCountFields(const std::string& bytes) {
    std::map<int, std::size_t> fields;
    // A map's emplace() does nothing if the key is already there, so the first field of a kind
    // stays and later ones are passed over.
    for (const ValueCountField& field : valueCountFields(bytes)) fields.emplace(field.kind, field.at);
    return fields;
}

// Samplers write a kind's values into buffers of that size, so a binary file that gives a
// timeline another value count is refused rather than played.
TEST(BadInputTest, ValueCountsOtherThanTheKindsAreRefused) {
    const std::string original = readFixture("fixtures/dbbin/generated_ske.dbbin");
    ASSERT_GT(original.size(), 100u);
    const std::map<int, std::size_t> fields = firstValueCountFields(original);
    // Action, z-order, bone translate, rotate and scale, slot display and colour, IK.
    for (const int kind : {0, 1, 11, 12, 13, 20, 21, 30}) {
        SCOPED_TRACE(kind);
        // Stops here if the fixture has no timeline of this kind, as the lookup below would
        // otherwise throw, and so that a kind cannot drop out of the test unnoticed.
        ASSERT_EQ(fields.count(kind), 1u);
        // One count slightly off, one clearly too large and the largest that the two-byte field
        // can hold. None of them is right for any kind in the list.
        for (const uint16_t count : {uint16_t{3}, uint16_t{8}, uint16_t{65535}}) {
            std::string bytes = original;
            // Overwrites the two bytes in place, so the file keeps its size and all of its
            // offsets.
            std::memcpy(&bytes[fields.at(kind)], &count, 2);
            HeadlessFactory factory;
            testing::internal::CaptureStdout();
            EXPECT_EQ(factory.parseDragonBonesData(bytes.data(), bytes.size(), "m"), nullptr) << count;
            const std::string output = testing::internal::GetCapturedStdout();
            EXPECT_EQ(countLines(output), 1) << output;
            // Asks for the wording as well, because a refusal for some other reason would not show
            // that the value count is checked.
            EXPECT_NE(output.find("values per key frame"), std::string::npos) << output;
        }
    }
}

// A small file damaged so: its bone timeline holds four values per key frame where a
// translation has two. Played, it wrote past the sampler's two-value buffer.
TEST(BadInputTest, ABoneTimelineWithTooManyValuesIsRefused) {
    const std::string bytes = readFixture("fixtures/damaged/translate_values_ske.dbbin");
    ASSERT_GT(bytes.size(), 100u);
    HeadlessFactory factory;
    testing::internal::CaptureStdout();
    DragonBonesData* data = factory.parseDragonBonesData(bytes.data(), bytes.size(), "m");
    // With the check in place this branch is not entered. Should the file load again, playing it
    // lets a sanitizer report the bad write, which says more than the failed expectation alone.
    if (data) {
        Armature* armature = factory.buildArmature("a", "m");
        ASSERT_NE(armature, nullptr);
        armature->getAnimation()->play("m");
        // The timeline is sampled while the animation advances, so it takes these steps, 0.4
        // seconds in all, to reach the buffer.
        for (int frame = 0; frame < 8; ++frame) armature->advanceTime(0.05f);
        armature->returnToPool();
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(data, nullptr);
    // The complete output is compared, including the line end, which also proves that there is no
    // second line. The message must name the animation, the timeline's type and both counts, the
    // one found and the one expected.
    EXPECT_EQ(output, "DragonBones: data refused: animation \"m\" has a timeline of type 11 with 4 values per key "
                      "frame, not 2\n");
}

// A fixture with three bytes changed: an action key frame claims some 11,000 actions, read
// from the frame records after it and, past the block, as action 0. Played, each advance
// faded an animation in for each of them, over a minute for a 2 kB file.
TEST(BadInputTest, AnActionFrameListingMoreThanItHoldsIsRefused) {
    const std::string bytes = readFixture("fixtures/damaged/action_count_ske.dbbin");
    ASSERT_GT(bytes.size(), 100u);
    HeadlessFactory factory;
    testing::internal::CaptureStdout();
    // The file is parsed and not played in this test: the refusal has to come while loading,
    // before any key frame is reached.
    const DragonBonesData* data = factory.parseDragonBonesData(bytes.data(), bytes.size(), "m");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(data, nullptr);
    // The text names the animation and the kind of fault, which sets this refusal apart from that
    // for a wrong value count.
    EXPECT_EQ(output, "DragonBones: data refused: animation \"sway\" has an action frame listing actions it does not "
                      "hold\n");
}

// The shared mecha's binary export with one bone timeline of its attack damaged, played as
// `kite-dragonbones play FILE mecha_1502b --seq "0:play attack_01 0"` plays it: the
// damaged value count once made the bone blend's sampler write past its two floats. Each
// such file is refused; one that loaded anyway would be played, for ASan to see.
TEST(BadInputTest, TheMechaWithADamagedAttackTimelineIsRefusedBeforeItPlays) {
    const std::string original = readFixture("fixtures/dbbin/mecha_1502b_ske.dbbin");
    ASSERT_GT(original.size(), 1000u);
    int damaged = 0;
    for (const ValueCountField& field : valueCountFields(original)) {
        // Keeps the bone timelines of the one animation that is played, whose kinds lie from 10 to
        // 19. Damage to another animation would not be read by the play script below.
        if (field.animation != "attack_01" || field.kind < 10 || field.kind > 19) continue;
        // One value too few and two counts that are too many, for timelines that hold two values
        // per key frame.
        for (const uint16_t count : {uint16_t{1}, uint16_t{4}, uint16_t{9}}) {
            SCOPED_TRACE(testing::Message() << "kind " << field.kind << " at " << field.at << ", " << count << " values");
            std::string bytes = original;
            std::memcpy(&bytes[field.at], &count, 2);
            HeadlessFactory factory;
            testing::internal::CaptureStdout();
            const DragonBonesData* data = factory.parseDragonBonesData(bytes.data(), bytes.size(), "data");
            // As above, this runs just if the check is lost. The expectation after it then fails
            // in any case.
            if (data) {
                Armature* armature = factory.buildArmature("mecha_1502b", "data");
                ASSERT_NE(armature, nullptr);
                // Actions still waiting from the build are dropped first, so that the script's own
                // command decides what plays.
                PoseWriter::dropPendingActions(*armature, true);
                PlayScript("0:play attack_01 0").run(factory, *armature, 60);
                armature->returnToPool();
            }
            const std::string output = testing::internal::GetCapturedStdout();
            EXPECT_EQ(data, nullptr);
            EXPECT_NE(output.find("values per key frame"), std::string::npos) << output;
            // Counts the files tried, not the failures, so the total below shows that the filter
            // found the timelines it was meant to find.
            ++damaged;
        }
    }
    // 17 bones with three timelines each, and three wrong counts for each timeline, make 153
    // files. Without this check the test would pass with nothing tried if the animation were
    // renamed in the fixture.
    EXPECT_EQ(damaged, 17 * 3 * 3);  // every bone's translate, rotate and scale timeline
}

}  // namespace
}  // namespace dragonBones
