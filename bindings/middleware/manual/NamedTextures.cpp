/*
 * Turns a script object of named textures into a retained list that a loader can search by name.
 * `take` fills the list, `find` reads it, and `clear` gives back every reference, both before a
 * new fill and on destruction.
 */
#include "bindings/middleware/manual/NamedTextures.h"

#include "bindings/core/NativeObjects.h"
#include "middleware/Texture2D.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {

NamedTextures::~NamedTextures() { clear(); }

void NamedTextures::clear() {
    for (auto& entry : _entries) entry.second->release();
    _entries.clear();
}

bool NamedTextures::take(const se::Value& value) {
    // The earlier textures go first, so even a call that fails leaves nothing of the previous
    // value behind.
    clear();
    if (!value.isObject()) return false;
    std::vector<std::string> keys;
    if (!value.toObject()->getAllKeys(&keys)) return false;
    for (const std::string& key : keys) {
        se::Value element;
        middleware::Texture2D* texture = nullptr;
        // Only an object of the texture class carries a texture: any other bound object
        // must not be taken for one.
        if (!value.toObject()->getProperty(key.c_str(), &element) || !element.isObject() ||
            expectedClassOf<middleware::Texture2D>() == nullptr || !nativeFromScript(element, &texture) ||
            texture == nullptr) {
            // Gives back the textures retained for earlier keys: a bad third value leaves nothing
            // of the first two.
            clear();
            return false;
        }
        // `clear` releases once per entry, so each entry needs its own reference; one texture
        // under two keys is retained twice and released twice.
        texture->retain();
        _entries.emplace_back(key, texture);
    }
    return true;
}

// The pointer is borrowed: it gets no extra reference here, and the list's own reference ends with
// the next `take` or the destructor.
middleware::Texture2D* NamedTextures::find(const std::string& name) const {
    for (const auto& entry : _entries) {
        if (entry.first == name) return entry.second;
    }
    return nullptr;
}

}  // namespace bindings
}  // namespace kite
