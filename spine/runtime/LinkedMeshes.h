#pragma once

#include <cstddef>

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/Vector.h"

namespace spine {

class MeshAttachment;

// The linked meshes a skeleton reader has made, waiting until every skin is read so that
// their parents can be found. Each waits with a hold of its own: a later entry of the same
// name in the same slot replaces it in its skin, and the skin's release must not free it
// while the reader still means to write its parent into it. Clearing the list, or its end
// when a read fails part way, drops those holds.
class LinkedMeshes : public SpineObject {
public:
    struct Entry {
        MeshAttachment* mesh;
        String skin;
        size_t slotIndex;
        String parent;
        bool inheritDeform;
    };

    LinkedMeshes() = default;
    LinkedMeshes(const LinkedMeshes&) = delete;
    LinkedMeshes& operator=(const LinkedMeshes&) = delete;
    ~LinkedMeshes() override;

    // False when the list could not grow; the mesh is then not held.
    bool add(MeshAttachment* mesh, const String& skin, size_t slotIndex, const String& parent, bool inheritDeform);
    size_t size() const { return _entries.size(); }
    Entry& operator[](size_t index) { return _entries[index]; }
    void clear();

private:
    Vector<Entry> _entries;
};

}  // namespace spine
