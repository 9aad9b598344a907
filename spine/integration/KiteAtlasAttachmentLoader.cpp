/*
 * Builds the vertices, triangles and texture coordinates of an attachment when it is configured.
 * The renderer object serves twice: it arrives holding the atlas region, from which pageTexture
 * finds the texture, and leaves holding the new AttachmentVertices with their deleter. The texture
 * must therefore be read before the object is replaced, and an attachment configured only once.
 */
#include "spine/integration/KiteAtlasAttachmentLoader.h"

#include "middleware/Texture2D.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/runtime/AtlasPage.h"
#include "spine/runtime/AtlasRegion.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/RegionAttachment.h"

namespace spine {

namespace {
kite::middleware::Texture2D* pageTexture(void* regionObject) {
    auto* region = static_cast<AtlasRegion*>(regionObject);
    // Without a region or page the texture is null, but the vertices are still made.
    if (region == nullptr || region->page == nullptr) return nullptr;
    return static_cast<kite::middleware::Texture2D*>(region->page->getRendererObject());
}
}  // namespace

KiteAtlasAttachmentLoader::KiteAtlasAttachmentLoader(Atlas* atlas) : AtlasAttachmentLoader(atlas) {}

void KiteAtlasAttachmentLoader::configureAttachment(Attachment* attachment) {
    if (auto* region = dynamic_cast<RegionAttachment*>(attachment)) {
        auto* vertices = new AttachmentVertices(pageTexture(region->getRendererObject()), 4, quadTriangles, 6);
        vertices->copyUVs(region->getUVs().buffer(), region->getUVs().size());
        region->setRendererObject(vertices, deleteAttachmentVertices);
    } else if (auto* mesh = dynamic_cast<MeshAttachment*>(attachment)) {
        // The length counts x and y separately, so 8 floats make 4 vertices.
        const int vertCount = static_cast<int>(mesh->getWorldVerticesLength() / 2);
        Vector<unsigned short>& triangles = mesh->getTriangles();
        auto* vertices = new AttachmentVertices(pageTexture(mesh->getRendererObject()), vertCount, triangles.buffer(),
                                                static_cast<int>(triangles.size()));
        vertices->copyUVs(mesh->getUVs().buffer(), mesh->getUVs().size());
        mesh->setRendererObject(vertices, deleteAttachmentVertices);
    }
}

}  // namespace spine
