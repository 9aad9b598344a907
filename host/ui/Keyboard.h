#pragma once

#include <string>

namespace kite {
namespace host {

// The on-screen keyboard as text fields raise and lower it. Its notifications go
// through the default notification center; observers ask for the frame here.
class Keyboard {
public:
    static constexpr const char* kWillShow = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShow = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHide = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHide = "UIKeyboardDidHideNotification";
    static constexpr double kAnimationDuration = 0.25;
    static constexpr double kDefaultHeight = 216.0;

    static Keyboard& getShared();

    double getHeight() const { return _height; }
    void setHeight(double height) { _height = height > 0.0 ? height : kDefaultHeight; }
    bool isShown() const { return _shown; }
    double getAnimationDuration() const { return kAnimationDuration; }

    // Will-notifications at once, did-notifications when the animation ended.
    void show();
    void hide();

private:
    double _height = kDefaultHeight;
    bool _shown = false;
};

}  // namespace host
}  // namespace kite
