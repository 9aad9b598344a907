#pragma once

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"

namespace spine {

class Atlas;
class AttachmentLoader;
class SkeletonData;

// Reads skeleton data from the 3.8 binary export. Every count and length is checked
// against the bytes left before anything is made, so a damaged file gives null and an
// error text and leaves nothing behind.
class SkeletonBinary : public SpineObject {
public:
    explicit SkeletonBinary(Atlas* atlas);
    // The loader stays the caller's.
    explicit SkeletonBinary(AttachmentLoader* attachmentLoader);
    ~SkeletonBinary() override;

    SkeletonData* readSkeletonData(const unsigned char* binary, int length);
    // Through the extension's readFile, so embedders' file systems apply.
    SkeletonData* readSkeletonDataFile(const String& path);

    void setScale(float scale) { _scale = scale; }
    const String& getError() const { return _error; }

private:
    AttachmentLoader* _attachmentLoader;
    bool _ownsLoader;
    float _scale;
    String _error;
};

}  // namespace spine
