/*
 * Renders a view to an image and saves it to the shared photo album, giving back an empty path
 * when there is no view or no snapshot.
 */
#include "publisher-sdk/view/QLSavePicture.h"

#include "host/device/PhotoAlbum.h"
#include "host/device/Screen.h"
#include "host/ui/ViewRenderer.h"

namespace kite {
namespace sdk {

std::shared_ptr<host::Image> QLSavePicture::getCurrentViewShot(const host::View& view) {
    return host::ViewRenderer::renderView(view, host::Screen::getMain().getScale(), true);
}

std::string QLSavePicture::saveImageToPhotoAlbum(const host::View* view, host::TextField* secretTextField) {
    if (view == nullptr) return {};
    const auto shot = getCurrentViewShot(*view);
    if (!shot) return {};
    const std::string path = host::PhotoAlbum::getShared().save(*shot);
    // Called directly after the save, with whatever path it returned.
    imageDidFinishSavingWithError(path);
    return path;
}

}  // namespace sdk
}  // namespace kite
