/*
 * Makes the labels and boxes that the feedback rows have in common, so that their look is set in
 * one place; each call returns a new view owned by the caller.
 */
#include "publisher-sdk/usercenter/QLFeedCellStyle.h"

#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

std::shared_ptr<host::Label> QLFeedCellStyle::label(double size) {
    auto made = std::make_shared<host::Label>();
    made->setFont(host::Font::systemFont(size));
    made->setTextColor(host::Color::black());
    return made;
}

std::shared_ptr<host::View> QLFeedCellStyle::greyBox() {
    auto box = std::make_shared<host::View>();
    box->setBackgroundColor(host::Color::fromRgb(242, 242, 242));
    UIViewCategory::cornerTyper(*box, UIViewCategory::kAllCorners, 6);
    return box;
}

void QLFeedCellStyle::hidePlainLabels(host::TableViewCell& cell) {
    // Rows call this from layoutSubviews after the base class has laid out its own labels.
    cell.getTextLabel().setHidden(true);
    cell.getDetailTextLabel().setHidden(true);
}

}  // namespace sdk
}  // namespace kite
