/*
 * Shows a photo picker page and passes its outcome to the delegate. loadView builds a view that
 * points back to its controller, and getShown looks for that view in the visible windows to reach
 * the controller. pick and cancel then report through the delegate; neither takes the picker off
 * the screen itself.
 */
#include "host/ui/ImagePickerController.h"

#include <fstream>
#include <iterator>

#include "host/device/Screen.h"
#include "host/ui/Label.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {

namespace {
// The picker's screen: the album's title over a white page.
class ImagePickerView : public View {
public:
    ImagePickerView(Rect frame, ImagePickerController& controller) : View(frame), controller(&controller) {
        setBackgroundColor(Color::white());
        auto title = std::make_shared<Label>(Rect{Point{0.0, 20.0}, Size{frame.size.width, 44.0}});
        title->setText("Photos");
        title->setTextAlignment(TextAlignment::Center);
        addSubview(title);
    }
    std::string getClassName() const override { return "UIImagePickerController"; }
    // Not owning: the controller is handed this view, so a shared pointer back would keep both
    // alive.
    ImagePickerController* controller;
};
}  // namespace

void ImagePickerController::loadView() {
    setView(std::make_shared<ImagePickerView>(Screen::getMain().getBounds(), *this));
}

bool ImagePickerController::pick(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::shared_ptr<Image> image = Image::fromData(bytes, 1.0);
    if (!image) return false;
    // The delegate may drop the last other reference while it runs; this one keeps the controller
    // alive until the call returns.
    std::shared_ptr<ViewController> keep = shared_from_this();
    if (_delegate.didFinishPicking) _delegate.didFinishPicking(*this, image);
    return true;
}

void ImagePickerController::cancel() {
    std::shared_ptr<ViewController> keep = shared_from_this();
    if (_delegate.didCancel) _delegate.didCancel(*this);
}

ImagePickerController* ImagePickerController::getShown() {
    const auto windows = Window::getVisibleWindows();
    // Walked from the back, so the last window and its last subview win; just direct subviews are
    // looked at.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        const auto& views = (*window)->getSubviews();
        for (auto view = views.rbegin(); view != views.rend(); ++view) {
            if (auto* picker = dynamic_cast<ImagePickerView*>(view->get())) return picker->controller;
        }
    }
    return nullptr;
}

}  // namespace host
}  // namespace kite
