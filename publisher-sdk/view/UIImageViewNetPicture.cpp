#include "publisher-sdk/view/UIImageViewNetPicture.h"

namespace kite {
namespace sdk {

QLNetPictureCache& UIImageViewNetPicture::cache() {
    // Kept for the life of the process: its queue may still hold work at exit.
    static QLNetPictureCache* pictures = new QLNetPictureCache();
    return *pictures;
}

void UIImageViewNetPicture::loadPicture(const std::shared_ptr<host::ImageView>& view, const std::string& address,
                                        std::shared_ptr<host::Image> placeholder) {
    if (!view) return;
    if (placeholder) view->setImage(std::move(placeholder));
    std::weak_ptr<host::ImageView> target = view;
    cache().load(address, [target](const std::shared_ptr<host::Image>& picture) {
        if (auto shown = target.lock()) shown->setImage(picture);
    });
}

}  // namespace sdk
}  // namespace kite
