#pragma once

#include <memory>
#include <string>

#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/View.h"

namespace kite {
namespace host {

// A row of a table view: a content view with a text label, a detail label and an image
// view; kept by its reuse identifier while off screen.
class TableViewCell : public View {
public:
    explicit TableViewCell(std::string reuseIdentifier);
    std::string getKind() const override { return "UITableViewCell"; }

    const std::string& getReuseIdentifier() const { return _reuseIdentifier; }
    View& getContentView() { return *_contentView; }
    Label& getTextLabel() { return *_textLabel; }
    Label& getDetailTextLabel() { return *_detailTextLabel; }
    ImageView& getImageView() { return *_imageView; }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    // Told when the cell is taken from the reuse pool, before the table fills it again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

private:
    std::string _reuseIdentifier;
    std::shared_ptr<View> _contentView;
    std::shared_ptr<Label> _textLabel;
    std::shared_ptr<Label> _detailTextLabel;
    std::shared_ptr<ImageView> _imageView;
    bool _selected = false;
};

}  // namespace host
}  // namespace kite
