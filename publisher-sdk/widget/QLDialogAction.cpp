/*
 * Builds a dialog action from a title and a tap handler, set to close its box after the tap.
 */
#include "publisher-sdk/widget/QLDialogAction.h"

namespace kite {
namespace sdk {

std::shared_ptr<QLDialogAction> QLDialogAction::initWithTitle(const std::string& title, Handle handle) {
    auto action = std::make_shared<QLDialogAction>();
    action->title = title;
    action->handle = std::move(handle);
    action->isHideBox = true;
    return action;
}

}  // namespace sdk
}  // namespace kite
