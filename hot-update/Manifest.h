#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Ref.h"
#include "hot-update/AssetChange.h"
#include "hot-update/AssetChangeView.h"
#include "hot-update/AssetTable.h"
#include "hot-update/FlatKeyIndex.h"
#include "hot-update/InPlaceJsonDocument.h"
#include "hot-update/ManifestAsset.h"
#include "hot-update/PendingDownload.h"
#include "hot-update/VersionCompareHandle.h"

namespace kite {

class FileUtils;

namespace extension {

// One version of the game's downloadable content, read from a JSON manifest. The parsed
// document is kept so download states can be written back into the same file without
// losing keys this class does not know. Main thread only, but for parseFileText.
class Manifest : public Ref {
public:
    explicit Manifest(const std::string& manifestUrl = "");
    Manifest(const std::string& content, const std::string& manifestRoot);
    ~Manifest() override;

    void parseFile(const std::string& manifestUrl);
    // parseFile with the file's text read already; touches no shared state of the process,
    // so a manifest no other thread holds may be parsed on any thread.
    void parseFileText(std::string content, const std::string& manifestUrl);
    // A new manifest holding what parseFile keeps of this one (root, package URL, updating
    // mark), to be parsed elsewhere and then taken over with takeContentsOf. Main thread.
    Manifest* newParseTarget() const;
    // Exchanges everything parsed or set with the other manifest; the reference counts stay.
    void takeContentsOf(Manifest& other);
    // Adds to what an earlier parse read: known asset keys and group names keep their values.
    void parseJSONString(const std::string& content, const std::string& manifestRoot);
    void readVersionFile(const std::string& url);

    const std::string& getManifestRoot() const { return _manifestRoot; }
    void setManifestRoot(const std::string& root) { _manifestRoot = root; }
    const std::string& getPackageUrl() const { return _packageUrl; }
    const std::string& getManifestFileUrl() const { return _remoteManifestUrl; }
    const std::string& getVersionFileUrl() const { return _remoteVersionUrl; }
    const std::string& getVersion() const { return _version; }
    const std::string& getEngineVersion() const { return _engineVersion; }
    const std::vector<std::string>& getGroupOrder() const { return _groupOrder; }
    // "" for a group the manifest does not name.
    std::string getGroupVersion(const std::string& group) const;
    bool isVersionLoaded() const { return _versionLoaded; }
    bool isLoaded() const { return _loaded; }
    bool isUpdating() const { return _updating; }
    const AssetTable& assetTable() const { return _assets; }
    std::vector<std::string> getSearchPaths() const;

    void setUpdating(bool updating);
    void setAssetState(std::string_view key, AssetDownloadState state);
    // setAssetState of every asset `changes` adds or modifies, on a manifest read from one
    // text; they were made by an older manifest's changesOn(*this). The document is walked
    // in its own order instead of looked up once per asset: the same text, in a fraction of
    // the time.
    void setChangedAssetStates(const AssetChangeList& changes, AssetDownloadState state);
    // Replaces the file as a whole (temporary file, then rename), so a crash or a full disk
    // leaves the previous content; false, with a log line, when it could not be written.
    bool saveJson(const std::string& path) const;
    // The text saveJson writes; like parseFileText, for any thread while no other holds it.
    rapidjson::StringBuffer toJsonText() const;
    // saveJson with the text made already.
    bool saveJsonText(const std::string& path, const rapidjson::StringBuffer& text) const;

    // Negative, zero or positive; parts beyond the range of int saturate.
    static int compareVersionStrings(const std::string& a, const std::string& b);
    bool isNewerThan(const Manifest& other, const VersionCompareHandle& handle) const;
    bool isAtLeast(const Manifest& other, const VersionCompareHandle& handle) const;
    bool sameVersionsAs(const Manifest& other) const;

    // This is the older manifest: what changed, by asset key, on the way to `newer`.
    std::unordered_map<std::string, AssetChange> diffAgainst(const Manifest& newer) const;
    // The changes of diffAgainst without a copy of any key or asset (they are the two
    // manifests' own), in a list instead of a map: the deleted and modified assets in this
    // manifest's order, then the added ones in the newer's.
    AssetChangeList changesOn(const Manifest& newer) const;
    // The assets of this older manifest that `newer` no longer lists, by key, without a copy:
    // the deletions alone, for the end of an update, where the whole difference is not needed.
    std::vector<std::pair<std::string_view, const ManifestAsset*>> deletedOn(const Manifest& newer) const;
    // Adds the assets of an interrupted update that did not arrive; known keys stay.
    void collectResumeUnits(std::unordered_map<std::string, PendingDownload>& units) const;
    void applySearchPaths() const;

private:
    void resetContents();
    void readJsonFile(const std::string& url);
    // False for an empty text, a syntax error or a text nested too deep.
    bool readJsonText(std::string content);
    void readVersionPart(const rapidjson::Value& root);
    void readWholeManifest(rapidjson::Value& root);
    // Reads the kept document as the manifest at that URL, whose folder becomes the root.
    void takeDocumentOf(const std::string& manifestUrl);
    // Only the entries that stay inside the storage folder.
    void readSearchPaths(const rapidjson::Value& root);
    void readAssets(rapidjson::Value& assets);
    static ManifestAsset readAssetEntry(std::string_view key, const rapidjson::Value& value);
    std::string withRoot(const std::string& entry) const;
    int compareWith(const Manifest& other, const VersionCompareHandle& handle) const;
    // Calls visit.expect(count of changes), then visit.change(key, asset, kind) for each
    // change on the way to `newer`, in one order whatever the visitor keeps.
    template <typename Visit>
    void visitChangesOn(const Manifest& newer, Visit&& visit) const;

    bool _versionLoaded = false;
    bool _loaded = false;
    bool _updating = false;
    FileUtils* _fileUtils;
    std::string _manifestRoot;
    std::string _packageUrl;
    std::string _remoteManifestUrl;
    std::string _remoteVersionUrl;
    std::string _version;
    std::vector<std::string> _groupOrder;
    std::unordered_map<std::string, std::string> _groupVersions;
    std::string _engineVersion;
    AssetTable _assets;
    std::vector<std::string> _searchPaths;
    // The document read, with the text that holds its strings.
    InPlaceJsonDocument _json;
    // An asset's object in the kept document and its record in `_assets`, found together.
    struct DocumentEntry {
        rapidjson::Value* value;
        ManifestAsset* asset;
    };
    // Each asset of the kept document by key (the document's own text of it), so that
    // recording the states of every asset takes one look-up per asset.
    FlatKeyIndex<DocumentEntry> _documentEntries;
    // The same entries in the document's order, the first of each key only.
    std::vector<DocumentEntry> _documentOrder;
};

}  // namespace extension
}  // namespace kite
