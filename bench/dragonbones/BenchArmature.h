#pragma once

#include <string>

// The benchmark's armature in DragonBones JSON: 60 bones in a tree, 60 image slots, a
// weighted mesh, a two-bone IK chain (aiming outside its own subtree) and a 2 s loop with curved translate and rotate
// frames on every bone.
std::string benchArmatureJson();
