#include "spine/integration/SkeletonDataInfo.h"

#include "spine/runtime/Atlas.h"
#include "spine/runtime/AttachmentLoader.h"
#include "spine/runtime/SkeletonData.h"

namespace spine {

SkeletonDataInfo::SkeletonDataInfo(const std::string& uuid, SkeletonData* data, Atlas* atlasOfData,
                                   AttachmentLoader* loader, const std::vector<int>& indexes)
    : skeletonData(data), atlas(atlasOfData), attachmentLoader(loader), texturesIndex(indexes), _uuid(uuid) {}

SkeletonDataInfo::~SkeletonDataInfo() {
    // The data's attachments point into the atlas's regions, so the data goes first.
    delete skeletonData;
    delete atlas;
    delete attachmentLoader;
}

}  // namespace spine
