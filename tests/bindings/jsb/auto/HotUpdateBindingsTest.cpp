// "AssetsManager", "EventAssetsManager" and "Manifest" of the `jsb` object, driven from
// script: a table of scripts with their results and what they write to standard error,
// then an update whose verify callback throws.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "bindings/jsb/auto/jsb_extension_auto.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/AutoreleasePoolStack.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/hot-update/HotUpdateFixture.h"

namespace kite::extension {
namespace {

// As the adapter does: the target lives as long as its owner.
const char* const kNativeRefs = R"(
    var jsb = jsb || {};
    jsb.registerNativeRef = function (owner, target) { (owner.__nativeRefs = owner.__nativeRefs || []).push(target); };
    jsb.unregisterNativeRef = function (owner, target) {};
)";

// The reference stubs are evaluated first, so they are in place before the extension module adds
// its classes and before a test script runs. Since the unregister stub does nothing, a target
// stays in its owner's `__nativeRefs` for as long as the owner itself exists. The result of the
// registration is handed back to the engine, so a failure there is not lost.
bool registerModules(se::Object* global) {
    se::ScriptEngine::getInstance()->evalString(kNativeRefs);
    return registerExtensionModule(global);
}

// All tests of the suite share one script engine, so globals such as `am`, `m` and `remote`
// outlive a single test. SetUp therefore writes `remote` afresh and TearDown clears the variables
// that hold native objects; a test that keeps a manager under another global name would have to
// clear it as well.
class HotUpdateBindingsTest : public HotUpdateTest {
protected:
    // The hooks and the callback have to be added before `start()`, because starting is what runs
    // them: the class registry must exist before the modules register their classes in it.
    static void SetUpTestSuite() {
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
        engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
        engine->addRegisterCallback(registerModules);
        ASSERT_TRUE(engine->start());
    }
    // The cleanup also triggers the after-cleanup hook, which destroys the class registry once the
    // engine has finished with its classes.
    static void TearDownTestSuite() { se::ScriptEngine::getInstance()->cleanup(); }

    void SetUp() override {
        HotUpdateTest::SetUp();
        // `remote` holds the JSON text of a manifest with version 1.0.1 and one asset. The local
        // `project.manifest` is at 1.0.0, so scripts that load `remote` meet a version that
        // differs from their own.
        std::string setUp = "var remote = " + quoted(remoteManifestJson("1.0.1", R"("a.txt": {"md5": "x"})")) + ";";
        eval(setUp);
    }

    // The order matters: first script lets go, then the autorelease pool, and then the collector
    // can finalize the script objects and with them their native managers. The base fixture is
    // torn down last, when those managers are gone.
    void TearDown() override {
        // Managers made by script go with their script objects.
        eval("am = null; m = null;");
        // The end of a frame: what `create` autoreleased goes, then what script let go.
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        // Collecting before the pool is cleared would leave a manager from `create` with a
        // reference still held by the pool.
        se::ScriptEngine::getInstance()->garbageCollect();
        pump.settle();
        HotUpdateTest::TearDown();
    }

    // Turns text into a single-quoted script literal by escaping quotes and backslashes: `a'b\c`
    // becomes `'a\'b\\c'`. Line breaks pass through as they are, and script does not allow them
    // inside such a literal, so the text must be a single line.
    static std::string quoted(const std::string& text) {
        std::string out = "'";
        for (char c : text) {
            if (c == '\'' || c == '\\') out += '\\';
            out += c;
        }
        return out + "'";
    }

    // Runs a script and returns the value of its last expression as text. Standard error is
    // captured on every call, so a caller that passes no `errors` discards what was written.
    // GoogleTest allows one stderr capture at a time, so this must not be called while another is
    // open.
    std::string eval(const std::string& code, std::string* errors = nullptr) {
        ::testing::internal::CaptureStderr();
        se::Value out;
        const bool ran = se::ScriptEngine::getInstance()->evalString(code.c_str(), -1, &out, "hotupdate.js");
        std::string written = ::testing::internal::GetCapturedStderr();
        if (errors != nullptr) *errors = written;
        // A refused native call does not end up here: the table expects "undefined" for those, so
        // "<exception>" stands for a script that failed to run to its end.
        return ran ? out.toStringForce() : "<exception>";
    }
};

// One row of the table. The pointers refer to string literals, so rows can be copied freely as
// test parameters.
struct ScriptCase {
    // Also becomes part of the test's name, with everything but letters and digits turned into
    // underscores; two names must still differ after that.
    const char* name;
    // The value of the last expression is what gets compared, so a script ends with the expression
    // under test.
    const char* script;
    // Compared in full with the text from `eval`, so booleans and numbers are written as script
    // prints them.
    const char* result;
    const char* stderrPattern;  // searched in standard error; "" when nothing may be written
};

const ScriptCase kCases[] = {
    {"empty manifest", "var m = new jsb.Manifest(); m.isLoaded() + ',' + m.getVersion()", "false,", ""},
    {"manifest from a URL", "var m = new jsb.Manifest('project.manifest'); m.isLoaded() + ',' + m.getVersion()",
     "true,1.0.0", ""},
    {"manifest from JSON and a root",
     "var m = new jsb.Manifest('{\"packageUrl\": \"http://h/p\", \"searchPaths\": [\"a\", \"b/\"]}', '/r/');"
     "m.getPackageUrl() + '|' + m.getSearchPaths().join(',') + '|' + m.getManifestRoot()",
     "http://h/p/|/r/,/r/b/,/r/a/|/r/", ""},
    // Texts of 15 bytes or fewer live inside the string object that carries them.
    {"manifest from JSON of 15 bytes",
     "var m = new jsb.Manifest('{\"version\":\"9\"}', '/r/'); m.isLoaded() + ',' + m.getVersion()", "true,9", ""},
    {"manifest from JSON of 16 bytes",
     "var m = new jsb.Manifest('{\"version\":\"10\"}', '/r/'); m.isLoaded() + ',' + m.getVersion()", "true,10",
     ""},
    {"remote manifest from JSON of 15 bytes",
     "var am = new jsb.AssetsManager('project.manifest', 'hotfix'); var order = [];"
     "am.setVersionCompareHandle(function (a, b) { order.push(a + '<' + b); return -1; });"
     "am.loadRemoteManifest(new jsb.Manifest('{\"version\":\"9\"}', '')); order.join()", "1.0.0<9", ""},
    {"manifest setUpdating by truthiness",
     "var m = new jsb.Manifest('project.manifest'); m.setUpdating(1); m.isUpdating()", "true", ""},
    {"manifest from three arguments",
     "var m = new jsb.Manifest('a', 'b', 'c'); m.isLoaded()", "undefined",
     "^\\[ERROR\\] \\(.*jsb_extension_auto.cpp, [0-9]+\\): wrong number of arguments: 3\n"
     "\\[ERROR\\] Failed to invoke js_extension_Manifest_constructor, location: .*\n"
     "jsb: ERROR: File .*: Line: [0-9]+, Function: js_extension_Manifest_isLoaded\n"
     "js_extension_Manifest_isLoaded : Invalid Native Object"},
    {"event with a manager that is none",
     "new jsb.EventAssetsManager('e', {}, 3).getEventCode()", "undefined",
     "js_extension_EventAssetsManagerEx_constructor : Error processing arguments"
     "\\[ERROR\\] Failed to invoke js_extension_EventAssetsManagerEx_constructor"},
    {"event with too few arguments", "new jsb.EventAssetsManager('e', null).getEventCode()", "undefined",
     "js_extension_EventAssetsManagerEx_constructor : Error processing arguments"},
    {"event without a manager", "var e = new jsb.EventAssetsManager('e', null, 4); e.getEventCode() + ',' +"
     " e.getAssetsManagerEx() + ',' + e.getTotalFiles()", "4,null,0", ""},
    {"manager from two arguments",
     "var am = new jsb.AssetsManager('project.manifest', 'hotfix');"
     "am.getState() + ',' + am.getLocalManifest().getVersion() + ',' + am.getMaxConcurrentTask()",
     "1,1.0.0,32", ""},
    {"manager from one argument", "var am = new jsb.AssetsManager('project.manifest'); am.getState()", "undefined",
     "wrong number of arguments: 1\n\\[ERROR\\] Failed to invoke js_extension_AssetsManagerEx_constructor"},
    {"one local manifest object",
     "var am = jsb.AssetsManager.create('project.manifest', 'hotfix');"
     "am.getLocalManifest() === am.getLocalManifest()", "true", ""},
    {"local manifest given by script",
     "var am = new jsb.AssetsManager('', 'hotfix'); var m = new jsb.Manifest('project.manifest');"
     "am.loadLocalManifest(m, '') + ',' + (am.getLocalManifest() === m) + ',' + am.getState()", "true,true,1", ""},
    {"loadLocalManifest with a wrong count", "var am = new jsb.AssetsManager('', 'hotfix'); am.loadLocalManifest()",
     "undefined", "wrong number of arguments: 0\n\\[ERROR\\] Failed to invoke js_extension_AssetsManagerEx_loadLocalManifest"},
    {"events reach the callback with the manager",
     "var am = new jsb.AssetsManager('project.manifest', 'hotfix'); var seen = [];"
     "am.setEventCallback(function (e) { seen.push(e.getEventCode() + ':' + (e.getAssetsManagerEx() === am)"
     " + ':' + (this === am)); });"
     "am.loadRemoteManifest(new jsb.Manifest(remote, '')) + ',' + seen.join(',') + ',' + am.getState()",
     "true,3:true:true,8", ""},
    {"no events after setEventCallback(null)",
     "var am = new jsb.AssetsManager('project.manifest', 'hotfix'); var n = 0;"
     "am.setEventCallback(function (e) { n++; }); am.setEventCallback(null);"
     "am.loadRemoteManifest(new jsb.Manifest(remote, '')); n + ',' + am.getState()", "0,8", ""},
    {"compare handle returning a string counts as equal",
     "var am = new jsb.AssetsManager('project.manifest', 'hotfix', function (a, b) { return 'newer'; });"
     "var code = -1; am.setEventCallback(function (e) { code = e.getEventCode(); });"
     "am.loadRemoteManifest(new jsb.Manifest(remote, '')); code + ',' + am.getState()", "4,12",
     "jsb: ERROR: File .*: Line: [0-9]+, Function: operator\\(\\)\n"
     "lambda function : Error processing return value with type int"},
    {"compare handle set later decides",
     "var am = new jsb.AssetsManager('project.manifest', 'hotfix'); var order = [];"
     "am.setVersionCompareHandle(function (a, b) { order.push(a + '<' + b); return -1; });"
     "am.loadRemoteManifest(new jsb.Manifest(remote, '')); order.join() + ',' + am.getState()", "1.0.0<1.0.1,8", ""},
};

// Adds the parameter to the shared fixture through a class of its own, so the plain fixture stays
// usable with TEST_F.
class HotUpdateBindingsTableTest : public HotUpdateBindingsTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(HotUpdateBindingsTableTest, GivesItsResultAndMessages) {
    const ScriptCase& c = GetParam();
    std::string errors;
    // `eval` fills `errors` while this comparison is made, so the checks below depend on it
    // running first. It is an EXPECT, so a wrong result still lets the messages be checked.
    EXPECT_EQ(eval(c.script, &errors), c.result);
    // An empty pattern needs its own branch: as a regular expression it would match whatever was
    // written, and silence could not be required.
    if (c.stderrPattern[0] == '\0') {
        EXPECT_EQ(errors, "");
    } else {
        // The search finds the pattern anywhere in the output unless it starts with `^`. A dot
        // does not match a line break, which is why patterns that span several lines spell out
        // `\n`.
        EXPECT_TRUE(std::regex_search(errors, std::regex(c.stderrPattern))) << errors;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so "manifest from a URL"
// becomes "manifest_from_a_URL".
INSTANTIATE_TEST_SUITE_P(Cases, HotUpdateBindingsTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 // The cast is needed because `std::isalnum` is undefined for
                                 // negative values, which a plain `char` may hold.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// Runs a whole update in which the verify callback throws for each file it is given, and checks
// that a throw counts as a refusal: the files are reported as failed and the update still comes to
// an end.
TEST_F(HotUpdateBindingsTest, VerifyCallbackThatThrowsFailsTheFile) {
    // The callbacks are set before `update()` so that no event is missed. They only write to
    // script globals, which the test reads later; `ended` stays at -1 until code 8 or 9 arrives.
    eval(R"(
        var am = new jsb.AssetsManager('project.manifest', 'hotfix');
        var failed = [], ended = -1, checked = [];
        am.setVerifyCallback(function (path, asset) {
            checked.push(asset.path + ':' + typeof asset.compressed + ':' + asset.downloadState);
            throw new Error('refused');
        });
        am.setEventCallback(function (e) {
            var code = e.getEventCode();
            if (code === 7) failed.push(e.getAssetId() + '=' + e.getMessage());
            if (code === 8 || code === 9) ended = code;
        });
        am.update();
    )");
    // The update goes on after `update()` has returned, so the pump runs until script has seen an
    // end. This is an ASSERT because the checks below say nothing about an update that is still
    // running.
    ASSERT_TRUE(pump.until([&] { return eval("ended") != "-1"; }));
    EXPECT_EQ(eval("ended"), "9");
    // Sorted, because the order in which the two downloads finish is not part of what is tested.
    EXPECT_EQ(eval("failed.sort().join('|')"),
              "a.txt=Asset file verification failed after downloaded|"
              "d.zip=Asset file verification failed after downloaded");
    // One entry per file shows that the callback ran once for each, and that the asset object it
    // received carried a path, a boolean `compressed` and a numeric `downloadState`.
    EXPECT_EQ(eval("checked.sort().join('|')"), "a.txt:boolean:1|d.zip:boolean:1");
    EXPECT_EQ(eval("am.getState()"), "13");
    // Refused files must not be left behind in the storage folder, nor may anything unpacked from
    // `d.zip`.
    EXPECT_TRUE(filesBelow(storage).empty());
}

}  // namespace
}  // namespace kite::extension
