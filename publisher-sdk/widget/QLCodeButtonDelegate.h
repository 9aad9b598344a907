#pragma once

namespace kite {
namespace sdk {

// Asked when the SMS-code button is tapped; YES starts the count-down.
class QLCodeButtonDelegate {
public:
    virtual ~QLCodeButtonDelegate() = default;
    virtual bool QLCodeButtonClickAcition() = 0;
};

}  // namespace sdk
}  // namespace kite
