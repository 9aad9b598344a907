/*
 * Lays out a feedback question as a time line above a grey box that holds the text and the picture
 * grid. The caller supplies the text height and the side of a picture, because the cell measures
 * neither. setPicArr places the pictures inside their own container, and layoutSubviews later
 * places that container below the text.
 */
#include "publisher-sdk/usercenter/QLFeedQuestionCell.h"

#include <algorithm>

#include "host/ui/ImageView.h"
#include "publisher-sdk/usercenter/QLFeedCellStyle.h"
#include "publisher-sdk/view/UIImageViewNetPicture.h"

namespace kite {
namespace sdk {

QLFeedQuestionCell::QLFeedQuestionCell() : TableViewCell(kReuseIdentifier) {
    _timeLab = QLFeedCellStyle::label(10);
    _questionBK = QLFeedCellStyle::greyBox();
    _questionsLab = QLFeedCellStyle::label(12);
    _questionsLab->setNumberOfLines(0);
    _picView = std::make_shared<host::View>();
    getContentView().addSubview(_timeLab);
    getContentView().addSubview(_questionBK);
    _questionBK->addSubview(_questionsLab);
    _questionBK->addSubview(_picView);
}

void QLFeedQuestionCell::setQuestionsLabHeight(float height) {
    _questionsLabHeight = height;
    // layoutSubviews reads the stored height, so the text and the pictures below it move only with
    // a new layout.
    setNeedsLayout();
}

void QLFeedQuestionCell::setPicArr(const ValueVector& addresses, float side) {
    // Walks over a copy of the list, since removing a view changes the subviews. Without this step
    // a reused cell would still show the pictures of its former row.
    for (const auto& old : std::vector<std::shared_ptr<host::View>>(_picView->getSubviews())) old->removeFromSuperview();
    for (size_t i = 0; i < addresses.size(); ++i) {
        // Index 4 with side 80 falls in column 1 of row 1, so x and y are both 90.
        const double x = (side + kPictureGap) * static_cast<double>(i % 3);
        const double y = (side + kPictureGap) * static_cast<double>(i / 3);
        auto picture = std::make_shared<host::ImageView>(host::Rect{{x, y}, {side, side}});
        picture->setClipsToBounds(true);
        _picView->addSubview(picture);
        UIImageViewNetPicture::loadPicture(picture, addresses[i].toString(), nullptr);
    }
}

void QLFeedQuestionCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    QLFeedCellStyle::hidePlainLabels(*this);
    const host::Size size = getContentView().getFrame().size;
    _timeLab->setFrame(host::Rect{{16, 10}, {size.width - 32, 16}});
    const double boxTop = 10 + 16 + 8;
    _questionBK->setFrame(host::Rect{{16, boxTop}, {size.width - 32, std::max(0.0, size.height - boxTop)}});
    const double boxWidth = size.width - 32;
    _questionsLab->setFrame(host::Rect{{10, 8}, {boxWidth - 20, _questionsLabHeight}});
    const double picTop = 8 + _questionsLabHeight + 8;
    // The fixed distances, 34 above the box and three times 8 inside it, add up to the 58 of
    // QLFeedDetailView::kQuestionGaps. A cell 200 high with a text of 40 leaves 102 for the
    // pictures; a cell that is too low gives 0 instead of a negative height.
    _picView->setFrame(host::Rect{{10, picTop}, {boxWidth - 20, std::max(0.0, size.height - boxTop - 8 - picTop)}});
}

}  // namespace sdk
}  // namespace kite
