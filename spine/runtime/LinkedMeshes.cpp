/*
 * Keeps each queued mesh alive with one hold, taken when its entry is stored and given back when
 * the list is cleared or destroyed.
 */
#include "spine/runtime/LinkedMeshes.h"

#include "spine/runtime/MeshAttachment.h"

namespace spine {

LinkedMeshes::~LinkedMeshes() { clear(); }

bool LinkedMeshes::add(MeshAttachment* mesh, const String& skin, size_t slotIndex, const String& parent,
                       bool inheritDeform) {
    size_t before = _entries.size();
    _entries.add(Entry{mesh, skin, slotIndex, parent, inheritDeform});
    // An unchanged size means nothing was stored, and a hold taken now would have no entry to
    // release it.
    if (_entries.size() == before) return false;
    mesh->hold();
    return true;
}

void LinkedMeshes::clear() {
    for (size_t i = 0; i < _entries.size(); ++i) Attachment::release(_entries[i].mesh);
    _entries.clear();
}

}  // namespace spine
