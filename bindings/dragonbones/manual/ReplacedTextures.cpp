/*
 * Keeps one counted reference per armature on its replaced texture. set takes the new reference
 * and gives back the old one; releaseFor also ends it when RecycleHook::onRecycle handles the
 * armature.
 */
#include "bindings/dragonbones/manual/ReplacedTextures.h"

#include <unordered_map>

#include "dragonbones/runtime/armature/Armature.h"
#include "middleware/Texture2D.h"

namespace kite {
namespace bindings {

namespace {

std::unordered_map<const dragonBones::BaseObject*, middleware::Texture2D*>& held() {
    static auto* textures = new std::unordered_map<const dragonBones::BaseObject*, middleware::Texture2D*>();
    return *textures;
}

}  // namespace

void ReplacedTextures::set(dragonBones::Armature* armature, middleware::Texture2D* texture) {
    // Retained before the old one goes, in case they are the same texture.
    if (texture != nullptr) texture->retain();
    releaseFor(armature);
    armature->setReplacedTexture(texture);
    // A null texture leaves no entry, so nothing is held for the armature.
    if (texture != nullptr) held()[armature] = texture;
}

void ReplacedTextures::releaseFor(const dragonBones::BaseObject* object) {
    auto found = held().find(object);
    // onRecycle passes any runtime object, so finding no entry is normal.
    if (found == held().end()) return;
    middleware::Texture2D* texture = found->second;
    held().erase(found);
    texture->release();
}

}  // namespace bindings
}  // namespace kite
