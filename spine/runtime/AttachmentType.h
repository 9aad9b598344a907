#pragma once

namespace spine {

// The kinds of attachment a skeleton file names.
enum AttachmentType {
    AttachmentType_Region = 0,
    AttachmentType_BoundingBox = 1,
    AttachmentType_Mesh = 2,
    AttachmentType_LinkedMesh = 3,
    AttachmentType_Path = 4,
    AttachmentType_Point = 5,
    AttachmentType_Clipping = 6,
};

}  // namespace spine
