/*
 * Keeps the facts of one outcome next to a link back to the manager that sent it. The code, texts
 * and curl numbers are fixed at construction, while progress is fetched from the manager on each
 * call, so one event can give different answers later. Those calls go through getAssetsManagerEx,
 * which checks the manager's life token before using the pointer.
 */
#include "hot-update/EventAssetsManagerEx.h"

#include "hot-update/AssetsManagerEx.h"

namespace kite {
namespace extension {

// The event does not retain the manager; the token is what later tells whether the raw pointer
// still holds. A null manager gets an empty weak_ptr, which counts as expired, so it reads like a
// destroyed one.
EventAssetsManagerEx::EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager,
                                           HotUpdateEventCode code, const std::string& assetId,
                                           const std::string& message, int curleCode, int curlmCode)
    : _code(code),
      _manager(manager),
      _managerAlive(manager != nullptr ? manager->lifeToken() : std::weak_ptr<const void>()),
      _message(message),
      _assetId(assetId),
      _curleCode(curleCode),
      _curlmCode(curlmCode) {}

EventAssetsManagerEx::~EventAssetsManagerEx() = default;

AssetsManagerEx* EventAssetsManagerEx::getAssetsManagerEx() const {
    return _managerAlive.expired() ? nullptr : _manager;
}

float EventAssetsManagerEx::getPercent() const {
    const AssetsManagerEx* manager = getAssetsManagerEx();
    return manager == nullptr ? 0.0f : static_cast<float>(manager->getDownloadedBytes() / manager->getTotalBytes());
}

float EventAssetsManagerEx::getPercentByFile() const {
    const AssetsManagerEx* manager = getAssetsManagerEx();
    if (manager == nullptr) return 0.0f;
    // The cast makes this a floating-point division: 3 of 4 files gives 0.75, not 0, and 0 of 0
    // gives NaN instead of an integer division by zero.
    return static_cast<float>(static_cast<double>(manager->getDownloadedFiles()) / manager->getTotalFiles());
}

double EventAssetsManagerEx::getDownloadedBytes() const {
    const AssetsManagerEx* manager = getAssetsManagerEx();
    return manager == nullptr ? 0.0 : manager->getDownloadedBytes();
}

double EventAssetsManagerEx::getTotalBytes() const {
    const AssetsManagerEx* manager = getAssetsManagerEx();
    return manager == nullptr ? 0.0 : manager->getTotalBytes();
}

int EventAssetsManagerEx::getDownloadedFiles() const {
    const AssetsManagerEx* manager = getAssetsManagerEx();
    return manager == nullptr ? 0 : manager->getDownloadedFiles();
}

int EventAssetsManagerEx::getTotalFiles() const {
    const AssetsManagerEx* manager = getAssetsManagerEx();
    return manager == nullptr ? 0 : manager->getTotalFiles();
}

bool EventAssetsManagerEx::isResuming() const {
    const AssetsManagerEx* manager = getAssetsManagerEx();
    return manager != nullptr && manager->isResuming();
}

}  // namespace extension
}  // namespace kite
