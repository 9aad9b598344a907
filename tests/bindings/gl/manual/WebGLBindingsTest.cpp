// The `__gl` object seen from script over a headless GL context: the frame's counts,
// conversions and emulated errors, the GL calls each function makes (through the
// renderer's dispatch table, so the recorder sees them), the GL object wrappers and their
// collection, and a triangle drawn and read back.
#include <GLES3/gl3.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/GlobalFunctions.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/gl/manual/QueryFunctions.h"
#include "bindings/gl/manual/WebGLObject.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/AutoreleasePoolStack.h"
#include "renderer/gfx/GLCallRecorder.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/support/ColorTarget.h"

namespace {

namespace webgl = kite::bindings::webgl;
using kite::renderer::GLCallRecorder;
namespace glStateCache = kite::renderer::glStateCache;

// One call of a `gl` function: what script gets, what is written to standard error, the
// getError() values read afterwards, and the GL calls made. The calls are compared with
// those of the names the expectation mentions; "-Name" expects no call of Name.
struct GLCase {
    // Label put into the failure message of the check that failed, since a whole table runs inside
    // one test and a mismatch could not otherwise be traced to its row.
    const char* name;
    // A std::string and not a plain pointer, because several tables build their scripts at run
    // time from a shared prefix or from flush().
    std::string script;
    // Compared in full with the text of the script's last value. Script joins arrays to strings
    // first, and join() prints both null and undefined as nothing, which is why some results hold
    // empty places such as "true,,2".
    const char* result;
    // A regular expression searched for anywhere in what was written, so the texts around it need
    // not be given. An empty string is handled apart and demands that nothing was written.
    std::string stderrPattern;  // "" for nothing written
    // The number of entries also decides how many times getError() is read. "1280,0" reads twice:
    // the second value shows that the first read cleared the error and that GL had none of its own
    // behind it.
    const char* errors;         // getError() values, comma-separated
    // Expected calls separated by semicolons, in the order GL must see them. Calls of functions
    // not named here are ignored, so a row stays valid when a binding makes extra state calls that
    // it does not care about.
    const char* calls;          // "" for not looked at
};

// The frame's failure texts, for the function named.
std::string checkFailed(const std::string& fn) {
    // Used as a regular expression, hence the escaped brackets around ERROR; the line break before
    // them is a real one. This is the text of a refused argument value. It stops after "location:
    // " because what follows differs from check to check.
    return "Function: JSB_gl" + fn + "\n\\[ERROR\\] Failed to invoke JSB_gl" + fn + ", location: ";
}
std::string countFailed(const std::string& fn) {
    // Text for a wrong number of arguments. No line break stands between "arguments" and the
    // bracket, unlike in checkFailed(), and that is what tells the kinds of failure apart in a
    // search.
    return "Function: JSB_gl" + fn + "\nInvalid number of arguments\\[ERROR\\] Failed to invoke JSB_gl" + fn;
}
std::string conversionFailed(const std::string& fn) {
    // Text for an argument that could not be converted. Such a failure leaves the emulated error
    // alone, so rows using this pattern usually expect "0" from getError().
    return "Function: JSB_gl" + fn + "\nError processing arguments\\[ERROR\\] Failed to invoke JSB_gl" + fn;
}

// Cuts at the separator, drops leading spaces and leaves out blank pieces; trailing spaces stay.
// "1280,0" gives two parts, "A(1); B(2)" gives "A(1)" and "B(2)", and an empty text gives an empty
// list.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        const size_t start = part.find_first_not_of(' ');
        // A piece of nothing but spaces is skipped, so a semicolon at the end of an expectation
        // adds no nameless call to look for.
        if (start != std::string::npos) parts.push_back(part.substr(start));
    }
    return parts;
}

// "*" in an expected call stands for any one argument (a name, a pointer).
std::regex callPattern(const std::string& expected) {
    // Turns an expected call into a pattern by copying it character for character.
    // "BindBuffer(34962, *)" becomes BindBuffer\(34962, [^,)]+\), which accepts one argument of
    // any value but cannot run over a comma into the next one.
    std::string pattern;
    for (char ch : expected) {
        if (ch == '*') {
            pattern += "[^,)]+";
        } else if (std::string("()[]{}.+?^$|\\").find(ch) != std::string::npos) {
            // The parentheses of a call would otherwise open a regex group and match nothing of
            // the text. The star is missing from this list because the branch before it has
            // already taken it as the wildcard.
            pattern += std::string("\\") + ch;
        } else {
            pattern += ch;
        }
    }
    return std::regex(pattern);
}

// Everything before the first parenthesis. A bare name without one comes back whole, since find()
// then gives npos, and this is what lets "-BindTexture" name a function without arguments.
std::string callName(const std::string& call) { return call.substr(0, call.find('(')); }

// The recorded calls of the names the expectation mentions, "; "-joined.
std::string callsLike(const std::string& expected, const std::vector<std::string>& recorded) {
    // Names come from the wanted and the unwanted entries alike, with the leading minus removed.
    // An unwanted call is therefore kept in the result, where it makes the comparison in
    // expectCases() fail.
    std::vector<std::string> names;
    for (const std::string& call : split(expected, ';')) names.push_back(callName(call[0] == '-' ? call.substr(1) : call));
    std::string kept;
    for (const std::string& call : recorded) {
        for (const std::string& name : names) {
            // Whole names are compared, so an expectation about Uniform1f does not pick up a
            // recorded Uniform1fv.
            if (callName(call) != name) continue;
            kept += (kept.empty() ? "" : "; ") + call;
            // An expectation may mention a name twice, as "Uniform1i(-1, 2); Uniform1i(-1, 1)"
            // does. Without leaving the inner loop here, one recorded call would be added once per
            // mention.
            break;
        }
    }
    return kept;
}

// One engine, one GL context and one script global scope serve the whole suite. Variables that a
// test declares with var are still there in the next one, and so is GL state, which is why tests
// undo binds and switches that others could trip over. The state that would blur a single row is
// cleared in expectCases().
class WebGLBindingsTest : public ::testing::Test {
protected:
    // The order matters: a current context is needed before the render target can be made, and the
    // target has to exist before the engine starts with the GL functions registered. ASSERT_TRUE
    // leaves this function at the first step that fails.
    static void SetUpTestSuite() {
        ASSERT_TRUE(kite::testing::headlessSurface().makeCurrent());
        // The view's framebuffer is not 0, as on a device that renders offscreen.
        target = new kite::testing::ColorTarget(8, 8);
        ASSERT_TRUE(kite::testing::startEngineWith(jsb_register_global_variables, JSB_register_opengl));
        // Scripts in the tables are written against the short name gl, as WebGL code is, while the
        // bindings publish the object as __gl.
        se::ScriptEngine::getInstance()->evalString("var gl = __gl;");
    }
    // The engine goes first, while the render target it was started over still exists; the target
    // is deleted after it. Clearing the pointer keeps the static member from naming a deleted
    // object.
    static void TearDownTestSuite() {
        se::ScriptEngine::getInstance()->cleanup();
        delete target;
        target = nullptr;
    }

    // A test that failed halfway may leave an error unread. Draining here keeps it from showing up
    // as the first error of the next test.
    void SetUp() override { drainErrors(); }

    // Reads until script gets 0. More than one read can be needed, because the emulated error is
    // handed out before GL's own and GL can hold several. The limit of 16 ends the loop even if
    // getError() never answers "0", for instance because it gives undefined.
    static void drainErrors() {
        for (int i = 0; i < 16 && eval("gl.getError()") != "0"; ++i) {
        }
    }

    // Runs script and gives its last value as text. Callers that pass no errors string still have
    // standard error captured, into a local that is thrown away, so set-up code does not check it.
    // Pass a string wherever silence is part of the expectation.
    static std::string eval(const std::string& code, std::string* errors = nullptr, std::string* output = nullptr) {
        std::string ignored;
        return kite::testing::evalCapturing(code, "gl.js", errors != nullptr ? errors : &ignored, output);
    }

    // Collects what script dropped and ends the frame, as the main loop does.
    static std::string collectAndEndFrame() {
        ::testing::internal::CaptureStdout();
        // Collection and pool clearing alternate, so that something let go of by one round's clear
        // can still be taken by the next round's collection. What is printed meanwhile is
        // returned, and the lifetime tests count the "Destroy" lines in it. GoogleTest allows one
        // capture of standard output at a time, so this must not be called while another is
        // running.
        for (int round = 0; round < 3; ++round) {
            se::ScriptEngine::getInstance()->garbageCollect();
            kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        }
        return ::testing::internal::GetCapturedStdout();
    }

    // Runs the rows in order, taking the array by reference so that its length is deduced and no
    // count has to be kept in step. Failures are EXPECTs, so one bad row does not hide the rows
    // after it.
    template <size_t N>
    void expectCases(const GLCase (&cases)[N]) {
        for (const GLCase& c : cases) {
            // Whether a repeated bind or pixel store reaches GL depends on what the cache
            // remembers. Starting each row from a reset cache makes the expected calls depend on
            // the row's own script and not on the row before.
            glStateCache::reset();
            // Comes after the reset and before the recorder, so errors left by the previous row or
            // raised on the way are gone before the script under test runs.
            drainErrors();
            std::string errors;
            std::vector<std::string> recorded;
            {
                // The recorder lives just for the script: its calls are copied out before the
                // block ends, and the getError() reads further down are outside its life.
                GLCallRecorder recorder;
                EXPECT_EQ(eval(c.script, &errors), c.result) << c.name;
                recorded = recorder.calls();
            }
            // An empty regular expression is found in any text, so "nothing written" needs an
            // exact comparison of its own.
            if (c.stderrPattern.empty()) {
                EXPECT_EQ(errors, "") << c.name;
            } else {
                EXPECT_TRUE(std::regex_search(errors, std::regex(c.stderrPattern))) << c.name << "\nstderr: " << errors;
            }
            std::string read;
            // Reads as many errors as the row lists and joins them the same way. For "1281,1282,0"
            // there are three reads: the emulated error comes first, then the one GL raised, then
            // 0 to show that both are used up.
            for (size_t i = 0; i < split(c.errors, ',').size(); ++i) read += (i ? "," : "") + eval("gl.getError()");
            EXPECT_EQ(read, c.errors) << c.name;
            if (c.calls[0] == '\0') continue;
            std::string expected;
            for (const std::string& call : split(c.calls, ';')) {
                // Unwanted entries are left out of the text to match but stay in c.calls for
                // callsLike(). With "-Enable; Disable(35977)" the expected text is
                // "Disable(35977)"; a recorded Enable would stand in front of it and break the
                // match. If a row has unwanted entries alone, the expected text is empty and so
                // must be the calls made.
                if (call[0] != '-') expected += (expected.empty() ? "" : "; ") + call;
            }
            const std::string made = callsLike(c.calls, recorded);
            // The whole text has to match, not a part of it, so a call too many, a call missing or
            // two calls in the wrong order fail as surely as a wrong argument.
            EXPECT_TRUE(std::regex_match(made, callPattern(expected))) << c.name << "\ncalls: " << made;
        }
    }

    // Owned by the suite: made in SetUpTestSuite() and deleted in TearDownTestSuite(). A pointer,
    // because the object cannot be constructed until a GL context is current.
    static kite::testing::ColorTarget* target;
};

kite::testing::ColorTarget* WebGLBindingsTest::target = nullptr;

// Failed checks share one place for their error. In "the last error wins" two checks fail, with
// 1280 and then 1281, and script reads 1281 and then 0, so the first is lost. A wrong count or a
// failed conversion writes its message but does not touch that place, which is why 1280 from the
// earlier call is still read after them.
TEST_F(WebGLBindingsTest, FrameCountsConversionsAndTheStickyError) {
    // The conversion rows pin what GL receives: -1 arrives as 0, 1e10 as 4294967295 and true as 1
    // where an enum is wanted; 2.9 arrives as 2 where an integer is wanted; a float argument takes
    // no boolean. The three activeTexture calls all reach GL and it complains of them, yet 1280 is
    // read once, because GL keeps one flag for each kind of error.
    const GLCase cases[] = {
        {"a failed check is read once, then GL's own error", "gl.bindTexture(32879, null)", "undefined",
         checkFailed("BindTexture"), "1280,0", "-BindTexture"},
        {"the last error wins", "gl.bindTexture(32879, null); gl.framebufferTexture2D(36160, 36064, 3553, null, 1)",
         "undefined", checkFailed("FramebufferTexture2D"), "1281,0", ""},
        {"a wrong count leaves the error as it was", "gl.bindTexture(32879, null); gl.bindTexture(3553)", "undefined",
         countFailed("BindTexture"), "1280,0", "-BindTexture"},
        {"a failed conversion leaves the error as it was", "gl.bindTexture(32879, null); gl.clearColor(true, 0, 0, 1)",
         "undefined", conversionFailed("ClearColor"), "1280,0", "-ClearColor"},
        {"getError takes no argument", "gl.bindTexture(32879, null); gl.getError(1)", "undefined",
         countFailed("GetError"), "1280,0", ""},
        {"enums saturate and take booleans", "gl.activeTexture(-1); gl.activeTexture(1e10); gl.activeTexture(true)",
         "undefined", "", "1280,0", "ActiveTexture(0); ActiveTexture(4294967295); ActiveTexture(1)"},
        {"a float is no boolean", "gl.uniform1f(0, true)", "undefined", conversionFailed("Uniform1f"), "0",
         "-Uniform1f"},
        {"a location is no null", "gl.uniform1f(null, 1)", "undefined", conversionFailed("Uniform1f"), "0",
         "-Uniform1f"},
        {"integers truncate, booleans are 1", "gl.uniform1i(-1, 2.9); gl.uniform1i(-1, true)", "undefined", "", "1282,0",
         "Uniform1i(-1, 2); Uniform1i(-1, 1)"},
        {"a DataView is no pixel data", "gl.bufferSubData(34962, 0, new DataView(new ArrayBuffer(4)))", "undefined",
         "JSB_get_arraybufferview_dataptr: isn't a typed array!\njsb: ERROR.*\nError processing arguments", "0",
         "-BufferSubData"},
        {"a string is no pixel data, silently", "gl.bufferSubData(34962, 0, 'abc')", "undefined",
         ("^jsb: ERROR.*" + conversionFailed("BufferSubData")), "0", "-BufferSubData"},
        {"an object without a wrapper is no WebGL object", "gl.bindTexture(3553, {})", "undefined",
         conversionFailed("BindTexture"), "0", "-BindTexture"},
        {"a function not in the list does not exist", "typeof gl.texImage3D + typeof gl.getError", "undefinedfunction",
         "", "0", ""},
    };
    expectCases(cases);
}

// GL creates the object behind a texture or buffer name at the first bind, not when the name is
// generated. That is why isTexture() is false for a fresh texture and why the rows that expect
// true bind first. A shader exists from its creation and needs no such step.
TEST_F(WebGLBindingsTest, ObjectsAreMadeDeletedAndTold) {
    // Names are handed out separately for each kind, so a texture and a buffer may carry the same
    // number. The wrapper's kind is therefore compared before GL is asked: isBuffer() of a texture
    // answers false without a GL call, and deleteBuffer() of a texture is refused with 1282
    // instead of deleting some buffer that shares its number.
    const GLCase cases[] = {
        {"a texture is a WebGLObject", "var t = gl.createTexture(); [t instanceof WebGLTexture, t instanceof WebGLObject,"
                                       " typeof t._id, gl.isTexture(t)].join()",
         "true,true,number,false", "", "0", ""},
        {"active info objects are no WebGL objects", "WebGLActiveInfo.prototype instanceof WebGLObject", "false", "", "0",
         ""},
        {"a shader of no shader type", "gl.createShader(0x8B32)", "undefined", checkFailed("CreateShader"),
         "1280,0", "-CreateShader"},
        {"a fragment shader", "var s = gl.createShader(0x8B30); [s instanceof WebGLShader, s._id > 0, gl.isShader(s)]"
                              ".join()",
         "true,true,true", "", "0", ""},
        {"is-queries of another kind do not ask GL", "[gl.isBuffer(gl.createTexture()), gl.isBuffer(null)].join()",
         "false,false", "", "0", "-IsBuffer"},
        {"is-queries take objects only", "gl.isBuffer(42)", "undefined", conversionFailed("IsBuffer"), "0", ""},
        {"a deleted texture keeps its id, and is no texture",
         "var t = gl.createTexture(); gl.bindTexture(3553, t); var id = t._id; gl.deleteTexture(t); gl.deleteTexture(t);"
         " [t._id === id, gl.isTexture(t)].join()",
         "true,false", "", "0", "IsTexture(0)"},
        {"a buffer call refuses a texture", "var t = gl.createTexture(); gl.bindTexture(3553, t); gl.deleteBuffer(t);"
                                            " gl.isTexture(t)",
         "true", checkFailed("DeleteBuffer"), "1282,0", "-DeleteBuffers"},
        {"a texture call refuses a buffer", "gl.bindTexture(3553, gl.createBuffer())", "undefined",
         checkFailed("BindTexture"), "1282,0", "-BindTexture"},
        {"deleting no framebuffer deletes nothing", "gl.deleteFramebuffer(null)", "undefined", "", "0",
         "-DeleteFramebuffers"},
        {"a deleted framebuffer stands for the default one, never deleted",
         "var f = gl.createFramebuffer(); gl.deleteFramebuffer(f); gl.deleteFramebuffer(f);"
         " gl.bindFramebuffer(36160, f); gl.checkFramebufferStatus(36160)",
         "36053", "", "0", "DeleteFramebuffers(1, *)"},
        {"a buffer deleted while bound is bound again afterwards",
         "var b = gl.createBuffer(); gl.bindBuffer(34962, b); gl.deleteBuffer(b); b = gl.createBuffer();"
         " gl.bindBuffer(34962, b); gl.isBuffer(b)",
         "true", "", "0", ""},
    };
    // Deleting twice is harmless by rule: after the first delete the wrapper stands for name 0,
    // though script still sees the old _id. For the framebuffer this shows as one
    // DeleteFramebuffers call for two deletes. The last row matters because GL may give a freed
    // name out again; if the cache still held it as bound, the second bindBuffer would be
    // swallowed and isBuffer() would be false.
    expectCases(cases);
}

// Element counts are worked out from the array's length. Seven floats for uniform3fv make 2 whole
// vectors and the seventh is dropped; one float for uniform2fv makes 0, and the call is still
// made. A Uint8Array of 32 bytes counts as 8 values of 32 bits, so uniform4fv gets 2. Matrices are
// stricter: 18 floats are 2 matrices of 9, but 10 floats are refused.
TEST_F(WebGLBindingsTest, ShadersProgramsAndUniforms) {
    // No program is in use: GL refuses each uniform with its own error, after the call.
    const GLCase cases[] = {
        {"useProgram with null", "gl.useProgram(null)", "undefined", "", "0", "UseProgram(0)"},
        {"an unknown uniform has no location", "var p = gl.createProgram(); gl.getUniformLocation(p, 'nothing')", "null",
         "", "1282,0", ""},
        {"a number is no program, and the location is null", "gl.getUniformLocation(5, 'x')", "null",
         conversionFailed("GetUniformLocation"), "0", "-GetUniformLocation"},
        {"a wrong count gives undefined", "gl.getUniformLocation(null)", "undefined",
         countFailed("GetUniformLocation"), "0", ""},
        {"an unknown attribute is at -1", "gl.getAttribLocation(null, 'a')", "-1", "", "1281,0", ""},
        {"whole vectors only", "gl.uniform3fv(-1, [1, 2, 3, 4, 5, 6, 7]); gl.uniform2fv(-1, [1])", "undefined", "", "1282,0",
         "Uniform3fv(-1, 2, *); Uniform2fv(-1, 0, *)"},
        {"a byte array is read as 32-bit values", "gl.uniform4fv(-1, new Uint8Array(32)); gl.uniform1iv(-1, [1, 2])",
         "undefined", "", "1282,0", "Uniform4fv(-1, 2, *); Uniform1iv(-1, 2, *)"},
        {"an empty array", "gl.uniform1fv(-1, [])", "undefined",
         ("Failed to get array datajsb: ERROR.*" + conversionFailed("Uniform1fv")), "0", "-Uniform1fv"},
        {"an empty typed array", "gl.uniform1iv(-1, new Int32Array(0))", "undefined",
         ("Failed to get typed array datajsb: ERROR.*" + conversionFailed("Uniform1iv")), "0", "-Uniform1iv"},
        {"matrices are never transposed", "gl.uniformMatrix4fv(-1, true, new Float32Array(16))", "undefined",
         checkFailed("UniformMatrix4fv"), "1281,0", "-UniformMatrix4fv"},
        {"a transpose of 256 is not false", "gl.uniformMatrix2fv(-1, 256, new Float32Array(4))", "undefined",
         checkFailed("UniformMatrix2fv"), "1281,0", "-UniformMatrix2fv"},
        {"whole matrices only", "gl.uniformMatrix3fv(-1, false, new Float32Array(18)); "
                                "gl.uniformMatrix3fv(-1, false, new Float32Array(10))",
         "undefined", checkFailed("UniformMatrix3fv"), "1281,1282,0", "UniformMatrix3fv(-1, 2, 0, *)"},
        {"the scalar setters", "gl.uniform4f(-1, 1, 2, 3, 4); gl.uniform2i(-1, 5, 6)", "undefined", "", "1282,0",
         "Uniform4f(-1, 1, 2, 3, 4); Uniform2i(-1, 5, 6)"},
    };
    // The row with two uniformMatrix3fv calls shows the reading order of errors. The first call
    // reaches GL, which raises 1282; the second is refused by the binding with 1281. Script reads
    // 1281 first although it happened last, since the emulated error is handed out before GL is
    // asked.
    expectCases(cases);
}

// bufferData() has three forms in script and one in GL. The number 1024 becomes a size with a null
// pointer, a Float32Array of 6 becomes 24 bytes with its pointer, and null becomes size 0 with a
// null pointer. A maintainer adding a form has to keep all three, as they are told apart by the
// argument's type alone.
TEST_F(WebGLBindingsTest, BuffersFramebuffersAndRenderbuffers) {
    // Combined depth and stencil does not go through as script states it. Attachment 33306 becomes
    // two GL calls, 36096 and then 36128, and storage format 34041 is passed on as 35056. The
    // split is for renderbuffers: the same attachment value given to framebufferTexture2D() is
    // refused with 1280.
    const GLCase cases[] = {
        {"buffer data by size, array and null",
         "gl.bindBuffer(34962, gl.createBuffer()); gl.bufferData(34962, 1024, 35044);"
         " gl.bufferData(34962, new Float32Array(6), 35044); gl.bufferData(34962, null, 35044)",
         "undefined", "", "0", "BufferData(34962, 1024, 0, 35044); BufferData(34962, 24, *, 35044);"
                                " BufferData(34962, 0, 0, 35044)"},
        {"buffer usage", "gl.bufferData(34962, 4, 35041)", "undefined", checkFailed("BufferData"), "1280,0",
         "-BufferData"},
        {"buffer target", "gl.bufferData(36662, 4, 35044)", "undefined", checkFailed("BufferData"), "1280,0",
         "-BufferData"},
        {"binds go through the cache", "var b = gl.createBuffer(); gl.bindBuffer(34962, b); gl.bindBuffer(34962, b)",
         "undefined", "", "0", "BindBuffer(34962, *)"},
        {"framebuffer target", "gl.bindFramebuffer(36161, null)", "undefined", checkFailed("BindFramebuffer"),
         "1280,0", "-BindFramebuffer"},
        {"depth and stencil are attached one by one",
         "gl.framebufferRenderbuffer(36160, 33306, 36161, null); gl.framebufferRenderbuffer(36160, 36065, 36161, null)",
         "undefined", checkFailed("FramebufferRenderbuffer"), "1280,0",
         "FramebufferRenderbuffer(36160, 36096, 36161, 0); FramebufferRenderbuffer(36160, 36128, 36161, 0)"},
        {"texture attachments", "gl.framebufferTexture2D(36160, 33306, 3553, null, 0)", "undefined",
         checkFailed("FramebufferTexture2D"), "1280,0", "-FramebufferTexture2D"},
        {"framebuffer status of no framebuffer target", "gl.checkFramebufferStatus(36161)", "0",
         checkFailed("CheckFramebufferStatus"), "1280,0", "-CheckFramebufferStatus"},
        {"WebGL's depth-stencil format", "gl.bindRenderbuffer(36161, gl.createRenderbuffer());"
                                         " gl.renderbufferStorage(36161, 34041, 2, 2)",
         "undefined", "", "0", "RenderbufferStorage(36161, 35056, 2, 2)"},
    };
    // Refused rows name the GL function with a minus, which proves that the check comes before the
    // call. The error code alone could not show this, because GL might raise the same one by
    // itself.
    expectCases(cases);
}

// The tenth argument of texImage2D() is the row alignment, and 0 asks for one derived from the
// row's bytes: the largest of 8, 4, 2 and 1 that divides them. Five pixels of 3 bytes are 15 and
// give 1; two of 4 bytes are 8 and give 8; six of 1 byte give 2; two packed pixels of 2 bytes are
// 4 and give 4.
TEST_F(WebGLBindingsTest, TexturesAndPixelTransfer) {
    // Flipping and premultiplying change the script's own array, with no copy in between.
    // Uploading the same two rows twice with the flip on therefore brings them back to their first
    // order. For premultiplication the row pins the rounding: 128 at alpha 128 is 64.25 when
    // divided by 255, and 65 is expected.
    const GLCase cases[] = {
        {"texture target", "gl.bindTexture(32879, null); gl.bindTexture(34067, null)", "undefined",
         checkFailed("BindTexture"), "1280,0", "BindTexture(34067, 0)"},
        {"texture parameter", "gl.texParameteri(3553, 34046, 1)", "undefined", checkFailed("TexParameteri"),
         "1280,0", "-TexParameteri"},
        {"pixel store names", "gl.pixelStorei(37442, 1)", "undefined", checkFailed("PixelStorei"), "1280,0", ""},
        {"a missing pixel store name is no conversion failure", "gl.pixelStorei(null, 'x')", "undefined",
         ("^jsb: ERROR.*" + checkFailed("PixelStorei")), "1280,0", ""},
        {"the unpack alignment is cached", "gl.pixelStorei(3317, 4); gl.pixelStorei(3317, 4);"
                                           " gl.pixelStorei(37440, 1); gl.pixelStorei(37440, 0)",
         "undefined", "", "0", "PixelStorei(3317, 4)"},
        {"pixels for 4 x 4 RGBA", "gl.bindTexture(3553, gl.createTexture());"
                                  " gl.texImage2D(3553, 0, 6408, 4, 4, 0, 6408, 5121, new Uint8Array(63), 0);"
                                  " gl.texImage2D(3553, 0, 6408, 4, 4, 0, 6408, 5121, new Uint8Array(64), 0)",
         "undefined", checkFailed("TexImage2D"), "1282,0", "TexImage2D(3553, 0, 6408, 4, 4, 0, 6408, 5121, *)"},
        {"two-byte pixels", "gl.texImage2D(3553, 0, 6410, 2, 2, 0, 6410, 5121, new Uint8Array(8), 0);"
                            " gl.texImage2D(3553, 0, 6408, 2, 2, 0, 6408, 32819, new Uint8Array(8), 0)",
         "undefined", "", "0", "TexImage2D(3553, 0, 6410, 2, 2, 0, 6410, 5121, *);"
                               " TexImage2D(3553, 0, 6408, 2, 2, 0, 6408, 32819, *)"},
        {"internal format and type", "gl.texImage2D(3553, 0, 6408, 1, 1, 0, 6407, 5121, null, 0);"
                                     " gl.texImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5126, null, 0)",
         "undefined", checkFailed("TexImage2D"), "1280,0", "-TexImage2D"},
        {"no pixels allocate the level", "gl.texImage2D(3553, 0, 6408, 256, 256, 0, 6408, 5121, null, 0)", "undefined",
         "", "0", "TexImage2D(3553, 0, 6408, 256, 256, 0, 6408, 5121, 0)"},
        {"automatic alignment by row", "gl.texImage2D(3553, 0, 6407, 5, 1, 0, 6407, 5121, null, 0);"
                                       " gl.texImage2D(3553, 0, 6408, 2, 1, 0, 6408, 5121, null, 0);"
                                       " gl.texImage2D(3553, 0, 6409, 6, 1, 0, 6409, 5121, null, 0);"
                                       " gl.texImage2D(3553, 0, 6408, 2, 1, 0, 6408, 32819, null, 0)",
         "undefined", "", "0", "PixelStorei(3317, 1); PixelStorei(3317, 8); PixelStorei(3317, 2); PixelStorei(3317, 4)"},
        {"flip in place, twice restores", "var p = new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]); gl.pixelStorei(37440, 1);"
                                          " gl.texImage2D(3553, 0, 6408, 1, 2, 0, 6408, 5121, p, 0); var once = p.join();"
                                          " gl.texImage2D(3553, 0, 6408, 1, 2, 0, 6408, 5121, p, 0);"
                                          " once + '|' + p.join()",
         "5,6,7,8,1,2,3,4|1,2,3,4,5,6,7,8", "", "0", ""},
        {"premultiply in place", "var p = new Uint8Array([255, 128, 0, 128]); gl.pixelStorei(37441, 1);"
                                 " gl.texImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121, p, 0); p.join()",
         "128,65,0,128", "", "0", ""},
        {"a refused upload leaves the pixels", "var p = new Uint8Array([1, 2, 3, 4, 5, 6, 7]); gl.pixelStorei(37440, 1);"
                                               " gl.texImage2D(3553, 0, 6408, 1, 2, 0, 6408, 5121, p, 0); p.join()",
         "1,2,3,4,5,6,7", checkFailed("TexImage2D"), "1282,0", "-TexImage2D"},
        {"copy formats", "gl.copyTexImage2D(3553, 0, 32856, 0, 0, 1, 1, 0)", "undefined",
         checkFailed("CopyTexImage2D"), "1280,0", "-CopyTexImage2D"},
        {"read formats", "gl.readPixels(0, 0, 1, 1, 6409, 5121, new Uint8Array(4))", "undefined",
         checkFailed("ReadPixels"), "1280,0", "-ReadPixels"},
        {"read 2 x 2", "var p = new Uint8Array(16); gl.clearColor(0, 1, 0, 1); gl.clear(16384);"
                       " gl.readPixels(0, 0, 2, 2, 6408, 5121, p); p.join()",
         "0,255,0,255,0,255,0,255,0,255,0,255,0,255,0,255", "", "0", "ReadPixels(0, 0, 2, 2, 6408, 5121, *)"},
        {"compressed uploads take the data's length", "gl.compressedTexImage2D(3553, 0, 37492, 4, 4, 0, new Uint8Array(8))",
         "undefined", "", "0", "CompressedTexImage2D(3553, 0, 37492, 4, 4, 0, 8, *)"},
    };
    // The size check must run before the pixels are rearranged. The refused upload has 7 bytes
    // where two rows of 4 are needed, and its array has to come back unchanged; if the flip ran
    // first, script would be left with altered data and no texture. The flip and premultiply
    // settings are kept by the bindings, so pixelStorei() for 37440 makes no GL call.
    expectCases(cases);
}

// Not every function checks its arguments: enable() refuses 35977 while disable() hands it to GL.
// Scissor with a width of -2 is passed on too, and the 1281 read afterwards is GL's own, as the
// empty stderr pattern shows. When a check is added or removed, the message and the expected calls
// of its row change together.
TEST_F(WebGLBindingsTest, CapabilitiesAttributesAndTheDrawCheck) {
    // Attribute pointers follow WebGL's rules, which are tighter than GL's. Strides of 256 and -4
    // are out of range and give 1281; a stride of 14 is in range but no multiple of a float's 4
    // bytes and gives 1282. Bytes may have stride 3 and offset 1. The normalized flag 256 arrives
    // as 0, since its low 8 bits are zero.
    const GLCase cases[] = {
        {"only WebGL's capabilities are enabled", "gl.enable(35977); gl.disable(35977)", "undefined",
         checkFailed("Enable"), "1280,0", "-Enable; Disable(35977)"},
        {"a missing capability is no conversion failure", "gl.enable(null)", "undefined",
         "^jsb: ERROR.*" + checkFailed("Enable"), "1280,0", "-Enable"},
        {"a capability is no string", "gl.enable('blend')", "undefined", conversionFailed("Enable"), "0", "-Enable"},
        {"viewport and scissor pass through", "gl.viewport(0, 0, 4, 4); gl.scissor(1, 1, -2, 2)", "undefined", "",
         "1281,0", "Viewport(0, 0, 4, 4); Scissor(1, 1, -2, 2)"},
        {"attribute pointers by type", "gl.vertexAttribPointer(0, 2, 0x140C, false, 8, 0)", "undefined",
         checkFailed("VertexAttribPointer"), "1280,0", "-VertexAttribPointer"},
        {"attribute strides", "gl.vertexAttribPointer(0, 2, 5126, false, 256, 0);"
                              " gl.vertexAttribPointer(0, 2, 5126, false, -4, 0)",
         "undefined", checkFailed("VertexAttribPointer"), "1281,0", "-VertexAttribPointer"},
        {"float attributes are aligned", "gl.vertexAttribPointer(0, 2, 5126, false, 14, 0)", "undefined",
         checkFailed("VertexAttribPointer"), "1282,0", "-VertexAttribPointer"},
        {"byte attributes need no alignment", "gl.vertexAttribPointer(0, 2, 5121, 256, 3, 1)", "undefined", "", "0",
         "VertexAttribPointer(0, 2, 5121, 0, 3, 1)"},
        {"attribute switches reach GL when they change", "gl.enableVertexAttribArray(3); gl.enableVertexAttribArray(3);"
                                                         " gl.disableVertexAttribArray(3)",
         "undefined", "", "0", "EnableVertexAttribArray(3); DisableVertexAttribArray(3)"},
        {"a draw from a negative first", "gl.drawArrays(4, -1, 3)", "undefined", checkFailed("DrawArrays"), "1281,0",
         "-DrawArrays"},
        {"a draw without a program", "gl.useProgram(null); gl.drawArrays(4, 0, 3)", "undefined",
         checkFailed("DrawArrays"), "1282,0", "-DrawArrays"},
    };
    // Switching attribute 3 on twice gives one EnableVertexAttribArray, because the second call
    // changes nothing in the cache. The row ends by switching it off again, so no enabled
    // attribute without a buffer is left for the draws of later tests.
    expectCases(cases);
}

// Blend factors 32771 and 32769 may not be paired with each other's kind: (32771, 32770) is
// refused with 1282 and (32769, 32770) goes through. The separate form looks at its first two
// arguments only, so the same mixture in the alpha pair, (1, 1, 32769, 32771), reaches GL.
TEST_F(WebGLBindingsTest, RenderStateRulesAndPassThroughs) {
    // A GL boolean is cut to 8 bits after truncation, so 256 and 0.5 both arrive as 0 while 257
    // arrives as 1. The row closes with colorMask(1, 1, 1, 1), because a mask with blue and alpha
    // off would spoil the clears and reads of the tests that follow.
    const GLCase cases[] = {
        {"no MIN or MAX blend equations", "gl.blendEquation(32775); gl.blendEquationSeparate(32774, 32776)", "undefined",
         checkFailed("BlendEquationSeparate"), "1280,0", "-BlendEquation; -BlendEquationSeparate"},
        {"constant colour with constant alpha", "gl.blendFunc(32771, 32770); gl.blendFunc(32769, 32770)", "undefined",
         checkFailed("BlendFunc"), "1282,0", "BlendFunc(32769, 32770)"},
        {"only the colour pair is examined", "gl.blendFuncSeparate(1, 1, 32769, 32771);"
                                             " gl.blendFuncSeparate(32772, 32769, 1, 1)",
         "undefined", checkFailed("BlendFuncSeparate"), "1282,0", "BlendFuncSeparate(1, 1, 32769, 32771)"},
        {"depth range order", "gl.depthRange(1, 0); gl.depthRange(0.5, 0.5)", "undefined", checkFailed("DepthRangef"),
         "1282,0", "DepthRangef(0.5, 0.5)"},
        {"GL booleans are the low 8 bits", "gl.colorMask(true, 1, 256, 0.5); gl.depthMask(257); gl.colorMask(1, 1, 1, 1)", "undefined", "", "0",
         "ColorMask(1, 1, 0, 0); DepthMask(1); ColorMask(1, 1, 1, 1)"},
        {"clear takes a number only", "gl.clear(16640); gl.clear('all')", "undefined", conversionFailed("Clear"), "0",
         "Clear(16640)"},
        {"stencil and the rest pass through",
         "gl.stencilFuncSeparate(1028, 519, 3, 255); gl.stencilOp(7680, 7681, 7682); gl.clearDepth(0.25);"
         " gl.clearStencil(2); gl.cullFace(1029); gl.hint(33170, 4354); gl.lineWidth(1); gl.polygonOffset(1, 2)",
         "undefined", "", "0",
         "StencilFuncSeparate(1028, 519, 3, 255); StencilOp(7680, 7681, 7682); ClearDepthf(0.25); ClearStencil(2);"
         " CullFace(1029); Hint(33170, 4354); LineWidth(1); PolygonOffset(1, 2)"},
        {"finish and flush take nothing", "gl.finish(1); gl.flush()", "undefined", countFailed("Finish"), "0",
         "-Finish; Flush()"},
    };
    // The long pass-through row lists eight different functions in one expectation. Since recorded
    // calls are kept in the order they were made, it checks the sequence as well as the arguments.
    expectCases(cases);
}

// Shared helpers for tests that need a linked program; running the text defines them, and
// drawProgram, as globals. The attribute is bound to location 0 before linking, as a later binding
// would not take effect until the next link, and tests then write 0 literally. The colour is
// multiplied by u_k[1], so a draw shows whether the second array element arrived. bufferOf()
// leaves its buffer bound and takes a size or an array.
const char* const kProgramScript = R"(
function shaderOf(type, source) {
    var s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
}
function linkedProgram() {
    var p = gl.createProgram();
    gl.attachShader(p, shaderOf(0x8B31, 'attribute vec2 a_position; uniform mat3 u_m; void main() {'
        + ' gl_Position = vec4(u_m * vec3(a_position, 1.0), 1.0); }'));
    gl.attachShader(p, shaderOf(0x8B30, 'precision mediump float; uniform vec4 u_colour; uniform float u_k[2];'
        + ' void main() { gl_FragColor = u_colour * u_k[1]; }'));
    gl.bindAttribLocation(p, 0, 'a_position');
    gl.linkProgram(p);
    return p;
}
var drawProgram = linkedProgram();
function bufferOf(target, bytes) {
    var b = gl.createBuffer();
    gl.bindBuffer(target, b);
    gl.bufferData(target, bytes, 35044);
    return b;
}
)";

// A draw is refused unless the bytes it would read lie inside the buffers. The last byte needed is
// offset + (vertices - 1) * stride + the size of one vertex. With two floats, stride 16 and 48
// bytes, three vertices need 40 and pass, while four need 56 and give 1282. Offset 40 with packed
// vertices allows one vertex, ending at 48, and not two.
TEST_F(WebGLBindingsTest, DrawsAreCheckedAgainstTheBoundBuffers) {
    eval(kProgramScript);
    // A buffer of 48 bytes holds six vertices of two floats. The pointer call is left out on
    // purpose, so that the rows can choose their own stride and offset before drawing.
    const std::string vertices = "gl.useProgram(drawProgram); bufferOf(34962, 48); gl.enableVertexAttribArray(0); ";
    // Adds a packed pointer and an index buffer of 12 bytes, room for six 16-bit indices. The
    // pointer is set while the vertex buffer is bound and keeps that buffer even when a row binds
    // another one later.
    const std::string indices = vertices + "gl.vertexAttribPointer(0, 2, 5126, false, 0, 0); bufferOf(34963, 12); ";
    // Index rows check the range of the index buffer and then the values in it. Six 16-bit indices
    // at offset 2 would end at byte 14 of 12 and are refused; five end at 12 and pass. A count of
    // 0 passes at any offset, here 100, as nothing is read. In the list 0, 5, 2, 0, 6, 1 the
    // second triple, at byte 6, names vertex 6, which would end at byte 56 of 48.
    const GLCase cases[] = {
        {"vertices inside the buffer", (vertices + "gl.vertexAttribPointer(0, 2, 5126, false, 0, 0);"
                                                   " gl.drawArrays(0, 0, 6); gl.drawArrays(0, 1, 6); gl.drawArrays(0, 0, 0)"),
         "undefined", checkFailed("DrawArrays"), "1282,0", "DrawArrays(0, 0, 6); DrawArrays(0, 0, 0)"},
        {"a stride reads further than the packed size", (vertices + "gl.vertexAttribPointer(0, 2, 5126, false, 16, 0);"
                                                                    " gl.drawArrays(0, 0, 3); gl.drawArrays(0, 0, 4)"),
         "undefined", checkFailed("DrawArrays"), "1282,0", "DrawArrays(0, 0, 3)"},
        {"an offset reads further too", (vertices + "gl.vertexAttribPointer(0, 2, 5126, false, 0, 40);"
                                                    " gl.drawArrays(0, 0, 1); gl.drawArrays(0, 0, 2)"),
         "undefined", checkFailed("DrawArrays"), "1282,0", "DrawArrays(0, 0, 1)"},
        {"no attribute on the buffer needs no bytes", "gl.useProgram(drawProgram); bufferOf(34962, 0);"
                                                      " gl.drawArrays(0, 0, 3)",
         "undefined", "", "0", "DrawArrays(0, 0, 3)"},
        {"indices inside the index buffer", (indices + "gl.drawElements(0, 6, 5123, 0); gl.drawElements(0, 6, 5123, 2);"
                                                       " gl.drawElements(0, 5, 5123, 2); gl.drawElements(0, 0, 5123, 100)"),
         "undefined", checkFailed("DrawElements"), "1282,0",
         "DrawElements(0, 6, 5123, 0); DrawElements(0, 5, 5123, 2); DrawElements(0, 0, 5123, 100)"},
        {"index types", (indices + "gl.drawElements(0, 3, 5125, 0)"), "undefined", checkFailed("DrawElements"),
         "1280,0", "-DrawElements"},
        {"unaligned index offset", (indices + "gl.drawElements(0, 3, 5123, 3)"), "undefined",
         checkFailed("DrawElements"), "1282,0", "-DrawElements"},
        {"negative index offset", (indices + "gl.drawElements(0, 3, 5123, -2)"), "undefined",
         checkFailed("DrawElements"), "1281,0", "-DrawElements"},
        {"an offset of no number is 0", (indices + "gl.drawElements(0, 3, 5121, null); gl.drawElements(0, 3, 5121, 'x')"),
         "undefined", "", "0", "DrawElements(0, 3, 5121, 0); DrawElements(0, 3, 5121, 0)"},
        {"no index buffer", "gl.useProgram(drawProgram); gl.bindBuffer(34963, null); gl.drawElements(0, 3, 5123, 0)",
         "undefined", checkFailed("DrawElements"), "1282,0", "-DrawElements"},
        // Six vertices of eight bytes: index 5 is the last one the attribute can read.
        {"indices name vertices inside the attribute's buffer",
         (indices + "bufferOf(34963, new Uint16Array([0, 5, 2, 0, 6, 1]));"
                    " gl.drawElements(0, 3, 5123, 0); gl.drawElements(0, 3, 5123, 6)"),
         "undefined", checkFailed("DrawElements"), "1282,0", "DrawElements(0, 3, 5123, 0)"},
        {"byte indices too", (indices + "bufferOf(34963, new Uint8Array([5, 6]));"
                                        " gl.drawElements(0, 1, 5121, 0); gl.drawElements(0, 2, 5121, 0)"),
         "undefined", checkFailed("DrawElements"), "1282,0", "DrawElements(0, 1, 5121, 0)"},
        {"indices written later are checked", (indices + "bufferOf(34963, new Uint16Array([0, 1, 2]));"
                                                         " gl.bufferSubData(34963, 2, new Uint16Array([9]));"
                                                         " gl.drawElements(0, 3, 5123, 0)"),
         "undefined", checkFailed("DrawElements"), "1282,0", "-DrawElements"},
        {"indices written later through the array target are checked",
         (indices + "var e = bufferOf(34963, new Uint16Array([0, 1, 2])); gl.bindBuffer(34962, e);"
                    " gl.bufferSubData(34962, 2, new Uint16Array([9])); gl.drawElements(0, 3, 5123, 0)"),
         "undefined", checkFailed("DrawElements"), "1282,0", "-DrawElements"},
        // WebGL keeps a buffer to one target for this reason: what the array target took in
        // is not known as indices.
        {"indices uploaded through the array target are not drawn",
         (indices + "var b = bufferOf(34962, new Uint16Array([0, 1, 2])); gl.bindBuffer(34963, b);"
                    " gl.drawElements(0, 3, 5123, 0)"),
         "undefined", checkFailed("DrawElements"), "1282,0", "-DrawElements"},
        {"an attribute is checked against its own buffer, not the bound one",
         (indices + "bufferOf(34962, 800); bufferOf(34963, new Uint16Array([7]));"
                    " gl.drawElements(0, 1, 5123, 0)"),
         "undefined", checkFailed("DrawElements"), "1282,0", "-DrawElements"},
    };
    // Checking values means the bindings must know what an index buffer holds now. Writing 9 at
    // byte 2 changes the second index and has to refuse the next draw, whichever target the write
    // went through. In the last row the bound array buffer has 800 bytes, but the attribute still
    // reads its own 48, so index 7, ending at byte 64, is refused.
    expectCases(cases);
    // Attribute 0 was enabled by the rows and the program was in use. Both are undone so that
    // later tests start without them.
    eval("gl.disableVertexAttribArray(0); gl.useProgram(null);");
}

// A vector setter reads a fixed number of floats from the pointer whatever the array holds, so an
// array of 2 for vertexAttrib3fv() is refused with 1281 before GL can read a third.
TEST_F(WebGLBindingsTest, VertexAttributeValuesAndQueries) {
    // The current value comes in a new Float32Array each time, so script may change one answer
    // without changing the next. The buffer query works the other way: it has to give back the
    // very wrapper that script created, which the row tests with ===.
    const GLCase cases[] = {
        {"constant attribute values", "gl.vertexAttrib2f(1, 3, 4); gl.vertexAttrib4fv(1, [1, 2, 3, 4])", "undefined",
         "", "0", "VertexAttrib2f(1, 3, 4); VertexAttrib4fv(1, *)"},
        {"an empty array", "gl.vertexAttrib4fv(0, [])", "undefined",
         "Failed to get array datajsb: ERROR.*" + conversionFailed("VertexAttrib4fv"), "0", "-VertexAttrib4fv"},
        {"fewer values than GL reads", "gl.vertexAttrib3fv(0, new Float32Array(2))", "undefined",
         checkFailed("VertexAttrib3fv"), "1281,0", "-VertexAttrib3fv"},
        {"the current value is a new array each time",
         "gl.vertexAttrib4f(2, 1, 2, 3, 4); var a = gl.getVertexAttrib(2, 0x8626);"
         " [a instanceof Float32Array, a.join(), a !== gl.getVertexAttrib(2, 0x8626)].join()",
         "true,1,2,3,4,true", "", "0", ""},
        {"the pointer's buffer is its object", "var b = gl.createBuffer(); gl.bindBuffer(34962, b);"
                                               " gl.vertexAttribPointer(5, 2, 5126, false, 8, 4);"
                                               " [gl.getVertexAttrib(5, 0x889F) === b, gl.getVertexAttribOffset(5, 0x8645),"
                                               " gl.getVertexAttrib(5, 0x886A), gl.getVertexAttrib(5, 0x8623)].join()",
         "true,4,false,2", "", "0", ""},
        {"no buffer reads as null", "gl.getVertexAttrib(7, 0x889F)", "null", "", "0", ""},
        {"offsets of other pnames are undefined", "gl.getVertexAttribOffset(0, 0x8623)", "undefined", "", "0",
         "-GetVertexAttribPointerv"},
    };
    expectCases(cases);
}

// A batch as script packs it: Float32Array elements, opcode first.
std::string flush(const std::string& elements, const std::string& count = "") {
    // Builds the script and does not run it. Leaving count empty passes the array's real length;
    // giving it lets a test claim more or fewer elements than there are, as flush("14, 16384",
    // "3") does with two. No semicolon ends the text, so a caller that appends more script adds
    // one.
    return "var s = new Float32Array([" + elements + "]); gl._flushCommands(" + (count.empty() ? "s.length" : count) +
           ", s, 0)";
}

// GL ES drivers have at least 16 attributes, and the state cache keeps those; past the
// last one every attribute call and query fails with GL_INVALID_VALUE, whether the cache
// or GL refuses it, directly and in the command stream.
TEST_F(WebGLBindingsTest, AttributeIndicesPastTheLastAreRefused) {
    // Both refusals read as 1281, and standard error tells them apart: a message means the
    // bindings refused and GL was not called, silence means that GL itself raised it. The first
    // row states the precondition, a driver with exactly 16 attributes. With more, index 16 would
    // be valid for GL, and the silent rows would no longer get an error.
    const GLCase cases[] = {
        {"the driver has as many as the cache", "gl.getParameter(0x8869)", "16", "", "0", ""},
        {"the last attribute is switched", "gl.enableVertexAttribArray(15); gl.disableVertexAttribArray(15)",
         "undefined", "", "0", "EnableVertexAttribArray(15); DisableVertexAttribArray(15)"},
        {"enabling", "gl.enableVertexAttribArray(16)", "undefined", checkFailed("EnableVertexAttribArray"), "1281,0",
         "-EnableVertexAttribArray"},
        {"disabling", "gl.disableVertexAttribArray(40)", "undefined", checkFailed("DisableVertexAttribArray"),
         "1281,0", "-DisableVertexAttribArray"},
        {"an index that saturates", "gl.enableVertexAttribArray(1e10)", "undefined",
         checkFailed("EnableVertexAttribArray"), "1281,0", "-EnableVertexAttribArray"},
        {"a pointer", "gl.vertexAttribPointer(16, 2, 5126, false, 8, 0)", "undefined",
         checkFailed("VertexAttribPointer"), "1281,0", "-VertexAttribPointer"},
        {"the index before the type", "gl.vertexAttribPointer(16, 2, 0x140C, false, 8, 0)", "undefined",
         checkFailed("VertexAttribPointer"), "1281,0", "-VertexAttribPointer"},
        {"constant values", "gl.vertexAttrib1f(16, 1)", "undefined", "", "1281,0", ""},
        {"two values", "gl.vertexAttrib2f(16, 1, 2)", "undefined", "", "1281,0", ""},
        {"three values", "gl.vertexAttrib3f(16, 1, 2, 3)", "undefined", "", "1281,0", ""},
        {"four values", "gl.vertexAttrib4f(16, 1, 2, 3, 4)", "undefined", "", "1281,0", ""},
        {"a vector of one", "gl.vertexAttrib1fv(16, [1])", "undefined", "", "1281,0", ""},
        {"a vector of two", "gl.vertexAttrib2fv(16, [1, 2])", "undefined", "", "1281,0", ""},
        {"a vector of three", "gl.vertexAttrib3fv(16, [1, 2, 3])", "undefined", "", "1281,0", ""},
        {"a vector of four", "gl.vertexAttrib4fv(16, [1, 2, 3, 4])", "undefined", "", "1281,0", ""},
        {"the current value", "gl.getVertexAttrib(16, 0x8626).join()", "0,0,0,0", "", "1281,0", ""},
        {"whether it is enabled", "gl.getVertexAttrib(16, 0x8622)", "false", "", "1281,0", ""},
        {"its offset", "gl.getVertexAttribOffset(16, 0x8645)", "0", "", "1281,0", ""},
        {"a stream's enable", flush("41, 16"), "undefined", checkFailed("FlushCommand"), "1281,0",
         "-EnableVertexAttribArray"},
        {"a stream's disable", flush("37, 16"), "undefined", checkFailed("FlushCommand"), "1281,0",
         "-DisableVertexAttribArray"},
        {"a stream's pointer", flush("96, 16, 2, 5126, 0, 8, 0"), "undefined", checkFailed("FlushCommand"), "1281,0",
         "-VertexAttribPointer"},
        {"a stream's constant value", flush("91, 16, 1, 2, 3, 4"), "undefined", "", "1281,0", ""},
    };
    // The row with type 0x140C fixes the order of checks. That type alone gives 1280 elsewhere,
    // yet with index 16 the answer is 1281, so the index is examined first. Failed queries still
    // give a value of the usual kind: zeros, false or 0.
    expectCases(cases);
}

// A record is an opcode followed by its arguments, all stored as floats and cut to integers where
// needed, so 3.7 runs as opcode 3. Records run one after another until a check fails; those before
// it have already reached GL, and those after it are not run. Failures are reported under the name
// FlushCommand whatever the record was.
TEST_F(WebGLBindingsTest, TheCommandStreamRunsItsRecords) {
    // Vector records carry a location, a number of values and then the values. In "72, 3, 5, 1, 2,
    // 3, 4, 5, 14, 16384" the five values make 2 whole pairs for GL, but the reader must step over
    // all five, or it would take the leftover 5 for an opcode. The clear that follows proves that
    // it lands on 14.
    const GLCase cases[] = {
        {"nothing to run", "gl._flushCommands(0, null, 0)", "undefined", "", "0", "-Clear"},
        {"a clear", flush("14, 16640"), "undefined", "", "0", "Clear(16640)"},
        {"opcodes truncate", flush("3.7, 34962, 0"), "undefined", "", "0", "BindBuffer(34962, 0)"},
        {"the framebuffer target is checked", flush("4, 36009, 5, 14, 16384"), "undefined",
         checkFailed("FlushCommand"), "1280,0", "-Clear; -BindFramebuffer"},
        {"records before a stop stay run", flush("0, 33984, 4, 1, 0"), "undefined", checkFailed("FlushCommand"),
         "1280,0", "ActiveTexture(33984)"},
        {"depth and stencil attachments", "gl.bindFramebuffer(36160, gl.createFramebuffer());" +
                                              flush("44, 36160, 33306, 36161, 7") + "; gl.bindFramebuffer(36160, null)",
         "undefined", "", "1282,0",
         "FramebufferRenderbuffer(36160, 36096, 36161, 7); FramebufferRenderbuffer(36160, 36128, 36161, 7)"},
        {"WebGL's depth-stencil storage", "gl.bindRenderbuffer(36161, gl.createRenderbuffer());" +
                                              flush("53, 36161, 34041, 64, 64"),
         "undefined", "", "0",
         "RenderbufferStorage(36161, 35056, 64, 64)"},
        {"whole vectors, then the next record", flush("72, 3, 5, 1, 2, 3, 4, 5, 14, 16384"), "undefined", "",
         "1282,0", "Uniform2fv(3, 2, *); Clear(16384)"},
        {"matrices", flush("84, 2, 0, 18, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 14, 16384"), "undefined", "",
         "1282,0", "UniformMatrix3fv(2, 2, 0, *); Clear(16384)"},
        {"integer vectors", flush("70, 1, 2, 5, 6"), "undefined", "", "1282,0", "Uniform1iv(1, 2, *)"},
        {"an Int32Array is read as floats", "var s = new Int32Array(new Float32Array([14, 16640]).buffer);"
                                            " gl._flushCommands(2, s, 0)",
         "undefined", "", "0", "Clear(16640)"},
        {"the third argument is a number", "gl._flushCommands(2, new Float32Array([14, 16640]), 'x')", "undefined",
         "Function: JSB_glFlushCommand\narg2 isn't a number!\\[ERROR\\] Failed to invoke", "0", "-Clear"},
        {"the data is a typed array", "gl._flushCommands(2, [14, 16640], 0)", "undefined",
         "Convert arg1 as typed array failed!\\[ERROR\\] Failed to invoke", "0", "-Clear"},
    };
    // The Int32Array row shares its memory with a Float32Array holding 14 and 16640. The stream
    // reads the memory as floats whatever the view's type, so the clear runs. A plain array has no
    // such memory and is refused as no typed array.
    expectCases(cases);
}

// Counts and opcodes from script are outside input: none may read past the array, loop,
// or run a record it does not hold.
TEST_F(WebGLBindingsTest, AMalformedStreamStopsBeforeReadingPastIt) {
    // The count decides whether another record may begin, while the array's length limits what a
    // record may read. With 14, 16384, 14, 256 and a count of 3, the second clear begins at
    // element 2 and takes its argument from element 3, which exists, so it runs whole. Without
    // that fourth element it is refused with 1281, after the first clear has run.
    const GLCase cases[] = {
        {"a count beyond the array", flush("14, 16384", "3"), "undefined", checkFailed("FlushCommand"),
         "1281,0", "-Clear"},
        {"a count beyond no data", "gl._flushCommands(4, null, 0)", "undefined", checkFailed("FlushCommand"), "1281,0",
         ""},
        {"a record past the array", flush("14, 16384, 14"), "undefined", checkFailed("FlushCommand"),
         "1281,0", "Clear(16384)"},
        {"a record past the count runs whole", flush("14, 16384, 14, 256", "3"), "undefined", "", "0",
         "Clear(16384); Clear(256)"},
        {"a negative value count", flush("68, 0, -1, 14, 16384"), "undefined", checkFailed("FlushCommand"),
         "1281,0", "-Uniform1fv; -Clear"},
        {"a value count past the end", flush("68, 0, 100, 1"), "undefined", checkFailed("FlushCommand"), "1281,0",
         "-Uniform1fv"},
        {"fewer values than one vector", flush("80, 0, 3, 1, 2, 3"), "undefined", checkFailed("FlushCommand"),
         "1281,0", "-Uniform4fv"},
        {"fewer values than GL reads", flush("95, 0, 2, 1, 2"), "undefined", checkFailed("FlushCommand"),
         "1281,0", "-VertexAttrib4fv"},
        {"a negative opcode is no active texture", flush("-1, 33985"), "undefined", checkFailed("FlushCommand"),
         "1280,0", "-ActiveTexture"},
        {"nor is NaN", flush("NaN, 33985"), "undefined", checkFailed("FlushCommand"), "1280,0",
         "-ActiveTexture"},
        {"opcodes without a record", flush("2, 0, 0"), "undefined", checkFailed("FlushCommand"), "1280,0", ""},
        {"past the last opcode", flush("98"), "undefined", checkFailed("FlushCommand"), "1280,0", ""},
        {"draws are checked as direct ones", "gl.useProgram(null);" + flush("38, 4, 0, 3"), "undefined",
         checkFailed("FlushCommand"), "1282,0", "-DrawArrays"},
        {"pointers are checked as direct ones", flush("96, 0, 2, 5126, 0, 14, 0"), "undefined",
         checkFailed("FlushCommand"), "1282,0", "-VertexAttribPointer"},
    };
    // Opcodes that name no record give 1280, and lengths that do not fit give 1281. Negative
    // numbers and NaN have to be refused before conversion: turned into 0 they would run as
    // activeTexture, the record with opcode 0. Value counts are compared with what is left in the
    // array, so -1 and 100 both stop the stream before the uniform call.
    expectCases(cases);
}

// Mixes streamed and direct calls on the same state. The stream binds the framebuffer by number,
// because it can carry nothing but numbers, and the direct framebufferTexture2D() then has to act
// on that binding.
TEST_F(WebGLBindingsTest, AStreamClearReadsBackRed) {
    // The first batch has 9 elements: 3 for the bind, 5 for the viewport and the lone 43, which
    // takes no argument. The texture must be attached before the clear, or there would be nothing
    // to clear. The final batch binds framebuffer 0 again, so the next test does not draw into
    // this one.
    const char* script = R"(
        var f = gl.createFramebuffer(), t = gl.createTexture();
        gl.bindTexture(3553, t);
        gl.texImage2D(3553, 0, 6408, 2, 2, 0, 6408, 5121, null, 0);
        gl._flushCommands(9, new Float32Array([4, 36160, f._id, 97, 0, 0, 2, 2, 43]), 0);
        gl.framebufferTexture2D(36160, 36064, 3553, t, 0);
        gl._flushCommands(7, new Float32Array([15, 1, 0, 0, 1, 14, 16384]), 0);
        var p = new Uint8Array(4);
        gl.readPixels(1, 1, 1, 1, 6408, 5121, p);
        gl._flushCommands(3, new Float32Array([4, 36160, 0]), 0);
        p.join())";
    std::string errors;
    EXPECT_EQ(eval(script, &errors), "255,0,0,255");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(eval("gl.getError()"), "0");
}

// The same triangle drawn by direct calls and by one batch gives the same pixels.
TEST_F(WebGLBindingsTest, StreamAndDirectCallsDrawTheSamePixels) {
    // The triangle (-1,-1), (1,-1), (-1,1) covers one half of the 4 by 4 target, so the result
    // holds both the drawn colour and the clear colour. Uniform locations are looked up once here
    // and used by both ways of drawing.
    const std::string setup = std::string(kProgramScript) + R"(
        var colour = gl.createTexture();
        gl.bindTexture(3553, colour);
        gl.texImage2D(3553, 0, 6408, 4, 4, 0, 6408, 5121, null, 0);
        var target = gl.createFramebuffer();
        gl.bindFramebuffer(36160, target);
        gl.framebufferTexture2D(36160, 36064, 3553, colour, 0);
        var triangle = bufferOf(34962, new Float32Array([-1, -1, 1, -1, -1, 1]));
        gl.useProgram(drawProgram);
        var m = gl.getUniformLocation(drawProgram, 'u_m'), c = gl.getUniformLocation(drawProgram, 'u_colour');
        var k = gl.getUniformLocation(drawProgram, 'u_k[0]');
        function pixels() { var p = new Uint8Array(64); gl.readPixels(0, 0, 4, 4, 6408, 5121, p); return p.join(); }
    )";
    eval(setup);
    // Sets everything the draw depends on and disables attribute 0 again at the end, so the
    // streamed version has to enable it by itself. The values [0, 1] leave u_k[1] at 1, which
    // keeps the colour unchanged.
    const char* direct = R"(
        gl.viewport(0, 0, 4, 4); gl.clearColor(0, 0, 1, 1); gl.clear(16384);
        gl.uniformMatrix3fv(m, false, [1, 0, 0, 0, 1, 0, 0, 0, 1]); gl.uniform4f(c, 1, 0.5, 0, 1);
        gl.uniform1fv(k, [0, 1]);
        gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, 5126, false, 8, 0); gl.drawArrays(4, 0, 3);
        gl.disableVertexAttribArray(0); pixels())";
    std::string errors;
    const std::string byCalls = eval(direct, &errors);
    EXPECT_EQ(errors, "");
    // Wipes the result of the direct draw. Otherwise a stream that did nothing would read back the
    // same pixels and pass.
    eval("gl.clearColor(0, 0, 0, 0); gl.clear(16384);");
    // The same steps as one batch: viewport, clear colour, clear, matrix with 9 values, colour,
    // array with 2 values, enable, pointer, draw, disable. Locations m, c and k go into the
    // Float32Array as plain numbers.
    const std::string byStream = eval(R"(
        var s = new Float32Array([97, 0, 0, 4, 4, 15, 0, 0, 1, 1, 14, 16384,
            84, m, 0, 9, 1, 0, 0, 0, 1, 0, 0, 0, 1, 79, c, 1, 0.5, 0, 1, 68, k, 2, 0, 1,
            41, 0, 96, 0, 2, 5126, 0, 8, 0, 38, 4, 0, 3, 37, 0]);
        gl._flushCommands(s.length, s, 0); pixels())", &errors);
    EXPECT_EQ(errors, "");
    // Equality alone would also hold for two empty pictures, so the next two checks ask for a
    // drawn pixel and a cleared one. The colour 0.5 is expected as 128.
    EXPECT_EQ(byStream, byCalls);
    EXPECT_NE(byCalls.find("255,128,0,255"), std::string::npos) << byCalls;
    EXPECT_NE(byCalls.find("0,0,255,255"), std::string::npos) << byCalls;
    // The program and the framebuffer would otherwise stay in use for the tests that follow.
    eval("gl.bindFramebuffer(36160, null); gl.useProgram(null);");
}

// What a query gives when there is nothing to tell differs by query and is part of the contract:
// no program in use is null, but the default framebuffer is undefined. Objects are answered with
// the wrapper script already holds, which the rows compare with ===.
TEST_F(WebGLBindingsTest, QueriesAnswerAsWebGLDoes) {
    // Defines drawProgram and shaderOf() for the rows below; running it again makes a new program,
    // independent of the one other tests made.
    eval(kProgramScript);
    // The first row counts the functions and their order: 135 in all, with getParameter as the
    // 131st and _flushCommands last. Adding, removing or moving a registration changes these
    // numbers, and the row has to follow.
    const GLCase cases[] = {
        {"the functions and their order", "var n = Object.getOwnPropertyNames(gl);"
                                          " [n.length, n[0], n[n.length - 1], n.indexOf('getParameter') + 1].join()",
         "135,getSupportedExtensions,_flushCommands,131", "", "0", ""},
        {"no program in use", "gl.useProgram(null); gl.getParameter(0x8B8D)", "null", "", "0", ""},
        {"the program in use", "gl.useProgram(drawProgram); var same = gl.getParameter(0x8B8D) === drawProgram;"
                               " gl.useProgram(null); same",
         "true", "", "0", ""},
        {"the default framebuffer is no object", "gl.bindFramebuffer(36160, null); gl.getParameter(0x8CA6)",
         "undefined", "", "0", ""},
        {"a framebuffer object", "var f = gl.createFramebuffer(); gl.bindFramebuffer(36160, f);"
                                 " var same = gl.getParameter(0x8CA6) === f; gl.bindFramebuffer(36160, null); same",
         "true", "", "0", ""},
        {"the viewport as integers", "gl.viewport(1, 2, 3, 4); var v = gl.getParameter(0x0BA2);"
                                     " [v instanceof Int32Array, v.join()].join()",
         "true,1,2,3,4", "", "0", ""},
        {"the unpack flag is the cache's", "gl.pixelStorei(37440, 1); var on = gl.getParameter(37440);"
                                           " gl.pixelStorei(37440, 0); [on, gl.getParameter(37440)].join()",
         "true,false", "", "0", "-GetBooleanv"},
        {"compressed formats are none", "var f = gl.getParameter(0x86A3); [f instanceof Float32Array, f.length].join()",
         "true,0", "", "0", ""},
        {"extra arguments are ignored", "gl.disable(3042); gl.getParameter(3042, 5)", "false", "", "0", ""},
        {"a pname is needed", "gl.getParameter()", "undefined",
         "Wrong argument count passed to gl.getParameter, expected: 1, get: 0\n", "0", ""},
        {"a vendor string", "typeof gl.getParameter(0x1F00)", "string", "", "0", ""},
        {"the write mask", "gl.colorMask(true, false, true, false); var m = gl.getParameter(0x0C23);"
                           " gl.colorMask(true, true, true, true); m.join()",
         "true,false,true,false", "", "0", ""},
        {"a shader is needed", "gl.getShaderParameter(null, 0x8B81)", "null", conversionFailed("GetShaderParameter"),
         "0", ""},
        {"link status and unlisted program pnames", "[gl.getProgramParameter(drawProgram, 0x8B82),"
                                                    " gl.getProgramParameter(drawProgram, 0x8B84),"
                                                    " gl.getProgramParameter(drawProgram, 0x8B85)].join()",
         "true,,2", "", "0", ""},
        {"an empty log", "JSON.stringify(gl.getProgramInfoLog(gl.createProgram()))", "\"\"", "", "0", ""},
        {"a shader's source", "gl.getShaderSource(shaderOf(0x8B30, 'void main() {}'))", "void main() {}", "", "0", ""},
        {"active attributes", "var a = gl.getActiveAttrib(drawProgram, 0); [a instanceof WebGLActiveInfo, a.name,"
                              " a.type, a.size].join()",
         "true,a_position,35664,1", "", "0", ""},
        {"a negative index", "gl.getActiveAttrib(drawProgram, -1)", "null", checkFailed("GetActiveAttrib"), "1281,0",
         ""},
        {"an index past the last", "gl.getActiveUniform(drawProgram, 99)", "null", "", "1281,0", ""},
        {"attached shaders after a delete", "var p = gl.createProgram(), v = shaderOf(0x8B31, 'void main() {}');"
                                            " var s = shaderOf(0x8B30, 'void main() {}'); gl.attachShader(p, v);"
                                            " gl.attachShader(p, s); gl.deleteShader(s); var a = gl.getAttachedShaders(p);"
                                            " [a.length, a[0] === v, a[1]].join()",
         "2,true,", "", "0", ""},
        {"attached shaders of no program", "gl.getAttachedShaders(null)", "null", checkFailed("GetAttachedShaders"),
         "1281,0", ""},
        {"a mat3 uniform", "var u = gl.getUniform(drawProgram, gl.getUniformLocation(drawProgram, 'u_m'));"
                           " [u instanceof Float32Array, u.length].join()",
         "true,9", "", "0", ""},
        {"an element past an array's first", "gl.getUniform(drawProgram, gl.getUniformLocation(drawProgram, 'u_k[1]'))",
         "null", "glGetUniformfv: Uniform Type \\(-1\\) not supported\n\\[ERROR\\] Failed to invoke JSB_glGetUniformfv",
         "0", ""},
        {"integer precision", "var f = gl.getShaderPrecisionFormat(0x8B31, 0x8DF5);"
                              " [f.rangeMin, f.rangeMax, f.precision].join()",
         "31,30,0", "", "0", "-GetShaderPrecisionFormat"},
        {"an unknown precision", "gl.getShaderPrecisionFormat(0x8B31, 0x8DF6)", "undefined",
         "\\): Unsupported precisiontype: 36342\n", "0", ""},
        {"no buffer bound", "gl.bindBuffer(34962, null); gl.getBufferParameter(34962, 0x8764)", "null", "", "1282,0", ""},
        {"texture parameters", "gl.bindTexture(3553, gl.createTexture()); [gl.getTexParameter(3553, 0x2802),"
                               " gl.getTexParameter(3553, 0x8C3F)].join()",
         "10497,", checkFailed("GetTexParameterfv"), "1280,0", ""},
        {"texture parameter failures name it", "gl.getTexParameter(3553); gl.getTexParameter(3553, 'x')", "undefined",
         "JSB_glGetTexParameterfv: Invalid number of arguments.*\n.*\n.*JSB_glGetTexParameterfv: Error processing"
         " arguments",
         "0", ""},
        {"enabled capabilities", "gl.enable(2929); var on = gl.isEnabled(2929); gl.disable(2929); on", "true", "", "0",
         ""},
        {"framebuffer attachment objects", "var t = gl.createTexture(); gl.bindTexture(3553, t);"
                                           " gl.texImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121, null, 0);"
                                           " var f = gl.createFramebuffer(); gl.bindFramebuffer(36160, f);"
                                           " gl.framebufferTexture2D(36160, 36064, 3553, t, 0);"
                                           " var same = gl.getFramebufferAttachmentParameter(36160, 36064, 0x8CD1) === t;"
                                           " gl.bindFramebuffer(36160, null); same",
         "true", "", "0", ""},
        {"the extension list is strings", "var e = gl.getSupportedExtensions(); [Array.isArray(e),"
                                          " e.every(function (n) { return n.length > 0 && n[0] !== ' '; })].join()",
         "true,true", "", "0", ""},
    };
    // Deleting an attached shader does not detach it in GL, so two shaders are still listed, but
    // script's wrapper no longer answers for the second and its place joins as nothing: "2,true,".
    // The location of u_k[1] is valid for setting, yet getUniform() finds no type for it and gives
    // null with a message; an array is queried through its first element.
    expectCases(cases);
}

// An unknown name here is no GL error: script gets null, getError() stays 0, and the one trace is
// a line on standard output. The line is compared in full, with the number in lower-case hex
// without its leading zero, so 0x0D52 prints as 0xd52.
TEST_F(WebGLBindingsTest, AnUnknownParameterIsToldOnStandardOutput) {
    std::string errors;
    std::string output;
    EXPECT_EQ(eval("gl.getParameter(0x0D52)", &errors, &output), "null");
    EXPECT_EQ(output, "glGetIntegerv: pname: 0xd52\n");
    EXPECT_EQ(eval("gl.getError()"), "0");
}

// A plain TEST and therefore a suite of its own, without the fixture's engine. It makes the
// context current, starts an engine and cleans it up itself. GoogleTest runs a suite as a whole,
// so the two engines are not alive together.
TEST(WebGLExtensionNames, AreMappedAndNeverEmpty) {
    struct Case {
        const char* extensions;
        const char* names;
    };
    // Spaces and commas both separate names, and several in a row count as one, so "GL_A
    // GL_B,,GL_C" gives three. Names with a WebGL counterpart are replaced and unknown ones such
    // as GL_X are kept as they are.
    const Case cases[] = {
        {"GL_EXT_texture_compression_s3tc GL_X ", "WEBGL_compressed_texture_s3tc,GL_X"},
        {"GL_A  GL_B,,GL_C", "GL_A,GL_B,GL_C"},
        {"GL_OES_compressed_ETC1_RGB8_texture,GL_IMG_texture_compression_pvrtc",
         "WEBGL_compressed_texture_etc1,WEBGL_compressed_texture_pvrtc"},
        {"", ""},
    };
    ASSERT_TRUE(kite::testing::headlessSurface().makeCurrent());
    ASSERT_TRUE(kite::testing::startEngineWith(jsb_register_global_variables, JSB_register_opengl));
    for (const Case& c : cases) {
        se::Object* list = se::Object::createArrayObject(0);
        webgl::appendExtensionNames(c.extensions, list);
        // The global takes the list over before the local reference is given up in the next line;
        // in the other order nothing might hold the list. The next round overwrites the same
        // global.
        se::ScriptEngine::getInstance()->getGlobalObject()->setProperty("names", se::Value(list));
        list->decRef();
        std::string ignored;
        // Keeps the names beginning with GL_ and the three mapped ones, so that other entries of
        // the list do not enter the comparison.
        const std::string joined = kite::testing::evalCapturing("names.filter(function (n) {"
                                                                " return n.indexOf('GL_') === 0 || /^WEBGL_compressed_texture_(s3tc|etc1|pvrtc)$/.test(n);"
                                                                " }).join()", "ext.js", &ignored, nullptr);
        EXPECT_EQ(joined, c.names) << c.extensions;
    }
    se::ScriptEngine::getInstance()->cleanup();
}

// Sizes that script states and GL would trust: every one is checked against the array.
TEST_F(WebGLBindingsTest, ShortArraysAreRefusedBeforeGLTouchesThem) {
    // The product has to be computed in more than 32 bits. An image of 65536 by 16384 pixels of 4
    // bytes is exactly 4294967296 bytes, which would wrap to 0, and then an array of 16 bytes
    // would look long enough.
    const GLCase cases[] = {
        {"rows padded to an alignment of 4", "gl.texImage2D(3553, 0, 6407, 3, 2, 0, 6407, 5121, new Uint8Array(18), 4);"
                                             " gl.texImage2D(3553, 0, 6407, 3, 2, 0, 6407, 5121, new Uint8Array(21), 4)",
         "undefined", checkFailed("TexImage2D"), "1282,0", "TexImage2D(3553, 0, 6407, 3, 2, 0, 6407, 5121, *)"},
        {"a size beyond 32 bits", "gl.texImage2D(3553, 0, 6408, 65536, 16384, 0, 6408, 5121, new Uint8Array(16), 1)",
         "undefined", checkFailed("TexImage2D"), "1282,0", "-TexImage2D"},
        {"an alignment GL would not take", "gl.texImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121, new Uint8Array(4), 3)",
         "undefined", checkFailed("TexImage2D"), "1281,0", "-TexImage2D"},
        {"a sub-image needs pixels", "gl.texSubImage2D(3553, 0, 0, 0, 1, 1, 6408, 5121, null, 0)", "undefined",
         checkFailed("TexSubImage2D"), "1281,0", "-TexSubImage2D"},
        {"a short sub-image", "gl.texSubImage2D(3553, 0, 0, 0, 2, 2, 6408, 5121, new Uint8Array(15), 0)", "undefined",
         checkFailed("TexSubImage2D"), "1282,0", "-TexSubImage2D"},
        {"a short read", "gl.readPixels(0, 0, 2, 2, 6408, 5121, new Uint8Array(15))", "undefined",
         checkFailed("ReadPixels"), "1282,0", "-ReadPixels"},
        {"a read needs a view", "gl.readPixels(0, 0, 1, 1, 6408, 5121, null)", "undefined",
         checkFailed("ReadPixels"), "1281,0", "-ReadPixels"},
        {"read rows padded to the pack alignment", "gl.pixelStorei(3333, 8);"
                                                   " gl.readPixels(0, 0, 3, 2, 6407, 5121, new Uint8Array(18));"
                                                   " gl.pixelStorei(3333, 4)",
         "undefined", checkFailed("ReadPixels"), "1282,0", "-ReadPixels"},
        {"a compressed sub-image larger than its data",
         "gl.compressedTexSubImage2D(3553, 0, 0, 0, 4, 4, 37492, 8, new Uint8Array(7));"
         " gl.compressedTexSubImage2D(3553, 0, 0, 0, 4, 4, 37492, 8, null)",
         "undefined", checkFailed("CompressedTexSubImage2D"), "1281,0", "-CompressedTexSubImage2D"},
    };
    // Null is judged by function: texImage2D() takes it as a request to allocate, but a sub-image
    // has nothing to copy and a read has nowhere to write, so both give 1281. An array that is
    // present but short gives 1282, except in compressedTexSubImage2D(), where script states the
    // size itself and the answer is 1281.
    expectCases(cases);
}

// Every length short of what GL would touch, in arrays of exactly that length outside
// the script heap (so the sanitizer sees a read or write past one), is refused; the
// array of the needed length passes (GL may still refuse it for reasons of its own).
TEST_F(WebGLBindingsTest, EveryTooShortArrayIsRefused) {
    // Tries each length from 0 up to one less than needed and reads the error after each call, so
    // that every refusal is counted once. The sizes are 12 + 12 + 9 = 33 for three padded rows, 3
    // * 9 = 27 at alignment 1, 4 * 4 * 4 = 64 for the read, and the stated 16 for compressed data.
    // The texture gets its 3 by 3 level first, so the sub-image has something to go into.
    const char* script = R"(
        function refusals(needed, call, code) {
            var refused = 0;
            for (var n = 0; n < needed; ++n) {
                call(new Uint8Array(new ArrayBuffer(n)));
                if (gl.getError() === code) ++refused;
            }
            call(new Uint8Array(new ArrayBuffer(needed)));
            gl.getError();
            return refused;
        }
        var t = gl.createTexture();
        gl.bindTexture(3553, t);
        gl.texImage2D(3553, 0, 6407, 3, 3, 0, 6407, 5121, null, 1);
        [refusals(33, function (p) { gl.texImage2D(3553, 0, 6407, 3, 3, 0, 6407, 5121, p, 4); }, 1282),
         refusals(27, function (p) { gl.texSubImage2D(3553, 0, 0, 0, 3, 3, 6407, 5121, p, 1); }, 1282),
         refusals(64, function (p) { gl.readPixels(0, 0, 4, 4, 6408, 5121, p); }, 1282),
         refusals(16, function (p) { gl.compressedTexSubImage2D(3553, 0, 0, 0, 4, 4, 37492, 16, p); }, 1281)].join()
    )";
    std::string errors;
    // Equal numbers mean that each shorter length gave the expected code. The call with the full
    // length is left out of the count, and its error is read just to clear it.
    EXPECT_EQ(eval(script, &errors), "33,27,64,16");
    // Counts the messages as well, because GL could raise the same codes on its own. A line from
    // the bindings per short length shows that they refused the array before GL saw it.
    const std::pair<const char*, size_t> refused[] = {
        {"TexImage2D", 33}, {"TexSubImage2D", 27}, {"ReadPixels", 64}, {"CompressedTexSubImage2D", 16}};
    for (const auto& function : refused) {
        // The prefix and the comma enclose the whole function name, so TexSubImage2D is not
        // counted inside CompressedTexSubImage2D.
        const std::string line = std::string("Failed to invoke JSB_gl") + function.first + ",";
        size_t lines = 0;
        for (size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1)) ++lines;
        EXPECT_EQ(lines, function.second) << function.first;
    }
    // The next test starts from a reset cache and not from the texture binding and alignments used
    // here.
    glStateCache::reset();
}

// The triangle (-1,-1), (3,-1), (-1,3) is larger than the view and covers all of it, so the pixel
// at (1, 1) is surely drawn. The target is cleared to another colour first, which would be read
// back if the draw were refused. useProgram() has to precede the uniform, because GL sets uniforms
// on the program in use. The last line gives the framebuffer status and the pixel as one text.
const char* const kTriangleScript = R"(
function shader(type, source) {
    var s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
}
var program = gl.createProgram();
gl.attachShader(program, shader(0x8B31, 'attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }'));
gl.attachShader(program, shader(0x8B30, 'precision mediump float; uniform vec4 u_colour; void main() { gl_FragColor = u_colour; }'));
gl.bindAttribLocation(program, 0, 'a_position');
gl.linkProgram(program);
gl.useProgram(program);
gl.uniform4fv(gl.getUniformLocation(program, 'u_colour'), [1, 0.5, 0, 1]);

var colour = gl.createTexture();
gl.bindTexture(3553, colour);
gl.texImage2D(3553, 0, 6408, 4, 4, 0, 6408, 5121, null, 0);
var framebuffer = gl.createFramebuffer();
gl.bindFramebuffer(36160, framebuffer);
gl.framebufferTexture2D(36160, 36064, 3553, colour, 0);
var status = gl.checkFramebufferStatus(36160);
gl.viewport(0, 0, 4, 4);
gl.clearColor(0, 0, 1, 1);
gl.clear(16384);

var vertices = gl.createBuffer();
gl.bindBuffer(34962, vertices);
gl.bufferData(34962, new Float32Array([-1, -1, 3, -1, -1, 3]), 35044);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, 5126, false, 8, 0);
gl.drawArrays(4, 0, 3);
var pixels = new Uint8Array(4);
gl.readPixels(1, 1, 1, 1, 6408, 5121, pixels);
gl.bindFramebuffer(36160, null);
gl.disableVertexAttribArray(0);
status + ':' + pixels.join()
)";

TEST_F(WebGLBindingsTest, DrawsATriangleIntoAFramebufferAndReadsItBack) {
    std::string errors;
    // 36053 before the colon says that the framebuffer was complete, without which neither draw
    // nor read would count. The colour 1, 0.5, 0, 1 comes back as 255, 128, 0, 255.
    EXPECT_EQ(eval(kTriangleScript, &errors), "36053:255,128,0,255");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(eval("gl.getError()"), "0");
}

// Checks what reached GL, where the table rows look at the script's array alone.
TEST_F(WebGLBindingsTest, AFlippedPremultipliedUploadReadsBackSo) {
    // The first row is opaque red and the second green at alpha 128. Flipped, green comes to the
    // bottom, where readPixels() begins, and premultiplied its 255 becomes 128. Both settings go
    // back to 0 right after the upload, or later uploads would be changed as well.
    const char* script = R"(
        var t = gl.createTexture();
        gl.bindTexture(3553, t);
        gl.pixelStorei(37440, 1);
        gl.pixelStorei(37441, 1);
        gl.texImage2D(3553, 0, 6408, 1, 2, 0, 6408, 5121, new Uint8Array([255, 0, 0, 255, 0, 255, 0, 128]), 0);
        gl.pixelStorei(37440, 0);
        gl.pixelStorei(37441, 0);
        var f = gl.createFramebuffer();
        gl.bindFramebuffer(36160, f);
        gl.framebufferTexture2D(36160, 36064, 3553, t, 0);
        var rows = new Uint8Array(8);
        gl.readPixels(0, 0, 1, 2, 6408, 5121, rows);
        gl.bindFramebuffer(36160, null);
        rows.join())";
    EXPECT_EQ(eval(script), "0,128,0,128,255,0,0,255");
    EXPECT_EQ(eval("gl.getError()"), "0");
}

// Script binds textures through the state cache the device reads: after a script bind,
// the cache's record of the unit is the script's texture, and the unit is what GL has.
TEST_F(WebGLBindingsTest, ScriptBindsAreTheCachesRecord) {
    glStateCache::reset();
    // 33987 is 33984 + 3, so the bind lands on unit 3. A unit other than the first shows that the
    // record is kept by unit.
    eval("var unitTexture = gl.createTexture(); gl.activeTexture(33987); gl.bindTexture(3553, unitTexture);");
    const std::string id = eval("unitTexture._id");
    EXPECT_EQ(std::to_string(glStateCache::getBoundTexture(3).name), id);
    EXPECT_EQ(glStateCache::getActiveTextureUnit(), 3u);
    GLint bound = 0;
    // Asks GL directly, past the bindings and the cache. The query answers for the active unit,
    // which is still unit 3 at this point.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(std::to_string(bound), id);
    eval("gl.deleteTexture(unitTexture); gl.activeTexture(33984);");
    // Deleting has to clear the record on unit 3 too. GL may reuse the name, and a record left
    // behind would make the cache skip the bind of the new texture.
    EXPECT_EQ(glStateCache::getBoundTexture(3).name, 0u);
}

TEST_F(WebGLBindingsTest, CollectedObjectsFreeTheirNamesAtTheEndOfTheFrame) {
    // Runs first so that wrappers dropped by earlier tests are gone before the count is taken;
    // otherwise they could disappear in between and upset the comparison.
    collectAndEndFrame();
    const size_t before = webgl::WebGLObject::liveCount();
    // One texture stays reachable through a global. The other is made inside a function and has no
    // reference left once it returns. The kept one is bound so that isTexture() can be true for
    // it.
    eval("var kept = gl.createTexture(); gl.bindTexture(3553, kept); (function () { gl.createTexture(); })();");
    const std::string printed = collectAndEndFrame();
    EXPECT_EQ(webgl::WebGLObject::liveCount(), before + 1);
    EXPECT_NE(printed.find("Destroy WebGLTexture ("), std::string::npos) << printed;
    EXPECT_EQ(eval("gl.isTexture(kept)"), "true");
    // The name is deleted by script first and the wrapper collected afterwards. The collection
    // must then print no "Destroy" line, since the name no longer belongs to the wrapper, but the
    // wrapper itself still has to leave the live count.
    eval("gl.deleteTexture(kept); kept = null;");
    // Deleted before: nothing left to delete.
    EXPECT_EQ(collectAndEndFrame().find("Destroy"), std::string::npos);
    EXPECT_EQ(webgl::WebGLObject::liveCount(), before);
}

// Shaders are often dropped without a delete once they are attached, so collecting the wrapper has
// to release the name. The count is up by one before the collection and back where it was after
// it.
TEST_F(WebGLBindingsTest, AShaderNeverDeletedIsReleasedWhenCollected) {
    collectAndEndFrame();
    const size_t before = webgl::WebGLObject::liveCount();
    eval("(function () { gl.createShader(0x8B31); })();");
    EXPECT_EQ(webgl::WebGLObject::liveCount(), before + 1);
    EXPECT_NE(collectAndEndFrame().find("Destroy WebGLShader ("), std::string::npos);
    EXPECT_EQ(webgl::WebGLObject::liveCount(), before);
}

// Ten thousand objects of every kind made and dropped over a hundred frames.
TEST_F(WebGLBindingsTest, DroppedObjectsLeaveNoNameAndNoWrapperBehind) {
    collectAndEndFrame();
    const size_t before = webgl::WebGLObject::liveCount();
    size_t registered = 0;
    // Adds up the entries over the kinds, numbered from 0 to kWebGLKindCount - 1. Objects that
    // other tests still hold are in this sum, so the end is compared with it and not with zero.
    for (size_t k = 0; k < webgl::kWebGLKindCount; ++k) registered += webgl::registryOf(webgl::WebGLKind(k)).size();
    // Keeps the numbers and not the wrappers. Storing the objects themselves would keep them
    // reachable, and nothing would be collected.
    eval("var made = { t: [], b: [], r: [], f: [], p: [], s: [] };"
         "function frame() { for (var i = 0; i < 20; ++i) {"
         "  made.t.push(gl.createTexture()._id); made.b.push(gl.createBuffer()._id);"
         "  made.r.push(gl.createRenderbuffer()._id); made.f.push(gl.createFramebuffer()._id);"
         "  made.p.push(gl.createProgram()._id); } }");
    size_t destroyed = 0;
    for (int frame = 0; frame < 100; ++frame) {
        eval("frame()");
        const std::string printed = collectAndEndFrame();
        // Counts each occurrence of the text, searching on from one character past the last hit.
        // Collection runs in every frame, so the count is spread over the printed texts and added
        // up.
        for (size_t at = printed.find("Destroy WebGL"); at != std::string::npos;
             at = printed.find("Destroy WebGL", at + 1)) {
            ++destroyed;
        }
    }
    EXPECT_EQ(destroyed, 10000u);
    EXPECT_EQ(webgl::WebGLObject::liveCount(), before);
    size_t left = 0;
    for (size_t k = 0; k < webgl::kWebGLKindCount; ++k) left += webgl::registryOf(webgl::WebGLKind(k)).size();
    EXPECT_EQ(left, registered);
    // GL holds none of the names any more.
    uint32_t named = 0;
    se::Value ids;
    ASSERT_TRUE(se::ScriptEngine::getInstance()->evalString(
        "[made.t, made.b, made.r, made.f, made.p]", -1, &ids));
    // The order has to match the list of arrays evaluated just above, because the index chooses
    // both the array and the query. The GL functions are called directly, as script has only
    // numbers left and no wrapper to ask with.
    GLboolean (*const queries[])(GLuint) = {glIsTexture, glIsBuffer, glIsRenderbuffer, glIsFramebuffer, glIsProgram};
    for (uint32_t kind = 0; kind < 5; ++kind) {
        se::Value list;
        ids.toObject()->getArrayElement(kind, &list);
        uint32_t length = 0;
        list.toObject()->getArrayLength(&length);
        EXPECT_EQ(length, 2000u);
        for (uint32_t i = 0; i < length; ++i) {
            se::Value id;
            list.toObject()->getArrayElement(i, &id);
            // A number may occur more than once in a list if GL reused it. That does no harm,
            // since the expected answer for each is that no such object exists.
            named += queries[kind](id.toUint32()) == GL_TRUE ? 1 : 0;
        }
    }
    EXPECT_EQ(named, 0u);
}

// A wrapper made for a name GL did not give (0) is registered under it; destroyed, it
// takes its entry along, so a later delete by that name reaches no destroyed wrapper.
TEST_F(WebGLBindingsTest, ADestroyedWrapperLeavesNoRegistryEntry) {
    collectAndEndFrame();
    // A reference to the entry of the dispatch table that createTexture() goes through, so
    // assigning to it changes what the bindings call. The real function is kept in the next line.
    auto& generate = kite::renderer::gl.GenTextures;
    const auto real = generate;
    // Hands out 0 for each name asked for, as if GL had failed to give one. The lambda captures
    // nothing, which lets it convert to the plain function pointer the table holds.
    generate = [](GLsizei n, GLuint* names) {
        for (GLsizei i = 0; i < n; ++i) names[i] = 0;
    };
    eval("(function () { gl.createTexture(); })();");
    // Put back right after the one call and before the checks, so that later tests generate real
    // names whatever the checks say.
    generate = real;
    // The wrapper is registered under 0 like any other. This is checked first, because the absence
    // after the collection would otherwise prove nothing.
    EXPECT_EQ(webgl::registryOf(webgl::WebGLKind::Texture).count(0), 1u);
    collectAndEndFrame();
    EXPECT_EQ(webgl::registryOf(webgl::WebGLKind::Texture).count(0), 0u);
    std::string errors;
    // Null stands for name 0, the same key the destroyed wrapper had. Had the entry stayed, this
    // delete would find it and work on an object that is gone; with the entry removed it finds
    // nothing and writes no message.
    eval("gl.deleteTexture(null)", &errors);
    EXPECT_EQ(errors, "");
}

}  // namespace
