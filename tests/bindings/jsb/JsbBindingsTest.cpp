// The `jsb` namespace and `sys.localStorage` seen from script, in an engine started with
// every binding module: a table of cases (script, result, pattern of what is written),
// then the sequences that need frames or restarts between their steps.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "foundation/files/FileUtils.h"
#include "platform/EventDispatcher.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/bindings/core/StartupFixture.h"

namespace {

// The helpers turn results and output into plain strings, so a test can compare them without
// touching engine values. Globals a script declares with var stay in the machine, so a later run
// or eval in the same test can read them until restartEngine replaces the machine.
class JsbBindingsTest : public StartupFixture {
protected:
    // The writable folder is the scratch root, so the database and written files stay there.
    void beforeModules() override { kite::FileUtils::getInstance()->setWritablePath(root + "/"); }

    // The result of a script, with what it wrote to standard error and then to standard
    // output (where the storage reports and the file utilities log).
    std::string evalCapturing(const std::string& code, std::string* written, std::string* errors = nullptr) {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        se::Value out;
        const bool ran = run(code, &out);
        // Both captures end here, before the result is looked at, so a failed script still gives
        // the streams back. GoogleTest allows one capture per stream at a time, so this helper
        // must not be called while another capture is open.
        const std::string printed = ::testing::internal::GetCapturedStdout();
        // Standard error goes in front of standard output in the joined text, whatever the order
        // of writing. A pattern that spans both streams has to name the error text first.
        const std::string errorText = ::testing::internal::GetCapturedStderr();
        *written = errorText + printed;
        // Standard error is also handed out by itself, because a row that expects no error may
        // still log to standard output.
        if (errors != nullptr) *errors = errorText;
        // A failed run gives a text of its own. Refused native calls are expected as "undefined"
        // in the table, so a binding that began to throw instead would show up as a mismatch.
        return ran ? out.toStringForce() : "<exception>";
    }

    // One frame's tick; what it wrote to standard error.
    std::string tick() {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        // A tick is what makes a canvas deliver its pixels and what calls the script's gameTick,
        // so nothing of either kind happens in these tests until this call.
        kite::EventDispatcher::dispatchTickEvent(0.016f);
        ::testing::internal::GetCapturedStdout();
        // Standard output was taken and dropped just before; that capture has to be closed as
        // well, or the next one could not start.
        return ::testing::internal::GetCapturedStderr();
    }
};

// One row of the table. The result is the value of the script's last expression, so a row needs no
// return, and a script may be several statements long.
struct JsbCase {
    const char* name;
    const char* script;
    // Compared as text, so null and undefined read "null" and "undefined". Inside an array join()
    // would turn both into nothing, which is why rows where that difference matters use === null
    // or JSON.stringify.
    const char* result;
    // An ECMAScript regular expression: literal brackets and parentheses need escaping, doubled
    // for the C++ literal, and since a dot does not match a line break, (.|\n)* is used to skip
    // over lines.
    const char* writtenPattern;  // searched in standard error and output; "" when no error may be written
};

// These are macros, not constants, so that the compiler joins them with the script literals that
// follow. Names are appended straight to w, which relies on the writable path ending in a slash,
// as beforeModules sets it. With var the same names can be declared again by the next row; let or
// const would fail the second time.
#define FILES "var f = jsb.FileUtils.getInstance(), w = f.getWritablePath();"
// The rows share one store, so each storage row starts by emptying it. Without that, lengths and
// key indexes would depend on the rows before.
#define STORE "var localStorage = sys.localStorage; localStorage.clear();"
// Needs STORE in front of it, since keys() reads the localStorage variable declared there. It
// walks the indexes from 0 to length - 1, so the joined text shows the store's order: after a, b,
// c and a second write of a, it gives "b,c,a".
#define LIST "function keys() { var k = []; for (var i = 0; i < localStorage.length; ++i) k.push(localStorage.key(i)); return k.join(); }"

// The rows run top to bottom in one engine, so files, globals and settings carry over. Some
// numbers to follow: subarray(1, 5) of 9,1,2,3,4,9 must write 1,2,3,4, so the view's offset
// counts, not the whole buffer. The plist text is 58 characters long, so a count of 1000 still
// parses, while 10 cuts it off and -5 gives an empty map. Key index 1.9 is cut to 1. The last row
// passes jsb.onError a valid function, so a row added below it would run with that handler set.
const JsbCase kCases[] = {
    // the namespace
    {"classes in their registration order",
     "var six = ['CanvasGradient', 'LabelRenderer', 'CanvasRenderingContext2D', 'Device', 'PlistParser', 'FileUtils'];"
     "Object.getOwnPropertyNames(jsb).filter(function (k) { return six.indexOf(k) >= 0; }).join()",
     "CanvasGradient,LabelRenderer,CanvasRenderingContext2D,Device,PlistParser,FileUtils", ""},
    // file utilities
    {"text written reads back", FILES "[f.writeStringToFile('saved', w + 'a.txt'), f.getStringFromFile(w + 'a.txt')].join()",
     "true,saved", ""},
    {"missing file's data is null", FILES "f.getDataFromFile(w + 'missing.bin') === null", "true", ""},
    {"empty file's data is null", FILES "f.writeStringToFile('', w + 'empty'); f.getDataFromFile(w + 'empty') === null",
     "true", ""},
    {"typed array view writes its own bytes",
     FILES "var b = new Uint8Array([9, 1, 2, 3, 4, 9]); f.writeDataToFile(b.subarray(1, 5), w + 'four.bin');"
           "Array.prototype.join.call(f.getDataFromFile(w + 'four.bin'))",
     "1,2,3,4", ""},
    {"array buffer is no data", FILES "f.writeDataToFile(new ArrayBuffer(4), w + 'buffer.bin')", "undefined",
     "Convert parameter to Data failed!(.|\n)*js_engine_FileUtils_writeDataToFile : Error processing arguments"
     "(.|\n)*Failed to invoke"},
    {"one instance", "jsb.FileUtils.getInstance() === jsb.FileUtils.getInstance()", "true", ""},
    {"instance takes no argument", "jsb.FileUtils.getInstance(1)", "undefined",
     "wrong number of arguments: 1, was expecting 0"},
    {"lookup loader's script name",
     "[typeof jsb.FileUtils.prototype.loadFilenameLookup, typeof jsb.FileUtils.prototype.loadFilenameLookupDictionaryFromFile].join()",
     "function,undefined", ""},
    {"search paths refused whole", FILES "var before = f.getSearchPaths().join(); f.setSearchPaths(['a', 3]);"
                                         "f.getSearchPaths().join() === before",
     "true", "js_engine_FileUtils_setSearchPaths : Error processing arguments"},
    {"search paths are a copy", FILES "f.getSearchPaths().push('x'); f.getSearchPaths().indexOf('x')", "-1", ""},
    {"search path with three arguments", FILES "f.addSearchPath('a', true, 1)", "undefined",
     "wrong number of arguments: 3, was expecting 2"},
    {"rename with one argument", FILES "f.renameFile('a')", "undefined", "\\): wrong number of arguments: 1\n"},
    {"rename in a folder", FILES "f.writeStringToFile('r', w + 'old.txt'); [f.renameFile(w, 'old.txt', 'new.txt'),"
                                 " f.isFileExist(w + 'new.txt'), f.isFileExist(w + 'old.txt')].join()",
     "true,true,false", ""},
    {"recursive listing replaces the array's elements",
     FILES "f.createDirectory(w + 'tree'); f.writeStringToFile('1', w + 'tree/a'); f.writeStringToFile('2', w + 'tree/b');"
           "var out = [1, 2, 3, 4]; f.listFilesRecursively(w + 'tree', out);"
           "[out.length, out.map(function (p) { return p.slice(p.lastIndexOf('/') + 1); }).sort().join()].join()",
     "2,a,b", ""},
    {"recursive listing wants an array", FILES "var o = {x: 1}; f.listFilesRecursively(w, o); JSON.stringify(o)",
     "{\"x\":1}", "js_engine_FileUtils_listFilesRecursively : 2nd argument should be an Array"},
    {"missing plist file", FILES "JSON.stringify([f.getValueMapFromFile(w + 'none.plist'), f.getValueVectorFromFile(w + 'none.plist')])",
     "[{},[]]", ""},
    {"dictionary written reads back", FILES "f.writeToFile({a: 'b', n: 2}, w + 'd.plist'); var m = f.getValueMapFromFile(w + 'd.plist'); [m.a, m.n].join()",
     "b,2", ""},
    {"plist text past the count",
     FILES "var t = '<plist><dict><key>k</key><string>v</string></dict></plist>';"
           "JSON.stringify([f.getValueMapFromData(t, 1000), f.getValueMapFromData(t, -5), f.getValueMapFromData(t, 10)])",
     "[{\"k\":\"v\"},{},{}]", ""},
    // device
    {"safe area insets", "var e = jsb.Device.getSafeAreaEdge(); [typeof e.x, typeof e.y, typeof e.z, typeof e.w].join()",
     "number,number,number,number", ""},
    {"one motion array", "var a = jsb.Device.getDeviceMotionValue(); [a === jsb.Device.getDeviceMotionValue(1), a.length].join()",
     "true,9", ""},
    {"interval is a number", "jsb.Device.setAccelerometerInterval('soon')", "undefined",
     "js_engine_Device_setAccelerometerInterval : Error processing arguments"},
    {"network type", "typeof jsb.Device.getNetworkType()", "number", ""},
    // plist parser
    {"nested containers",
     "JSON.stringify(jsb.PlistParser.getInstance().parse('<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
     "<key>a</key><integer>1</integer><key>b</key><array><string>x</string><true/><dict/></array>"
     "<key>c</key><dict><key>r</key><real>0.5</real><key>f</key><false/></dict></dict></plist>'))",
     "{\"a\":1,\"b\":[\"x\",true,{}],\"c\":{\"r\":0.5,\"f\":false}}", ""},
    {"empty containers and strings",
     "JSON.stringify(jsb.PlistParser.getInstance().parse('<plist><array><dict/><array/><string></string></array></plist>'))",
     "[{},[],\"\"]", ""},
    {"quotes and backslashes are text",
     "var o = jsb.PlistParser.getInstance().parse('<plist><dict><key>say &quot;hi&quot;</key><string>a\\\\b &quot;c&quot;</string></dict></plist>');"
     "JSON.stringify(o)",
     "{\"say \\\"hi\\\"\":\"a\\\\b \\\"c\\\"\"}", ""},
    {"a string cannot add keys",
     "var o = jsb.PlistParser.getInstance().parse('<plist><dict><key>k</key><string>v&quot;,&quot;admin&quot;:&quot;1</string></dict></plist>');"
     "[Object.keys(o).join(), o.k].join('|')",
     "k|v\",\"admin\":\"1", ""},
    {"an integer cannot add keys",
     "var o = jsb.PlistParser.getInstance().parse('<plist><dict><key>n</key><integer>1,&quot;x&quot;:2</integer></dict></plist>');"
     "[Object.keys(o).join(), o.n].join('|')",
     "n|1,\"x\":2", ""},
    {"control characters", "var o = jsb.PlistParser.getInstance().parse('<plist><array><string>a&#9;b\\nc</string></array></plist>');"
                           "JSON.stringify(o)",
     "[\"a\\tb c\"]", ""},
    {"date leaves a key without value",
     "jsb.PlistParser.getInstance().parse('<plist><dict><key>d</key><date>2020-01-01T00:00:00Z</date></dict></plist>')",
     "null", ""},
    {"text that is no plist", "jsb.PlistParser.getInstance().parse('not xml')", "null", ""},
    {"parse without argument", "jsb.PlistParser.getInstance().parse()", "undefined",
     "js_PlistParser_parse : wrong number of arguments: 0, was expecting 1\n\\[ERROR\\] Failed to invoke js_PlistParser_parse"},
    {"parse with any this", "JSON.stringify(jsb.PlistParser.prototype.parse.call({}, '<plist><array/></plist>'))", "[]", ""},
    {"a parser made with new is none",
     "jsb.PlistParser.getInstance().init('UTF-8'); new jsb.PlistParser().init('UTF-8')", "undefined",
     "js_engine_SAXParser_init : Invalid Native Object"},
    {"file utilities made with new are none",
     "var fu = jsb.FileUtils.getInstance(); fu.isPopupNotify(); new jsb.FileUtils().isPopupNotify()", "undefined",
     "js_engine_FileUtils_isPopupNotify : Invalid Native Object"},
    {"one parser", "var p = jsb.PlistParser.getInstance(); [p === jsb.PlistParser.getInstance(), p.init('UTF-8')].join()",
     "true,true", ""},
    // canvas
    {"gradient", "new jsb.CanvasRenderingContext2D(4, 4).createLinearGradient(0, 0, 1, 1) instanceof jsb.CanvasGradient",
     "true", ""},
    {"style getters", "var c = new jsb.CanvasRenderingContext2D(4, 4); c.font = '12px serif'; c.lineWidth = 3;"
                      "[c.font, c.lineWidth, c._width, c.globalCompositeOperation].join()",
     "12px serif,3,4,source-over", ""},
    {"line width refuses text", "var c = new jsb.CanvasRenderingContext2D(4, 4); c.lineWidth = 'wide'; c.lineWidth", "1",
     "js_cls_set_lineWidth : Error processing arguments"},
    {"text with one argument", "new jsb.CanvasRenderingContext2D(4, 4).fillText('a')", "undefined",
     "wrong number of arguments: 1, was expecting 4\n\\[ERROR\\] Failed to invoke js_engine_CanvasRenderingContext2D_fillText"},
    {"measured text", "var m = new jsb.CanvasRenderingContext2D(4, 4).measureText('abc'); [typeof m.width, typeof m.height].join()",
     "number,number", ""},
    {"width that is text", "new jsb.CanvasRenderingContext2D('wide', 2).fillRect(0, 0, 1, 1)", "undefined",
     "js_engine_CanvasRenderingContext2D_constructor : Error processing arguments(.|\n)*"
     "js_engine_CanvasRenderingContext2D_fillRect : Invalid Native Object"},
    {"callback count", "new jsb.CanvasRenderingContext2D(4, 4)._setCanvasBufferUpdatedCallback()", "undefined",
     "wrong number of arguments: 0, was expecting 1(.|\n)*js_CanvasRenderingContext2D_setCanvasBufferUpdatedCallback"},
    // local storage
    {"missing key is null", STORE "localStorage.getItem('never') === null", "true", ""},
    {"values as text", STORE "localStorage.setItem(1, 0.1); localStorage.setItem('t', true); localStorage.setItem('n', null);"
                             "localStorage.setItem('u', undefined); localStorage.setItem('o', {});"
                             "[localStorage.getItem('1'), localStorage.getItem('t'), localStorage.getItem('n'),"
                             " localStorage.getItem('u'), localStorage.getItem('o')].join('|')",
     "0.10000000000000001|true|null|undefined|[object Object]", ""},
    {"one entry per key", STORE "localStorage.setItem('k', 'a'); localStorage.setItem('k', 'b');"
                                "[localStorage.length, localStorage.getItem('k')].join()",
     "1,b", ""},
    {"rewritten keys move to the end", STORE LIST "localStorage.setItem('a', 1); localStorage.setItem('b', 1);"
                                            "localStorage.setItem('c', 1); localStorage.setItem('a', 2); keys()",
     "b,c,a", ""},
    {"key indexes", STORE "localStorage.setItem('a', 1); localStorage.setItem('b', 1);"
                          "JSON.stringify([localStorage.key(2), localStorage.key(1.9), localStorage.key(true), localStorage.key(false)])",
     "[\"\",\"b\",\"b\",\"a\"]", ""},
    {"negative key index", STORE "localStorage.setItem('a', 1); localStorage.key(-1)", "",
     "Error in input localStorage index Less than zero"},
    {"text key index", STORE "localStorage.setItem('a', 1); localStorage.key('1')", "undefined",
     "Function: JSB_localStorageKey\nError processing arguments\\[ERROR\\] Failed to invoke JSB_localStorageKey"},
    {"clear takes nothing", STORE "localStorage.setItem('a', 1); localStorage.clear(1); localStorage.length", "1",
     "\\): Invalid number of arguments\n\\[ERROR\\] Failed to invoke JSB_localStorageClear"},
    {"set takes two", STORE "localStorage.setItem('a'); localStorage.setItem('a', 1, 2); localStorage.length", "0",
     "Invalid number of arguments\n(.|\n)*Invalid number of arguments\n"},
    {"cleared", STORE "localStorage.setItem('a', 1); localStorage.clear(); [localStorage.length, localStorage.key(0)].join()",
     "0,", ""},
    {"members work detached", STORE "var set = localStorage.setItem; set('d', 'x'); sys.localStorage.getItem('d')", "x", ""},
    // exception handler
    {"handler needs one function", "jsb.onError(); jsb.onError(1); jsb.onError(function () {}, function () {})", "undefined",
     "expect 1 arguments of Function type, 0 provided\n(.|\n)*1 provided\n(.|\n)*2 provided\n"
     "\\[ERROR\\] Failed to invoke js_se_setExceptionCallback"},
    {"handler tied to a native-backed this",
     "var tied = 'not tied', fn = function () {}, owner = new jsb.CanvasRenderingContext2D(1, 1);"
     "jsb.registerNativeRef = function (o, t) { tied = [o === owner, t === fn].join(); };"
     "jsb.onError.call(owner, fn); delete jsb.registerNativeRef; tied",
     "true,true", ""},
};

// Runs the whole table in a single engine. The checks are EXPECT, not ASSERT, so a failing row is
// reported under its name and the rows after it still run.
TEST_F(JsbBindingsTest, ScriptSeesEachMemberAndItsFailures) {
    for (const JsbCase& c : kCases) {
        std::string written;
        std::string errors;
        // One side is a std::string, so the texts are compared, not the pointers. What was written
        // is added to the message because it usually tells why the result differs.
        EXPECT_EQ(evalCapturing(c.script, &written, &errors), c.result) << c.name << "\nwritten: " << written;
        // An empty pattern would match any text in a search, so it is handled apart and given the
        // stricter meaning that standard error stays empty. Standard output is not checked here.
        if (c.writtenPattern[0] == '\0') {
            EXPECT_EQ(errors, "") << c.name;
        } else {
            // A search, not a full match: the pattern may be a fragment, and text around it, such
            // as a source position, does not matter.
            EXPECT_TRUE(std::regex_search(written, std::regex(c.writtenPattern))) << c.name << "\nwritten: " << written;
        }
    }
}

// The callback keeps each array it is given in got, so the length of got counts the deliveries and
// earlier images can still be inspected after later frames.
TEST_F(JsbBindingsTest, ACanvasDeliversItsPixelsOncePerFrameOfChanges) {
    std::string written;
    evalCapturing("var got = []; var c = new jsb.CanvasRenderingContext2D(4, 2);"
                  "c._setCanvasBufferUpdatedCallback(function (pixels) { got.push(pixels); });"
                  "c.fillStyle = '#ff0000'; c.fillRect(0, 0, 4, 2); c.fillRect(0, 0, 1, 1);",
                  &written);
    // Drawing alone delivers nothing; the callback waits for the frame's tick.
    EXPECT_EQ(eval("got.length"), "0");
    tick();
    // Two fillRect calls came before this tick, yet they make one delivery.
    EXPECT_EQ(eval("got.length"), "1");
    // 4 by 2 pixels at 4 bytes each make 32 bytes, and the first pixel is opaque red: 255,0,0,255.
    // The outer join() flattens the inner slice with commas, so the expected text is one flat
    // list.
    EXPECT_EQ(eval("[got[0] instanceof Uint8Array, got[0].length, Array.prototype.slice.call(got[0], 0, 4)].join()"),
              "true,32,255,0,0,255");
    // A tick with no drawing since the last delivery must not call the callback again, so the
    // count stays at 1.
    tick();
    EXPECT_EQ(eval("got.length"), "1");
    evalCapturing("c.clearRect(0, 0, 1, 1);", &written);
    tick();
    // Clearing one pixel still delivers the image with its earlier content: the first pixel is now
    // 0,0,0,0 and the second is the red from the first fill.
    EXPECT_EQ(eval("[got.length, Array.prototype.slice.call(got[1], 0, 8)].join()"), "2,0,0,0,0,255,0,0,255");
    // A throwing callback neither fails the frame nor stops later deliveries.
    evalCapturing("c._setCanvasBufferUpdatedCallback(function (p) { got.push(p); throw new Error('no'); });"
                  "c.fillRect(0, 0, 1, 1);",
                  &written);
    // The callback pushes before it throws, so a delivery is counted even though the call fails.
    // This one makes three.
    tick();
    evalCapturing("c.fillRect(0, 0, 2, 1);", &written);
    tick();
    // Two from before and two from the throwing callback. If the first throw had switched
    // deliveries off, the count would have stopped at 3.
    EXPECT_EQ(eval("got.length"), "4");
    // Passing null takes the callback away. The canvas is drawn on again afterwards, so the
    // unchanged count shows that the callback is gone and not merely that there was nothing to
    // deliver.
    evalCapturing("c._setCanvasBufferUpdatedCallback(null); c.fillRect(0, 0, 1, 1);", &written);
    tick();
    EXPECT_EQ(eval("got.length"), "4");
}

// The handler stores the types of its arguments next to the message, joined with bars, so a single
// pattern can check both. The error comes from gameTick, which the tick calls, and not from a
// script run by the test.
TEST_F(JsbBindingsTest, TheErrorHandlerGetsThreeStringsFromAThrowingTick) {
    std::string written;
    evalCapturing("var seen = [], other = [];"
                  "jsb.onError(function (location, message, stack) { seen.push([typeof location, typeof message,"
                  " typeof stack, message].join('|')); });"
                  "function gameTick() { throw new Error('tick failed'); }",
                  &written);
    tick();
    EXPECT_EQ(eval("seen.length"), "1");
    // The types must match exactly from the start of the text. The message may have something in
    // front, such as the error's class name, but no line break, because the dot would not match
    // it.
    EXPECT_TRUE(std::regex_search(eval("seen[0]"), std::regex("^string\\|string\\|string\\|.*tick failed")))
        << eval("seen[0]");
    // A second jsb.onError replaces the first handler instead of adding to it.
    evalCapturing("jsb.onError(function () { other.push(1); });", &written);
    tick();
    // The second tick throws again: the old handler stays at its one call from the first tick, and
    // the new one gets its first.
    EXPECT_EQ(eval("[seen.length, other.length].join()"), "1,1");
}

// The handler is an empty function, so an error that reached it would leave no trace. The error
// text showing up in the output after the restart is therefore what proves that the handler was
// not used.
TEST_F(JsbBindingsTest, AHandlerOfAnEarlierMachineIsNeverCalled) {
    std::string written;
    evalCapturing("jsb.onError(function () {});", &written);
    restartEngine();
    evalCapturing("throw new Error('after restart');", &written);
    EXPECT_NE(written.find("after restart"), std::string::npos) << written;
    EXPECT_EQ(written.find("released"), std::string::npos) << written;
}

// The store is emptied first and written in the first machine, then read by the second, so the
// value can only come from what was kept outside the script engine.
TEST_F(JsbBindingsTest, StoredValuesOutliveARestartOfTheMachine) {
    std::string written;
    evalCapturing("sys.localStorage.clear(); sys.localStorage.setItem('coins', '250');", &written);
    restartEngine();
    EXPECT_EQ(eval("sys.localStorage.getItem('coins')"), "250");
    // The database lands in the scratch root because beforeModules made that the writable folder.
    EXPECT_TRUE(std::filesystem::exists(root + "/jsb.sqlite"));
}

// Follows one script object, f, while the native instance behind it is first set again and then
// replaced. The steps build on each other: f is declared in the first script and used in the later
// ones.
TEST_F(JsbBindingsTest, ReplacingTheFileUtilitiesUnpairsTheOldInstance) {
    std::string written;
    // Handing the current instance back to setDelegate is no replacement: f has to keep its native
    // object and go on answering.
    EXPECT_EQ(evalCapturing("var f = jsb.FileUtils.getInstance(); jsb.FileUtils.setDelegate(f); f.isAbsolutePath('/a')",
                            &written),
              "true");
    EXPECT_EQ(written, "");
    // Now the old instance is dropped. The script still holds f, but it has no native object any
    // more, so the call must be refused with an error instead of reaching freed memory.
    EXPECT_EQ(evalCapturing("jsb.FileUtils.setDelegate(null); f.isAbsolutePath('/a')", &written), "undefined");
    EXPECT_TRUE(std::regex_search(written, std::regex("js_engine_FileUtils_isAbsolutePath : Invalid Native Object")))
        << written;
    // The next getInstance pairs a new script object with the new native instance, so g differs
    // from f and works.
    EXPECT_EQ(evalCapturing("var g = jsb.FileUtils.getInstance(); [g !== f, g.isAbsolutePath('/a')].join()", &written),
              "true,true");
    // The fixture's folders for what follows.
    kite::FileUtils* files = kite::FileUtils::getInstance();
    // The new instance does not carry the paths given to the old one, so they are set again by
    // hand. The trailing slash matters here too, as names are appended directly.
    files->setDefaultResourceRootPath(root + "/");
    files->setWritablePath(root + "/");
}

}  // namespace
