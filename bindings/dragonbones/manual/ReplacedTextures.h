#pragma once

namespace dragonBones {
class Armature;
class BaseObject;
}  // namespace dragonBones

namespace kite {
namespace middleware {
class Texture2D;
}  // namespace middleware

namespace bindings {

// The textures script hands to armatures as their replaced texture. The runtime keeps only
// the address, so each armature holds one reference on its texture here until it gets
// another one or goes back to its pool; script dropping the texture cannot leave the
// armature pointing at freed memory.
class ReplacedTextures {
public:
    static void set(dragonBones::Armature* armature, middleware::Texture2D* texture);
    // Gives back the reference of an armature that is being recycled or destroyed.
    static void releaseFor(const dragonBones::BaseObject* object);
};

}  // namespace bindings
}  // namespace kite
