/*
 * Builds and lays out the row of one order and forwards its two buttons to a delegate. The
 * subviews are created once in the constructor, while texts, state and index path are set anew for
 * each order shown. layoutSubviews uses fixed vertical positions, so the row heights of
 * QLOrderListView have to match them. A tap reports the stored index path, and the delegate finds
 * the order by it.
 */
#include "publisher-sdk/usercenter/QLOrderListCell.h"

#include "publisher-sdk/usercenter/QLOrderDetail.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

namespace {
// Margin at the left and right edge of the row.
constexpr double kSide = 16.0;

std::shared_ptr<host::Label> label(double size, const host::Color& color, bool bold = false,
                                   host::TextAlignment alignment = host::TextAlignment::Left) {
    auto made = std::make_shared<host::Label>();
    made->setFont(bold ? host::Font::boldSystemFont(size) : host::Font::systemFont(size));
    made->setTextColor(color);
    made->setTextAlignment(alignment);
    return made;
}

host::Rect rect(double x, double y, double width, double height) { return host::Rect{{x, y}, {width, height}}; }
}  // namespace

QLOrderListCell::QLOrderListCell() : TableViewCell(kReuseIdentifier) { loadCellView(); }

// Runs from the constructor, before any setter or getter can reach the labels and buttons.
void QLOrderListCell::loadCellView() {
    const host::Color grey = host::Color::lightGray();
    host::View& content = getContentView();
    _statusLab = label(10, grey, false, host::TextAlignment::Right);
    _nameLab = label(12, host::Color::black(), true);
    _buyCaption = label(10, grey);
    _buyCaption->setText(QLLanguage::text("购买时间"));
    _buyTimeLab = label(10, host::Color::black(), false, host::TextAlignment::Right);
    _idCaption = label(10, grey);
    _idCaption->setText(QLLanguage::text("订单ID"));
    _idLab = label(10, grey, false, host::TextAlignment::Right);
    _markLab = label(10, grey);
    _moneyLab = label(10, host::Color::black(), false, host::TextAlignment::Right);
    for (const auto& made : {_statusLab, _nameLab, _buyCaption, _buyTimeLab, _idCaption, _idLab, _markLab, _moneyLab}) {
        content.addSubview(made);
    }

    _copyBtn = host::Button::buttonWithType(host::Button::Type::Custom);
    _copyBtn->setTitle(QLLanguage::text("复制"));
    _copyBtn->setTitleColor(host::Color::black());
    _copyBtn->getTitleLabel().setFont(host::Font::systemFont(10));
    // Capturing the bare pointer avoids a cycle, as the cell owns the button that owns this
    // closure.
    _copyBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { copyAction(); });
    content.addSubview(_copyBtn);

    _cancelBtn = host::Button::buttonWithType(host::Button::Type::Custom);
    _cancelBtn->setTitle(QLLanguage::text("取消订单"));
    _cancelBtn->setTitleColor(grey);
    _cancelBtn->getTitleLabel().setFont(host::Font::systemFont(11));
    _cancelBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { cancelAction(); });
    content.addSubview(_cancelBtn);
}

void QLOrderListCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The text and image labels of a plain cell stay unused here.
    getTextLabel().setHidden(true);
    getDetailTextLabel().setHidden(true);
    const double width = getContentView().getFrame().size.width;
    _statusLab->setFrame(rect(width - kSide - 60, 10, 60, 14));
    // The name ends where the state begins: at width 320 it runs from 16 to 244, and the state
    // from 244 to 304.
    _nameLab->setFrame(rect(kSide, 10, width - kSide - 60 - kSide, 14));
    const double buyY = 10 + 14 + 12;
    _buyCaption->setFrame(rect(kSide, buyY, 60, 12));
    _buyTimeLab->setFrame(rect(kSide + 60, buyY, width - 2 * kSide - 60, 12));
    const double idY = buyY + 12 + 12;
    _idCaption->setFrame(rect(kSide, idY, 60, 12));
    // Centred on the id line: that line spans 60 to 72 and the button 58 to 74, both with their
    // middle at 66.
    _copyBtn->setFrame(rect(width - kSide - 35, idY + 6 - 8, 35, 16));
    // A radius of 8 is half the button's height, which makes its ends round.
    UIViewCategory::cornerTyper(*_copyBtn, UIViewCategory::kAllCorners, 8);
    UIViewCategory::borderForColor(*_copyBtn, host::Color::lightGray(), 1, 0);
    // Stops 10 before the copy button: at width 320 the id runs from 76 to 259, and the button
    // starts at 269.
    _idLab->setFrame(rect(kSide + 60, idY, width - kSide - 35 - 10 - kSide - 60, 12));
    const double markY = idY + 12 + 24;
    _markLab->setFrame(rect(kSide, markY, width / 2 - kSide, 12));
    // Shares its lower edge with the remark, at 108, although it is 20 high and the remark 12, to
    // make room for the larger digits of the amount.
    _moneyLab->setFrame(rect(width / 2, markY + 12 - 20, width / 2 - kSide, 20));
    // Spans 119 to 143, so it fits the row height of 162 for an unpaid order but not the 129 of
    // the others, where it is hidden.
    _cancelBtn->setFrame(rect(width - kSide - 60, markY + 12 + 11, 60, 24));
    UIViewCategory::borderForColor(*_cancelBtn, host::Color::lightGray(), 1, 0);
}

// Shows the state as a word and offers the cancel button for unpaid orders. A state other than the
// three known ones gives an empty label and no button.
void QLOrderListCell::setStatus(const std::string& status) {
    std::string key;
    if (status == QLOrderDetail::kUnpaid) key = "未支付";
    if (status == QLOrderDetail::kPaid) key = "已支付";
    if (status == QLOrderDetail::kCancelled) key = "已取消";
    // Sets the label even without a key, so a reused cell loses the word of its former order.
    _statusLab->setText(key.empty() ? std::string() : QLLanguage::text(key));
    _cancelBtn->setHidden(status != QLOrderDetail::kUnpaid);
}

// Joins a small caption and the larger amount in one text; the amount is shown exactly as passed
// in, without parsing or rounding.
void QLOrderListCell::setMoney(const std::string& money) {
    host::AttributedString total;
    total.append({QLLanguage::text("合计:¥"), std::nullopt, host::Font::systemFont(10), {}});
    total.append({money, std::nullopt, host::Font::systemFont(18), {}});
    _moneyLab->setAttributedText(std::move(total));
}

void QLOrderListCell::copyAction() {
    // Locked for the length of the call, so the delegate cannot vanish in the middle of it; if it
    // is already gone, the tap does nothing.
    if (auto delegate = _cellDelegate.lock()) delegate->QLOrderListCellCopyButtonClicked(_cellIndexPath);
}

void QLOrderListCell::cancelAction() {
    if (auto delegate = _cellDelegate.lock()) delegate->QLOrderListCellCancelButtonClicked(_cellIndexPath);
}

}  // namespace sdk
}  // namespace kite
