// The hand-written members of `jsb.Downloader`: file tasks and their finish callbacks.
#include <string>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/jsb/auto/jsb_kite_network_auto.h"
#include "bindings/jsb/manual/DownloaderScriptCallbacks.h"
#include "network/Downloader.h"

namespace kite {
namespace bindings {

namespace {

// The task is created through the DownloaderScriptCallbacks found for this downloader, the same
// lookup the two setters below use to store script's functions.
Outcome createDownloadFileTask(network::Downloader* downloader, se::State& s) {
    const se::ValueArray& args = s.args();
    // The identifier is optional and stays empty when two arguments are given. Any other count is
    // answered as a wrong count against 3.
    if (args.size() != 2 && args.size() != 3) return Outcome::wrongCount("3");
    std::string url;
    std::string storagePath;
    std::string identifier;
    seval_to_std_string(args[0], &url);
    seval_to_std_string(args[1], &storagePath);
    if (args.size() == 3) seval_to_std_string(args[2], &identifier);
    // Without a callbacks object the call is refused before a task is started.
    auto callbacks = DownloaderScriptCallbacks::of(downloader);
    if (!callbacks) return Outcome::refused("Invalid Native Object");
    s.rval() = callbacks->createDownloadFileTask(downloader, url, storagePath, identifier);
    return Outcome::done();
}

// Unlike createDownloadFileTask, a missing callbacks object is no error here: the function is
// dropped and script sees a normal return.
void setOnFileTaskSuccess(network::Downloader* downloader, se::Value function) {
    if (auto callbacks = DownloaderScriptCallbacks::of(downloader)) callbacks->setOnFileTaskSuccess(function);
}

void setOnTaskError(network::Downloader* downloader, se::Value function) {
    if (auto callbacks = DownloaderScriptCallbacks::of(downloader)) callbacks->setOnTaskError(function);
}

constexpr auto kDownloaderMembers =
    membersOf<NetworkModule, network::Downloader>().rows(method("createDownloadFileTask", &createDownloadFileTask)
                                                             .invokedAs("js_kite_network_Downloader_createDownloadFileTask"),
                                                         method("setOnTaskError", &setOnTaskError),
                                                         method("setOnFileTaskSuccess", &setOnFileTaskSuccess));

}  // namespace

}  // namespace bindings
}  // namespace kite

// The global object is not needed, because the rows are added to the Downloader class itself. That
// class must therefore be registered before this callback runs.
bool registerNetworkManualModule(se::Object*) {
    kite::bindings::addMembers<kite::bindings::kDownloaderMembers>();
    return true;
}
