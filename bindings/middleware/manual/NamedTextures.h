#pragma once

#include <string>
#include <utility>
#include <vector>

namespace se {
class Value;
}
namespace kite {
namespace middleware {
class Texture2D;
}

namespace bindings {

// Textures script hands to a loader by name: an object whose every own property holds a
// bound middleware texture, kept in the object's key order and retained while held.
class NamedTextures {
public:
    NamedTextures() = default;
    ~NamedTextures();
    NamedTextures(const NamedTextures&) = delete;
    NamedTextures& operator=(const NamedTextures&) = delete;

    // False, holding nothing, when the value is not an object or one of its values is no
    // object bound to a middleware texture.
    bool take(const se::Value& value);
    // The texture under exactly this name, or null.
    middleware::Texture2D* find(const std::string& name) const;
    const std::vector<std::pair<std::string, middleware::Texture2D*>>& entries() const { return _entries; }

private:
    void clear();

    std::vector<std::pair<std::string, middleware::Texture2D*>> _entries;
};

}  // namespace bindings
}  // namespace kite
