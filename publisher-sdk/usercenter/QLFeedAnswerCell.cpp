/*
 * Lays out a row with an answer label inside a grey box, both sized anew from the content view on
 * each layout pass.
 */
#include "publisher-sdk/usercenter/QLFeedAnswerCell.h"

#include <algorithm>

#include "publisher-sdk/usercenter/QLFeedCellStyle.h"

namespace kite {
namespace sdk {

QLFeedAnswerCell::QLFeedAnswerCell() : TableViewCell(kReuseIdentifier) {
    _box = QLFeedCellStyle::greyBox();
    _answerLab = QLFeedCellStyle::label(12);
    _answerLab->setNumberOfLines(0);
    getContentView().addSubview(_box);
    _box->addSubview(_answerLab);
}

void QLFeedAnswerCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    QLFeedCellStyle::hidePlainLabels(*this);
    const host::Size size = getContentView().getFrame().size;
    // The box starts 5 below the row's top, and the label sits 10 and 8 inside it. A row lower
    // than 21 would give the label a negative height, hence the lower bound of 0.
    _box->setFrame(host::Rect{{16, 5}, {size.width - 32, std::max(0.0, size.height - 5)}});
    _answerLab->setFrame(host::Rect{{10, 8}, {size.width - 32 - 20, std::max(0.0, size.height - 5 - 16)}});
}

}  // namespace sdk
}  // namespace kite
