/*
 * Builds a row with a time line, a red dot at its right end, and a grey box with a text of any
 * number of lines. The box takes whatever height the row has left, so the table must supply a row
 * height that fits the text.
 */
#include "publisher-sdk/usercenter/QLServiceCell.h"

#include <algorithm>

#include "publisher-sdk/usercenter/QLFeedCellStyle.h"
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

QLServiceCell::QLServiceCell() : TableViewCell(kReuseIdentifier) {
    _timeLab = QLFeedCellStyle::label(10);
    _rotView = std::make_shared<host::View>();
    _rotView->setBackgroundColor(host::Color::fromRgb(255, 0, 0));
    UIViewCategory::cornerTyper(*_rotView, UIViewCategory::kAllCorners, 5);
    // The dot stays hidden until it is shown explicitly.
    _rotView->setHidden(true);
    _box = QLFeedCellStyle::greyBox();
    _contentLab = QLFeedCellStyle::label(12);
    _contentLab->setNumberOfLines(0);
    getContentView().addSubview(_timeLab);
    getContentView().addSubview(_rotView);
    getContentView().addSubview(_box);
    _box->addSubview(_contentLab);
}

void QLServiceCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    QLFeedCellStyle::hidePlainLabels(*this);
    const host::Size size = getContentView().getFrame().size;
    _timeLab->setFrame(host::Rect{{16, 8}, {size.width - 32, 16}});
    // Centred on the time line: both have their middle at y 16.
    _rotView->setFrame(host::Rect{{size.width - 16 - 10, 8 + 8 - 5}, {10, 10}});
    const double boxTop = 8 + 16 + 8;
    const host::Size box{size.width - 32, std::max(0.0, size.height - boxTop)};
    _box->setFrame(host::Rect{{16, boxTop}, box});
    // A row 100 high leaves 68 for the box and 52 for the text; the limits at 0 prevent negative
    // heights in very low rows.
    _contentLab->setFrame(host::Rect{{10, 8}, {box.width - 20, std::max(0.0, box.height - 16)}});
}

}  // namespace sdk
}  // namespace kite
