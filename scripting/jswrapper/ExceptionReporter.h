#pragma once

#include <string>

#include <v8.h>

namespace se {

// Reports of the engine's failures: uncaught exceptions (also those evalString catches),
// fatal errors, out-of-memory and rejected promises, on standard error, through the
// exception callbacks and through the script's "__errorHandler".
class ExceptionReporter {
public:
    static void install(v8::Isolate* isolate);
    static void reportMessage(v8::Isolate* isolate, v8::Local<v8::Message> message);
    // "[i]function@script:line" per frame, joined by "\n"; empty without a trace.
    static std::string stackTraceToString(v8::Isolate* isolate, v8::Local<v8::StackTrace> stack);
    static v8::StackTrace::StackTraceOptions frameOptions();
    static constexpr int kMaxStackFrames = 20;

private:
    static void onMessage(v8::Local<v8::Message> message, v8::Local<v8::Value> data);
    static void onFatalError(const char* location, const char* message);
    static void onOutOfMemory(const char* location, bool isHeapOom);
    static void onPromiseRejected(v8::PromiseRejectMessage message);
    static void callScriptErrorHandler(const std::string& resource, int line, const std::string& message,
                                       const std::string& stack);
    static std::string describeRejectionValue(v8::Isolate* isolate, v8::Local<v8::Value> value);
};

}  // namespace se
