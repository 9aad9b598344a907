#pragma once

#include "spine/runtime/AtlasAttachmentLoader.h"

namespace spine {

// Gives every region and mesh attachment its ready-made render data at load time.
class KiteAtlasAttachmentLoader : public AtlasAttachmentLoader {
public:
    explicit KiteAtlasAttachmentLoader(Atlas* atlas);
    ~KiteAtlasAttachmentLoader() override = default;

    void configureAttachment(Attachment* attachment) override;
};

}  // namespace spine
