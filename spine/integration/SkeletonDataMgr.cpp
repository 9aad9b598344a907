/*
 * Keeps loaded skeleton data in a map by uuid and decides when each record dies. Two counts run
 * side by side: the record's reference count covers every holder, and its script count says how
 * many of those belong to script. Calls by uuid change both, while retainRecord changes only the
 * first; counts given back singly pass through releaseRecord, which unlists and reports a dying
 * record.
 */
#include "spine/integration/SkeletonDataMgr.h"

#include "foundation/Log.h"
#include "spine/integration/SkeletonDataInfo.h"

namespace spine {

namespace {
SkeletonDataMgr* instance = nullptr;
}

SkeletonDataMgr* SkeletonDataMgr::getInstance() {
    if (instance == nullptr) instance = new SkeletonDataMgr();
    return instance;
}

void SkeletonDataMgr::destroyInstance() {
    delete instance;
    instance = nullptr;
}

SkeletonDataMgr::~SkeletonDataMgr() {
    _destroyCallback = nullptr;
    std::map<std::string, SkeletonDataInfo*> records;
    // Every script count is given back at once: with two of them and one renderer, two releases
    // leave the renderer's count, and its later releaseRecord frees the data.
    records.swap(_dataMap);
    for (auto& entry : records) {
        SkeletonDataInfo* record = entry.second;
        record->stopReporting();
        const int counts = record->getScriptCount();
        record->addScriptCount(-counts);
        for (int i = 0; i < counts; ++i) record->release();
    }
}

SkeletonDataInfo* SkeletonDataMgr::find(const std::string& uuid) const {
    auto found = _dataMap.find(uuid);
    return found != _dataMap.end() ? found->second : nullptr;
}

bool SkeletonDataMgr::hasSkeletonData(const std::string& uuid) const { return find(uuid) != nullptr; }

void SkeletonDataMgr::setSkeletonData(const std::string& uuid, SkeletonData* data, Atlas* atlas,
                                      AttachmentLoader* loader, const std::vector<int>& texturesIndex) {
    if (SkeletonDataInfo* old = find(uuid)) {
        // The old record leaves the uuid now; whoever still holds it gives it back itself.
        _dataMap.erase(uuid);
        if (old->getScriptCount() > 0) {
            old->addScriptCount(-1);
            releaseRecord(old);
        }
    }
    _dataMap[uuid] = new SkeletonDataInfo(uuid, data, atlas, loader, texturesIndex);
}

SkeletonData* SkeletonDataMgr::retainByUUID(const std::string& uuid) {
    SkeletonDataInfo* record = find(uuid);
    if (record == nullptr) return nullptr;
    record->retain();
    record->addScriptCount(1);
    return record->skeletonData;
}

void SkeletonDataMgr::releaseByUUID(const std::string& uuid) {
    SkeletonDataInfo* record = find(uuid);
    if (record == nullptr) return;
    // Without this check a surplus release would take away a count that a renderer holds.
    if (record->getScriptCount() <= 0) {
        kite::log("Spine: skeleton data %s was released more often than it was retained; release ignored",
                  uuid.c_str());
        return;
    }
    record->addScriptCount(-1);
    releaseRecord(record);
}

SkeletonDataInfo* SkeletonDataMgr::retainRecord(const std::string& uuid) {
    SkeletonDataInfo* record = find(uuid);
    if (record != nullptr) record->retain();
    return record;
}

void SkeletonDataMgr::releaseRecord(SkeletonDataInfo* record) {
    if (record == nullptr) return;
    // This is the last count, so unlisting and reporting must come before the release that frees
    // the record and its texture indexes.
    if (record->referenceCount() == 1) {
        auto found = _dataMap.find(record->getUUID());
        // The uuid may have been loaded anew since; the newer record must stay listed.
        if (found != _dataMap.end() && found->second == record) _dataMap.erase(found);
        if (record->isReported() && _destroyCallback) {
            for (int index : record->texturesIndex) _destroyCallback(index);
        }
    }
    record->release();
}

}  // namespace spine
