/*
 * Carries a downloader's native reports to script functions and keeps the script object alive
 * while file tasks run. `install` puts three forwarders on the downloader that share one callbacks
 * object, and `of` finds that object again through the error forwarder. Creating a task roots the
 * script object; the success or error report calls script, then takes one root away. A report made
 * while creation is still running takes none, because no root was added yet.
 */
#include "bindings/jsb/manual/DownloaderScriptCallbacks.h"

#include "bindings/core/ScriptConversions.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

namespace {

using Shared = std::shared_ptr<DownloaderScriptCallbacks>;

struct ProgressForward {
    Shared callbacks;
    void operator()(const network::DownloadTask& task, int64_t received, int64_t totalReceived,
                    int64_t totalExpected) const {
        callbacks->reportProgress(task, received, totalReceived, totalExpected);
    }
};

struct SuccessForward {
    Shared callbacks;
    void operator()(const network::DownloadTask& task) const { callbacks->reportFileSuccess(task); }
};

struct ErrorForward {
    Shared callbacks;
    void operator()(const network::DownloadTask& task, int code, int internalCode, const std::string& message) const {
        callbacks->reportError(task, code, internalCode, message);
    }
};

// Script numbers are doubles, so byte counts are exact up to 2^53 and may be rounded beyond.
se::Value numberValue(int64_t value) { return se::Value(static_cast<double>(value)); }

bool engineRuns() { return se::ScriptEngine::getInstance()->isValid(); }

}  // namespace

void DownloaderScriptCallbacks::install(network::Downloader* downloader, se::Object* owner) {
    auto callbacks = std::make_shared<DownloaderScriptCallbacks>(owner);
    downloader->onTaskProgress = ProgressForward{callbacks};
    downloader->onFileTaskSuccess = SuccessForward{callbacks};
    downloader->onTaskError = ErrorForward{callbacks};
}

std::shared_ptr<DownloaderScriptCallbacks> DownloaderScriptCallbacks::of(network::Downloader* downloader) {
    // `target` yields null unless the stored function is exactly an ErrorForward, a type private
    // to this file; assigning another function to onTaskError would therefore cut the setters off
    // from the callbacks.
    const auto* forward = downloader->onTaskError.target<ErrorForward>();
    return forward == nullptr ? nullptr : forward->callbacks;
}

// The old function is let go before the new one is checked, so a value that is not a function just
// clears the slot. Setting the same function again unregisters it, then registers it once more,
// which keeps the two calls balanced.
void DownloaderScriptCallbacks::replace(se::Value& slot, const se::Value& function) {
    se::Object* owner = _owner.toObject();
    if (slot.isObject()) owner->unregisterNativeRef(slot.toObject());
    slot.setUndefined();
    if (!function.isObject() || !function.toObject()->isFunction()) return;
    owner->registerNativeRef(function.toObject());
    slot = function;
}

se::Value DownloaderScriptCallbacks::createDownloadFileTask(network::Downloader* downloader, const std::string& url,
                                                            const std::string& storagePath,
                                                            const std::string& identifier) {
    // Marks reports that arrive before a root exists: when no task can be made, reportError runs
    // inside this call, releaseTaskRoot skips the unroot, and null is returned with the root count
    // unchanged.
    _creating = true;
    auto task = downloader->createDownloadFileTask(url, storagePath, identifier);
    _creating = false;
    se::Value result;
    if (!task) {
        result.setNull();
        return result;
    }
    // The script object stays while the task runs, though script may drop it.
    _owner.toObject()->root();
    DownloadTask_to_seval(*task, &result);
    return result;
}

// `function` must hold an object, which the callers check first. The exception of a throwing
// function is cleared so that it does not stay pending for later script calls.
void DownloaderScriptCallbacks::call(const se::Value& function, se::ValueArray& args) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    if (!function.toObject()->call(args, _owner.toObject())) engine->clearException();
}

void DownloaderScriptCallbacks::releaseTaskRoot() {
    if (!_creating) _owner.toObject()->unroot();
}

void DownloaderScriptCallbacks::reportProgress(const network::DownloadTask& task, int64_t received,
                                               int64_t totalReceived, int64_t totalExpected) {
    // Progress ends no root, so it can leave early; the finish reports below must go on to
    // releaseTaskRoot even when no script function is called.
    if (!_onTaskProgress.isObject() || !engineRuns()) return;
    se::AutoHandleScope scope;
    se::ValueArray args(4);
    DownloadTask_to_seval(task, &args[0]);
    args[1] = numberValue(received);
    args[2] = numberValue(totalReceived);
    args[3] = numberValue(totalExpected);
    call(_onTaskProgress, args);
}

void DownloaderScriptCallbacks::reportFileSuccess(const network::DownloadTask& task) {
    // The root goes only after the call, which may drop script's last reference.
    if (_onFileTaskSuccess.isObject() && engineRuns()) {
        se::AutoHandleScope scope;
        se::ValueArray args(1);
        DownloadTask_to_seval(task, &args[0]);
        call(_onFileTaskSuccess, args);
    }
    releaseTaskRoot();
}

void DownloaderScriptCallbacks::reportError(const network::DownloadTask& task, int code, int internalCode,
                                            const std::string& message) {
    if (_onTaskError.isObject() && engineRuns()) {
        se::AutoHandleScope scope;
        se::ValueArray args(4);
        DownloadTask_to_seval(task, &args[0]);
        args[1] = se::Value(static_cast<int32_t>(code));
        args[2] = se::Value(static_cast<int32_t>(internalCode));
        args[3] = se::Value(message);
        call(_onTaskError, args);
    }
    // One root goes per task: with two running, the first to fail takes the count from two to one
    // and the script object stays.
    releaseTaskRoot();
}

}  // namespace bindings
}  // namespace kite
