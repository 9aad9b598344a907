#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace spine {

class Atlas;
class AttachmentLoader;
class SkeletonData;
class SkeletonDataInfo;

// Shares loaded skeleton data by uuid. Script takes counts by uuid (loading, retaining)
// and gives them back by uuid; renderers hold the record itself, so a uuid loaded anew
// never makes a renderer give back a count of data it does not hold. When a record's last
// count goes, the script side hears each of its texture indexes and the data is freed.
class SkeletonDataMgr {
public:
    using DestroyCallback = std::function<void(int)>;

    static SkeletonDataMgr* getInstance();
    // Runs on every script engine cleanup: the script's counts die with its virtual
    // machine, so they are given back; records renderers still hold live on, silently.
    static void destroyInstance();

    SkeletonDataMgr() = default;
    virtual ~SkeletonDataMgr();
    SkeletonDataMgr(const SkeletonDataMgr&) = delete;
    SkeletonDataMgr& operator=(const SkeletonDataMgr&) = delete;

    bool hasSkeletonData(const std::string& uuid) const;
    // Takes ownership of data, atlas and loader; the new record holds one script count.
    void setSkeletonData(const std::string& uuid, SkeletonData* data, Atlas* atlas, AttachmentLoader* loader,
                         const std::vector<int>& texturesIndex);
    // One more script count; null (and nothing taken) for a uuid not held.
    SkeletonData* retainByUUID(const std::string& uuid);
    // One script count back; refused with a log line when the script holds none.
    void releaseByUUID(const std::string& uuid);
    // A renderer's count: the record it must give back through releaseRecord.
    SkeletonDataInfo* retainRecord(const std::string& uuid);
    void releaseRecord(SkeletonDataInfo* record);
    void setDestroyCallback(const DestroyCallback& callback) { _destroyCallback = callback; }

private:
    SkeletonDataInfo* find(const std::string& uuid) const;

    DestroyCallback _destroyCallback;
    std::map<std::string, SkeletonDataInfo*> _dataMap;
};

}  // namespace spine
