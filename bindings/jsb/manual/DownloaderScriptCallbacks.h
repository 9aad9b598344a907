#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "network/Downloader.h"
#include "scripting/jswrapper/Value.h"

namespace se {
class Object;
}

namespace kite {
namespace bindings {

// What a script-made downloader reports to script: its script object (the `this` of
// every call), the three script functions, and the roots its running file tasks hold on
// the script object, one per task from its creation to its finish report.
class DownloaderScriptCallbacks {
public:
    // Installs the native callbacks of the downloader that forward to script.
    static void install(network::Downloader* downloader, se::Object* owner);
    // Null for a downloader that script did not make.
    static std::shared_ptr<DownloaderScriptCallbacks> of(network::Downloader* downloader);

    explicit DownloaderScriptCallbacks(se::Object* owner) : _owner(owner) {}

    void setOnTaskProgress(const se::Value& function) { replace(_onTaskProgress, function); }
    void setOnFileTaskSuccess(const se::Value& function) { replace(_onFileTaskSuccess, function); }
    void setOnTaskError(const se::Value& function) { replace(_onTaskError, function); }

    // The task object for script, or null when no task was made (the -1 report has run).
    se::Value createDownloadFileTask(network::Downloader* downloader, const std::string& url,
                                     const std::string& storagePath, const std::string& identifier);

    void reportProgress(const network::DownloadTask& task, int64_t received, int64_t totalReceived,
                        int64_t totalExpected);
    void reportFileSuccess(const network::DownloadTask& task);
    void reportError(const network::DownloadTask& task, int code, int internalCode, const std::string& message);

private:
    void replace(se::Value& slot, const se::Value& function);
    void call(const se::Value& function, se::ValueArray& args);
    // A finish report ends the root its task took; the synchronous report of a task
    // never made took none.
    void releaseTaskRoot();

    se::Value _owner;
    se::Value _onTaskProgress;
    se::Value _onFileTaskSuccess;
    se::Value _onTaskError;
    bool _creating = false;
};

}  // namespace bindings
}  // namespace kite
