#pragma once

#include "spine/runtime/SpineObject.h"

namespace spine {

class AtlasPage;
class String;

// Gives atlas pages their textures: load sets the page's renderer object (and may set its
// size); unload gets that renderer object back when the atlas dies.
class TextureLoader : public SpineObject {
public:
    TextureLoader();
    ~TextureLoader() override;

    virtual void load(AtlasPage& page, const String& path) = 0;
    virtual void unload(void* texture) = 0;
};

}  // namespace spine
