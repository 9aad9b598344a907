/*
 * Turns a request to tap, drag or type into the calls that a finger or keyboard would cause. Taps
 * and drags end in one helper that plays a whole touch through a window before it returns. Typing,
 * clearing, scrolling and photo picking skip the window and go to the concrete view or picker.
 * False means that no window or suitable target was found, or that the target refused.
 */
#include "host/ui/UiDriver.h"

#include <functional>

#include "host/ui/ImagePickerController.h"
#include "host/ui/ScrollView.h"
#include "host/ui/TextField.h"
#include "host/ui/TextView.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {

namespace {
// Ids far from the player's fingers, so a driven touch never meets a real one.
int64_t nextTouchId = 1 << 20;

// The same Touch object serves the whole sequence, so a view can recognise the finger by its
// pointer. It lives on this stack frame, so that pointer must not be kept once the touch has
// ended.
bool touchIn(Window& window, Point point, Point moveBy) {
    Touch touch(nextTouchId++, window.getRootView(), point);
    View::TouchSet touches{&touch};
    window.deliverTouches(Touch::Phase::Began, touches);
    // A zero offset sends no Moved phase. Otherwise the finger jumps once: from (100, 200) by (0,
    // -50), both Moved and Ended report (100, 150).
    if (moveBy.x != 0.0 || moveBy.y != 0.0) {
        touch.setPhase(Touch::Phase::Moved);
        touch.setLocation(Point{point.x + moveBy.x, point.y + moveBy.y});
        window.deliverTouches(Touch::Phase::Moved, touches);
    }
    touch.setPhase(Touch::Phase::Ended);
    window.deliverTouches(Touch::Phase::Ended, touches);
    return true;
}
}  // namespace

Window* UiDriver::windowOf(View& view) {
    // A view outside any window falls back to the key window.
    Window* window = view.getWindow();
    return window != nullptr ? window : Window::getKeyWindow();
}

bool UiDriver::tap(View& view) { return drag(view, 0.0, 0.0); }

bool UiDriver::drag(View& view, double dx, double dy) {
    Window* window = windowOf(view);
    if (window == nullptr) return false;
    const Rect frame = view.getScreenFrame();
    const Point centre{frame.origin.x + frame.size.width / 2.0, frame.origin.y + frame.size.height / 2.0};
    return touchIn(*window, centre, Point{dx, dy});
}

bool UiDriver::type(View& view, const std::string& text) {
    std::function<bool(const std::string&)> insert;
    if (auto* field = dynamic_cast<TextField*>(&view)) {
        if (!field->becomeFirstResponder()) return false;
        insert = [field](const std::string& character) { return field->insertText(character); };
    } else if (auto* block = dynamic_cast<TextView*>(&view)) {
        if (!block->becomeFirstResponder()) return false;
        insert = [block](const std::string& character) { return block->insertText(character); };
    } else {
        return false;
    }
    // Steps through UTF-8 by character: bytes of the form 10xxxxxx continue the one before, so "é"
    // (C3 A9) goes in as one two-byte insert.
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
        insert(text.substr(i, length));
        i += length;
    }
    // Refused characters do not change the result: true means that the view accepted focus and the
    // text was offered to it.
    return true;
}

bool UiDriver::clear(View& view) {
    auto* field = dynamic_cast<TextField*>(&view);
    if (field == nullptr) return false;
    field->clear();
    return true;
}

bool UiDriver::scrollToEnd(View& view) {
    auto* scroll = dynamic_cast<ScrollView*>(&view);
    if (scroll == nullptr) return false;
    scroll->scrollToEnd();
    return true;
}

bool UiDriver::pickPhoto(View& view, const std::string& path) {
    ImagePickerController* picker = ImagePickerController::getShown();
    if (picker == nullptr || !picker->isViewLoaded() || !view.isDescendantOf(picker->getView().get())) return false;
    return picker->pick(path);
}

bool UiDriver::touchAt(Point point, Point moveBy) {
    Window* window = Window::getKeyWindow();
    return window != nullptr && touchIn(*window, point, moveBy);
}

}  // namespace host
}  // namespace kite
