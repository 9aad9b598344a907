#pragma once

#include "spine/runtime/AtlasPage.h"
#include "spine/runtime/AtlasRegion.h"
#include "spine/runtime/NameIndex.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/Vector.h"

namespace spine {

class TextureLoader;

// Pages and regions read from atlas text, in the 3.8 exporter's syntax ("xy", "size",
// "orig", "offset") or the newer one ("bounds", "offsets", "rotate" in degrees). Text that
// does not parse leaves the atlas empty with an error.
class Atlas : public SpineObject {
public:
    Atlas(const String& path, TextureLoader* textureLoader, bool createTexture = true);
    Atlas(const char* data, int length, const char* dir, TextureLoader* textureLoader, bool createTexture = true);
    ~Atlas() override;

    AtlasRegion* findRegion(const String& name);
    Vector<AtlasPage*>& getPages() { return _pages; }
    Vector<AtlasRegion*>& getRegions() { return _regions; }
    const String& getError() const { return _error; }

private:
    void load(const char* begin, const char* end, const char* dir, bool createTexture);
    void clear();

    Vector<AtlasPage*> _pages;
    Vector<AtlasRegion*> _regions;
    NameIndex _regionIndex;
    TextureLoader* _textureLoader;
    String _error;
};

}  // namespace spine
