/*
 * Checks the exact text that console functions, the global log and forceGC write to standard
 * output, and the global names the engine publishes. The console tests are table driven: each case
 * pairs a script with its whole expected output, where an empty string means that nothing may be
 * printed.
 */
#include <string>

#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace {

struct ConsoleCase {
    const char* script;
    const char* printed;
};

// Each case runs in an engine of its own, started and ended by the fixture.
class ConsoleTest : public EngineFixture, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleTest, PrintsTheLineOfTheSystem) {
    EXPECT_EQ(stdoutOf(GetParam().script), GetParam().printed) << GetParam().script;
}

// Placeholders take arguments in order, and leftover ones follow after spaces, so '%d' with 1, 2,
// 3 prints "1 2 3". An unknown %x or a lone % stays as it is. Numbers appear with up to 17
// significant digits, which is why 0.1 does not print as 0.1.
INSTANTIATE_TEST_SUITE_P(
    Formatting, ConsoleTest,
    ::testing::Values(ConsoleCase{"console.log('a %d b', 5, 6)", "JS: a 5 b 6\n"},
                      ConsoleCase{"console.log('%s and %f', 'x', 2.5)", "JS: x and 2.5\n"},
                      ConsoleCase{"console.log('%x', 1)", "JS: %x 1\n"},
                      ConsoleCase{"console.log('100%')", "JS: 100%\n"},
                      ConsoleCase{"console.log('%d', 1, 2, 3)", "JS: 1 2 3\n"},
                      ConsoleCase{"console.log()", ""},
                      ConsoleCase{"console.log(0.1)", "JS: 0.10000000000000001\n"},
                      ConsoleCase{"console.log(1e21, 3)", "JS: 1e+21 3\n"},
                      ConsoleCase{"console.log(null, undefined, true)", "JS: null undefined true\n"},
                      ConsoleCase{"console.log({}, [1, 2], new ArrayBuffer(2))",
                                  "JS: [object Object] 1,2 [object ArrayBuffer]\n"},
                      ConsoleCase{"console.log('%s', {})", "JS: [object Object]\n"}));

// An assertion prints only when its condition is the boolean false and a message follows. The
// number 0 is falsy, yet it prints nothing.
INSTANTIATE_TEST_SUITE_P(
    Levels, ConsoleTest,
    ::testing::Values(ConsoleCase{"console.debug('d')", "JS: [DEBUG]: d\n"},
                      ConsoleCase{"console.info('i')", "JS: [INFO]: i\n"},
                      ConsoleCase{"console.warn('w', 1)", "JS: [WARN]: w 1\n"},
                      ConsoleCase{"console.error('e %d', 7)", "JS: [ERROR]: e 7\n"},
                      ConsoleCase{"console.assert(false, 'm')", "JS: [ASSERT]: m\n"},
                      ConsoleCase{"console.assert(false, 'n=%d', 4)", "JS: [ASSERT]: n=4\n"},
                      ConsoleCase{"console.assert(false)", ""},
                      ConsoleCase{"console.assert(0, 'm')", ""},
                      ConsoleCase{"console.assert(true, 'm')", ""}));

// Unlike console.log, the global log prints its first argument only, and only if that is a string.
INSTANTIATE_TEST_SUITE_P(
    GlobalLog, ConsoleTest,
    ::testing::Values(ConsoleCase{"log('hello')", "JS: hello\n"},
                      ConsoleCase{"log('a', 'b')", "JS: a\n"},
                      ConsoleCase{"log(3)", ""},
                      ConsoleCase{"log()", ""}));

class EngineGlobalsTest : public EngineFixture {};

TEST_F(EngineGlobalsTest, PublishesTheEnginesOwnNames) {
    se::Value out;
    // Joined into one string, so that a single comparison covers the five names.
    ASSERT_TRUE(run("[window === this, scriptEngineType, typeof __jsb_gc__, typeof forceGC, typeof __PrivateData]"
                    ".join()",
                    &out));
    EXPECT_EQ(out.toString(), "true,V8,function,function,function");
}

TEST_F(EngineGlobalsTest, ForceGCWritesBeginAndEndLines) {
    const std::string printed = stdoutOf("forceGC()");
    // Stops before the object count, which depends on the engine; the map size is 0 because
    // nothing was bound.
    EXPECT_NE(printed.find("GC begin ..., (js->native map) size: 0, all objects: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("GC end ..., (js->native map) size: 0, all objects: "), std::string::npos) << printed;
}

}  // namespace
