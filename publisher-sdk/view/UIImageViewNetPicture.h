#pragma once

#include <memory>
#include <string>

#include "host/ui/ImageView.h"
#include "publisher-sdk/view/QLNetPictureCache.h"

namespace kite {
namespace sdk {

// The image view category NetPicture: a picture from the network over a placeholder.
class UIImageViewNetPicture {
public:
    // The placeholder at once; the picture when it came (whichever came last wins).
    static void loadPicture(const std::shared_ptr<host::ImageView>& view, const std::string& address,
                            std::shared_ptr<host::Image> placeholder);
    static QLNetPictureCache& cache();
};

}  // namespace sdk
}  // namespace kite
