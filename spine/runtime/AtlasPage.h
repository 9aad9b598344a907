#pragma once

#include "spine/runtime/HasRendererObject.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/TextureFilter.h"

namespace spine {

// One texture of an atlas; the texture itself hangs on it as its renderer object.
class AtlasPage : public SpineObject, public HasRendererObject {
public:
    explicit AtlasPage(const String& inName)
        : name(inName), format(Format_RGBA8888), minFilter(TextureFilter_Nearest), magFilter(TextureFilter_Nearest),
          uWrap(TextureWrap_ClampToEdge), vWrap(TextureWrap_ClampToEdge), width(0), height(0), pma(false), index(0) {}

    String name;
    String texturePath;
    Format format;
    TextureFilter minFilter;
    TextureFilter magFilter;
    TextureWrap uWrap;
    TextureWrap vWrap;
    int width, height;
    bool pma;
    int index;
};

}  // namespace spine
