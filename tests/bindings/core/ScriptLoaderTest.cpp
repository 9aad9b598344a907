/*
 * Exercises script loading end to end: the tests write plain, enciphered or damaged scripts into
 * the fixture's scratch folder, load them through require or requireModule, and check the value or
 * the standard error. The two helpers build binary inputs, compressing before enciphering. Globals
 * set by one script stay visible to later ones in the same engine, which is how a test inspects
 * what an earlier call did.
 */
#include <zlib.h>

#include <vector>

#include "tests/bindings/core/StartupFixture.h"
#include "foundation/cipher/XxteaCipher.h"

namespace {

std::string gzip(const std::string& text) {
    // Zeroed fields give zlib its default allocators, which deflateInit2 reads.
    z_stream stream{};
    // 15 selects the largest window, 32 KB, and adding 16 makes zlib write a gzip header and
    // trailer instead of its own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is asked for after deflateInit2; with that
    // much room one Z_FINISH call can write the whole stream.
    std::string out(deflateBound(&stream, uLong(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Lengths are passed explicitly, so zero bytes in a gzip payload survive both the call and the
// copy into the returned string.
std::string encipher(const std::string& payload, const std::string& key) {
    const auto cipher = XxteaCipher::encrypt(reinterpret_cast<const unsigned char*>(payload.data()),
                                             uint32_t(payload.size()),
                                             reinterpret_cast<const unsigned char*>(key.data()), uint32_t(key.size()));
    return std::string(cipher.begin(), cipher.end());
}

using ScriptLoader = StartupFixture;

TEST_F(ScriptLoader, RequireRunsAFileAndHandsBackItsValue) {
    writeFile("lib/answer.js", "var answered = true; 40 + 2;");
    EXPECT_EQ(eval("require('lib/answer.js')"), "42");
    EXPECT_EQ(eval("answered"), "true");
}

// Both files answer to a.js and hold different values, so the result tells which one ran.
TEST_F(ScriptLoader, EncipheredCompanionIsPreferred) {
    writeFile("a.js", "'plain'");
    writeFile("a.jsc", encipher("'enciphered'", ""));
    EXPECT_EQ(eval("require('a.js')"), "enciphered");
}

TEST_F(ScriptLoader, EncipheredScriptMayBeCompressed) {
    // SetUp started the engine with the default key; the restart installs the one the file is
    // enciphered with.
    restartEngine("the key");
    writeFile("b.jsc", encipher(gzip("'inflated ' + (1 + 1)"), "the key"));
    EXPECT_EQ(eval("require('b.js')"), "inflated 2");
}

TEST_F(ScriptLoader, DamagedEncipheredScriptIsReportedAndNotRun) {
    // Empty, shorter than one four-byte word, and long enough but not enciphered: three shapes of
    // bad input, written over the same file in turn.
    for (const std::string& damaged : {std::string(), std::string("abc"), std::string(64, 'x')}) {
        writeFile("c.jsc", damaged);
        const std::string errors = stderrOf("var result = require('c.js');");
        EXPECT_NE(errors.find("Can't decrypt code for"), std::string::npos) << errors;
        EXPECT_EQ(eval("result"), "undefined");
    }
}

TEST_F(ScriptLoader, MissingPlainScriptIsReported) {
    const std::string errors = stderrOf("require('nothing/here.js')");
    EXPECT_NE(errors.find("ScriptEngine::onGetStringFromFile nothing/here.js not found, possible missing file."),
              std::string::npos)
        << errors;
}

TEST_F(ScriptLoader, RequireModuleSearchOrder) {
    writeFile("src/main.js", "module.exports = { lib: requireModule('lib'), dir: requireModule('dir') };");
    writeFile("src/lib.js", "module.exports = 'src/lib.js';");
    writeFile("src/dir/index.js", "module.exports = 'src/dir/index.js';");
    writeFile("lib.js", "module.exports = 'lib.js at the root';");
    run("var m = requireModule('src/main');");
    EXPECT_EQ(eval("m.lib"), "lib.js at the root") << "the name itself is tried before the script's folder";
    EXPECT_EQ(eval("m.dir"), "src/dir/index.js") << "a folder gives its index.js";
}

TEST_F(ScriptLoader, ModuleFolderIsTheCallersFolder) {
    writeFile("src/main.js", "module.exports = requireModule('helper');");
    writeFile("src/helper.js", "module.exports = 'helper in ' + currentScriptDir;");
    EXPECT_EQ(eval("requireModule('src/main')"), "helper in " + root + "/src");
}

TEST_F(ScriptLoader, ExportsAreCachedByFullPath) {
    // The module builds a new object when it runs, so === holds between the two spellings only if
    // the second call got the cached exports.
    writeFile("counter.js", "globalThis.runs = (globalThis.runs || 0) + 1; module.exports = { n: runs };");
    run("var first = requireModule('counter'); var second = requireModule('counter.js');");
    EXPECT_EQ(eval("first === second"), "true");
    EXPECT_EQ(eval("runs"), "1");
}

// a sets early and requires b; b requires a and gets the unfinished exports, so fromA is 'a early'
// and lateYet is undefined. Then a copies fromA into late.
TEST_F(ScriptLoader, ACycleHandsOutTheExportsSoFarWithOneWarning) {
    writeFile("a.js", "exports.early = 'a early'; var b = requireModule('b'); exports.late = b.fromA;");
    writeFile("b.js", "var a = requireModule('a'); module.exports = { fromA: a.early, lateYet: a.late };");
    const std::string errors = stderrOf("var a = requireModule('a');");
    EXPECT_EQ(eval("a.late"), "a early");
    EXPECT_EQ(eval("requireModule('b').lateYet"), "undefined");
    size_t warnings = 0;
    for (size_t at = errors.find("requires itself"); at != std::string::npos; at = errors.find("requires itself", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << errors;
}

TEST_F(ScriptLoader, AModuleKeepsItsExportsAcrossTheModulesItRequires) {
    writeFile("outer.js", "module.exports = { name: 'outer' }; module.exports.inner = requireModule('inner');");
    writeFile("inner.js", "module.exports = 'inner';");
    EXPECT_EQ(eval("requireModule('outer').name + ' ' + requireModule('outer').inner"), "outer inner");
}

TEST_F(ScriptLoader, FailedModuleIsRetriedOnTheNextRequire) {
    writeFile("flaky.js", "if (!globalThis.ready) throw new Error('not yet'); module.exports = 'ok';");
    // The module's throw does not fail the calling script: eval would then return "<failed>", not
    // "undefined".
    EXPECT_EQ(eval("requireModule('flaky')"), "undefined");
    run("globalThis.ready = true;");
    EXPECT_EQ(eval("requireModule('flaky')"), "ok");
}

TEST_F(ScriptLoader, ModuleCacheIsEmptiedByARestart) {
    writeFile("once.js", "globalThis.loaded = true; module.exports = 1;");
    run("requireModule('once')");
    restartEngine();
    run("requireModule('once')");
    // The restarted engine has fresh globals, so loaded is true only if the module's body ran
    // again.
    EXPECT_EQ(eval("globalThis.loaded"), "true");
}

TEST_F(ScriptLoader, FolderWithQuotesCannotInjectCode) {
    writeFile("it's \\ odd/m.js", "module.exports = currentScriptDir;");
    // After C++ and then script unescaping, the name holds one quote and one backslash, the same
    // as the folder written above.
    EXPECT_EQ(eval("requireModule(\"it's \\\\ odd/m\")"), root + "/it's \\ odd");
}

TEST_F(ScriptLoader, NestedParenthesesInsideAModule) {
    writeFile("sub/target.js", "module.exports = 'found';");
    // The argument joins to 'target', found beside the caller in sub; its nested parentheses must
    // not upset how the caller's folder is worked out.
    writeFile("sub/caller.js", "module.exports = requireModule(['tar', 'get'].join(('')));");
    EXPECT_EQ(eval("requireModule('sub/caller')"), "found");
}

TEST_F(ScriptLoader, BadArgumentsFailSafely) {
    // No argument and an argument of the wrong type, for both functions.
    for (const char* call : {"require()", "require(5)", "requireModule()", "requireModule({})"}) {
        const std::string errors = stderrOf(std::string("var r = ") + call + ";");
        EXPECT_NE(errors.find("Failed to invoke"), std::string::npos) << call;
        EXPECT_EQ(eval("r"), "undefined") << call;
    }
}

}  // namespace
