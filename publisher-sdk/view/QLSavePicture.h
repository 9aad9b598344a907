#pragma once

#include <memory>
#include <string>

#include "host/ui/Image.h"
#include "host/ui/TextField.h"
#include "host/ui/View.h"

namespace kite {
namespace sdk {

// Snapshots of SDK views (the account card a player keeps) written to the photo album.
class QLSavePicture {
public:
    // The view drawn opaque at its frame's size and the main screen's scale.
    static std::shared_ptr<host::Image> getCurrentViewShot(const host::View& view);
    // Writes the view's snapshot to the saved-photos album. The secret field keeps its
    // secure entry: a shot that shows a password in the clear must not land in a place
    // every other app may read. Returns the album file, or "".
    static std::string saveImageToPhotoAlbum(const host::View* view, host::TextField* secretTextField);
    // The album write's completion: nothing to do.
    static void imageDidFinishSavingWithError(const std::string& path) {}
};

}  // namespace sdk
}  // namespace kite
