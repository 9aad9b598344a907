#pragma once

namespace kite {
namespace sdk {

// What the floating button tells its owner; both are optional (they do nothing unless
// overridden).
class QLFloatingBallButtonDelegate {
public:
    virtual ~QLFloatingBallButtonDelegate() = default;
    // A tap on a ball without menu.
    virtual void QLFloatingBallClicked() {}
    // A tap on the menu button of the index, from 0.
    virtual void QLFloatingBallButtonClickedWithIndex(int index) {}
};

}  // namespace sdk
}  // namespace kite
