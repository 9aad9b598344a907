/*
 * Keeps a skin's attachments in one list per slot index, each entry keyed by name, and swaps them
 * onto a skeleton's slots. Writes go through setAttachment, which keeps one entry per key and
 * takes a hold that is paired with a release on replacement, removal or destruction. Merging
 * another skin reuses that path, so on a clash of keys the incoming attachment wins. Lookups
 * outside the stored range yield null or nothing.
 */
#include "spine/runtime/Skin.h"

#include "spine/runtime/Attachment.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"

namespace spine {

Skin::Skin(const String& name) : _name(name) {}

Skin::~Skin() {
    for (size_t i = 0; i < _entries.size(); ++i) {
        for (size_t j = 0; j < _entries[i].size(); ++j) Attachment::release(_entries[i][j].attachment);
    }
}

// Scans one slot's list linearly. The result points into that list, so use it before entries are
// added or removed.
Skin::AttachmentEntry* Skin::find(size_t slotIndex, const String& name) {
    if (slotIndex >= _entries.size()) return nullptr;
    Vector<AttachmentEntry>& entries = _entries[slotIndex];
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name) return &entries[i];
    }
    return nullptr;
}

void Skin::setAttachment(size_t slotIndex, const String& name, Attachment* attachment) {
    if (!attachment) return;
    // The outer list grows to reach the index: setting slot 5 on an empty skin makes six lists,
    // with 0 to 4 empty.
    if (slotIndex >= _entries.size()) _entries.setSize(slotIndex + 1, Vector<AttachmentEntry>());
    // Hold before releasing the old one: if the same attachment is set again under its key,
    // releasing first could destroy it.
    attachment->hold();
    AttachmentEntry* existing = find(slotIndex, name);
    if (existing) {
        Attachment* old = existing->attachment;
        existing->attachment = attachment;
        Attachment::release(old);
        return;
    }
    _entries[slotIndex].add(AttachmentEntry{slotIndex, name, attachment});
}

Attachment* Skin::getAttachment(size_t slotIndex, const String& name) {
    AttachmentEntry* entry = find(slotIndex, name);
    return entry ? entry->attachment : nullptr;
}

void Skin::removeAttachment(size_t slotIndex, const String& name) {
    if (slotIndex >= _entries.size()) return;
    Vector<AttachmentEntry>& entries = _entries[slotIndex];
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name) {
            // The pointer is saved because removeAt discards the entry that holds it.
            Attachment* old = entries[i].attachment;
            entries.removeAt(i);
            Attachment::release(old);
            return;
        }
    }
}

void Skin::findNamesForSlot(size_t slotIndex, Vector<String>& names) {
    if (slotIndex >= _entries.size()) return;
    for (size_t i = 0; i < _entries[slotIndex].size(); ++i) names.add(_entries[slotIndex][i].name);
}

// Appends without clearing the caller's vector and takes no hold, so the pointers rely on
// something else keeping the attachments alive.
void Skin::findAttachmentsForSlot(size_t slotIndex, Vector<Attachment*>& attachments) {
    if (slotIndex >= _entries.size()) return;
    for (size_t i = 0; i < _entries[slotIndex].size(); ++i) attachments.add(_entries[slotIndex][i].attachment);
}

void Skin::addBonesAndConstraints(Skin& other) {
    for (size_t i = 0; i < other._bones.size(); ++i) {
        if (!_bones.contains(other._bones[i])) _bones.add(other._bones[i]);
    }
    for (size_t i = 0; i < other._constraints.size(); ++i) {
        if (!_constraints.contains(other._constraints[i])) _constraints.add(other._constraints[i]);
    }
}

void Skin::addSkin(Skin* other) {
    if (!other || other == this) return;
    addBonesAndConstraints(*other);
    for (size_t i = 0; i < other->_entries.size(); ++i) {
        for (size_t j = 0; j < other->_entries[i].size(); ++j) {
            AttachmentEntry& entry = other->_entries[i][j];
            setAttachment(entry.slotIndex, entry.name, entry.attachment);
        }
    }
}

void Skin::copySkin(Skin* other) {
    // Copying a skin into itself would replace its own attachments with copies.
    if (!other || other == this) return;
    addBonesAndConstraints(*other);
    for (size_t i = 0; i < other->_entries.size(); ++i) {
        for (size_t j = 0; j < other->_entries[i].size(); ++j) {
            AttachmentEntry& entry = other->_entries[i][j];
            MeshAttachment* mesh = dynamic_cast<MeshAttachment*>(entry.attachment);
            Attachment* copy = mesh ? mesh->newLinkedMesh() : entry.attachment->copy();
            setAttachment(entry.slotIndex, entry.name, copy);
        }
    }
}

void Skin::attachAll(Skeleton& skeleton, Skin& oldSkin) {
    Vector<Slot*>& slots = skeleton.getSlots();
    for (size_t i = 0; i < oldSkin._entries.size(); ++i) {
        for (size_t j = 0; j < oldSkin._entries[i].size(); ++j) {
            AttachmentEntry& entry = oldSkin._entries[i][j];
            // A skin may hold slot indices beyond this skeleton's slots; those entries are passed
            // over.
            if (entry.slotIndex >= slots.size()) continue;
            Slot* slot = slots[entry.slotIndex];
            // A slot showing something other than the old skin's attachment is left alone.
            if (slot->getAttachment() == entry.attachment) {
                Attachment* attachment = getAttachment(entry.slotIndex, entry.name);
                // With no match in this skin, the slot goes on showing the old attachment.
                if (attachment) slot->setAttachment(attachment);
            }
        }
    }
}

}  // namespace spine
