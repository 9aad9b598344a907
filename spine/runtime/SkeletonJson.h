#pragma once

#include <cstddef>

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"

namespace spine {

class Atlas;
class AttachmentLoader;
class SkeletonData;

// Reads skeleton data from the exporter's JSON. Any fault (bad JSON, a wrong type, a
// version other than 3.8.x, an unknown kind or name, a region missing from the atlas,
// vertex data that does not fit) gives null and an error text, and leaves nothing behind.
class SkeletonJson : public SpineObject {
public:
    explicit SkeletonJson(Atlas* atlas);
    // The loader stays the caller's.
    explicit SkeletonJson(AttachmentLoader* attachmentLoader);
    ~SkeletonJson() override;

    SkeletonData* readSkeletonDataFile(const String& path);
    SkeletonData* readSkeletonData(const char* json);
    SkeletonData* readSkeletonData(const char* json, size_t length);

    void setScale(float scale) { _scale = scale; }
    const String& getError() const { return _error; }

private:
    AttachmentLoader* _attachmentLoader;
    bool _ownsLoader;
    float _scale;
    String _error;
};

}  // namespace spine
