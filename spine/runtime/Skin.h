#pragma once

#include <cstddef>

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Attachment;
class BoneData;
class ConstraintData;
class Skeleton;

// Attachments by slot index and name, with the bones and constraints only this skin turns on.
class Skin : public SpineObject {
public:
    struct AttachmentEntry {
        size_t slotIndex;
        String name;
        Attachment* attachment;
        bool operator==(const AttachmentEntry& other) const {
            return slotIndex == other.slotIndex && name == other.name;
        }
    };

    explicit Skin(const String& name);
    ~Skin() override;

    // Replaces the attachment held under the key (the old one is released by this skin).
    void setAttachment(size_t slotIndex, const String& name, Attachment* attachment);
    Attachment* getAttachment(size_t slotIndex, const String& name);
    void removeAttachment(size_t slotIndex, const String& name);
    void findNamesForSlot(size_t slotIndex, Vector<String>& names);
    void findAttachmentsForSlot(size_t slotIndex, Vector<Attachment*>& attachments);

    // Adds the other skin's bones, constraints and attachments; attachments are shared.
    void addSkin(Skin* other);
    // As addSkin, but attachments are copied and meshes become linked meshes.
    void copySkin(Skin* other);

    const String& getName() const { return _name; }
    Vector<BoneData*>& getBones() { return _bones; }
    Vector<ConstraintData*>& getConstraints() { return _constraints; }
    // Every entry, by slot index and then in the order they were set.
    Vector<Vector<AttachmentEntry>>& getEntries() { return _entries; }

    // Attaches this skin's attachments wherever the skeleton shows the old skin's attachment
    // of the same key.
    void attachAll(Skeleton& skeleton, Skin& oldSkin);

private:
    AttachmentEntry* find(size_t slotIndex, const String& name);
    void addBonesAndConstraints(Skin& other);

    const String _name;
    Vector<Vector<AttachmentEntry>> _entries;
    Vector<BoneData*> _bones;
    Vector<ConstraintData*> _constraints;
};

}  // namespace spine
