#include "host/ui/ViewController.h"

#include "host/device/Screen.h"

namespace kite {
namespace host {

ViewController::~ViewController() = default;

const std::shared_ptr<View>& ViewController::getView() {
    if (!_view) {
        loadView();
        viewDidLoad();
    }
    return _view;
}

void ViewController::loadView() { _view = std::make_shared<View>(Screen::getMain().getBounds()); }

}  // namespace host
}  // namespace kite
