// The in-memory zip reader, natively and as the script class "UnzipExtend".
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/ModuleCallbacks.h"
#include "bindings/jslib/UnzipExtend.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/foundation/files/ZipFixture.h"

namespace {

using kite::test::ZipEntry;
using kite::test::zipBytes;

// Checks the zip reader's contract from native code and from script. Archives are built in memory,
// opened with unzipBuffer and walked with getNextZipFile, whose optional name and content tell an
// absent value from an empty one. The script half registers the class with an engine, hands
// archives over as global typed arrays and compares results and error texts. Because the reader
// works on the caller's bytes in place, both halves also test lifetime: the bytes must stay until
// unzipClose, another unzipBuffer or destruction, and be let go after it.
const std::vector<ZipEntry> kThreeTexts = {{"one.txt", "first"}, {"dir/two.txt", "second"}, {"three.txt", "third"}};

// An archive together with a reader opened on it. The order of the members matters: they are
// destroyed in reverse, so the reader goes before the bytes it points into.
struct Opened {
    std::string bytes;
    UnzipExtend reader;
    uint32_t count = 0;
    explicit Opened(const std::vector<ZipEntry>& entries) : bytes(zipBytes(entries)) {
        count = reader.unzipBuffer(bytes.data(), bytes.size());
    }
};

TEST(UnzipExtendTest, ReadsTheEntriesInOrderAndStaysAtTheLast) {
    Opened zip(kThreeTexts);
    EXPECT_EQ(zip.count, 3u);
    // Four rows for three entries: a call past the end gives the last entry again and not an
    // absent one. A caller therefore has to stop by the count from unzipBuffer.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"one.txt", "first"}, {"dir/two.txt", "second"}, {"three.txt", "third"}, {"three.txt", "third"}};
    for (const auto& [name, content] : expected) {
        const ZipEntryText entry = zip.reader.getNextZipFile();
        EXPECT_EQ(entry.fileName.value_or("<none>"), name);
        EXPECT_EQ(entry.fileContent.value_or("<none>"), content);
    }
}

TEST(UnzipExtendTest, GrowsTheReadBufferOnlyPastItsSize) {
    struct Case {
        size_t entrySize;
        size_t bufferSize;
    };
    // An entry of exactly 819200 bytes fits the buffer as it is, and one byte more takes it to
    // 1638400. The third entry has 2457601 bytes, just over three times the first size, and ends
    // at four times, 3276800. Each case has its own reader, so no growth carries over.
    for (const Case c : {Case{819200, 819200}, Case{819201, 1638400}, Case{3 * 819200 + 1, 4 * 819200}}) {
        Opened zip({{"big.bin", std::string(c.entrySize, 'x')}});
        const ZipEntryText entry = zip.reader.getNextZipFile();
        EXPECT_EQ(entry.fileContent.value_or("").size(), c.entrySize);
        EXPECT_EQ(zip.reader.getReadBufferSize(), c.bufferSize) << c.entrySize;
    }
}

TEST(UnzipExtendTest, DirectoryAttributesAloneMeanNoContent) {
    // Both names end in a slash and both entries carry 16; they differ only in the value before
    // it. With 0 the content is absent, with 040755 it is present and empty, so the slash in the
    // name does not decide.
    Opened zip({{"folder/", "", false, 0, 16}, {"unix-folder/", "", false, 040755, 16}});
    const ZipEntryText dosFolder = zip.reader.getNextZipFile();
    EXPECT_EQ(dosFolder.fileName.value_or("<none>"), "folder/");
    EXPECT_FALSE(dosFolder.fileContent.has_value());
    const ZipEntryText unixFolder = zip.reader.getNextZipFile();
    EXPECT_EQ(unixFolder.fileName.value_or("<none>"), "unix-folder/");
    EXPECT_EQ(unixFolder.fileContent.value_or("<none>"), "");
}

TEST(UnzipExtendTest, LongNamesArriveWhole) {
    // 704 characters in all, enough to show up a name cut at a fixed buffer of a few hundred
    // bytes.
    const std::string name = std::string(700, 'n') + ".txt";
    Opened zip({{name, "long"}});
    EXPECT_EQ(zip.reader.getNextZipFile().fileName.value_or("<none>"), name);
}

TEST(UnzipExtendTest, WithoutAnArchiveEntriesAreAbsent) {
    const std::string notZip = "this is no zip archive at all";
    UnzipExtend reader;
    // The first round asks a reader that has had no archive yet, the second one whose unzipBuffer
    // has just failed; both must answer alike.
    for (int step = 0; step < 2; ++step) {
        const ZipEntryText entry = reader.getNextZipFile();
        EXPECT_FALSE(entry.fileName.has_value());
        EXPECT_FALSE(entry.fileContent.has_value());
        EXPECT_EQ(reader.unzipBuffer(notZip.data(), notZip.size()), 0u);
    }
    // Closing with nothing open, and closing twice, must do no harm.
    reader.unzipClose();
    reader.unzipClose();
}

TEST(UnzipExtendTest, DamagedEntryGivesItsNameAndNoContent) {
    std::string bytes = zipBytes({{"bad.txt", std::string(4000, 'b')}, {"good.txt", "fine"}});
    // XOR with a nonzero value is certain to change the byte. It lies in the first entry's data
    // and not in the directory, so the archive still opens with a count of 2.
    bytes[kite::test::firstEntryDataOffset(bytes) + 2] ^= 0x5a;
    UnzipExtend reader;
    ASSERT_EQ(reader.unzipBuffer(bytes.data(), bytes.size()), 2u);
    const ZipEntryText bad = reader.getNextZipFile();
    EXPECT_EQ(bad.fileName.value_or("<none>"), "bad.txt");
    EXPECT_FALSE(bad.fileContent.has_value());
    // A failed entry must not hold the reader back: the next call moves on to the following one.
    EXPECT_EQ(reader.getNextZipFile().fileContent.value_or("<none>"), "fine");
}

// Whoever keeps the bytes is let go once the archive they back is closed, whichever way.
TEST(UnzipExtendTest, ClosingLetsGoOfTheBytes) {
    const std::string bytes = zipBytes(kThreeTexts);
    auto owner = [] { return std::make_shared<int>(0); };
    struct Way {
        const char* name;
        // The reader is passed as a reference to its unique_ptr so that one of the ways can
        // destroy it.
        void (*close)(std::unique_ptr<UnzipExtend>&, const std::string&);
    };
    const Way ways[] = {
        {"unzipClose", [](std::unique_ptr<UnzipExtend>& r, const std::string&) { r->unzipClose(); }},
        {"another unzipBuffer",
         [](std::unique_ptr<UnzipExtend>& r, const std::string& b) { r->unzipBuffer(b.data(), b.size()); }},
        {"destruction", [](std::unique_ptr<UnzipExtend>& r, const std::string&) { r.reset(); }},
    };
    for (const Way& way : ways) {
        auto reader = std::make_unique<UnzipExtend>();
        std::shared_ptr<int> keeper = owner();
        std::weak_ptr<int> watched = keeper;
        // The move gives the reader the only strong reference, so `watched` expires exactly when
        // the reader lets go. The bytes themselves belong to the test and outlive every reader,
        // which leaves the token as the only thing measured.
        ASSERT_EQ(reader->unzipBuffer(bytes.data(), bytes.size(), std::move(keeper)), 3u);
        EXPECT_FALSE(watched.expired()) << way.name;
        way.close(reader, bytes);
        EXPECT_TRUE(watched.expired()) << way.name;
    }
}

// ---- from script ----

class UnzipExtendScriptTest : public ::testing::Test {
protected:
    // The class registry has to exist before the engine initializes and may go only after its
    // cleanup, so both hooks and the module callback are added ahead of start().
    static void SetUpTestSuite() {
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
        engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
        engine->addRegisterCallback(registerUnzipExtendModule);
        ASSERT_TRUE(engine->start());
    }
    static void TearDownTestSuite() { se::ScriptEngine::getInstance()->cleanup(); }

    // The bytes as the global Uint8Array `name`.
    static void hand(const char* name, const std::string& bytes) {
        // The local root holds the new array until the global property refers to it; from then on
        // the property keeps it reachable.
        se::RootedObject array(se::Object::createTypedArray(se::Object::TypedArrayType::UINT8, bytes.data(), bytes.size()));
        se::ScriptEngine::getInstance()->getGlobalObject()->setProperty(name, se::Value(array.get()));
    }

    // For scripts that must run without an error; the rows that expect one go through expectCases
    // with their pattern.
    static std::string run(const char* script) {
        std::string errors;
        std::string result = kite::testing::evalCapturing(script, "unzip.js", &errors);
        EXPECT_EQ(errors, "") << script;
        return result;
    }
};

TEST_F(UnzipExtendScriptTest, EntriesReachScriptAsNamedTexts) {
    hand("threeTexts", zipBytes(kThreeTexts));
    // The explicit length is needed: built from the literal alone, the string would end at its
    // zero byte.
    hand("zeroInside", zipBytes({{"zero.bin", std::string("a\0b", 3)}}));
    hand("folders", zipBytes({{"folder/", "", false, 0, 16}}));
    // An argument of the wrong type gets the same message as a wrong count, which is why one row
    // expects "1, was expecting 1". Surplus arguments to getNextZipFile are ignored, as the first
    // row shows.
    const kite::testing::ScriptCase cases[] = {
        {"entries in archive order, the last again",
         "var u = new UnzipExtend(); var n = u.unzipBuffer(threeTexts); var out = [n];"
         "for (var i = 0; i < 4; i++) { var e = u.getNextZipFile(1, 2); out.push(e.fileName + '=' + e.fileContent); }"
         "u.unzipClose(); out.join()",
         "3,one.txt=first,dir/two.txt=second,three.txt=third,three.txt=third", ""},
        {"a view's own bytes are the archive",
         "var copy = new Uint8Array(threeTexts.length + 8); copy.set(threeTexts, 8);"
         "var u = new UnzipExtend(); var n = u.unzipBuffer(new Uint8Array(copy.buffer, 8)); u.unzipClose(); n",
         "3", ""},
        {"content ends at its first zero byte",
         "var u = new UnzipExtend(); u.unzipBuffer(zeroInside); var c = u.getNextZipFile().fileContent; u.unzipClose();"
         "c.length + ':' + c",
         "1:a", ""},
        {"a directory has a null content",
         "var u = new UnzipExtend(); u.unzipBuffer(folders); var e = u.getNextZipFile(); u.unzipClose();"
         "e.fileName + ':' + e.fileContent",
         "folder/:null", ""},
        {"bytes that are no archive",
         "var u = new UnzipExtend(); var n = u.unzipBuffer(new Uint8Array([1, 2, 3])); var e = u.getNextZipFile();"
         "u.unzipClose(); n + ':' + e.fileName + ':' + e.fileContent + ':' + u.unzipClose()",
         "0:null:null:undefined", ""},
        {"wrong arguments: a plain array",
         "new UnzipExtend().unzipBuffer([80, 75, 5, 6])", "undefined",
         "wrong number of arguments: 1, was expecting 1\n\\[ERROR\\] Failed to invoke js_UnzipExtend_unzipBuffer"},
        {"wrong arguments: a number", "new UnzipExtend().unzipBuffer(7)", "undefined",
         "wrong number of arguments: 1, was expecting 1"},
        {"wrong arguments: none", "new UnzipExtend().unzipBuffer()", "undefined",
         "wrong number of arguments: 0, was expecting 1"},
        {"wrong arguments: two", "new UnzipExtend().unzipBuffer(threeTexts, threeTexts)", "undefined",
         "wrong number of arguments: 2, was expecting 1"},
        {"a receiver without its native object", "UnzipExtend.prototype.getNextZipFile.call({})", "undefined",
         "js_UnzipExtend_getNextZipFile : Invalid Native Object"},
    };
    kite::testing::expectCases(cases, "unzip.js");
}

// The archive is read in place: the array must outlive script's last reference to it.
TEST_F(UnzipExtendScriptTest, ArrayDroppedBeforeCloseStaysReadable) {
    hand("threeTexts", zipBytes(kThreeTexts));
    // Copying `threeTexts` matters: the reader gets an array that no script variable names, so
    // only the reader can keep it alive.
    run("var kept = new UnzipExtend(); kept.unzipBuffer(new Uint8Array(threeTexts)); kept.getNextZipFile();");
    se::ScriptEngine::getInstance()->garbageCollect();
    // Allocates and fills fresh memory, so that if the array had been freed its bytes would
    // probably be overwritten and the next read would fail.
    run("new Uint8Array(threeTexts.length).fill(0x55); new Array(100000).fill('x').join('')");
    se::ScriptEngine::getInstance()->garbageCollect();
    // The first entry was taken before the collections, so the second one here shows that the
    // position survived too.
    EXPECT_EQ(run("var e = kept.getNextZipFile(); e.fileName + '=' + e.fileContent"), "dir/two.txt=second");
    EXPECT_EQ(run("kept.unzipBuffer(threeTexts); var e = kept.getNextZipFile(); kept.unzipClose(); e.fileName"),
              "one.txt");
}

// A reader collected with its archive open closes it and lets go of the array.
TEST_F(UnzipExtendScriptTest, CollectedReaderClosesItsArchive) {
    hand("threeTexts", zipBytes(kThreeTexts));
    // Clears leftovers of earlier scripts before the count is taken, since they would otherwise
    // vanish later and upset the comparison.
    se::ScriptEngine::getInstance()->garbageCollect();
    const int before = se::Object::liveObjectCount();
    run("(function () { var u = new UnzipExtend(); u.unzipBuffer(new Uint8Array(threeTexts)); })();");
    // Two passes, because the array may become collectable only once the first has finalized the
    // reader that held it.
    se::ScriptEngine::getInstance()->garbageCollect();
    se::ScriptEngine::getInstance()->garbageCollect();
    EXPECT_EQ(se::Object::liveObjectCount(), before);
}

}  // namespace
