#pragma once

#include "foundation/Ref.h"

#include <string>
#include <vector>

namespace spine {

class Atlas;
class AttachmentLoader;
class SkeletonData;

// One loaded skeleton shared by uuid. Its reference count counts every holder: the
// script's counts (taken by loading and retaining through the entry points) and one per
// renderer bound to it. Destroying it frees the data, then the atlas, then the loader.
class SkeletonDataInfo final : public kite::Ref {
public:
    SkeletonDataInfo(const std::string& uuid, SkeletonData* data, Atlas* atlas, AttachmentLoader* loader,
                     const std::vector<int>& texturesIndex);
    ~SkeletonDataInfo() override;

    SkeletonData* skeletonData = nullptr;
    Atlas* atlas = nullptr;
    AttachmentLoader* attachmentLoader = nullptr;
    std::vector<int> texturesIndex;

    const std::string& getUUID() const { return _uuid; }
    // How many of the counts the script side holds; only those can be disposed by uuid.
    int getScriptCount() const { return _scriptCount; }
    void addScriptCount(int delta) { _scriptCount += delta; }
    // Whether the script side still hears of this record's textures when it dies: not
    // after the virtual machine it belonged to was torn down.
    bool isReported() const { return _reported; }
    void stopReporting() { _reported = false; }

private:
    std::string _uuid;
    int _scriptCount = 1;
    bool _reported = true;
};

}  // namespace spine
