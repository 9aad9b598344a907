// A hot update's manifest as a server sends it: read whole, compared with the one installed
// (what to fetch, what to delete), and written back as it is stored after an update.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "hot-update/Manifest.h"
#include "hot-update/PendingDownload.h"
#include "hot-update/VersionCompareHandle.h"

using kite::extension::Manifest;

namespace {

// The manifest a game ships: what the downloaded one is compared with.
const char* const kInstalled = R"({"version":"1.0.0","packageUrl":"http://127.0.0.1/",
"remoteManifestUrl":"http://127.0.0.1/project.manifest","remoteVersionUrl":"http://127.0.0.1/version.manifest",
"groupVersions":{"1":"1.0.1"},"assets":{"a.txt":{"md5":"a-1.0.0","size":3},"b/c.png":{"md5":"c","compressed":true}},
"searchPaths":["res/"]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Manifest* const installed = new Manifest(kInstalled, "/tmp/kite-fuzz-manifest/");
    const std::string text(reinterpret_cast<const char*>(data), size);
    Manifest downloaded(text, "/tmp/kite-fuzz-manifest/");
    if (downloaded.isVersionLoaded()) {
        const kite::extension::VersionCompareHandle byText;
        installed->isNewerThan(downloaded, byText);
        downloaded.isNewerThan(*installed, byText);
        Manifest::compareVersionStrings(installed->getVersion(), downloaded.getVersion());
    }
    if (downloaded.isLoaded()) {
        installed->diffAgainst(downloaded);
        installed->changesOn(downloaded);
        installed->deletedOn(downloaded);
        std::unordered_map<std::string, kite::extension::PendingDownload> units;
        downloaded.collectResumeUnits(units);
        downloaded.getSearchPaths();
        downloaded.toJsonText();
    }
    return 0;
}
