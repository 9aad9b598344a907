#pragma once

#include "spine/runtime/TextureLoader.h"

#include <cstdint>

namespace spine {

// Gives atlas pages the middleware textures the atlas texture resolver names, with the
// page's sampling handed to the script side; pages it cannot resolve get no texture.
class KiteTextureLoader : public TextureLoader {
public:
    KiteTextureLoader() = default;
    ~KiteTextureLoader() override = default;

    void load(AtlasPage& page, const String& path) override;
    void unload(void* texture) override;

    // GL values of the atlas format's filter and wrap names.
    static uint32_t glFilter(int filter);
    static uint32_t glWrap(int wrap);
};

}  // namespace spine
