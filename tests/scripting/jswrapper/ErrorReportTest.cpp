/*
 * Checks what the engine reports when scripts fail: the text on standard error, the arguments of
 * the native exception callback and those of the script's own __errorHandler. Failures come from
 * top-level code, from functions called by native code, from rejected promises and from syntax
 * errors. Further tests cover the edge cases of evaluating text and files, and the barrier that
 * keeps a handler's exception away from the script that called into native code. Error tests share
 * a fixture that stores each callback as a Report, so they can compare both the printed text and
 * the number of reports.
 */
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "scripting/jswrapper/ExceptionBarrier.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Holds copies, because the callback hands over bare character pointers.
struct Report {
    std::string location;
    std::string message;
    std::string stack;
};

class ErrorReportTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Installed once the engine is running. The lambda holds this fixture's address, so it
        // must not stay installed after the test.
        se::ScriptEngine::getInstance()->setExceptionCallback(
            [this](const char* location, const char* message, const char* stack) {
                reports.push_back({location, message, stack});
            });
    }
    void TearDown() override {
        // Removed first, so that cleanup cannot call into a fixture that is about to be destroyed;
        // the engine object outlives the single test.
        se::ScriptEngine::getInstance()->setExceptionCallback(nullptr);
        EngineFixture::TearDown();
    }
    std::vector<Report> reports;
};

const char* const kThrowingScript =
    "function f() {\n"
    "  throw new Error('boom');\n"
    "}\n"
    "f();\n";

TEST_F(ErrorReportTest, UncaughtExceptionNamesTheFailingLineAndColumn) {
    const std::string printed = stderrOf(kThrowingScript);
    EXPECT_EQ(printed,
              "ScriptEngine::evalString catch exception:\n"
              "ERROR: Uncaught Error: boom, location: test.js:2:3\n"
              "STACK:\n"
              "[0]f@test.js:2\n"
              "[1]anonymous@test.js:4\n"
              "ScriptEngine::evalString script test.js, failed!\n");
    // One exception must give one report, with the same location, message and stack as the printed
    // text.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].location, "test.js:2:3");
    EXPECT_EQ(reports[0].message, "Uncaught Error: boom");
    EXPECT_EQ(reports[0].stack, "[0]f@test.js:2\n[1]anonymous@test.js:4");
}

TEST_F(ErrorReportTest, ScriptErrorHandlerGetsFileLineMessageAndStack) {
    // Defined under another file name, so that test.js in the result can only come from the
    // failing script.
    run("var seen = null;"
        "function __errorHandler(file, line, message, stack) { seen = [file, line, message, stack]; }",
        nullptr, "setup.js");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(run(kThrowingScript));
    ::testing::internal::GetCapturedStderr();
    se::Value out;
    ASSERT_TRUE(run("seen.join('|')", &out));
    // The handler gets the file and the line as separate values and no column, unlike the native
    // callback, whose location joins the three.
    EXPECT_EQ(out.toString(), "test.js|2|Uncaught Error: boom|[0]f@test.js:2\n[1]anonymous@test.js:4");
}

// Where the first error comes from: the top level of a script, or a function native code
// calls as the frame calls the game's tick (the engine's message listener reports it).
struct FirstErrorCase {
    const char* name;
    bool fromNativeCall;
};

// Runs the same check for both origins of the first error, since they are reported along different
// paths.
class ThrowingErrorHandlerTest : public ErrorReportTest, public ::testing::WithParamInterface<FirstErrorCase> {};

TEST_P(ThrowingErrorHandlerTest, IsReportedOnceWithoutRecursion) {
    // The handler throws as well. If that second error were handed to the handler again, it would
    // call itself without end; a count of 1 shows that it is only printed.
    run("var calls = 0; function __errorHandler() { ++calls; throw new Error('again'); }"
        "function gameTick() { throw new Error('first'); }",
        nullptr, "setup.js");
    ::testing::internal::CaptureStderr();
    if (GetParam().fromNativeCall) {
        se::Value tick;
        // Fetched as a value and called from native code, so no evalString call surrounds the
        // throw.
        ASSERT_TRUE(global()->getProperty("gameTick", &tick));
        tick.toObject()->call(se::EmptyValueArray, nullptr);
    } else {
        run("gameTick();");
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(printed, HasSubstr("ERROR: Uncaught Error: first, location: setup.js:1:"));
    EXPECT_THAT(printed, HasSubstr("ERROR: Uncaught Error: again, location: setup.js:1:"));
    EXPECT_THAT(printed, HasSubstr("ERROR: __errorHandler has exception\n"));
    EXPECT_EQ(number("calls"), 1.0);
}

// The last argument takes the test's name suffix from the case, so a failure shows TopLevel or
// NativeCall instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, ThrowingErrorHandlerTest,
                         ::testing::Values(FirstErrorCase{"TopLevel", false}, FirstErrorCase{"NativeCall", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorReportTest, ExceptionOfAFunctionCalledFromNativeGoesToTheMessageListener) {
    run("function thrower() { throw new TypeError('from call'); }", nullptr, "lib.js");
    se::Value function;
    ASSERT_TRUE(global()->getProperty("thrower", &function));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(function.toObject()->call(se::EmptyValueArray, nullptr));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Columns count from 1: "function thrower() { " is 21 characters long, so the throw starts at
    // column 22.
    EXPECT_THAT(printed, HasSubstr("ERROR: Uncaught TypeError: from call, location: lib.js:1:22\nSTACK:\n"
                                   "[0]thrower@lib.js:1\n"));
    EXPECT_THAT(printed, HasSubstr("): Invoking function ("));
}

TEST_F(ErrorReportTest, QuickScriptsPrefixIsTrimmedFromTheSourceName) {
    ::testing::internal::CaptureStderr();
    // The name is cut after "quick-scripts/", which leaves "dst/a.js" in both the location and the
    // stack.
    run("throw new Error('q')", nullptr, "/x/temp/quick-scripts/dst/a.js");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(printed, HasSubstr("location: dst/a.js:1:1"));
    EXPECT_THAT(printed, HasSubstr("[0]anonymous@dst/a.js:1"));
    // The failure line names the file as the caller gave it.
    EXPECT_THAT(printed, HasSubstr("script /x/temp/quick-scripts/dst/a.js, failed!"));
}

TEST_F(ErrorReportTest, SyntaxErrorFailsTheEvaluation) {
    const std::string printed = stderrOf("var = ;");
    EXPECT_THAT(printed, HasSubstr("SyntaxError"));
    EXPECT_THAT(printed, HasSubstr("ScriptEngine::evalString script test.js, failed!\n"));
}

TEST_F(ErrorReportTest, UnnamedScriptIsReportedAsNoFilename) {
    ::testing::internal::CaptureStderr();
    // Only the text is passed, so the file name falls back to its default.
    se::ScriptEngine::getInstance()->evalString("throw 1");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("script (no filename), failed!"));
}

TEST_F(ErrorReportTest, RejectedPromiseIsReportedThroughTheCallbacks) {
    run("Promise.reject(42);");
    // The report is already there when run returns; the test needs no further step to receive it.
    ASSERT_EQ(reports.size(), 1u);
    // A rejection has no source position, so the location is empty, the message is a fixed event
    // name and the rejection value opens the stack text.
    EXPECT_EQ(reports[0].location, "");
    EXPECT_EQ(reports[0].message, "unhandledRejectedPromise");
    EXPECT_THAT(reports[0].stack, ::testing::StartsWith("42\nstacktrace: \n"));
}

TEST_F(ErrorReportTest, RejectionValueWhoseToStringThrowsIsStillReported) {
    // Ending the script with 1 keeps the promise from being its result. Converting the rejection
    // value to text throws here, and does so for a symbol on the next line too, yet each must
    // still give a report.
    EXPECT_TRUE(run("Promise.reject({ toString() { throw new Error('no text'); } }); 1"));
    EXPECT_TRUE(run("Promise.reject(Symbol('s')); 1"));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].message, "unhandledRejectedPromise");
    EXPECT_THAT(reports[0].stack, HasSubstr("stacktrace: \n"));
    // The machine goes on running scripts.
    EXPECT_EQ(number("1 + 1"), 2.0);
}

TEST_F(ErrorReportTest, HandlerAddedAfterRejectionIsItsOwnEvent) {
    // The first script rejects with no handler, which is the first report. The handler attached by
    // the second script comes too late and gives a report of its own.
    run("var p = Promise.reject(1);");
    run("p.catch(function () {});");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].message, "handlerAddedAfterPromiseRejected");
}

class EvaluationTest : public EngineFixture {};

TEST_F(EvaluationTest, BackgroundThreadIsRefusedSilently) {
    // Starts as true, so that the false checked at the end must have come from evalString.
    bool result = true;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::thread worker([&result] { result = se::ScriptEngine::getInstance()->evalString("1"); });
    // Joined before the result and the captured output are read, so the worker has finished
    // writing.
    worker.join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(result);
}

TEST_F(EvaluationTest, TextIsCompiledUpToANulByte) {
    const char text[] = "40 + 2\0 this is not script";
    se::Value out;
    // The size drops the literal's closing NUL but keeps the one in the middle, so the length
    // reaches past it. Compiling the rest would be a syntax error; stopping there gives 42.
    EXPECT_TRUE(se::ScriptEngine::getInstance()->evalString(text, sizeof(text) - 1, &out, "nul.js"));
    EXPECT_EQ(out.toNumber(), 42.0);
}

TEST_F(EvaluationTest, UndefinedResultLeavesTheReturnValueAlone) {
    // The value must survive, so a caller cannot tell an undefined result from the content it
    // passed in, except by setting that content beforehand.
    se::Value out("kept");
    EXPECT_TRUE(run("undefined", &out));
    EXPECT_EQ(out.toString(), "kept");
}

TEST_F(EvaluationTest, RunScriptReadsThroughTheDelegate) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    se::ScriptEngine::FileOperationDelegate delegate;
    // An unknown path gives an empty string, which runScript treats as a failure and reports as an
    // empty buffer.
    delegate.onGetStringFromFile = [](const std::string& path) {
        return path == "main.js" ? std::string("6 * 7") : std::string();
    };
    engine->setFileOperationDelegate(delegate);
    se::Value out;
    EXPECT_TRUE(engine->runScript("main.js", &out));
    EXPECT_EQ(out.toNumber(), 42.0);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(engine->runScript("missing.js"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ScriptEngine::runScript script missing.js, buffer is empty!\n");
    // Replaced by an empty delegate, because the engine object is shared with the tests that
    // follow.
    engine->setFileOperationDelegate(se::ScriptEngine::FileOperationDelegate());
}

// Native work called from script that never returns to it calls two script handlers
// behind a barrier, as the application's end from close() does.
void callHandlersBehindABarrier(const v8::FunctionCallbackInfo<v8::Value>&) {
    // Must stand before the calls, as it works for the rest of the scope. What a handler throws is
    // then reported here and does not travel on to the calling script.
    const se::ExceptionBarrier barrier;
    se::Object* global = se::ScriptEngine::getInstance()->getGlobalObject();
    // The throwing handler goes first, so that the second one running shows that the exception did
    // not stop the loop.
    for (const char* name : {"throwing", "logging"}) {
        se::Value handler;
        // A handler the script did not define is skipped.
        if (global->getProperty(name, &handler) && handler.isObject()) {
            handler.toObject()->call(se::EmptyValueArray, nullptr);
        }
    }
}

class ExceptionBarrierTest : public ErrorReportTest {
protected:
    // Registered as a plain V8 callback, without the binding macros, so that the barrier is the
    // only thing around the handlers.
    void registerModule(se::Object* global) override {
        global->defineFunction("callHandlers", callHandlersBehindABarrier);
    }
};

TEST_F(ExceptionBarrierTest, WhatAHandlerThrowsIsReportedThereAndTheNextHandlerRuns) {
    ::testing::internal::CaptureStderr();
    // The variable reached records which way the script went on: past the call as if nothing was
    // thrown, or into the catch block.
    EXPECT_TRUE(run("var logged = 0, reached = 'nothing';"
                    "function throwing() { throw new Error('thrown at the end'); }"
                    "function logging() { logged += 1; }"
                    "try { callHandlers(); reached = 'after the call'; } catch (e) { reached = 'the catch'; }"));
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, "Uncaught Error: thrown at the end");
    EXPECT_EQ(number("logged"), 1.0);
    se::Value reached;
    ASSERT_TRUE(run("reached", &reached));
    EXPECT_EQ(reached.toString(), "after the call");
}

}  // namespace
