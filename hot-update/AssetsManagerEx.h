#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Ref.h"
#include "hot-update/HotUpdateEventCode.h"
#include "hot-update/HotUpdateState.h"
#include "hot-update/Manifest.h"
#include "hot-update/ManifestAsset.h"
#include "hot-update/PendingDownload.h"
#include "hot-update/VersionCompareHandle.h"

namespace kite {

class FileUtils;

namespace network {
class Downloader;
class DownloadTask;
}  // namespace network

namespace extension {

class EventAssetsManagerEx;

// Keeps the game's scripts and assets up to date from a server: picks the newer of the
// bundled and the cached manifest, checks the remote version, stages the changed files
// in "<storage>_temp/" and installs them into the storage folder once all have arrived.
// Every outcome reaches the event callback. Main thread only; packages are extracted on
// the task pool's third worker.
class AssetsManagerEx : public Ref {
public:
    using EventCallback = std::function<void(EventAssetsManagerEx* event)>;
    using VerifyCallback = std::function<bool(const std::string& path, ManifestAsset asset)>;

    static constexpr int kDefaultMaxConcurrentTask = 32;
    static constexpr unsigned kDownloadTimeoutSeconds = 45;
    static const char* const kVersionId;
    static const char* const kManifestId;
    static const char* const kUnsafePathMessage;
    static const char* const kVerificationFailedMessage;

    // An empty storage path is refused: the manager stays `Uninitialised` and every
    // request answers `NoLocalManifest`. A relative one is taken inside the writable path.
    AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath);
    AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath,
                    const VersionCompareHandle& handle);
    ~AssetsManagerEx() override;
    // Autoreleased.
    static AssetsManagerEx* create(const std::string& manifestUrl, const std::string& storagePath);

    bool loadLocalManifest(const std::string& manifestUrl);
    bool loadLocalManifest(Manifest* localManifest, const std::string& storagePath);
    bool loadRemoteManifest(Manifest* remoteManifest);

    void checkUpdate();
    void update();
    void prepareUpdate();
    void downloadFailedAssets();
    void cancelUpdate();

    void setEventCallback(const EventCallback& callback) { _eventCallback = callback; }
    void setVerifyCallback(const VerifyCallback& callback) { _verifyCallback = callback; }
    void setVersionCompareHandle(const VersionCompareHandle& handle) { _versionCompareHandle = handle; }
    void setMaxConcurrentTask(int max) { _maxConcurrentTask = max; }

    HotUpdateState getState() const { return _state; }
    const std::string& getStoragePath() const { return _storagePath; }
    Manifest* getLocalManifest() const { return _localManifest; }
    Manifest* getRemoteManifest() const { return _remoteManifest; }
    int getMaxConcurrentTask() const { return _maxConcurrentTask; }
    bool isResuming() const { return _resuming; }
    double getTotalBytes() const { return _totalBytes; }
    double getDownloadedBytes() const { return _downloadedBytes; }
    int getTotalFiles() const { return _totalFiles; }
    int getDownloadedFiles() const { return _totalFiles - _filesRemaining; }

    // Expires when the manager is destroyed; events and late completions check it.
    std::weak_ptr<const void> lifeToken() const { return _lifeToken; }

protected:
    void sendUpdateEvent(HotUpdateEventCode code, const std::string& assetId = "", const std::string& message = "",
                         int curleCode = 0, int curlmCode = 0);

    virtual void onDownloadTaskError(const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                                     const std::string& errorStr);
    virtual void onDownloadTaskProgress(double totalExpected, double totalReceived, const std::string& requestUrl,
                                        const std::string& identifier);
    virtual void onDownloadTaskSuccess(const std::string& requestUrl, const std::string& storagePath,
                                       const std::string& identifier);

private:
    using UnitMap = std::unordered_map<std::string, PendingDownload>;
    struct UnzipRecord;
    struct RemoteManifestParse;

    void init(const std::string& manifestUrl, const std::string& storagePath);
    void createDownloader();
    bool setStorageDirectory(const std::string& path);
    void computeFileNames();
    void recoverInterruptedInstallation();
    Manifest* loadCachedManifest();
    void chooseLocalManifest(Manifest* cached);
    void initTempAndRemoteManifests();
    bool hasUsableLocalManifest() const;
    void replaceManifest(Manifest** slot, Manifest* manifest);

    void downloadVersionFile();
    void parseVersionFile();
    void downloadManifestFile();
    // Reads and compares the downloaded manifest on a worker; the step goes on when it is done.
    void parseRemoteManifest();
    void onRemoteManifestParsed(RemoteManifestParse& parse);
    void continueWithRemoteManifest();
    // The comparison the worker made for these manifests, else one made now into `made`.
    const AssetChangeList& comparison(AssetChangeList& made);
    // The worker's preparation of a new update, when it could make one; null otherwise.
    RemoteManifestParse* preparedUpdate() const;
    void reachUpToDate();

    void startUpdating();
    void resetProgress();
    bool prepareResume();
    void batchDownloadUnits();
    void dispatchQueuedDownloads();
    void startUnit(const std::string& key);
    void failUnsafeUnit(const std::string& key);
    void saveStagingManifestAtMilestone();
    void onAssetDownloaded(const std::string& storagePath, const std::string& key);
    void onUnitSucceeded(const std::string& key);
    void onUnitFailed(const std::string& key, const std::string& message, int errorCode, int errorCodeInternal);
    bool markUnitFinished(const std::string& key);
    void onAllUnitsDone();
    void finishUpdate();
    // False, with nothing of the update in the storage folder, when it could not be installed.
    bool installStagedFiles();
    std::vector<std::string> deletedAssetPaths() const;
    void updateUnits(const UnitMap& units);
    void decompressDownloadedZip(const std::string& key, const std::string& zipPath);
    void onUnzipFinished(const UnzipRecord& record);
    void setStagingState(const std::string& key, AssetDownloadState state);
    PendingDownload& unitFor(const std::string& key);
    static std::string directoryOf(const std::string& path);
    static bool isAssetId(const std::string& identifier);

    FileUtils* _fileUtils = nullptr;
    HotUpdateState _state = HotUpdateState::Uninitialised;
    std::shared_ptr<network::Downloader> _downloader;
    std::string _storagePath;
    std::string _stagingPath;
    std::string _stagingVersionFile;
    std::string _cachedManifestFile;
    std::string _stagingManifestFile;
    std::string _preparedManifestFile;
    std::string _localManifestUrl;
    Manifest* _localManifest = nullptr;
    Manifest* _stagingManifest = nullptr;
    Manifest* _remoteManifest = nullptr;
    RequestedAction _requestedAction = RequestedAction::None;
    UnitMap _units;
    UnitMap _failedUnits;
    std::vector<std::string> _pendingKeys;
    bool _resuming = false;
    int _maxConcurrentTask = kDefaultMaxConcurrentTask;
    int _activeTasks = 0;
    float _bytePercent = 0.0f;
    float _filePercent = 0.0f;
    int _totalBytesKnown = 0;
    int _sizesCollected = 0;
    double _totalBytes = 0.0;
    double _downloadedBytes = 0.0;
    std::unordered_map<std::string, double> _bytesPerUnit;
    int _totalFiles = 0;
    int _filesRemaining = 0;
    float _nextSaveFraction = 0.0f;
    VersionCompareHandle _versionCompareHandle;
    VerifyCallback _verifyCallback;
    EventCallback _eventCallback;
    bool _initialised = false;
    bool _cancelled = false;
    std::unordered_map<std::string, std::shared_ptr<const network::DownloadTask>> _runningDownloads;
    std::shared_ptr<const void> _lifeToken;
    bool _remoteParseRunning = false;
    // What the worker made of the remote manifest just parsed, for the step that follows
    // the parse alone.
    RemoteManifestParse* _parsedRemote = nullptr;
};

}  // namespace extension
}  // namespace kite
