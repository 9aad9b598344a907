#pragma once

namespace dragonBones {

class DragonBonesData;
class WeightData;

// Where a mesh, path or polygon finds its vertices: `offset` indexes its record in the
// data's 16-bit integer array (see MeshLayout). Owned by the display that holds it.
class VerticesData {
public:
    bool isShared = false;
    bool inheritDeform = false;
    unsigned int offset = 0;
    DragonBonesData* data = nullptr;
    WeightData* weight = nullptr;  // owned unless shared

    void clear();
    void shareFrom(const VerticesData& value);
};

}  // namespace dragonBones
