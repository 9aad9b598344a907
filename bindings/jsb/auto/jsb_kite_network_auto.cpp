// `jsb.Downloader`: its constructor with optional hints, the progress setter and the
// finalizer, which deletes the downloader script made and so cancels its transfers.
#include "bindings/jsb/auto/jsb_kite_network_auto.h"

#include <new>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/jsb/manual/DownloaderScriptCallbacks.h"
#include "network/Downloader.h"
#include "network/DownloaderHints.h"

namespace kite {
namespace bindings {

namespace {

// Null is the failure result: it comes from more than one argument, from hints that do not
// convert, or from a failed allocation, where nothrow new yields null instead of throwing.
network::Downloader* makeDownloader(se::State& s) {
    const se::ValueArray& args = s.args();
    network::Downloader* downloader = nullptr;
    if (args.empty()) {
        downloader = new (std::nothrow) network::Downloader();
    } else if (args.size() == 1) {
        network::DownloaderHints hints;
        // Converted before the allocation, so a bad argument returns with nothing to delete.
        if (!seval_to_DownloaderHints(args[0], &hints)) return nullptr;
        downloader = new (std::nothrow) network::Downloader(hints);
    }
    // The script object becomes the `this` of later reports, so the callbacks are in place before
    // script can start a task.
    if (downloader != nullptr) DownloaderScriptCallbacks::install(downloader, s.thisObject());
    return downloader;
}

void setOnTaskProgress(network::Downloader* downloader, se::Value function) {
    // A downloader without these callbacks ignores the call; the shared pointer keeps them alive
    // until the setter returns.
    if (auto callbacks = DownloaderScriptCallbacks::of(downloader)) callbacks->setOnTaskProgress(function);
}

}  // namespace

constexpr auto kDownloader =
    bindClass<NetworkModule, network::Downloader>("Downloader", madeBy<&makeDownloader>, finalizer)
        .rows(method("setOnTaskProgress", &setOnTaskProgress));

}  // namespace bindings
}  // namespace kite

bool registerNetworkModule(se::Object* global) {
    return kite::bindings::registerModule<kite::bindings::NetworkModule, kite::bindings::kDownloader>(global);
}
