// The hot-update classes of the `jsb` object, wrappers named "js_extension_<Class>_<op>".
#include "bindings/jsb/auto/jsb_extension_auto.h"

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/jsb/manual/HotUpdateScriptCallbacks.h"
#include "hot-update/AssetsManagerEx.h"
#include "hot-update/EventAssetsManagerEx.h"
#include "hot-update/Manifest.h"

namespace {

namespace kb = kite::bindings;
using kite::extension::AssetsManagerEx;
using kite::extension::EventAssetsManagerEx;
using kite::extension::Manifest;

// Stays at namespace scope because ExtensionModule::source holds its address as a compile-time
// constant, which only an object with static storage allows.
constexpr kite::bindings::SourceFile kExtensionSource = kite::bindings::sourceFile("kite/scripting/js-bindings/auto/jsb_extension_auto.cpp");

// Never instantiated: the binding templates take this type as a parameter and read its static
// members. All three tables below and registerExtensionModule must name the same type, so that the
// classes share one target object, name prefix, style and pairing.
struct ExtensionModule {
    static constexpr const char* name = "jsb";
    static constexpr const char* prefix = "js_extension_";
    static constexpr const kite::bindings::SourceFile* source = &kExtensionSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    // One setting for the whole module: it applies to the managers, events and manifests alike, so
    // a change here alters how each of the three classes ties its script objects to native ones.
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

// Script can get a manager from the constructor, which runs constructAssetsManager, or from the
// static create. loadLocalManifest has two native overloads, so pick names the signature of each:
// one takes a single string, the other a Manifest and a string. The last three rows call free
// functions instead of members of AssetsManagerEx, and AsScriptValue replaces the argument
// conversion that the other rows leave to the signature. A row that takes a script callback needs
// the same treatment.
constexpr auto kAssetsManager =
    kb::bindClass<ExtensionModule, AssetsManagerEx>("AssetsManager", kb::constructedBy<&kb::constructAssetsManager>,
                                                    kb::finalizer)
        .rows(kb::staticFunction("create", &AssetsManagerEx::create),
              kb::method("checkUpdate", &AssetsManagerEx::checkUpdate),
              kb::method("update", &AssetsManagerEx::update),
              kb::method("prepareUpdate", &AssetsManagerEx::prepareUpdate),
              kb::method("downloadFailedAssets", &AssetsManagerEx::downloadFailedAssets),
              kb::method("cancelUpdate", &AssetsManagerEx::cancelUpdate),
              kb::overloads("loadLocalManifest", "loadLocalManifest")
                  .of(kb::form(kb::pick<bool(const std::string&)>(&AssetsManagerEx::loadLocalManifest)),
                      kb::form(kb::pick<bool(Manifest*, const std::string&)>(&AssetsManagerEx::loadLocalManifest))),
              kb::method("loadRemoteManifest", &AssetsManagerEx::loadRemoteManifest),
              kb::method("getLocalManifest", &AssetsManagerEx::getLocalManifest),
              kb::method("getRemoteManifest", &AssetsManagerEx::getRemoteManifest),
              kb::method("getState", &AssetsManagerEx::getState),
              kb::method("getStoragePath", &AssetsManagerEx::getStoragePath),
              kb::method("setMaxConcurrentTask", &AssetsManagerEx::setMaxConcurrentTask),
              kb::method("getMaxConcurrentTask", &AssetsManagerEx::getMaxConcurrentTask),
              kb::method("isResuming", &AssetsManagerEx::isResuming),
              kb::method("getTotalBytes", &AssetsManagerEx::getTotalBytes),
              kb::method("getDownloadedBytes", &AssetsManagerEx::getDownloadedBytes),
              kb::method("getTotalFiles", &AssetsManagerEx::getTotalFiles),
              kb::method("getDownloadedFiles", &AssetsManagerEx::getDownloadedFiles),
              kb::method("setEventCallback", &kb::setScriptEventCallback).args<kb::AsScriptValue>(),
              kb::method("setVerifyCallback", &kb::setScriptVerifyCallback).args<kb::AsScriptValue>(),
              kb::method("setVersionCompareHandle", &kb::setScriptVersionCompareHandle).args<kb::AsScriptValue>());

// Apart from construction, every row is a getter or a query, so script reads an event but can't
// change it through this table. getAssetsManagerEx leads from the event back to its manager, whose
// class is bound by the table above.
constexpr auto kEventAssetsManager =
    kb::bindClass<ExtensionModule, EventAssetsManagerEx>(
        "EventAssetsManager", kb::constructedBy<&kb::constructEventAssetsManager>, kb::finalizer)
        .rows(kb::method("getEventCode", &EventAssetsManagerEx::getEventCode),
              kb::method("getAssetsManagerEx", &EventAssetsManagerEx::getAssetsManagerEx),
              kb::method("getAssetId", &EventAssetsManagerEx::getAssetId),
              kb::method("getMessage", &EventAssetsManagerEx::getMessage),
              kb::method("getCURLECode", &EventAssetsManagerEx::getCURLECode),
              kb::method("getCURLMCode", &EventAssetsManagerEx::getCURLMCode),
              kb::method("getPercent", &EventAssetsManagerEx::getPercent),
              kb::method("getPercentByFile", &EventAssetsManagerEx::getPercentByFile),
              kb::method("getDownloadedBytes", &EventAssetsManagerEx::getDownloadedBytes),
              kb::method("getTotalBytes", &EventAssetsManagerEx::getTotalBytes),
              kb::method("getDownloadedFiles", &EventAssetsManagerEx::getDownloadedFiles),
              kb::method("getTotalFiles", &EventAssetsManagerEx::getTotalFiles),
              kb::method("isResuming", &EventAssetsManagerEx::isResuming));

// Objects of this class are also what the two-argument loadLocalManifest of the manager accepts
// and what getLocalManifest and getRemoteManifest deal in. The only plain setter is setUpdating;
// the other state comes from the two parse methods.
constexpr auto kManifest =
    kb::bindClass<ExtensionModule, Manifest>("Manifest", kb::constructedBy<&kb::constructManifest>, kb::finalizer)
        .rows(kb::method("parseFile", &Manifest::parseFile),
              kb::method("parseJSONString", &Manifest::parseJSONString),
              kb::method("isVersionLoaded", &Manifest::isVersionLoaded),
              kb::method("isLoaded", &Manifest::isLoaded),
              kb::method("isUpdating", &Manifest::isUpdating),
              kb::method("setUpdating", &Manifest::setUpdating),
              kb::method("getVersion", &Manifest::getVersion),
              kb::method("getPackageUrl", &Manifest::getPackageUrl),
              kb::method("getManifestFileUrl", &Manifest::getManifestFileUrl),
              kb::method("getVersionFileUrl", &Manifest::getVersionFileUrl),
              kb::method("getManifestRoot", &Manifest::getManifestRoot),
              kb::method("getSearchPaths", &Manifest::getSearchPaths));

}  // namespace

// The tables only describe the classes; this call is what defines them. A new table has to be
// added to the template list, and since the list is part of the type, the tables must remain
// compile-time constants. The result of registerModule is passed on unchanged.
bool registerExtensionModule(se::Object* global) {
    return kb::registerModule<ExtensionModule, kAssetsManager, kEventAssetsManager, kManifest>(global);
}
