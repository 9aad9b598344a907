#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/Image.h"
#include "host/ui/ViewController.h"

namespace kite {
namespace host {

// The photo library picker: presented over the game, it hands the picture the player
// picked to its delegate, or tells it the player cancelled. The delegate dismisses it.
class ImagePickerController : public ViewController {
public:
    struct Delegate {
        std::function<void(ImagePickerController&, const std::shared_ptr<Image>&)> didFinishPicking;
        std::function<void(ImagePickerController&)> didCancel;
    };

    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }
    bool getAllowsEditing() const { return _allowsEditing; }
    void setAllowsEditing(bool allows) { _allowsEditing = allows; }

    void loadView() override;
    // The player picked the picture of the file (PNG); false when it is none.
    bool pick(const std::string& path);
    void cancel();
    // The picker on screen, if any (the topmost).
    static ImagePickerController* getShown();

private:
    Delegate _delegate;
    bool _allowsEditing = false;
};

}  // namespace host
}  // namespace kite
