/*
 * Turns V8's failure callbacks into text and passes it on. An uncaught exception goes through
 * reportMessage to standard error, then to the native exception callbacks and last to the script's
 * own handler. Fatal and out-of-memory errors stop after the callbacks, and promise events go to
 * the callbacks alone. A flag on ScriptEngine keeps a failing script handler from being called for
 * its own exception.
 */
#include "scripting/jswrapper/ExceptionReporter.h"

#include <cstdio>

#include "scripting/jswrapper/CatchingCall.h"
#include "scripting/jswrapper/EngineGlue.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace se {

namespace {

std::string formatInt(int value) {
    char buffer[100] = {0};
    snprintf(buffer, sizeof(buffer), "%d", value);
    return buffer;
}

// Goes through Value rather than Utf8Value, so a script name that is undefined instead of a string
// can be passed too.
std::string utf8Of(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    Value converted;
    internal::valueFromJs(isolate, value, &converted);
    return converted.toStringForce();
}

const char* promiseEventName(v8::PromiseRejectEvent event) {
    switch (event) {
        case v8::kPromiseRejectWithNoHandler: return "unhandledRejectedPromise";
        case v8::kPromiseHandlerAddedAfterReject: return "handlerAddedAfterPromiseRejected";
        case v8::kPromiseRejectAfterResolved: return "rejectAfterPromiseResolved";
        case v8::kPromiseResolveAfterResolved: return "resolveAfterPromiseResolved";
    }
    return "[invalidatePromiseEvent]";
}

}  // namespace

// Shared by install and onPromiseRejected, so both kinds of trace carry the fields
// stackTraceToString reads. The cast is needed because combining the enum's flags gives an
// integer.
v8::StackTrace::StackTraceOptions ExceptionReporter::frameOptions() {
    return static_cast<v8::StackTrace::StackTraceOptions>(v8::StackTrace::kLineNumber | v8::StackTrace::kColumnOffset |
                                                          v8::StackTrace::kScriptName |
                                                          v8::StackTrace::kFunctionName);
}

void ExceptionReporter::install(v8::Isolate* isolate) {
    // Without this capture a message may arrive with no stack trace, and reportMessage would then
    // leave out its STACK part.
    isolate->SetCaptureStackTraceForUncaughtExceptions(true, kMaxStackFrames, frameOptions());
    isolate->SetFatalErrorHandler(onFatalError);
    isolate->SetOOMErrorHandler(onOutOfMemory);
    isolate->AddMessageListener(onMessage);
    isolate->SetPromiseRejectCallback(onPromiseRejected);
}

std::string ExceptionReporter::stackTraceToString(v8::Isolate* isolate, v8::Local<v8::StackTrace> stack) {
    std::string text;
    if (stack.IsEmpty()) return text;
    for (int i = 0; i < stack->GetFrameCount(); ++i) {
        v8::Local<v8::StackFrame> frame = stack->GetFrame(isolate, static_cast<uint32_t>(i));
        v8::Local<v8::String> functionName = frame->GetFunctionName();
        v8::Local<v8::String> scriptName = frame->GetScriptName();
        if (i > 0) text += "\n";
        text += "[" + formatInt(i) + "]";
        // Top-level code and unnamed functions have no name to show, whether the handle is empty
        // or the string has no characters.
        text += functionName.IsEmpty() || functionName->Length() == 0 ? std::string("anonymous")
                                                                       : utf8Of(isolate, functionName);
        text += "@";
        text += scriptName.IsEmpty() ? std::string("(no filename)") : utf8Of(isolate, scriptName);
        text += ":" + formatInt(frame->GetLineNumber());
    }
    return text;
}

void ExceptionReporter::onMessage(v8::Local<v8::Message> message, v8::Local<v8::Value>) {
    reportMessage(message->GetIsolate(), message);
}

// The script handler comes last because it runs script that may itself fail; by then the error has
// been printed and the native callbacks have seen it.
void ExceptionReporter::reportMessage(v8::Isolate* isolate, v8::Local<v8::Message> message) {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    const std::string messageText = utf8Of(isolate, message->Get());
    const std::string resource = utf8Of(isolate, message->GetScriptResourceName());
    // The failing position itself, not the script origin's offsets (always 0:0).
    const int line = message->GetLineNumber(context).FromMaybe(0);
    const int column = line > 0 ? message->GetStartColumn(context).FromMaybe(0) + 1 : 0;
    std::string location = resource + ":" + Value(line).toStringForce() + ":" + Value(column).toStringForce();
    std::string errorText = messageText + ", location: " + location;
    const std::string stack = stackTraceToString(isolate, message->GetStackTrace());
    if (!stack.empty()) {
        // Changes only what the callbacks receive: errorText was built above and keeps the
        // resource name with 0:0.
        if (line == 0) location = "(see stack)";
        errorText += "\nSTACK:\n" + stack;
    }
    fprintf(stderr, "ERROR: %s\n", errorText.c_str());
    fflush(stderr);
    ScriptEngine::getInstance()->callExceptionCallbacks(location.c_str(), messageText.c_str(), stack.c_str());
    callScriptErrorHandler(resource, line, messageText, stack);
}

void ExceptionReporter::callScriptErrorHandler(const std::string& resource, int line, const std::string& message,
                                               const std::string& stack) {
    ScriptEngine* engine = ScriptEngine::getInstance();
    // An exception thrown by the handler is reported too and arrives here again while the flag is
    // set. Stopping at this point prevents endless recursion.
    if (engine->isErrorHandlerWorking()) {
        fprintf(stderr, "ERROR: __errorHandler has exception\n");
        fflush(stderr);
        return;
    }
    Object* global = engine->getGlobalObject();
    if (global == nullptr) return;
    engine->setErrorHandlerWorking(true);
    Value handler;
    if (global->getProperty("__errorHandler", &handler) && handler.isObject() && handler.toObject()->isFunction()) {
        ValueArray args{Value(resource), Value(line), Value(message), Value(stack)};
        // Caught and reported here: inside the engine's message listener an exception of
        // the handler would be dropped without a word.
        callCatching(handler.toObject(), args, global);
    }
    // No return lies between setting and clearing the flag, so a missing handler does not block
    // later reports.
    engine->setErrorHandlerWorking(false);
}

void ExceptionReporter::onFatalError(const char* location, const char* message) {
    // Either pointer may be null, which "%s" cannot take, so empty text is printed in its place.
    fprintf(stderr, "[FATAL ERROR] location: %s, message: %s\n", location != nullptr ? location : "",
            message != nullptr ? message : "");
    fflush(stderr);
    ScriptEngine::getInstance()->callExceptionCallbacks(location, message, "(no stack information)");
}

void ExceptionReporter::onOutOfMemory(const char* location, bool isHeapOom) {
    std::string message = std::string("is heap out of memory: ") + (isHeapOom ? "true" : "false");
    fprintf(stderr, "[OOM ERROR] location: %s, %s\n", location != nullptr ? location : "", message.c_str());
    // V8 does not continue once an out-of-memory handler returns, so the text must leave the
    // buffer now.
    fflush(stderr);
    ScriptEngine::getInstance()->callExceptionCallbacks(location, message.c_str(), "(no stack information)");
}

std::string ExceptionReporter::describeRejectionValue(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    // A reason whose own toString throws (or a Symbol) must be reported, not end the process.
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::String> text;
    // ToString can run the script's own toString. What that throws stays in tryCatch and is
    // dropped on return, and the fixed text is reported in its place.
    if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) {
        return "(the rejection value cannot be converted to a string)";
    }
    v8::String::Utf8Value utf8(isolate, text);
    return *utf8 != nullptr ? std::string(*utf8, utf8.length()) : std::string();
}

void ExceptionReporter::onPromiseRejected(v8::PromiseRejectMessage message) {
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    v8::HandleScope scope(isolate);
    ScriptEngine* engine = ScriptEngine::getInstance();
    std::string text;
    v8::Local<v8::Value> value = message.GetValue();
    // Some events carry no value; the report then starts directly with the stack trace heading.
    if (!value.IsEmpty()) text += describeRejectionValue(isolate, value) + "\n";
    text += "stacktrace: \n";
    if (engine->isValid()) {
        // This is the stack running at the moment of the event, not one stored in the rejection
        // value.
        text += stackTraceToString(isolate, v8::StackTrace::CurrentStackTrace(isolate, kMaxStackFrames, frameOptions()));
    }
    text += "\n";
    // The event name takes the message's place, and the reason and trace travel together in the
    // stack argument; the location is empty.
    engine->callExceptionCallbacks("", promiseEventName(message.GetEvent()), text.c_str());
}

}  // namespace se
