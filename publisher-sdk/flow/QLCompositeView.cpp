/*
 * Combines a text field with a list of earlier entries that folds out below it. The selected state
 * of the arrow button is the fold state, and dynamicSetFrame() turns it into frames derived from
 * _initFrame. Choosing a row fills the field, folds the list and then tells the delegate; a tap on
 * delete is only passed on, and the owner answers by setting a new history.
 */
#include "publisher-sdk/flow/QLCompositeView.h"

#include <algorithm>

#include "host/ui/Image.h"

namespace kite {
namespace sdk {

QLCompositeView::QLCompositeView(const host::Rect& frame) : View(frame), _initFrame(frame) {
    const double width = frame.size.width;
    const double height = frame.size.height;
    setBackgroundColor(host::Color::white());
    setClipsToBounds(true);
    // One unit less than the view, which leaves a strip of its background below the field.
    _tf = std::make_shared<host::TextField>(host::Rect{{0, 0}, {width, height - 1}});
    addSubview(_tf);
    _historyBtn = host::Button::buttonWithType(host::Button::Type::Custom);
    _historyBtn->setFrame(host::Rect{{0, 0}, {height, height}});
    _historyBtn->setImage(host::Image::named("QuillaneSor.bundle/QLDown"));
    _historyBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { historyAction(); });
    _rightView = std::make_shared<host::View>(host::Rect{{0, 0}, {height, height}});
    _rightView->addSubview(_historyBtn);
    _tf->setRightView(_rightView, host::TextField::ViewMode::Never);
    // The list starts with height 0 right below the folded view, where clipping hides it.
    addSubview(historyTB().shared_from_this());
}

// Created on first use. The callbacks read _historyArr at call time, so after a change of the
// entries reloadData() is enough.
host::TableView& QLCompositeView::historyTB() {
    if (!_historyTB) {
        _historyTB = std::make_shared<host::TableView>(host::Rect{{0, _initFrame.size.height}, {_initFrame.size.width, 0}});
        _historyTB->setBackgroundColor(host::Color::fromRgb(251, 251, 251));
        host::TableView::DataSource source;
        source.numberOfSections = [](host::TableView&) { return 1; };
        source.numberOfRows = [this](host::TableView&, int) { return static_cast<int>(_historyArr.size()); };
        source.cellForRow = [this](host::TableView& table, const host::IndexPath& path) { return cellFor(table, path); };
        _historyTB->setDataSource(source);
        host::TableView::Delegate delegate;
        delegate.heightForRow = [this](host::TableView&, const host::IndexPath&) { return _initFrame.size.height; };
        delegate.didSelectRow = [this](host::TableView&, const host::IndexPath& path) { rowChosen(path); };
        _historyTB->setDelegate(delegate);
    }
    return *_historyTB;
}

std::shared_ptr<host::TableViewCell> QLCompositeView::cellFor(host::TableView& table, const host::IndexPath& path) {
    std::shared_ptr<host::TableViewCell> cell = table.dequeueReusableCell(QLCompositeCell::kReuseIdentifier);
    if (!cell) cell = std::make_shared<QLCompositeCell>();
    // The cast holds because this table gets its cells from this method alone, under one reuse
    // identifier.
    auto* composite = static_cast<QLCompositeCell*>(cell.get());
    composite->getTextLabel().setText(path.row < static_cast<int>(_historyArr.size()) ? _historyArr[path.row] : "");
    // Path and delegate are set on reused rows too, since they still carry those of their earlier
    // use.
    composite->setCellIndexPath(path);
    composite->setCellDelegate(this);
    return cell;
}

void QLCompositeView::setHistoryArr(const std::vector<std::string>& entries) {
    _historyArr = entries;
    _tf->setRightView(_rightView, _historyArr.empty() ? host::TextField::ViewMode::Never
                                                      : host::TextField::ViewMode::Always);
    // Applies the new row count to the current fold state: with rows 40 high, going from three
    // entries to two while unfolded shrinks the view from 160 to 120.
    dynamicSetFrame(_historyBtn->isSelected());
    historyTB().reloadData();
}

void QLCompositeView::historyAction() {
    _historyBtn->setSelected(!_historyBtn->isSelected());
    dynamicSetFrame(_historyBtn->isSelected());
}

void QLCompositeView::dynamicSetFrame(bool unfold) {
    const double rowHeight = _initFrame.size.height;
    if (unfold) {
        // Five entries with rows 40 high give 3 visible rows, a list height of 120 and a view
        // height of 160.
        const int rows = std::min(static_cast<int>(_historyArr.size()), kVisibleRows);
        // The list gets its full height before the animation, so the growing view uncovers it;
        // folding shrinks both together.
        historyTB().setFrame(host::Rect{{0, rowHeight}, {_initFrame.size.width, rowHeight * rows}});
        View::animate(kFoldSeconds, [this, rowHeight, rows] {
            setFrame(host::Rect{_initFrame.origin, {_initFrame.size.width, rowHeight + rowHeight * rows}});
        });
        return;
    }
    View::animate(kFoldSeconds, [this, rowHeight] {
        historyTB().setFrame(host::Rect{{0, rowHeight}, {_initFrame.size.width, 0}});
        setFrame(_initFrame);
    });
}

void QLCompositeView::rowChosen(const host::IndexPath& path) {
    // A path beyond the current entries is ignored, as the list may have become shorter.
    if (path.row >= static_cast<int>(_historyArr.size())) return;
    _tf->setText(_historyArr[path.row]);
    // A row can be tapped only while the list is unfolded, so this toggle folds it.
    historyAction();
    if (_viewDelegate) _viewDelegate->QLCompositeViewWithSelected(*this, path);
}

void QLCompositeView::QLCompositeCellCloseButtonClicked(const host::IndexPath& path) {
    if (_viewDelegate) _viewDelegate->QLCompositeViewWithCloseBtnClicked(*this, path);
}

}  // namespace sdk
}  // namespace kite
