#include "scripting/jswrapper/ScriptInterrupt.h"

#include <atomic>

#include <v8.h>

#include "scripting/jswrapper/ExceptionReporter.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace se {

namespace {

// The report of the request waiting for the script's thread. Kept here rather than
// allocated per request, so a request the machine never gets to (it ended first) leaves
// nothing behind; a later request replaces one still waiting.
std::atomic<ScriptInterrupt::StackReport> pendingReport{nullptr};
std::atomic<void*> pendingData{nullptr};

void reportStackAndStop(v8::Isolate* isolate, void*) {
    void* data = pendingData.load();
    if (ScriptInterrupt::StackReport report = pendingReport.exchange(nullptr)) {
        v8::HandleScope scope(isolate);
        report(ExceptionReporter::stackTraceToString(
                   isolate, v8::StackTrace::CurrentStackTrace(isolate, ExceptionReporter::kMaxStackFrames,
                                                              ExceptionReporter::frameOptions())),
               data);
    }
    isolate->TerminateExecution();
}

}  // namespace

ScriptInterrupt ScriptInterrupt::current() {
    ScriptInterrupt handle;
    handle._isolate = ScriptEngine::getInstance()->getIsolate();
    return handle;
}

void ScriptInterrupt::stopWithStack(StackReport report, void* data) const {
    if (_isolate == nullptr) return;
    pendingData.store(data);
    pendingReport.store(report);
    _isolate->RequestInterrupt(reportStackAndStop, nullptr);
}

void ScriptInterrupt::stop() const {
    if (_isolate != nullptr) _isolate->TerminateExecution();
}

}  // namespace se
