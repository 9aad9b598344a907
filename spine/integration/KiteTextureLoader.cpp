/*
 * Connects atlas pages to middleware textures. load asks the resolver for a texture, takes a
 * reference, translates the page's filters and wraps to GL values and stores the texture as the
 * page's renderer object; unload gives that reference back. A missing resolver or texture leaves
 * the page untouched.
 */
#include "spine/integration/KiteTextureLoader.h"

#include "middleware/Texture2D.h"
#include "spine/integration/SpineHooks.h"
#include "spine/runtime/AtlasPage.h"

namespace spine {

namespace {
constexpr uint32_t kNearest = 9728;
constexpr uint32_t kLinear = 9729;
constexpr uint32_t kNearestMipmapNearest = 9984;
constexpr uint32_t kLinearMipmapNearest = 9985;
constexpr uint32_t kNearestMipmapLinear = 9986;
constexpr uint32_t kLinearMipmapLinear = 9987;
constexpr uint32_t kClampToEdge = 33071;
constexpr uint32_t kRepeat = 10497;
}  // namespace

uint32_t KiteTextureLoader::glFilter(int filter) {
    switch (filter) {
        case TextureFilter_Nearest: return kNearest;
        case TextureFilter_Linear: return kLinear;
        // Plain MipMap means the same as MipMapLinearLinear; unknown values fall back to linear
        // below.
        case TextureFilter_MipMap: return kLinearMipmapLinear;
        case TextureFilter_MipMapNearestNearest: return kNearestMipmapNearest;
        case TextureFilter_MipMapLinearNearest: return kLinearMipmapNearest;
        case TextureFilter_MipMapNearestLinear: return kNearestMipmapLinear;
        case TextureFilter_MipMapLinearLinear: return kLinearMipmapLinear;
        default: return kLinear;
    }
}

// Whatever is not clamp to edge repeats.
uint32_t KiteTextureLoader::glWrap(int wrap) { return wrap == TextureWrap_ClampToEdge ? kClampToEdge : kRepeat; }

void KiteTextureLoader::load(AtlasPage& page, const String& path) {
    AtlasTextureResolver resolver = getAtlasTextureResolver();
    if (resolver == nullptr) return;
    kite::middleware::Texture2D* texture = resolver(path.isNull() ? "" : path.buffer());
    if (texture == nullptr) return;
    // The page's own reference, balanced by the release in unload; each successful load needs one
    // unload.
    texture->retain();
    kite::middleware::Texture2D::TexParams params;
    params.minFilter = glFilter(page.minFilter);
    params.magFilter = glFilter(page.magFilter);
    params.wrapS = glWrap(page.uWrap);
    params.wrapT = glWrap(page.vWrap);
    texture->setTexParameters(params);
    page.setRendererObject(texture);
    // The page takes the texture's real pixel size, replacing whatever width and height it held
    // before.
    page.width = texture->getPixelsWide();
    page.height = texture->getPixelsHigh();
}

void KiteTextureLoader::unload(void* texture) {
    if (texture != nullptr) static_cast<kite::middleware::Texture2D*>(texture)->release();
}

}  // namespace spine
