#include "hot-update/Manifest.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/JsonNesting.h"
#include "foundation/Log.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FileWriter.h"
#include "hot-update/AssetPathGuard.h"
#include "hot-update/VersionText.h"
#include "hot-update/WorkSlices.h"

namespace kite {
namespace extension {

namespace {

const char* const kDownloadStateKey = "downloadState";
const char* const kUpdatingKey = "updating";

std::string withTrailingSlash(const std::string& text) {
    if (text.empty() || text.back() == '/') return text;
    return text + "/";
}

const rapidjson::Value* memberOf(const rapidjson::Value& object, const char* name) {
    auto member = object.FindMember(name);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

rapidjson::Value* memberOf(rapidjson::Value& object, const char* name) {
    auto member = object.FindMember(name);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

bool readString(const rapidjson::Value& object, const char* name, std::string* out) {
    const rapidjson::Value* value = memberOf(object, name);
    if (value == nullptr || !value->IsString()) return false;
    out->assign(value->GetString(), value->GetStringLength());
    return true;
}

// Sets `name` whatever it held before (a value of another type would otherwise shadow the
// one written, and read back as missing), or appends it.
void setMember(rapidjson::Value& object, const char* name, rapidjson::Value value,
               rapidjson::Document::AllocatorType& allocator) {
    auto member = object.FindMember(name);
    if (member != object.MemberEnd()) {
        member->value = value;
        return;
    }
    // The names are the literals of this file, so the document refers to them instead of
    // keeping a copy per asset.
    object.AddMember(rapidjson::Value(rapidjson::StringRef(name)), value, allocator);
}

enum class AssetField : unsigned { Md5, Path, Compressed, Size, DownloadState, Other };

AssetField assetFieldNamed(const rapidjson::Value& name) {
    static const struct {
        const char* name;
        AssetField field;
    } kFields[] = {{"md5", AssetField::Md5},
                   {"path", AssetField::Path},
                   {"compressed", AssetField::Compressed},
                   {"size", AssetField::Size},
                   {kDownloadStateKey, AssetField::DownloadState}};
    const size_t length = name.GetStringLength();
    for (const auto& known : kFields) {
        if (std::strlen(known.name) == length && std::memcmp(known.name, name.GetString(), length) == 0) {
            return known.field;
        }
    }
    return AssetField::Other;
}

// Threads that read the records of a manifest's assets: a manifest has hundreds of
// thousands, each with a few strings to copy.
constexpr size_t kReadingSlices = 4;

std::string_view keyOf(const rapidjson::Value::Member& member) {
    return std::string_view(member.name.GetString(), member.name.GetStringLength());
}

// Takes the member when it has the field's type; true when it was a path that was taken.
bool readAssetField(AssetField field, const rapidjson::Value& value, ManifestAsset& asset) {
    switch (field) {
        case AssetField::Md5:
            if (value.IsString()) asset.md5.assign(value.GetString(), value.GetStringLength());
            return false;
        case AssetField::Path:
            if (!value.IsString()) return false;
            asset.path.assign(value.GetString(), value.GetStringLength());
            return true;
        case AssetField::Compressed:
            if (value.IsBool()) asset.compressed = value.GetBool();
            return false;
        case AssetField::Size:
            if (value.IsInt()) asset.size = static_cast<float>(value.GetInt());
            return false;
        case AssetField::DownloadState:
            if (value.IsInt()) asset.downloadState = value.GetInt();
            return false;
        case AssetField::Other:
            return false;
    }
    return false;
}

}  // namespace

Manifest::Manifest(const std::string& manifestUrl) : _fileUtils(FileUtils::getInstance()) {
    if (!manifestUrl.empty()) parseFile(manifestUrl);
}

Manifest::Manifest(const std::string& content, const std::string& manifestRoot)
    : _fileUtils(FileUtils::getInstance()) {
    if (!content.empty()) parseJSONString(content, manifestRoot);
}

Manifest::~Manifest() = default;

// ---- reading ----

void Manifest::parseFile(const std::string& manifestUrl) {
    readJsonFile(manifestUrl);
    takeDocumentOf(manifestUrl);
}

void Manifest::parseFileText(std::string content, const std::string& manifestUrl) {
    resetContents();
    readJsonText(std::move(content));
    takeDocumentOf(manifestUrl);
}

void Manifest::takeDocumentOf(const std::string& manifestUrl) {
    if (!_json.document().IsObject()) return;
    size_t separator = manifestUrl.find_last_of("/\\");
    if (separator != std::string::npos) _manifestRoot = manifestUrl.substr(0, separator + 1);
    readWholeManifest(_json.document());
}

Manifest* Manifest::newParseTarget() const {
    auto* target = new Manifest();
    target->_manifestRoot = _manifestRoot;
    target->_packageUrl = _packageUrl;
    target->_updating = _updating;
    return target;
}

void Manifest::takeContentsOf(Manifest& other) {
    std::swap(_versionLoaded, other._versionLoaded);
    std::swap(_loaded, other._loaded);
    std::swap(_updating, other._updating);
    _manifestRoot.swap(other._manifestRoot);
    _packageUrl.swap(other._packageUrl);
    _remoteManifestUrl.swap(other._remoteManifestUrl);
    _remoteVersionUrl.swap(other._remoteVersionUrl);
    _version.swap(other._version);
    _groupOrder.swap(other._groupOrder);
    _groupVersions.swap(other._groupVersions);
    _engineVersion.swap(other._engineVersion);
    _assets.swap(other._assets);
    _searchPaths.swap(other._searchPaths);
    // The entries point into the document's own memory and its text, which stay where
    // they are.
    _json.swap(other._json);
    _documentEntries.swap(other._documentEntries);
    _documentOrder.swap(other._documentOrder);
}

void Manifest::parseJSONString(const std::string& content, const std::string& manifestRoot) {
    if (!readJsonText(content) || !_json.document().IsObject()) return;
    _manifestRoot = manifestRoot;
    readWholeManifest(_json.document());
}

void Manifest::readVersionFile(const std::string& url) {
    readJsonFile(url);
    if (_json.document().IsObject()) readVersionPart(_json.document());
}

void Manifest::resetContents() {
    if (_versionLoaded || _loaded) {
        _groupOrder.clear();
        _groupVersions.clear();
        _remoteManifestUrl.clear();
        _remoteVersionUrl.clear();
        _version.clear();
        _engineVersion.clear();
        _versionLoaded = false;
        if (_loaded) {
            _assets.clear();
            _searchPaths.clear();
            _loaded = false;
        }
    }
    _json.clear();
    _documentEntries.clear();
    _documentOrder.clear();
}

void Manifest::readJsonFile(const std::string& url) {
    resetContents();
    if (!_fileUtils->isFileExist(url)) return;
    std::string content = _fileUtils->getStringFromFile(url);
    if (!content.empty()) readJsonText(std::move(content));
}

bool Manifest::readJsonText(std::string content) {
    if (content.empty()) return false;
    // Manifests come from the update server, and both the reader and saveJson (which
    // writes the whole kept document back, unknown keys included) recurse once per
    // level: a text nested deeper than any real manifest is refused like a syntax error.
    if (!jsonNestsWithin(content.data(), content.size(), kJsonNestingLimit)) return false;
    // The text ends at its first NUL either way, as it did for a parse that copied it. A
    // syntax error leaves the previous document in place.
    if (!_json.parse(std::move(content))) return false;
    _documentEntries.clear();
    _documentOrder.clear();
    return true;
}

void Manifest::readVersionPart(const rapidjson::Value& root) {
    readString(root, "remoteManifestUrl", &_remoteManifestUrl);
    readString(root, "remoteVersionUrl", &_remoteVersionUrl);
    readString(root, "version", &_version);
    const rapidjson::Value* groups = memberOf(root, "groupVersions");
    if (groups != nullptr && groups->IsObject()) {
        for (auto member = groups->MemberBegin(); member != groups->MemberEnd(); ++member) {
            std::string name(member->name.GetString(), member->name.GetStringLength());
            std::string version = member->value.IsString()
                                      ? std::string(member->value.GetString(), member->value.GetStringLength())
                                      : "0";
            _groupOrder.push_back(name);
            _groupVersions.emplace(name, version);
        }
    }
    readString(root, "engineVersion", &_engineVersion);
    const rapidjson::Value* updating = memberOf(root, kUpdatingKey);
    if (updating != nullptr && updating->IsBool()) _updating = updating->GetBool();
    _versionLoaded = true;
}

void Manifest::readWholeManifest(rapidjson::Value& root) {
    readVersionPart(root);
    if (readString(root, "packageUrl", &_packageUrl)) _packageUrl = withTrailingSlash(_packageUrl);
    _documentEntries.clear();
    _documentOrder.clear();
    rapidjson::Value* assets = memberOf(root, "assets");
    if (assets != nullptr && assets->IsObject()) readAssets(*assets);
    readSearchPaths(root);
    _loaded = true;
}

void Manifest::readSearchPaths(const rapidjson::Value& root) {
    const rapidjson::Value* searchPaths = memberOf(root, "searchPaths");
    if (searchPaths == nullptr || !searchPaths->IsArray()) return;
    for (const rapidjson::Value& entry : searchPaths->GetArray()) {
        if (!entry.IsString()) continue;
        std::string path(entry.GetString(), entry.GetStringLength());
        // The entries go in front of every other search path, joined to the storage root:
        // one that leaves it would let a downloaded manifest choose files from anywhere.
        if (!AssetPathGuard::isSafeAssetPath(path)) {
            log("Manifest: dropped search path \"%s\", it leaves the storage folder", path.c_str());
            continue;
        }
        _searchPaths.push_back(std::move(path));
    }
}

// The records are read on several threads, each from its own entries of the document, and
// then filed one by one in the document's order: what one walk would file.
void Manifest::readAssets(rapidjson::Value& assets) {
    const size_t count = assets.MemberCount();
    _documentEntries.reserve(count);
    _documentOrder.reserve(count);
    _assets.reserve(_assets.size() + count);
    const auto first = assets.MemberBegin();
    std::vector<std::pair<std::string, ManifestAsset>> records(count);
    forEachSlice(count, kReadingSlices, [&first, &records](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const std::string_view key = keyOf(first[i]);
            records[i] = {std::string(key), readAssetEntry(key, first[i].value)};
        }
    });
    for (size_t i = 0; i < count; ++i) {
        ManifestAsset* record = _assets.add(std::move(records[i].first), std::move(records[i].second)).first;
        // The first of two entries of one key is the one read, and so the one written.
        const DocumentEntry entry{&first[i].value, record};
        if (_documentEntries.insert(keyOf(first[i]), entry)) _documentOrder.push_back(entry);
    }
}

ManifestAsset Manifest::readAssetEntry(std::string_view key, const rapidjson::Value& value) {
    ManifestAsset asset;
    asset.downloadState = static_cast<int32_t>(AssetDownloadState::NotRecorded);
    bool pathRead = false;
    if (value.IsObject()) {
        // One walk over the members instead of a search for each field: a manifest has
        // hundreds of thousands of assets. The first member of a name is the one read.
        unsigned seen = 0;
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
            const AssetField field = assetFieldNamed(member->name);
            const unsigned bit = 1u << static_cast<unsigned>(field);
            if (field == AssetField::Other || (seen & bit) != 0) continue;
            seen |= bit;
            pathRead = readAssetField(field, member->value, asset) || pathRead;
        }
    }
    if (!pathRead) asset.path = key;
    return asset;
}

std::string Manifest::getGroupVersion(const std::string& group) const {
    auto found = _groupVersions.find(group);
    return found == _groupVersions.end() ? "" : found->second;
}

// ---- writing ----

void Manifest::setAssetState(std::string_view key, AssetDownloadState state) {
    DocumentEntry* entry = _documentEntries.find(key);
    if (entry == nullptr) {
        // Read by an earlier parse of other text: nothing of it is in the kept document.
        if (ManifestAsset* asset = _assets.findAsset(key)) asset->downloadState = static_cast<int32_t>(state);
        return;
    }
    entry->asset->downloadState = static_cast<int32_t>(state);
    if (!entry->value->IsObject()) return;
    setMember(*entry->value, kDownloadStateKey, rapidjson::Value(static_cast<int>(state)),
              _json.document().GetAllocator());
}

void Manifest::setChangedAssetStates(const AssetChangeList& changes,
                                     AssetDownloadState state) {
    const auto value = static_cast<int32_t>(state);
    for (const auto& [key, change] : changes) {
        // Added and modified entries point at this manifest's own records.
        if (change.kind != AssetChangeKind::Deleted) const_cast<ManifestAsset*>(change.asset)->downloadState = value;
    }
    // An asset that read this state from the document gets the same number written over it.
    for (const DocumentEntry& entry : _documentOrder) {
        if (entry.asset->downloadState != value || !entry.value->IsObject()) continue;
        setMember(*entry.value, kDownloadStateKey, rapidjson::Value(static_cast<int>(state)),
                  _json.document().GetAllocator());
    }
}

void Manifest::setUpdating(bool updating) {
    if (!_loaded || !_json.document().IsObject()) return;
    rapidjson::Document& document = _json.document();
    setMember(document, kUpdatingKey, rapidjson::Value(updating), document.GetAllocator());
    _updating = updating;
}

bool Manifest::saveJson(const std::string& path) const { return saveJsonText(path, toJsonText()); }

rapidjson::StringBuffer Manifest::toJsonText() const {
    // Room for the indentation the text read most likely lacked, so a manifest of some
    // tens of megabytes is not copied over and over as it grows.
    rapidjson::StringBuffer buffer(nullptr, std::max<size_t>(256, _json.textSize() * 2));
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    _json.document().Accept(writer);
    buffer.Put('\n');
    return buffer;
}

bool Manifest::saveJsonText(const std::string& path, const rapidjson::StringBuffer& text) const {
    if (FileWriter::writeAtomically(_fileUtils->getSuitableFOpen(path), text.GetString(), text.GetSize())) return true;
    log("Manifest: cannot save %s, the previous file is kept", path.c_str());
    return false;
}

// ---- versions ----

int Manifest::compareVersionStrings(const std::string& a, const std::string& b) { return VersionText::compare(a, b); }

int Manifest::compareWith(const Manifest& other, const VersionCompareHandle& handle) const {
    return handle ? handle(_version, other._version) : compareVersionStrings(_version, other._version);
}

bool Manifest::isNewerThan(const Manifest& other, const VersionCompareHandle& handle) const {
    return compareWith(other, handle) > 0;
}

bool Manifest::isAtLeast(const Manifest& other, const VersionCompareHandle& handle) const {
    return compareWith(other, handle) >= 0;
}

bool Manifest::sameVersionsAs(const Manifest& other) const {
    if (_version != other._version || _groupOrder.size() != other._groupOrder.size()) return false;
    for (size_t i = 0; i < _groupOrder.size(); ++i) {
        const std::string& group = _groupOrder[i];
        if (group != other._groupOrder[i] || getGroupVersion(group) != other.getGroupVersion(group)) return false;
    }
    return true;
}

// ---- differences and resuming ----

namespace {

// Threads that look up the assets of one manifest in the other: the look-ups wait mostly
// on memory, and read both maps only.
constexpr size_t kComparisonSlices = 4;

// What became of one asset, found on any thread: unchanged when `asset` is null.
struct AssetOutcome {
    const ManifestAsset* asset = nullptr;
    AssetChangeKind kind = AssetChangeKind::Added;
};

AssetOutcome outcomeOfOlder(const ManifestAsset& asset, const AssetTable& newer, const std::string& key) {
    auto counterpart = newer.find(key);
    if (counterpart == newer.end()) return {&asset, AssetChangeKind::Deleted};
    if (counterpart->second.md5 != asset.md5) return {&counterpart->second, AssetChangeKind::Modified};
    return {};
}

}  // namespace

// The look-ups are made on several threads into one outcome per asset, then visited in the
// order the two maps iterate, so visitors see what one walk of each would show them.
template <typename Visit>
void Manifest::visitChangesOn(const Manifest& newer, Visit&& visit) const {
    const AssetTable& older = _assets;
    const AssetTable& current = newer._assets;
    std::vector<AssetOutcome> outcomes(older.size() + current.size());
    forEachSlice(outcomes.size(), kComparisonSlices, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (i < older.size()) {
                outcomes[i] = outcomeOfOlder(older[i].second, current, older[i].first);
            } else if (const AssetTable::Entry& entry = current[i - older.size()]; older.count(entry.first) == 0) {
                outcomes[i] = {&entry.second, AssetChangeKind::Added};
            }
        }
    });
    // Room for every change at once, so the map is not rebuilt over and over as it grows.
    visit.expect(static_cast<size_t>(std::count_if(outcomes.begin(), outcomes.end(),
                                                   [](const AssetOutcome& outcome) { return outcome.asset != nullptr; })));
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const AssetTable::Entry& entry = i < older.size() ? older[i] : current[i - older.size()];
        if (outcomes[i].asset != nullptr) visit.change(entry.first, *outcomes[i].asset, outcomes[i].kind);
    }
}

namespace {

void addChange(std::unordered_map<std::string, AssetChange>& diff, const std::string& key, const ManifestAsset& asset,
               AssetChangeKind kind) {
    diff.emplace(key, AssetChange{asset, kind});
}

void addChange(AssetChangeList& changes, const std::string& key, const ManifestAsset& asset, AssetChangeKind kind) {
    changes.emplace_back(key, AssetChangeView{&asset, kind});
}

// Fills a map or a list of changes by key from visitChangesOn.
template <typename Changes>
struct ChangeCollector {
    Changes& changes;

    void expect(size_t count) { changes.reserve(count); }
    void change(const std::string& key, const ManifestAsset& asset, AssetChangeKind kind) {
        addChange(changes, key, asset, kind);
    }
};

}  // namespace

std::unordered_map<std::string, AssetChange> Manifest::diffAgainst(const Manifest& newer) const {
    std::unordered_map<std::string, AssetChange> diff;
    visitChangesOn(newer, ChangeCollector<decltype(diff)>{diff});
    return diff;
}

AssetChangeList Manifest::changesOn(const Manifest& newer) const {
    AssetChangeList changes;
    visitChangesOn(newer, ChangeCollector<decltype(changes)>{changes});
    return changes;
}

std::vector<std::pair<std::string_view, const ManifestAsset*>> Manifest::deletedOn(const Manifest& newer) const {
    std::vector<std::pair<std::string_view, const ManifestAsset*>> deleted;
    for (const auto& [key, asset] : _assets) {
        if (newer._assets.count(key) == 0) deleted.emplace_back(key, &asset);
    }
    return deleted;
}

void Manifest::collectResumeUnits(std::unordered_map<std::string, PendingDownload>& units) const {
    for (const auto& [key, asset] : _assets) {
        auto state = static_cast<AssetDownloadState>(asset.downloadState);
        if (state == AssetDownloadState::Downloaded || state == AssetDownloadState::NotRecorded) continue;
        units.emplace(key, PendingDownload{_packageUrl + asset.path, _manifestRoot + asset.path, key, asset.size});
    }
}

// ---- search paths ----

std::string Manifest::withRoot(const std::string& entry) const { return _manifestRoot + withTrailingSlash(entry); }

std::vector<std::string> Manifest::getSearchPaths() const {
    std::vector<std::string> paths{_manifestRoot};
    for (auto entry = _searchPaths.rbegin(); entry != _searchPaths.rend(); ++entry) paths.push_back(withRoot(*entry));
    return paths;
}

void Manifest::applySearchPaths() const {
    std::vector<std::string> paths = _fileUtils->getSearchPaths();
    bool changed = false;
    if (std::find(paths.begin(), paths.end(), _manifestRoot) == paths.end()) {
        paths.insert(paths.begin(), _manifestRoot);
        changed = true;
    }
    for (auto entry = _searchPaths.rbegin(); entry != _searchPaths.rend(); ++entry) {
        paths.insert(paths.begin(), withRoot(*entry));
        changed = true;
    }
    if (changed) _fileUtils->setSearchPaths(paths);
}

}  // namespace extension
}  // namespace kite
