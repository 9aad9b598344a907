#pragma once

#include "spine/runtime/AttachmentLoader.h"

namespace kite {
namespace spinetool {

// Makes every attachment without looking for atlas regions: what converting a skeleton
// file needs, which only carries the names of regions.
class RegionFreeLoader : public spine::AttachmentLoader {
public:
    spine::RegionAttachment* newRegionAttachment(spine::Skin& skin, const spine::String& name, const spine::String& path) override;
    spine::MeshAttachment* newMeshAttachment(spine::Skin& skin, const spine::String& name, const spine::String& path) override;
    spine::BoundingBoxAttachment* newBoundingBoxAttachment(spine::Skin& skin, const spine::String& name) override;
    spine::PathAttachment* newPathAttachment(spine::Skin& skin, const spine::String& name) override;
    spine::PointAttachment* newPointAttachment(spine::Skin& skin, const spine::String& name) override;
    spine::ClippingAttachment* newClippingAttachment(spine::Skin& skin, const spine::String& name) override;
    void configureAttachment(spine::Attachment* attachment) override;
};

}  // namespace spinetool
}  // namespace kite
