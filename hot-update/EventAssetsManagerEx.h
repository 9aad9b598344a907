#pragma once

#include <memory>
#include <string>

#include "foundation/Ref.h"
#include "hot-update/HotUpdateEventCode.h"

namespace kite {
namespace extension {

class AssetsManagerEx;

// One outcome of an update manager. The progress answers read the manager when asked;
// an event kept after its manager is gone answers 0, false and no manager.
class EventAssetsManagerEx : public Ref {
public:
    EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, HotUpdateEventCode code,
                         const std::string& assetId = "", const std::string& message = "", int curleCode = 0,
                         int curlmCode = 0);
    ~EventAssetsManagerEx() override;

    int getEventCode() const { return static_cast<int>(_code); }
    AssetsManagerEx* getAssetsManagerEx() const;
    const std::string& getAssetId() const { return _assetId; }
    const std::string& getMessage() const { return _message; }
    int getCURLECode() const { return _curleCode; }
    int getCURLMCode() const { return _curlmCode; }

    // Downloaded bytes over total bytes, 0 to 1 (NaN before any size is known).
    float getPercent() const;
    // Finished files (failed ones included) over all files.
    float getPercentByFile() const;
    double getDownloadedBytes() const;
    double getTotalBytes() const;
    int getDownloadedFiles() const;
    int getTotalFiles() const;
    bool isResuming() const;

private:
    HotUpdateEventCode _code;
    AssetsManagerEx* _manager;
    std::weak_ptr<const void> _managerAlive;
    std::string _message;
    std::string _assetId;
    int _curleCode;
    int _curlmCode;
};

}  // namespace extension
}  // namespace kite
