/*
 * Carries an update from the check to the installed files as a state machine: version file,
 * manifest, comparison, downloads, installation. Reports from the downloader and the task pool
 * advance `_state` and call the next step directly, and most steps return unless the state is the
 * one they expect. `_requestedAction` decides whether a found version is only prepared or also
 * downloaded, and the events that end a request clear it before the callback runs. The download
 * methods share `_units`, `_filesRemaining` and `_activeTasks`, while the staging manifest records
 * the state of each file on disk so that an interrupted update can be resumed.
 */
#include "hot-update/AssetsManagerEx.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/AsyncTaskPool.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FileWriter.h"
#include "hot-update/AssetPathGuard.h"
#include "hot-update/EventAssetsManagerEx.h"
#include "hot-update/FileDigest.h"
#include "hot-update/PackageExtractor.h"
#include "hot-update/StagedInstallation.h"
#include "hot-update/WorkSlices.h"
#include "host/urlsession/TransportSettings.h"
#include "network/Downloader.h"

namespace kite {
namespace extension {

namespace {

const char* const kVersionFileName = "version.manifest";
const char* const kCachedManifestName = "project.manifest";
// The downloaded remote manifest and the saved staging manifest share this name, so whichever was
// written last is what the next start reads.
const char* const kStagingManifestName = "project.manifest.temp";
// The staging manifest as a worker prepared it, moved into the staging folder when used.
const char* const kPreparedManifestName = "project.manifest.prepared";
const char* const kTemporarySuffix = ".tmp";
const char* const kUnzipFailedPrefix = "Unable to decompress file ";

// An empty path stays empty: a slash added to it would turn every name joined later into an
// absolute path.
std::string withTrailingSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

// Made in one piece: an update lists a URL for each of up to some hundred thousand files.
std::string downloadUrlOf(const std::string& packageUrl, const ManifestAsset& asset) {
    static const char kMd5Query[] = "?md5=";
    std::string url;
    // The size of the array counts its closing NUL, so 6 - 1 = 5 characters are reserved for the
    // query.
    url.reserve(packageUrl.size() + asset.path.size() + sizeof kMd5Query - 1 + asset.md5.size());
    url.append(packageUrl).append(asset.path).append(kMd5Query).append(asset.md5);
    return url;
}

// Threads that make the strings of a listing: each file needs three, and making them
// waits mostly on memory.
constexpr size_t kListingSlices = 4;

// The files to fetch for the changes of a comparison, and their sizes. The strings are made
// on several threads, then moved into `units` one by one in the comparison's order, so the
// worker's listing and the game thread's fill the map alike.
void listUnits(const AssetChangeList& changes, const std::string& packageUrl, const std::string& stagingPath,
               std::unordered_map<std::string, PendingDownload>& units, double& totalBytes) {
    // Deleted assets are left out here, so index i means the same file in `fetched` and in `made`.
    // Three changes with one deletion give two entries in each.
    std::vector<std::pair<std::string_view, const ManifestAsset*>> fetched;
    fetched.reserve(changes.size());
    for (const auto& [key, change] : changes) {
        if (change.kind != AssetChangeKind::Deleted) fetched.emplace_back(key, change.asset);
    }
    // Sized before the threads start: each slice writes only the elements of its own range, so no
    // lock is needed and the vector does not move under them.
    std::vector<std::pair<std::string, PendingDownload>> made(fetched.size());
    forEachSlice(fetched.size(), kListingSlices, [&fetched, &made, &packageUrl, &stagingPath](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const auto& [key, asset] = fetched[i];
            made[i].first.assign(key);
            made[i].second = PendingDownload{downloadUrlOf(packageUrl, *asset), stagingPath + asset->path,
                                             std::string(key), asset->size};
        }
    });
    units.reserve(made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        // Added to what the caller already has in `totalBytes`, which therefore must start at zero
        // for a fresh listing.
        totalBytes += fetched[i].second->size;
        units.emplace(std::move(made[i]));
    }
}

// The version file and the manifest come from the game's server and are read whole into
// memory, so their downloads get the bound of an answer kept in memory: a server sending
// without end fails the step instead of filling the disk and then the memory.
uint64_t mostDownloadedManifestBytes() { return host::TransportSettings::getShared().getMaxResponseBytes(); }

// The whole file, or as much of it as could be read.
std::string readWholeFile(const std::string& path) {
    std::string text;
    // Opened at the end, so that the first position read back is the size. A missing or empty file
    // gives an empty text.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return text;
    const std::streamoff size = file.tellg();
    if (size <= 0) return text;
    text.resize(static_cast<size_t>(size));
    file.seekg(0);
    file.read(&text[0], size);
    // Cut down to the bytes that arrived, so a short read does not leave NUL characters at the end
    // of the text.
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

}  // namespace

// The download identifiers of the two files fetched ahead of the assets. Asset downloads use the
// asset key as identifier, so a report is sorted by comparing it with these two, and an asset with
// one of these keys would be taken for that file.
const char* const AssetsManagerEx::kVersionId = "@version";
const char* const AssetsManagerEx::kManifestId = "@manifest";
const char* const AssetsManagerEx::kUnsafePathMessage = "Unsafe asset path";
const char* const AssetsManagerEx::kVerificationFailedMessage = "Asset file verification failed after downloaded";

// What the extraction worker hands back to the main thread.
struct AssetsManagerEx::UnzipRecord {
    std::string key;
    std::string zipPath;
    // Written by the worker and read in the completion on the main thread, where false leads to
    // the failure path.
    bool succeeded = false;
};

// ---- creation and storage ----

AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath)
    : _lifeToken(std::make_shared<int>(0)) {
    init(manifestUrl, storagePath);
}

// The handle is stored before init runs, because init already compares the bundle's version with
// that of the cached manifest.
AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath,
                                 const VersionCompareHandle& handle)
    : _versionCompareHandle(handle), _lifeToken(std::make_shared<int>(0)) {
    init(manifestUrl, storagePath);
}

AssetsManagerEx::~AssetsManagerEx() {
    // The callbacks hold a bare pointer to this manager, so they are taken away before its members
    // go.
    _downloader->onTaskError = nullptr;
    _downloader->onTaskProgress = nullptr;
    _downloader->onFileTaskSuccess = nullptr;
    // Completions waiting in the task pool hold a weak pointer to this token. Once it has expired
    // they no longer touch the manager.
    _lifeToken.reset();
    // The staging manifest may be the very object in one of the other two slots, without a
    // reference of its own. It is released here only when it stands alone, otherwise that object
    // would be released twice.
    if (_stagingManifest != nullptr && _stagingManifest != _localManifest && _stagingManifest != _remoteManifest) {
        _stagingManifest->release();
    }
    if (_localManifest != nullptr) _localManifest->release();
    if (_remoteManifest != nullptr) _remoteManifest->release();
}

AssetsManagerEx* AssetsManagerEx::create(const std::string& manifestUrl, const std::string& storagePath) {
    auto* manager = new AssetsManagerEx(manifestUrl, storagePath);
    manager->autorelease();
    return manager;
}

// The folders must be set before the file names, which are built from them, and both before the
// local manifest is loaded. An empty manifest URL leaves the loading to a later call of
// loadLocalManifest.
void AssetsManagerEx::init(const std::string& manifestUrl, const std::string& storagePath) {
    _fileUtils = FileUtils::getInstance();
    createDownloader();
    if (!setStorageDirectory(storagePath)) {
        log("AssetsManagerEx : an empty storage path is refused");
        sendUpdateEvent(HotUpdateEventCode::NoLocalManifest);
        return;
    }
    computeFileNames();
    if (!manifestUrl.empty()) loadLocalManifest(manifestUrl);
}

void AssetsManagerEx::createDownloader() {
    network::DownloaderHints hints;
    // Raised to 1 before the cast: a limit of -1 would otherwise become 4294967295 in the unsigned
    // field.
    hints.countOfMaxProcessingTasks = static_cast<uint32_t>(std::max(1, _maxConcurrentTask));
    hints.timeoutInSeconds = kDownloadTimeoutSeconds;
    hints.tempFileNameSuffix = kTemporarySuffix;
    _downloader = std::make_shared<network::Downloader>(hints);
    _downloader->onTaskError = [this](const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                                      const std::string& errorStr) {
        onDownloadTaskError(task, errorCode, errorCodeInternal, errorStr);
    };
    _downloader->onTaskProgress = [this](const network::DownloadTask& task, int64_t, int64_t totalReceived,
                                         int64_t totalExpected) {
        // The expected size goes first here, the reverse of the order in which the downloader
        // reports the two.
        onDownloadTaskProgress(static_cast<double>(totalExpected), static_cast<double>(totalReceived),
                               task.requestURL, task.identifier);
    };
    _downloader->onFileTaskSuccess = [this](const network::DownloadTask& task) {
        onDownloadTaskSuccess(task.requestURL, task.storagePath, task.identifier);
    };
}

bool AssetsManagerEx::setStorageDirectory(const std::string& path) {
    if (path.empty()) return false;
    // The downloader puts relative destinations into the writable area; the files must
    // be looked for there too.
    std::string absolute = _fileUtils->isAbsolutePath(path) ? path : withTrailingSlash(_fileUtils->getWritablePath()) + path;
    // With the writable path "/data" and the path "remote", storage becomes "/data/remote/".
    _storagePath = withTrailingSlash(absolute);
    _fileUtils->createDirectory(_storagePath);
    _stagingPath = _storagePath;
    // Inserted before the closing slash, so "/data/remote/" gives "/data/remote_temp/". The
    // staging folder is thus a sibling of the storage folder, and removing either one leaves the
    // other in place.
    _stagingPath.insert(_stagingPath.size() - 1, "_temp");
    _fileUtils->createDirectory(_stagingPath);
    return true;
}

// To be called after each change of the storage folder, since the names are stored and not worked
// out again when used.
void AssetsManagerEx::computeFileNames() {
    _stagingVersionFile = _stagingPath + kVersionFileName;
    _cachedManifestFile = _storagePath + kCachedManifestName;
    _stagingManifestFile = _stagingPath + kStagingManifestName;
    // Lies in the storage folder because prepareUpdate may remove the staging folder before it
    // moves this file in.
    _preparedManifestFile = _storagePath + kPreparedManifestName;
    // One a process left behind when it ended during a check.
    std::remove(_preparedManifestFile.c_str());
}

// ---- local manifest ----

void AssetsManagerEx::recoverInterruptedInstallation() {
    StagedInstallation installation(_fileUtils, _storagePath, _stagingPath);
    // Finished from the staging folder, whose files were all verified; the staging folder
    // goes as after any installation.
    if (installation.recover() == StagedInstallation::Recovery::Completed) _fileUtils->removeDirectory(_stagingPath);
}

// Returns a manifest whose reference the caller owns, or null when there is none to use. A cached
// file that cannot be loaded is deleted, so the next start falls back to the bundle's manifest
// without trying it again.
Manifest* AssetsManagerEx::loadCachedManifest() {
    // Whatever the last run left half-installed becomes one whole version before the
    // cached manifest is read.
    recoverInterruptedInstallation();
    if (!_fileUtils->isFileExist(_cachedManifestFile)) return nullptr;
    auto* cached = new Manifest(_cachedManifestFile);
    if (cached->isLoaded()) return cached;
    _fileUtils->removeFile(_cachedManifestFile);
    cached->release();
    return nullptr;
}

// Works once per manager, while the state is still Uninitialised. It loads both the cached
// manifest and the bundle's, then keeps one of them as the local manifest.
bool AssetsManagerEx::loadLocalManifest(const std::string& manifestUrl) {
    if (manifestUrl.empty() || _state != HotUpdateState::Uninitialised) return false;
    if (_storagePath.empty()) {
        sendUpdateEvent(HotUpdateEventCode::NoLocalManifest);
        return false;
    }
    _localManifestUrl = manifestUrl;
    replaceManifest(&_localManifest, new Manifest());
    // The new object carries its creator's reference and replaceManifest adds one for the slot.
    // Giving up the first leaves the slot as the single owner.
    _localManifest->release();
    Manifest* cached = loadCachedManifest();
    // The bundle's manifest must be found, not the cached one the search paths lead to.
    const std::vector<std::string> savedSearchPaths = _fileUtils->getSearchPaths();
    if (cached != nullptr) {
        std::vector<std::string> withoutCache = savedSearchPaths;
        for (const std::string& path : cached->getSearchPaths()) {
            // Takes out one entry for each path of the cached manifest, so a second entry of the
            // same path remains.
            auto found = std::find(withoutCache.begin(), withoutCache.end(), path);
            if (found != withoutCache.end()) withoutCache.erase(found);
        }
        _fileUtils->setSearchPaths(withoutCache);
    }
    _localManifest->parseFile(manifestUrl);
    // Put back before a manifest is chosen, because chooseLocalManifest then applies the chosen
    // manifest's own paths on top of them.
    if (cached != nullptr) _fileUtils->setSearchPaths(savedSearchPaths);
    if (_localManifest->isLoaded()) {
        // Takes over the reference to `cached`. When the bundle's manifest did not load, the
        // branch below gives that reference up instead.
        chooseLocalManifest(cached);
    } else if (cached != nullptr) {
        cached->release();
    }
    if (!_localManifest->isLoaded()) {
        sendUpdateEvent(HotUpdateEventCode::NoLocalManifest);
        return false;
    }
    initTempAndRemoteManifests();
    _state = HotUpdateState::Unchecked;
    return true;
}

// Consumes the caller's reference to `cached`: it is either released or moved into
// `_localManifest`. The cached manifest wins unless the current one is newer, and null keeps the
// current one.
void AssetsManagerEx::chooseLocalManifest(Manifest* cached) {
    if (cached != nullptr) {
        if (_localManifest->isNewerThan(*cached, _versionCompareHandle)) {
            // The bundle is newer than the last installed update, which is discarded.
            _fileUtils->removeDirectory(_storagePath);
            _fileUtils->createDirectory(_storagePath);
            cached->release();
        } else {
            _localManifest->release();
            _localManifest = cached;
        }
    }
    _localManifest->applySearchPaths();
}

// The variant for a manifest the caller has already loaded. The manager adds its own reference, so
// the caller keeps theirs, and an empty storage path keeps the folder set earlier.
bool AssetsManagerEx::loadLocalManifest(Manifest* localManifest, const std::string& storagePath) {
    if (_state != HotUpdateState::Uninitialised || localManifest == nullptr || !localManifest->isLoaded()) {
        return false;
    }
    if (!storagePath.empty()) {
        setStorageDirectory(storagePath);
        computeFileNames();
    }
    if (_storagePath.empty()) {
        sendUpdateEvent(HotUpdateEventCode::NoLocalManifest);
        return false;
    }
    _initialised = true;
    _cancelled = false;
    replaceManifest(&_localManifest, localManifest);
    // No search paths are set aside here: the script chose this manifest itself.
    chooseLocalManifest(loadCachedManifest());
    initTempAndRemoteManifests();
    if (_initialised) _state = HotUpdateState::Unchecked;
    return _initialised;
}

// Reads what an earlier run left in the staging folder and puts an empty manifest in the remote
// slot for the check to fill.
void AssetsManagerEx::initTempAndRemoteManifests() {
    _initialised = true;
    _cancelled = false;
    if (_stagingManifest != nullptr && _stagingManifest != _localManifest && _stagingManifest != _remoteManifest) {
        _stagingManifest->release();
    }
    _stagingManifest = new Manifest(_stagingManifestFile);
    // A file that is there but cannot be read spoils the whole folder, so the folder goes and the
    // slot becomes null. Without a file the slot holds an unloaded manifest instead, which is why
    // later code tests for both.
    if (_fileUtils->isFileExist(_stagingManifestFile) && !_stagingManifest->isLoaded()) {
        _fileUtils->removeDirectory(_stagingPath);
        _stagingManifest->release();
        _stagingManifest = nullptr;
    }
    replaceManifest(&_remoteManifest, new Manifest());
    _remoteManifest->release();
}

// Retains the new manifest before releasing the old one, so that putting the same object in again
// cannot destroy it in between. Null empties the slot.
void AssetsManagerEx::replaceManifest(Manifest** slot, Manifest* manifest) {
    if (manifest != nullptr) manifest->retain();
    if (*slot != nullptr) (*slot)->release();
    *slot = manifest;
}

bool AssetsManagerEx::hasUsableLocalManifest() const {
    return _initialised && _localManifest != nullptr && _localManifest->isLoaded();
}

bool AssetsManagerEx::loadRemoteManifest(Manifest* remoteManifest) {
    // Compares the states as numbers, so the order of the enumerators matters: once a check has
    // gone past Unchecked, a manifest from outside is refused.
    if (!_initialised || static_cast<int>(_state) > static_cast<int>(HotUpdateState::Unchecked) ||
        remoteManifest == nullptr || !remoteManifest->isLoaded()) {
        return false;
    }
    replaceManifest(&_remoteManifest, remoteManifest);
    // A local version equal to or above the remote one ends here. Otherwise the listener is told,
    // and nothing is listed or downloaded until update is called.
    if (_localManifest->isAtLeast(*_remoteManifest, _versionCompareHandle)) {
        reachUpToDate();
    } else {
        _state = HotUpdateState::NeedUpdate;
        sendUpdateEvent(HotUpdateEventCode::NewVersionFound);
    }
    return true;
}

// ---- requests ----

void AssetsManagerEx::checkUpdate() {
    // One request at a time: a call during a running check or update is ignored until
    // sendUpdateEvent has cleared the request.
    if (_requestedAction != RequestedAction::None) return;
    if (!hasUsableLocalManifest()) {
        sendUpdateEvent(HotUpdateEventCode::NoLocalManifest);
        return;
    }
    _requestedAction = RequestedAction::Check;
    switch (_state) {
        case HotUpdateState::FailedToUpdate:
            // Back to Unchecked first, as downloadVersionFile returns at once for states past
            // VersionToDownload.
            _state = HotUpdateState::Unchecked;
            downloadVersionFile();
            break;
        case HotUpdateState::Unchecked:
        case HotUpdateState::VersionToDownload:
            downloadVersionFile();
            break;
        case HotUpdateState::UpToDate:
            sendUpdateEvent(HotUpdateEventCode::AlreadyUpToDate);
            break;
        case HotUpdateState::NeedUpdate:
            sendUpdateEvent(HotUpdateEventCode::NewVersionFound);
            break;
        default:
            break;
    }
}

void AssetsManagerEx::update() {
    if (_requestedAction != RequestedAction::None) return;
    if (!hasUsableLocalManifest()) {
        sendUpdateEvent(HotUpdateEventCode::NoLocalManifest);
        return;
    }
    _requestedAction = RequestedAction::Update;
    // Enters at the step the current state still lacks, so an update after a finished check does
    // not fetch the version file and the manifest again.
    switch (_state) {
        case HotUpdateState::Unchecked:
            _state = HotUpdateState::VersionToDownload;
            downloadVersionFile();
            break;
        case HotUpdateState::VersionToDownload:
            downloadVersionFile();
            break;
        case HotUpdateState::VersionLoaded:
            parseVersionFile();
            break;
        case HotUpdateState::ManifestToDownload:
            downloadManifestFile();
            break;
        case HotUpdateState::ManifestLoaded:
            parseRemoteManifest();
            break;
        case HotUpdateState::NeedUpdate:
        case HotUpdateState::ReadyToUpdate:
        case HotUpdateState::FailedToUpdate:
            // A manifest download that failed leaves the remote manifest unloaded, so that file is
            // fetched before any asset.
            if (!_remoteManifest->isLoaded()) {
                _state = HotUpdateState::ManifestToDownload;
                downloadManifestFile();
            } else {
                startUpdating();
            }
            break;
        case HotUpdateState::Updating:
        case HotUpdateState::UpToDate:
            // There is nothing to start, and a request left standing would block the next call. An
            // update can be asked for while one runs, because an AssetFailed event clears the
            // request before the other files are done.
            _requestedAction = RequestedAction::None;
            break;
        default:
            break;
    }
}

// ---- version and manifest steps ----

void AssetsManagerEx::downloadVersionFile() {
    if (static_cast<int>(_state) > static_cast<int>(HotUpdateState::VersionToDownload)) return;
    const std::string& url = _localManifest->getVersionFileUrl();
    // Without a version URL the manifest itself has to tell whether there is an update.
    if (url.empty()) {
        _state = HotUpdateState::ManifestToDownload;
        downloadManifestFile();
        return;
    }
    _state = HotUpdateState::DownloadingVersion;
    // An earlier check may have removed the staging folder; the downloader does not create it.
    _fileUtils->createDirectory(_stagingPath);
    _downloader->createDownloadFileTask(url, _stagingVersionFile, kVersionId, mostDownloadedManifestBytes());
}

void AssetsManagerEx::parseVersionFile() {
    if (_state != HotUpdateState::VersionLoaded) return;
    _remoteManifest->readVersionFile(_stagingVersionFile);
    // The small version file spares the download of the whole manifest when the local version is
    // already high enough. If it cannot be read, the manifest is fetched and compared instead.
    if (!_remoteManifest->isVersionLoaded() || !_localManifest->isAtLeast(*_remoteManifest, _versionCompareHandle)) {
        _state = HotUpdateState::ManifestToDownload;
        downloadManifestFile();
        return;
    }
    reachUpToDate();
}

void AssetsManagerEx::downloadManifestFile() {
    if (_state != HotUpdateState::ManifestToDownload) return;
    const std::string& url = _localManifest->getManifestFileUrl();
    if (url.empty()) {
        sendUpdateEvent(HotUpdateEventCode::ManifestDownloadFailed);
        _state = HotUpdateState::Unchecked;
        return;
    }
    _state = HotUpdateState::DownloadingManifest;
    _fileUtils->createDirectory(_stagingPath);
    _downloader->createDownloadFileTask(url, _stagingManifestFile, kManifestId, mostDownloadedManifestBytes());
}

// A manifest of a few hundred thousand assets takes a good part of a second to read and
// compare, and as long again to list and record, so all of it runs on a worker while the
// game's frames go on. The worker holds the local manifest and a new one of its own, which
// no other code sees until it is taken over. When the outcome can be told there (the
// versions compared without a script's order, and no earlier update to resume), it also
// prepares the update as prepareUpdate would: the units to download, their states recorded
// in the new manifest, and the text of the staging manifest.
struct AssetsManagerEx::RemoteManifestParse {
    Manifest* parsed = nullptr;
    // Held with a reference of its own, so it stays alive if the manager goes or replaces its
    // local manifest while the worker reads it.
    Manifest* local = nullptr;
    // The comparison, made here for the main thread when it cannot be told here whether
    // there is an update to prepare.
    AssetChangeList diff;
    bool compared = false;
    // Set on the main thread before the worker starts and not changed afterwards.
    bool mayPrepare = false;
    std::string stagingPath;
    std::string preparedFile;
    // Once true, `changed`, `units`, `totalBytes` and `stagedText` are complete and prepareUpdate
    // may take them over.
    bool prepared = false;
    // False together with `prepared` means a newer version without a single differing asset, which
    // is installed without any download.
    bool changed = false;
    UnitMap units;
    double totalBytes = 0;
    rapidjson::StringBuffer stagedText;
    // False sends the main thread back to `stagedText`, which it then writes to disk itself.
    bool stagedTextWritten = false;

    // Ends in one of four ways: nothing set when the text does not load, a bare comparison when
    // preparing is not allowed, nothing more when the local version is high enough, or a full
    // preparation. The main thread tells them apart by `compared` and `prepared`.
    void run(const std::string& path) {
        parsed->parseFileText(readWholeFile(path), path);
        if (!parsed->isLoaded()) return;
        if (!mayPrepare) {
            diff = local->changesOn(*parsed);
            compared = true;
            return;
        }
        // An empty handle is right here, because `mayPrepare` is set only when the manager has no
        // handle of its own.
        if (local->isAtLeast(*parsed, VersionCompareHandle())) return;
        prepare();
    }

    // What prepareUpdate would do, but that the list of files comes from a comparison
    // that copies no asset, and is made on a second thread while this one records the
    // states and writes the staging manifest: the two take about as long, and share
    // nothing they change.
    void prepare() {
        const auto changes = local->changesOn(*parsed);
        changed = !changes.empty();
        if (changed) {
            std::thread lister([this, &changes] {
                listUnits(changes, parsed->getPackageUrl(), stagingPath, units, totalBytes);
            });
            parsed->setChangedAssetStates(changes, AssetDownloadState::Pending);
            parsed->setUpdating(true);
            writeStagedText();
            // The lister refers to `changes` on this stack and fills `units`, so it has to end
            // before this method returns and before `prepared` is set.
            lister.join();
        } else {
            writeStagedText();
        }
        prepared = true;
    }

    void writeStagedText() {
        // The text is kept after the file is written, as the fallback when the write or the later
        // rename fails.
        stagedText = parsed->toJsonText();
        // Written here too: a file of this size takes longer than a frame to reach the disk.
        stagedTextWritten = FileWriter::writeAtomically(preparedFile, stagedText.GetString(), stagedText.GetSize());
    }
};

void AssetsManagerEx::parseRemoteManifest() {
    // The state stays ManifestLoaded while the worker runs, so the flag is what keeps a second
    // parse from starting.
    if (_state != HotUpdateState::ManifestLoaded || _remoteParseRunning) return;
    _remoteParseRunning = true;
    auto parse = std::make_shared<RemoteManifestParse>();
    parse->parsed = _remoteManifest->newParseTarget();
    parse->local = _localManifest;
    parse->local->retain();
    // With an unfinished update in the staging manifest the main thread may have to resume it, so
    // the worker then leaves the preparation alone.
    parse->mayPrepare = !_versionCompareHandle && (_stagingManifest == nullptr || !_stagingManifest->isLoaded() ||
                                                   !_stagingManifest->isUpdating());
    parse->stagingPath = _stagingPath;
    parse->preparedFile = _preparedManifestFile;
    // Copied for the worker, which uses nothing of the manager and so can go on after it is
    // destroyed.
    const std::string path = _stagingManifestFile;
    std::weak_ptr<const void> alive = _lifeToken;
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [this, parse, alive](void*) mutable {
            // The outcome is dropped when the manager is gone, but the two references belong to
            // `parse` and are released either way.
            if (!alive.expired()) onRemoteManifestParsed(*parse);
            parse->parsed->release();
            parse->local->release();
            // Freeing a comparison of a few hundred thousand assets takes a frame's time too.
            AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, [](void*) {}, nullptr,
                                                  [spent = std::move(parse)]() mutable { spent.reset(); });
        },
        nullptr, [parse, path] { parse->run(path); });
}

// Takes over the worker's result on the main thread. If the state moved on while the worker ran,
// the result no longer fits and is ignored.
void AssetsManagerEx::onRemoteManifestParsed(RemoteManifestParse& parse) {
    _remoteParseRunning = false;
    if (_state != HotUpdateState::ManifestLoaded || _remoteManifest == nullptr) return;
    if (parse.local != _localManifest || (parse.prepared && _versionCompareHandle)) {
        // The manifests it compared, or the order of versions, changed meanwhile: read it again here.
        _remoteManifest->parseFile(_stagingManifestFile);
    } else {
        _remoteManifest->takeContentsOf(*parse.parsed);
        // Set only for the call below, during which `comparison` and `preparedUpdate` find the
        // worker's results through it. The record goes away soon after, so the pointer is cleared
        // before returning.
        _parsedRemote = &parse;
    }
    continueWithRemoteManifest();
    _parsedRemote = nullptr;
    // Removes a prepared file that was not used. After a successful rename nothing is left under
    // this name.
    if (parse.stagedTextWritten) std::remove(parse.preparedFile.c_str());
}

// Returns the worker's list when there is one, otherwise fills `made` and returns that. The result
// is therefore a reference that must not outlive `made` or the current parse.
const AssetChangeList& AssetsManagerEx::comparison(AssetChangeList& made) {
    if (_parsedRemote != nullptr && _parsedRemote->compared) return _parsedRemote->diff;
    made = _localManifest->changesOn(*_remoteManifest);
    return made;
}

AssetsManagerEx::RemoteManifestParse* AssetsManagerEx::preparedUpdate() const {
    return _parsedRemote != nullptr && _parsedRemote->prepared ? _parsedRemote : nullptr;
}

void AssetsManagerEx::continueWithRemoteManifest() {
    if (!_remoteManifest->isLoaded()) {
        sendUpdateEvent(HotUpdateEventCode::ManifestParseFailed);
        _state = HotUpdateState::Unchecked;
        return;
    }
    if (_localManifest->isAtLeast(*_remoteManifest, _versionCompareHandle)) {
        reachUpToDate();
        return;
    }
    _state = HotUpdateState::NeedUpdate;
    // An update goes on to the downloads at once, while a check stops with the files listed and
    // the state ReadyToUpdate.
    if (_requestedAction == RequestedAction::Update) {
        startUpdating();
    } else if (_requestedAction == RequestedAction::Check) {
        prepareUpdate();
    }
    // This event ends a check, but leaves the request of an update standing until the update
    // reports its own end.
    sendUpdateEvent(HotUpdateEventCode::NewVersionFound);
}

void AssetsManagerEx::reachUpToDate() {
    _state = HotUpdateState::UpToDate;
    _fileUtils->removeDirectory(_stagingPath);
    sendUpdateEvent(HotUpdateEventCode::AlreadyUpToDate);
}

// ---- downloader reports ----

bool AssetsManagerEx::isAssetId(const std::string& identifier) {
    return identifier != kVersionId && identifier != kManifestId;
}

void AssetsManagerEx::onDownloadTaskSuccess(const std::string& requestUrl, const std::string& storagePath,
                                            const std::string& identifier) {
    if (identifier == kVersionId) {
        // The state has to change before the call, as parseVersionFile returns unless it finds
        // VersionLoaded. The manifest branch below depends on the same order.
        _state = HotUpdateState::VersionLoaded;
        parseVersionFile();
    } else if (identifier == kManifestId) {
        _state = HotUpdateState::ManifestLoaded;
        parseRemoteManifest();
    } else {
        onAssetDownloaded(storagePath, identifier);
    }
}

void AssetsManagerEx::onDownloadTaskError(const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                                          const std::string& errorStr) {
    if (task.identifier == kVersionId) {
        // Without a version file the manifest itself tells whether there is an update.
        _state = HotUpdateState::ManifestToDownload;
        downloadManifestFile();
    } else if (task.identifier == kManifestId) {
        sendUpdateEvent(HotUpdateEventCode::ManifestDownloadFailed, kManifestId, errorStr, errorCode,
                        errorCodeInternal);
        _state = HotUpdateState::FailedToUpdate;
    } else {
        // A finished task leaves the list from which cancelUpdate aborts.
        _runningDownloads.erase(task.identifier);
        onUnitFailed(task.identifier, errorStr, errorCode, errorCodeInternal);
    }
}

void AssetsManagerEx::onDownloadTaskProgress(double totalExpected, double totalReceived, const std::string&,
                                             const std::string& identifier) {
    if (!isAssetId(identifier)) {
        // The version file and the manifest count for themselves: 50 of 200 bytes give 25 percent.
        _bytePercent = static_cast<float>(100.0 * totalReceived / totalExpected);
        sendUpdateEvent(HotUpdateEventCode::Progress, identifier);
        return;
    }
    // Each report carries the bytes of one file so far, not an increase, so the file's entry is
    // overwritten and the sum made anew. With a at 300 and b at 100, a report of 500 for a gives
    // 600.
    _downloadedBytes = 0;
    bool known = false;
    for (auto& [key, received] : _bytesPerUnit) {
        if (key == identifier) {
            received = totalReceived;
            known = true;
        }
        _downloadedBytes += received;
    }
    if (!known) {
        setStagingState(identifier, AssetDownloadState::Downloading);
        _bytesPerUnit.emplace(identifier, totalReceived);
        // A unit without a declared size was not counted by batchDownloadUnits, so its first
        // report adds the expected size. With 3 files of which 2 declare a size, this report
        // raises `_sizesCollected` from 2 to 3 and percentages begin.
        if (unitFor(identifier).size == 0) {
            _totalBytes += totalExpected;
            ++_sizesCollected;
            if (_sizesCollected == _totalFiles) _totalBytesKnown = 1;
        }
    }
    // Files that all declare size 0 leave nothing to divide by.
    if (_totalBytesKnown && _state == HotUpdateState::Updating && _totalBytes > 0) {
        // 411 of 1000 bytes give 41.1 and send an event. Reports up to 419 bytes still truncate to
        // 41 and stay silent, and 420 sends the next one.
        auto percent = static_cast<float>(100.0 * _downloadedBytes / _totalBytes);
        // Reported once per whole percent.
        if (static_cast<int>(percent) != static_cast<int>(_bytePercent)) {
            _bytePercent = percent;
            sendUpdateEvent(HotUpdateEventCode::Progress, identifier);
        }
    }
}

// ---- events ----

void AssetsManagerEx::sendUpdateEvent(HotUpdateEventCode code, const std::string& assetId,
                                      const std::string& message, int curleCode, int curlmCode) {
    // The request is cleared before the callback runs, so a listener may start the next check or
    // update from inside it. AssetFailed and UnzipFailed clear it too, although other files may
    // still be downloading.
    switch (code) {
        case HotUpdateEventCode::NoLocalManifest:
        case HotUpdateEventCode::ManifestDownloadFailed:
        case HotUpdateEventCode::ManifestParseFailed:
        case HotUpdateEventCode::AlreadyUpToDate:
        case HotUpdateEventCode::AssetFailed:
        case HotUpdateEventCode::UpdateFinished:
        case HotUpdateEventCode::UpdateFailed:
        case HotUpdateEventCode::UnzipFailed:
            _requestedAction = RequestedAction::None;
            break;
        case HotUpdateEventCode::NewVersionFound:
            if (_requestedAction == RequestedAction::Check) _requestedAction = RequestedAction::None;
            break;
        default:
            break;
    }
    if (!_eventCallback) return;
    auto* event = new EventAssetsManagerEx("", this, code, assetId, message, curleCode, curlmCode);
    // A copy, so a callback that replaces the callback keeps running.
    EventCallback callback = _eventCallback;
    callback(event);
    // The event lives only for the call, so a listener that wants to keep it must retain it.
    event->release();
}

// ---- listing the files ----

void AssetsManagerEx::resetProgress() {
    _units.clear();
    _bytesPerUnit.clear();
    _totalFiles = 0;
    _filesRemaining = 0;
    _sizesCollected = 0;
    _totalBytes = 0;
    _downloadedBytes = 0;
    _bytePercent = 0;
    _filePercent = 0;
    _nextSaveFraction = 0;
    _totalBytesKnown = 0;
}

// Turns a found version into a list of files and a staging manifest, ending in ReadyToUpdate. An
// update that can be resumed is tried first, since the code below removes the staging folder with
// the files it already holds. A difference without any entry is installed at once.
void AssetsManagerEx::prepareUpdate() {
    if (_state != HotUpdateState::NeedUpdate) return;
    _failedUnits.clear();
    resetProgress();
    _resuming = false;
    if (prepareResume()) return;
    RemoteManifestParse* prepared = preparedUpdate();
    AssetChangeList madeHere;
    // `diff` may point at `madeHere`, which therefore lives as long as this method. A prepared
    // update brings its own list and needs no comparison.
    const AssetChangeList* diff = prepared != nullptr ? nullptr : &comparison(madeHere);
    const bool changed = prepared != nullptr ? prepared->changed : !diff->empty();
    if (_stagingManifest != nullptr) {
        // Left by an older or unfinished update of another version.
        _fileUtils->removeDirectory(_stagingPath);
        if (_stagingManifest != _localManifest && _stagingManifest != _remoteManifest) _stagingManifest->release();
        _fileUtils->createDirectory(_stagingPath);
        // A prepared text with the states recorded is written below in place of this one.
        if (prepared == nullptr) {
            // Removing the folder also removed the manifest just downloaded into it, so it is
            // written again from memory.
            _remoteManifest->saveJson(_stagingManifestFile);
        } else if (!changed) {
            _remoteManifest->saveJsonText(_stagingManifestFile, prepared->stagedText);
        }
    }
    // Shares the object without taking a reference, which is why each release of the staging
    // manifest first compares it with the other two. From here on, states recorded for staging
    // land in the remote manifest as well.
    _stagingManifest = _remoteManifest;
    if (!changed) {
        finishUpdate();
        return;
    }
    if (prepared != nullptr) {
        _units = std::move(prepared->units);
        _totalBytes += prepared->totalBytes;
        // Moving the file the worker wrote spares the game thread the writing. If there is no such
        // file or it cannot be moved, the text is saved directly.
        const bool moved = prepared->stagedTextWritten &&
                           std::rename(prepared->preparedFile.c_str(), _stagingManifestFile.c_str()) == 0;
        if (!moved) _stagingManifest->saveJsonText(_stagingManifestFile, prepared->stagedText);
    } else {
        listUnits(*diff, _remoteManifest->getPackageUrl(), _stagingPath, _units, _totalBytes);
        for (const auto& [key, unit] : _units) _stagingManifest->setAssetState(key, AssetDownloadState::Pending);
        _stagingManifest->setUpdating(true);
        _stagingManifest->saveJson(_stagingManifestFile);
    }
    // A difference made of deletions alone gives 0 files. The update then passes through
    // dispatchQueuedDownloads straight to onAllUnitsDone and is installed.
    _totalFiles = _filesRemaining = static_cast<int>(_units.size());
    _state = HotUpdateState::ReadyToUpdate;
}

// Resumes only if the staging manifest is loaded, marked as updating and of the same versions as
// the remote one. Otherwise it changes nothing and returns false.
bool AssetsManagerEx::prepareResume() {
    if (_stagingManifest == nullptr || !_stagingManifest->isLoaded() || !_stagingManifest->isUpdating() ||
        !_stagingManifest->sameVersionsAs(*_remoteManifest)) {
        return false;
    }
    // Puts the recorded states back over the remote manifest just downloaded to the same name.
    _stagingManifest->saveJson(_stagingManifestFile);
    _stagingManifest->collectResumeUnits(_units);
    _totalFiles = _filesRemaining = static_cast<int>(_units.size());
    _resuming = true;
    for (const auto& [key, unit] : _units) {
        if (unit.size > 0) _totalBytes += unit.size;
    }
    _state = HotUpdateState::ReadyToUpdate;
    return true;
}

// ---- downloading ----

void AssetsManagerEx::startUpdating() {
    if (_state == HotUpdateState::NeedUpdate) prepareUpdate();
    // The preparation may already have finished or failed the update when nothing had changed, and
    // then there is nothing to download.
    if (_state != HotUpdateState::ReadyToUpdate) return;
    // batchDownloadUnits adds up the sizes again, so the total from the preparation is dropped:
    // 500 bytes would otherwise count as 1000 and the progress would stop at half.
    _totalBytes = 0;
    _state = HotUpdateState::Updating;
    const char* format = _resuming ? "Resuming from previous unfinished update, %d files remains to be finished."
                                   : "Start to update %d files from remote package.";
    sendUpdateEvent(HotUpdateEventCode::Progress, "", formatString(format, _totalFiles));
    batchDownloadUnits();
}

void AssetsManagerEx::batchDownloadUnits() {
    _pendingKeys.clear();
    for (const auto& [key, unit] : _units) {
        if (unit.size > 0) {
            _totalBytes += unit.size;
            ++_sizesCollected;
        }
        _pendingKeys.push_back(key);
    }
    // True here only when each file declares a size. Otherwise the progress reports supply the
    // missing sizes, and no percentage is sent until the last one is known.
    if (_sizesCollected == _totalFiles) _totalBytesKnown = 1;
    dispatchQueuedDownloads();
}

// Called at the start and after each unit that ends, it fills the free slots up to the limit. It
// also notices the end: no file remaining, or a cancelled update whose last running task has
// reported.
void AssetsManagerEx::dispatchQueuedDownloads() {
    if (_filesRemaining == 0 || (_cancelled && _activeTasks == 0)) {
        onAllUnitsDone();
        return;
    }
    bool refusedAny = false;
    while (_activeTasks < _maxConcurrentTask && !_pendingKeys.empty() && !_cancelled) {
        std::string key = _pendingKeys.back();
        _pendingKeys.pop_back();
        const std::string& localPath = unitFor(key).localPath;
        // The path came from a manifest or a caller's list, so it is checked right before use.
        // With staging at "/data/remote_temp/", the path "/data/remote_temp/../x" has the right
        // beginning, but its rest "../x" is refused.
        bool insideStaging = localPath.compare(0, _stagingPath.size(), _stagingPath) == 0;
        if (insideStaging && AssetPathGuard::isSafeAssetPath(localPath.substr(_stagingPath.size()))) {
            startUnit(key);
        } else {
            failUnsafeUnit(key);
            refusedAny = true;
        }
    }
    // A refused unit starts no download and so brings no later report. If the last units were all
    // refused, the update has to be ended here.
    if (refusedAny && _filesRemaining == 0 && _activeTasks == 0) {
        onAllUnitsDone();
        return;
    }
    saveStagingManifestAtMilestone();
}

void AssetsManagerEx::startUnit(const std::string& key) {
    // Taken back in onUnitSucceeded or onUnitFailed, each of which then calls for the next
    // download.
    ++_activeTasks;
    const PendingDownload unit = unitFor(key);
    // Asset paths may name subfolders that the staging folder does not have yet.
    _fileUtils->createDirectory(directoryOf(unit.localPath));
    auto task = _downloader->createDownloadFileTask(unit.url, unit.localPath, unit.key);
    if (task != nullptr) _runningDownloads.emplace(unit.key, task);
    setStagingState(key, AssetDownloadState::Downloading);
}

// Differs from onUnitFailed in leaving `_activeTasks` alone, since the unit never took a slot, and
// in not dispatching, since it is called from within that loop.
void AssetsManagerEx::failUnsafeUnit(const std::string& key) {
    log("AssetsManagerEx : refused to download %s to %s", key.c_str(), unitFor(key).localPath.c_str());
    markUnitFinished(key);
    sendUpdateEvent(HotUpdateEventCode::AssetFailed, key, kUnsafePathMessage);
    setStagingState(key, AssetDownloadState::Pending);
}

void AssetsManagerEx::saveStagingManifestAtMilestone() {
    // Written once per tenth of the files, not after every file.
    if (_stagingManifest == nullptr || _filePercent / 100 <= _nextSaveFraction) return;
    _stagingManifest->saveJson(_stagingManifestFile);
    // With 20 files the first one, at 5 percent, passes the threshold of 0 and raises it to 0.1.
    // The second, at 10 percent, does not exceed that. The third, at 15 percent, saves again and
    // raises it to 0.2.
    _nextSaveFraction = static_cast<float>(static_cast<double>(_nextSaveFraction) + 0.1);
}

void AssetsManagerEx::onAssetDownloaded(const std::string& storagePath, const std::string& key) {
    _runningDownloads.erase(key);
    if (_remoteManifest != nullptr) {
        const auto& assets = _remoteManifest->assetTable();
        auto found = assets.find(key);
        if (found != assets.end()) {
            const ManifestAsset& asset = found->second;
            // The digest is compared when the manifest's text has the form of an MD5. The verify
            // callback is asked only after this check has passed.
            bool md5Matches = !FileDigest::isMd5Text(asset.md5) || FileDigest::matchesMd5(storagePath, asset.md5);
            if (!md5Matches || (_verifyCallback && !_verifyCallback(storagePath, asset))) {
                onUnitFailed(key, kVerificationFailedMessage, 0, 0);
                return;
            }
            // The unit counts as done only once its package is extracted, and it keeps its
            // download slot until then.
            if (asset.compressed) {
                decompressDownloadedZip(key, storagePath);
                return;
            }
        }
    }
    onUnitSucceeded(key);
}

// A failed unit also lowers `_filesRemaining`, as the update could otherwise never reach its end.
// It is kept for downloadFailedAssets, and a key not in `_units` changes nothing.
bool AssetsManagerEx::markUnitFinished(const std::string& key) {
    auto unit = _units.find(key);
    if (unit == _units.end()) return false;
    --_filesRemaining;
    _failedUnits.emplace(key, unit->second);
    return true;
}

void AssetsManagerEx::onUnitSucceeded(const std::string& key) {
    setStagingState(key, AssetDownloadState::Downloaded);
    // A unit that failed earlier and succeeds on a retry must go from this list, or onAllUnitsDone
    // would still report a failure.
    _failedUnits.erase(key);
    if (_units.count(key) != 0) {
        --_filesRemaining;
        // Counts failed files as finished too: with 10 files and 4 remaining this is 60.
        _filePercent = static_cast<float>(_totalFiles - _filesRemaining) * 100 / static_cast<float>(_totalFiles);
        sendUpdateEvent(HotUpdateEventCode::Progress);
    }
    sendUpdateEvent(HotUpdateEventCode::AssetUpdated, key);
    // Never below zero: a count of -1 would let one download more than the limit run at once.
    _activeTasks = std::max(0, _activeTasks - 1);
    dispatchQueuedDownloads();
}

void AssetsManagerEx::onUnitFailed(const std::string& key, const std::string& message, int errorCode,
                                   int errorCodeInternal) {
    markUnitFinished(key);
    sendUpdateEvent(HotUpdateEventCode::AssetFailed, key, message, errorCode, errorCodeInternal);
    setStagingState(key, AssetDownloadState::Pending);
    _activeTasks = std::max(0, _activeTasks - 1);
    dispatchQueuedDownloads();
}

void AssetsManagerEx::onAllUnitsDone() {
    // Records the final states, those since the last milestone included, before the outcome is
    // decided.
    if (_stagingManifest != nullptr) _stagingManifest->saveJson(_stagingManifestFile);
    // Files never started (a cancelled update) are as missing as failed ones.
    if (!_failedUnits.empty() || _filesRemaining > 0) {
        _state = HotUpdateState::FailedToUpdate;
        sendUpdateEvent(HotUpdateEventCode::UpdateFailed);
    } else if (_state == HotUpdateState::Updating) {
        // Reached only from Updating, so a late report that comes here after the end does not
        // install a second time.
        finishUpdate();
    }
}

// ---- installation ----

void AssetsManagerEx::finishUpdate() {
    if (_stagingManifest != nullptr) _stagingManifest->setUpdating(false);
    // The manifests change places only after the files are installed. On failure the local
    // manifest stays as it was.
    if (!installStagedFiles()) {
        _state = HotUpdateState::FailedToUpdate;
        sendUpdateEvent(HotUpdateEventCode::UpdateFailed);
        return;
    }
    _localManifest->release();
    // The reference of the remote slot passes to the local one, so nothing is retained and the
    // remote slot must be emptied. Until a new manifest is put there, code that uses it has to
    // allow for null.
    _localManifest = _remoteManifest;
    _localManifest->setManifestRoot(_storagePath);
    _remoteManifest = nullptr;
    _localManifest->applySearchPaths();
    _state = HotUpdateState::UpToDate;
    sendUpdateEvent(HotUpdateEventCode::UpdateFinished);
    _fileUtils->removeDirectory(_stagingPath);
}

bool AssetsManagerEx::installStagedFiles() {
    // Without its manifest the installed files would run under the old one.
    if (!_fileUtils->isFileExist(_stagingManifestFile) &&
        (_stagingManifest == nullptr || !_fileUtils->createDirectory(_stagingPath) ||
         !_stagingManifest->saveJson(_stagingManifestFile))) {
        log("AssetsManagerEx : the new manifest cannot be staged, nothing installed");
        return false;
    }
    StagedInstallation installation(_fileUtils, _storagePath, _stagingPath);
    // The deletions come from comparing the old local manifest with the new remote one, so the
    // plan must be made before finishUpdate exchanges them. The staged manifest takes the name of
    // the cached one.
    return installation.install(installation.plan(kStagingManifestName, kCachedManifestName, deletedAssetPaths()));
}

std::vector<std::string> AssetsManagerEx::deletedAssetPaths() const {
    std::vector<std::string> paths;
    for (const auto& [key, asset] : _localManifest->deletedOn(*_remoteManifest)) {
        if (!AssetPathGuard::isSafeAssetPath(asset->path)) {
            // The key is a view that need not end in NUL, so it is copied into a string for the
            // format.
            log("AssetsManagerEx : kept %s, its path \"%s\" leaves the storage folder", std::string(key).c_str(),
                asset->path.c_str());
            continue;
        }
        paths.push_back(asset->path);
    }
    return paths;
}

// ---- retrying and cancelling ----

void AssetsManagerEx::downloadFailedAssets() { updateUnits(_failedUnits); }

void AssetsManagerEx::updateUnits(const UnitMap& units) {
    if (!_initialised) {
        sendUpdateEvent(HotUpdateEventCode::NoLocalManifest);
        return;
    }
    // A retry needs both manifests. After a successful update the remote one is null, so the call
    // returns without an event.
    if (_state == HotUpdateState::Updating || _localManifest == nullptr || !_localManifest->isLoaded() ||
        _remoteManifest == nullptr || !_remoteManifest->isLoaded()) {
        return;
    }
    // Copied before resetProgress clears `_units`, which the argument could refer to. When the
    // argument is `_failedUnits`, that map keeps its entries, and each goes as its file succeeds.
    UnitMap copy = units;
    _state = HotUpdateState::Updating;
    resetProgress();
    _totalFiles = _filesRemaining = static_cast<int>(copy.size());
    // With nothing to fetch, the end is decided at once: installed if no failed unit is left,
    // otherwise reported as failed.
    if (copy.empty()) {
        onAllUnitsDone();
        return;
    }
    _units = std::move(copy);
    batchDownloadUnits();
}

void AssetsManagerEx::cancelUpdate() {
    if (_cancelled) return;
    // Set before the tasks are aborted, so that reports arriving meanwhile start no further
    // downloads.
    _cancelled = true;
    // Collected first, because a report made during an abort would erase entries of the map being
    // walked.
    std::vector<std::shared_ptr<const network::DownloadTask>> running;
    for (const auto& [key, task] : _runningDownloads) running.push_back(task);
    for (const auto& task : running) _downloader->abort(task);
    _runningDownloads.clear();
}

// ---- packages ----

void AssetsManagerEx::decompressDownloadedZip(const std::string& key, const std::string& zipPath) {
    // Shared by the worker and the completion, so it outlives both this call and the manager.
    auto record = std::make_shared<UnzipRecord>();
    record->key = key;
    record->zipPath = zipPath;
    std::weak_ptr<const void> alive = _lifeToken;
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_OTHER,
        [this, record, alive](void*) {
            // A manager destroyed while its package was being extracted takes no report.
            if (!alive.expired()) onUnzipFinished(*record);
        },
        nullptr,
        [record] {
            record->succeeded = PackageExtractor::extract(record->zipPath);
            // The package is of no use once extraction has been tried, and left in the staging
            // folder it would be there when the files are installed.
            std::remove(record->zipPath.c_str());
        });
}

void AssetsManagerEx::onUnzipFinished(const UnzipRecord& record) {
    if (record.succeeded) {
        onUnitSucceeded(record.key);
        return;
    }
    std::string message = kUnzipFailedPrefix + record.zipPath;
    _fileUtils->removeFile(record.zipPath);
    // Two events tell of one broken package: this one without an asset id, then AssetFailed with
    // the key from onUnitFailed, which also frees the slot.
    sendUpdateEvent(HotUpdateEventCode::UnzipFailed, "", message);
    onUnitFailed(record.key, message, 0, 0);
}

// ---- helpers ----

void AssetsManagerEx::setStagingState(const std::string& key, AssetDownloadState state) {
    if (_stagingManifest != nullptr) _stagingManifest->setAssetState(key, state);
}

// An unknown key adds an empty unit to `_units`. Where a key may be unknown, look it up with find
// or count, as markUnitFinished and onUnitSucceeded do.
PendingDownload& AssetsManagerEx::unitFor(const std::string& key) { return _units[key]; }

// "a/b/c.png" gives "a/b". A path without a separator is returned whole.
std::string AssetsManagerEx::directoryOf(const std::string& path) {
    size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(0, separator);
}

}  // namespace extension
}  // namespace kite
