/*
 * Builds a cell's view tree once, in the constructor, and places the parts by hand from the cell's
 * current size each time layout runs.
 */
#include "host/ui/TableViewCell.h"

namespace kite {
namespace host {

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : View(Rect{Point{}, Size{320.0, 44.0}}),
      _reuseIdentifier(std::move(reuseIdentifier)),
      _contentView(std::make_shared<View>()),
      _textLabel(std::make_shared<Label>()),
      _detailTextLabel(std::make_shared<Label>()),
      _imageView(std::make_shared<ImageView>()) {
    setBackgroundColor(Color::white());
    addSubview(_contentView);
    _contentView->addSubview(_imageView);
    _contentView->addSubview(_textLabel);
    _contentView->addSubview(_detailTextLabel);
    _detailTextLabel->setFont(Font::systemFont(12.0));
    _detailTextLabel->setTextColor(Color::lightGray());
    // Called from the constructor, this runs this class's layout even when a subclass overrides
    // it.
    layoutSubviews();
}

void TableViewCell::setSelected(bool selected) {
    _selected = selected;
    changed();
}

void TableViewCell::layoutSubviews() {
    const Size size = getFrame().size;
    _contentView->setFrame(Rect{Point{}, size});
    // The image gets a square box with its width as the side. In a 320 by 44 cell, a 24 wide image
    // sits at (15, 10) and the labels start at 54, 251 wide; without an image they start at 15.
    const double imageWidth = _imageView->getImage() ? _imageView->getImage()->getSize().width : 0.0;
    _imageView->setFrame(Rect{Point{15.0, (size.height - imageWidth) / 2.0}, Size{imageWidth, imageWidth}});
    const double left = imageWidth > 0.0 ? 30.0 + imageWidth : 15.0;
    const bool hasDetail = !_detailTextLabel->getText().empty();
    const double half = size.height / 2.0;
    _textLabel->setFrame(Rect{Point{left, 0.0}, Size{size.width - left - 15.0, hasDetail ? half : size.height}});
    _detailTextLabel->setFrame(Rect{Point{left, half}, Size{size.width - left - 15.0, half}});
}

}  // namespace host
}  // namespace kite
